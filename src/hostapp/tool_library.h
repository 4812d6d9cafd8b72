// The tool library zorelinK as the host loads and drives it: opened with
// dlopen, its class made through DllGetClassObject, the host's objects
// handed over before every window it opens.
#pragma once

#include <functional>
#include <string>

#include "automation/zorelin.h"
#include "host/host_app.h"

namespace kroki::hostapp {

class ToolLibrary {
 public:
  // Gets the caption and text of a failure, for a message box.
  using ErrorSink = std::function<void(const std::string& caption, const std::string& text)>;

  // Nothing is loaded until the first Open.
  ToolLibrary(host::HostApp& app, std::string path, ErrorSink errors);
  // Shuts the library down (see Shutdown).
  ~ToolLibrary();
  ToolLibrary(const ToolLibrary&) = delete;
  ToolLibrary& operator=(const ToolLibrary&) = delete;

  // Loads the library on first use (registering the host's objects), and
  // when its window is not open hands the host objects over (SetNetcad,
  // SetLayer, setSelect, each with true) and opens the window (ShowMyForm).
  // With the window open it does nothing. A failure goes to the error sink
  // naming the file and the reason, and gives false; what the host had
  // open stays as it was. A library whose class could not be made is
  // unloaded again, so that the next Open tries afresh.
  bool Open();
  // Takes the host objects back (SetNetcad, SetLayer, setSelect with
  // false), releases the library's object and revokes the host's objects;
  // unloads the library when it says it can be unloaded (DllCanUnloadNow,
  // or at once when it does not export it). Safe to call twice.
  void Shutdown();

  bool Loaded() const { return handle_ != nullptr; }
  // The library's object (null before a successful load).
  automation::IZorelinObj* Object() const { return object_; }
  const std::string& Path() const { return path_; }

 private:
  bool Load();
  void Unload();
  void Fail(const std::string& reason);
  bool Check(automation::HResult status, const char* member);

  host::HostApp& app_;
  std::string path_;
  ErrorSink errors_;
  void* handle_ = nullptr;
  automation::IZorelinObj* object_ = nullptr;
  bool registered_ = false;
};

// The status as the host shows it: 0x80004005.
std::string StatusText(automation::HResult status);

}  // namespace kroki::hostapp
