/*
 * Builds the library's one shared state on first use, and drops part of it when the tool window
 * closes.
 */
#include "plugin/library_state.h"

namespace kroki::plugin {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

void ReleaseOnWindowClose() {
  LibraryState& library = Library();
  library.HostApp.Reset();
  library.HostLayers.Reset();
  library.HostMath.Reset();
  library.HostSelection.Reset();
  library.window_open = false;
  library.main_window = nullptr;
}

}  // namespace kroki::plugin
