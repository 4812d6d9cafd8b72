// Saving a file so that it is either the old file or the whole new one.
#pragma once

#include <string>
#include <string_view>

namespace kroki::host {

// One save of one file: the new content goes into a temporary file beside
// the file, which replaces it in one rename on Commit. Every file the
// program writes goes through here.
//
// - A symbolic link is followed (through every hop) to the file it names;
//   that file gets the new content and the link stays a link.
// - The file's permission bits are kept; a new file gets the usual mode
//   (0666 less the umask).
// - Until Commit has renamed the temporary, the target is untouched; a
//   failed or abandoned save removes its temporary.
// - The temporary is named ".NAME.kroki-tmp-PID-N" after the file it
//   replaces. A save killed before it could clean up leaves one behind;
//   the next save of the same file removes those whose process is gone (or
//   that are more than a day old, in case the process number was reused).
//   A process lists a folder for them once, at its first save into it.
// - A file with several hard links becomes a file of its own under this
//   name; its other names keep the old content. Writing into the shared
//   file in place would make every name half-written if the save failed.
//
// Errors are host::FileError naming the target as the user gave it, never
// the temporary; a full disk reads "No space left on device".
class AtomicFile {
 public:
  // Resolves the target, removes stale temporaries of it and creates a new
  // empty temporary. Throws when the folder cannot take a file or the
  // target exists and is not a regular file.
  explicit AtomicFile(const std::string& target);
  // Removes the temporary unless Commit has renamed it.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The path a library may write the new content to (it may also replace
  // the file under that name). Never shown to the user.
  const std::string& TempPath() const { return temp_; }
  // The path as the user gave it, and the regular file the save replaces
  // once links are followed.
  const std::string& Target() const { return target_; }
  const std::string& ResolvedTarget() const { return resolved_; }

  // Appends bytes to the temporary; a short or failed write throws.
  void Write(std::string_view bytes);

  // Flushes the temporary to the disk, gives it the old file's mode,
  // renames it over the resolved target and flushes the folder. Throws and
  // leaves the target as it was when any step before the rename fails.
  void Commit();

  // message with every mention of the temporary replaced by the target, for
  // errors that a library raised while writing the temporary.
  std::string NamingTarget(std::string message) const;

 private:
  [[noreturn]] void Fail(const std::string& what, int error) const;

  std::string target_;
  std::string resolved_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
  bool keep_mode_ = false;
  unsigned mode_ = 0;
};

// Writes bytes as the whole new content of target through an AtomicFile.
void WriteFileAtomically(const std::string& target, std::string_view bytes);

// The text for an operating-system error number as shown to the user:
// strerror's text, except that a full disk and a file over the size limit
// both read "No space left on device".
std::string SystemErrorText(int error);

}  // namespace kroki::host
