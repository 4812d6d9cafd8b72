// What the tool window and the host application that shows it agree on
// beyond the host contract, both living in one Qt application.
#pragma once

namespace kroki::host {

// A property of the application object (QCoreApplication::property): true
// while a command of the tool window runs. The host application's window
// then neither closes nor switches the drawing the command works on.
inline constexpr const char* kCommandRunningProperty = "krokiCommandRunning";

}  // namespace kroki::host
