#include "run/tOutputFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "platform/IoError.h"
#include "run/tOutputFolderPolicy.h"

namespace drovelin {

namespace fs = std::filesystem;

namespace {

std::string hostName() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "an unknown host";
  return name.data();
}

// "process 1234 on host" as the holder wrote it; words of our own when it wrote nothing yet.
std::string holderOf(int aDescriptor) {
  std::array<char, 512> text{};
  const ssize_t length = ::pread(aDescriptor, text.data(), text.size() - 1, 0);
  std::string holder(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) holder.pop_back();
  return holder.empty() ? "a process that is just starting" : holder;
}

// Whether aDescriptor is still the file under aFile's name: a holder that ended between our
// opening and our locking removed it, and a lock on a removed file keeps no one out.
bool isStillNamed(int aDescriptor, const fs::path& aFile) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(aDescriptor, &opened) == 0 && ::stat(aFile.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

[[noreturn]] void throwSystemError(const fs::path& aFile, const char* aWhat) {
  throw platform::IoError(aFile, fmt::format("cannot {}: {}", aWhat, std::strerror(errno)));
}

}  // namespace

tOutputFolderLock::tOutputFolderLock(const fs::path& aFolder) : fFile(aFolder / kFileName) {
  std::error_code error;
  fCreatedFolder = fs::create_directories(aFolder, error);
  if (error) throw platform::IoError(aFolder, "cannot create the folder: " + error.message());
  for (;;) {
    fDescriptor = ::open(fFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fDescriptor < 0) throwSystemError(fFile, "open the lock of the output folder");
    if (::flock(fDescriptor, LOCK_EX | LOCK_NB) != 0) {
      const int lockError = errno;
      const std::string holder = holderOf(fDescriptor);
      ::close(fDescriptor);
      errno = lockError;
      if (lockError != EWOULDBLOCK) throwSystemError(fFile, "lock the output folder");
      throw tOutputFolderRefused(fmt::format(
          "the output folder {} is in use by the run of {}; a folder takes one run at a time",
          aFolder.string(), holder));
    }
    if (isStillNamed(fDescriptor, fFile)) break;
    ::close(fDescriptor);
  }
  // Whatever a dead holder wrote goes: the file now names this process.
  const std::string holder = fmt::format("process {} on {}\n", ::getpid(), hostName());
  if (::ftruncate(fDescriptor, 0) != 0 || ::pwrite(fDescriptor, holder.data(), holder.size(), 0) !=
                                              static_cast<ssize_t>(holder.size())) {
    const int writeError = errno;
    ::unlink(fFile.c_str());
    ::close(fDescriptor);
    errno = writeError;
    throwSystemError(fFile, "write the lock of the output folder");
  }
}

tOutputFolderLock::~tOutputFolderLock() {
  if (fDescriptor < 0) return;
  // Removed while still locked, so that no one locks the old file after us.
  ::unlink(fFile.c_str());
  ::close(fDescriptor);
  std::error_code error;
  if (fCreatedFolder) fs::remove(fFile.parent_path(), error);  // only when empty
}

tOutputFolderLock::tOutputFolderLock(tOutputFolderLock&& aOther) noexcept
    : fFile(std::move(aOther.fFile)),
      fDescriptor(std::exchange(aOther.fDescriptor, -1)),
      fCreatedFolder(aOther.fCreatedFolder) {}

}  // namespace drovelin
