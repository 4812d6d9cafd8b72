// The host application's side of the object runtime: class factories for
// its automation objects, registered under the host's class identifiers so
// that a loaded tool library can make them.
#pragma once

#include "automation/com.h"

namespace kroki::host {
class HostApp;
}

namespace kroki::hostobjects {

// Registers the factories of the application object, the layer manager,
// the geometry object, the selection status and the selection set, each
// handing out app (which must outlive the registration).
automation::HResult RegisterHostObjects(host::HostApp& app);
// Removes them again. Objects made before stay usable while app lives.
void RevokeHostObjects();

}  // namespace kroki::hostobjects
