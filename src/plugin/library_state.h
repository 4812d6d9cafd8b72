// The state the tool library holds for its whole life (one set per loaded
// library, shared by every Tzorelin object): the host objects handed over
// by the host, the owner of the library's windows, the tool window.
#pragma once

#include <atomic>

#include <QPointer>
#include <QWidget>

#include "automation/host_objects.h"
#include "plugin/counted_ref.h"
#include "plugin/tform1.h"

namespace kroki::plugin {

struct LibraryState {
  // Host objects: each empty or set; counted references.
  CountedRef<automation::INcsObj> HostApp;
  CountedRef<automation::ILayerManager> HostLayers;
  CountedRef<automation::INcMath> HostMath;
  CountedRef<automation::INcSelectStatus> HostSelStatus;
  CountedRef<automation::INcSelectionSet> HostSelection;

  // The owner of the library's windows (the host's top-level window after
  // SetNetcad(true); none before) and the owner it replaced, given back by
  // SetNetcad(false).
  QPointer<QWidget> owner;
  QPointer<QWidget> saved_owner;

  // The tool window while it exists; formavail reports window_open.
  QPointer<TForm1> main_window;
  bool window_open = false;

  // Live objects and server locks, for DllCanUnloadNow.
  std::atomic<int> objects{0};
  std::atomic<int> locks{0};
};

LibraryState& Library();

// Releases what closing the tool window releases: HostApp, HostLayers,
// HostMath and HostSelection (HostSelStatus stays), and forgets the window.
void ReleaseOnWindowClose();

}  // namespace kroki::plugin
