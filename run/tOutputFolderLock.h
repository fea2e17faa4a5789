#pragma once

#include <filesystem>

namespace drovelin {

// One run per output folder at a time: a lock on a file in the folder, held from the claim of the
// folder to the end of the run, whichever front end starts it. The lock is the file system's
// (flock), so a process that dies, however it dies, leaves a lock file that the next run takes
// over. The file names the holder's process and host for the refusal of a second run.
class tOutputFolderLock {
 public:
  static constexpr const char* kFileName = ".drovelin-run.lock";

  // Creates aFolder when missing and locks it. Throws tOutputFolderRefused naming the process
  // and host of the run that holds the folder, platform::IoError when the lock file cannot be
  // made.
  explicit tOutputFolderLock(const std::filesystem::path& aFolder);
  // Removes the lock file and so releases the folder; a folder the lock created goes too when
  // nothing was written into it, as with a run refused before it began.
  ~tOutputFolderLock();
  tOutputFolderLock(tOutputFolderLock&& aOther) noexcept;
  tOutputFolderLock& operator=(tOutputFolderLock&&) = delete;
  tOutputFolderLock(const tOutputFolderLock&) = delete;
  tOutputFolderLock& operator=(const tOutputFolderLock&) = delete;

 private:
  std::filesystem::path fFile;
  int fDescriptor = -1;
  bool fCreatedFolder = false;
};

}  // namespace drovelin
