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

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  // Hidden and marked with the process id, so that no other writer picks the same name.
  do {
    temporary_ = folder / temporaryFileName(target_, static_cast<long>(getpid()), counter++);
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (descriptor_ < 0 && errno == EEXIST);
  if (descriptor_ < 0) fail("cannot create a temporary file in " + folder.string());
}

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
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicFileWriter::commit() {
  if (descriptor_ < 0) throw IoError(target_, "cannot write: the file is already closed");
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    ::fchmod(descriptor_, status.st_mode & 07777);
  if (::fsync(descriptor_) != 0) fail("cannot flush to disk");
  const int result = ::close(descriptor_);
  descriptor_ = -1;
  if (result != 0) fail("cannot finish writing");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace the file");
  committed_ = true;
}

void AtomicFileWriter::fail(const std::string& problem) const {
  throw IoError(target_, problem + ": " + systemMessage(errno));
}

}  // namespace drovelin::platform
