// The process-wide table of class factories by class identifier, the part
// of an object runtime that the host application and the tool library
// share. It lives in its own shared library, so the program and every
// library it loads see one table.
#pragma once

#include "automation/com.h"

extern "C" {

// Registers factory under clsid (AddRef'ed; replaces an earlier one).
kroki::automation::HResult KrokiRegisterClassObject(const kroki::automation::Guid& clsid,
                                                    kroki::automation::IClassFactory* factory);
// Removes the factory of clsid (Release'd); kFalse when none was there.
kroki::automation::HResult KrokiRevokeClassObject(const kroki::automation::Guid& clsid);
// Makes an object of class clsid and asks it for iid. kClassNotRegistered
// when no factory is registered; the factory's status otherwise. *object is
// null on failure.
kroki::automation::HResult KrokiCreateInstance(const kroki::automation::Guid& clsid, kroki::automation::IUnknown* outer,
                                               const kroki::automation::Guid& iid, void** object);
}
