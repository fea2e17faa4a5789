/*
 * Replaces a file by writing a uniquely named temporary file in the same folder and renaming it
 * over the target, so the target is either the old file or the complete new one. AtomicFileWriter
 * keeps an open descriptor: construct it, call write any number of times, then commit; its
 * destructor deletes the temporary file unless commit succeeded. writeThroughTemporaryPath
 * reserves the temporary name the same way but hands the path to a callback that opens the file
 * itself. Both share createTemporaryBeside and its process-wide counter.
 */
#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/IoError.h"
#include "platform/StaleTemporaryFiles.h"

namespace drovelin::platform {

namespace fs = std::filesystem;

namespace {

std::string systemMessage(int error) {
  return std::system_category().message(error);
}

fs::path folderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Creates a new empty file beside aTarget under a name no other writer picks (see
// temporaryFileName). Returns its descriptor, or -1 with errno set.
int createTemporaryBeside(const fs::path& aTarget, fs::path& aTemporary) {
  // Shared by every call in the process and atomic, so concurrent callers draw distinct numbers
  // for temporaryFileName.
  static std::atomic<unsigned> counter{0};
  int descriptor = -1;
  do {
    aTemporary = folderOf(aTarget) /
                 temporaryFileName(aTarget, static_cast<long>(getpid()), counter++);
    // O_EXCL makes the open fail with EEXIST rather than reuse an existing file; the loop then
    // retries with the next counter value, and any other error ends it with -1.
    descriptor = ::open(aTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EEXIST);
  return descriptor;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  descriptor_ = createTemporaryBeside(target_, temporary_);
  if (descriptor_ < 0) fail("cannot create a temporary file in " + folderOf(target_).string());
}

// Also runs when an exception leaves a write or commit part-way, so an abandoned temporary file is
// removed and the target is never touched.
AtomicFileWriter::~AtomicFileWriter() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!committed_) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (descriptor_ < 0) throw IoError(target_, "cannot write: the file is already closed");
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("cannot write");
    // write may accept only part of the block, so the written prefix is dropped and the loop sends
    // the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicFileWriter::commit() {
  if (descriptor_ < 0) throw IoError(target_, "cannot write: the file is already closed");
  // Copies the permission bits of an existing regular target onto the new file before the rename;
  // a missing target leaves the creation mode.
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    ::fchmod(descriptor_, status.st_mode & 07777);
  // Flushing before the rename means the name never points at data that is not yet on disk.
  if (::fsync(descriptor_) != 0) fail("cannot flush to disk");
  const int result = ::close(descriptor_);
  // Cleared before the result is checked, so the destructor never closes it twice and later write
  // or commit calls report the file as closed.
  descriptor_ = -1;
  if (result != 0) fail("cannot finish writing");
  // The rename replaces the target in one step because both names are in the same folder.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace the file");
  committed_ = true;
}

// Reads errno when it throws, so it must be called straight after the failing system call.
void AtomicFileWriter::fail(const std::string& problem) const {
  throw IoError(target_, problem + ": " + systemMessage(errno));
}

void writeThroughTemporaryPath(const fs::path& aTarget,
                               const std::function<void(const fs::path&)>& aWrite) {
  fs::path temporary;
  const int descriptor = createTemporaryBeside(aTarget, temporary);
  if (descriptor < 0) {
    throw IoError(aTarget, "cannot create a temporary file in " + folderOf(aTarget).string() +
                               ": " + systemMessage(errno));
  }
  ::close(descriptor);
  try {
    aWrite(temporary);
    if (::rename(temporary.c_str(), aTarget.c_str()) != 0)
      throw IoError(aTarget, "cannot replace the file: " + systemMessage(errno));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace drovelin::platform
