#include "plugin/command_hooks.h"

namespace kroki::plugin {

CommandHooks DefaultCommandHooks() {
  CommandHooks hooks;
  // Wired as their libraries arrive, e.g.
  //   hooks.kontrol = [](app::Workspace& w) { checks::RunChecks(w); };
  //   hooks.export_list = [](app::Workspace& w, app::ExportTarget t) { ... };
  return hooks;
}

}  // namespace kroki::plugin
