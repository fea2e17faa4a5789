/*
 * Writes a large file through a uniquely named temporary sibling and renames it over the target
 * only when commit succeeds. The constructor claims a fresh temporary with exclusive creation.
 * write appends to it through a 1 MiB stdio buffer, and commit flushes, closes and renames it. Any
 * failure, and any destruction without a commit, goes through discard, which closes and deletes
 * the temporary so the target is left untouched.
 */
#include "modeldata/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/IoError.h"

namespace drovelin {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::string randomSuffix() {
  // One generator per thread, seeded once, so concurrent writers draw independent suffixes. Each
  // suffix is a dot, 16 hex digits and ".tmp": 21 characters plus the terminator, which fits in
  // 24.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char text[24];
  std::snprintf(text, sizeof text, ".%016llx.tmp", static_cast<unsigned long long>(generator()));
  return text;
}

std::string problemFromErrno(const char* action) {
  return std::string("cannot ") + action + ": " + std::strerror(errno);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
  // "x": never open a file that is already there, so two writers cannot share a temporary.
  for (int attempt = 0; attempt < 8 && file_ == nullptr; ++attempt) {
    temporary_ = target_;
    temporary_ += randomSuffix();
    file_ = std::fopen(temporary_.c_str(), "wbx");
    // Only a name clash is worth another try; any other error, such as a missing folder, ends the
    // loop at once. After eight clashes the constructor gives up.
    if (file_ == nullptr && errno != EEXIST) break;
  }
  if (file_ == nullptr) {
    throw platform::IoError(target_, problemFromErrno("create a temporary file beside it"));
  }
  std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (file_ == nullptr) throw platform::IoError(target_, "cannot write: the file is closed");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("write");
}

void AtomicFileWriter::commit() {
  if (file_ == nullptr) throw platform::IoError(target_, "cannot write: the file is closed");
  if (std::fflush(file_) != 0) fail("write");
  const int closed = std::fclose(file_);
  file_ = nullptr;
  // file_ is cleared before the close result is checked, so the discard inside fail does not close
  // the stream a second time.
  if (closed != 0) fail("write");
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) {
    discard();
    throw platform::IoError(target_, "cannot replace the file: " + error.message());
  }
  // Clearing the name marks the rename as done, so the destructor's discard removes nothing.
  temporary_.clear();
}

void AtomicFileWriter::fail(const char* action) {
  // The message is taken from errno before discard runs, because its close and remove calls may
  // change errno.
  const std::string problem = problemFromErrno(action);
  discard();
  throw platform::IoError(target_, problem);
}

void AtomicFileWriter::discard() noexcept {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
  }
}

}  // namespace drovelin
