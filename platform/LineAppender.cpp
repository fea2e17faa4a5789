/*
 * Appends bytes to an existing file while keeping it made of whole lines: on opening, a last line
 * without a line end is cut off, and an append that fails part-way is truncated back to the last
 * complete line before IoError is thrown. size_ tracks the file's length and wholeLines_ the
 * offset just past its last line end. commit closes the file and reports a close error; after it,
 * write and commit throw.
 */
#include "platform/LineAppender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/IoError.h"

namespace drovelin::platform {

namespace {

constexpr std::size_t kTailChunk = 64 * 1024;

}  // namespace

LineAppender::LineAppender(std::filesystem::path path) : path_(std::move(path)) {
  descriptor_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  // Without O_CREAT a missing file fails here; O_APPEND puts every write at the end of the file.
  if (descriptor_ < 0) fail("open it for appending", errno);
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) fail("read its size", errno);
  size_ = status.st_size;
  cutTornLastLine();
}

LineAppender::~LineAppender() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// Searches backwards from the end for the last line end; a torn line is short, so one chunk
// is read in the usual case, however long the file.
void LineAppender::cutTornLastLine() {
  std::vector<char> chunk(kTailChunk);
  std::int64_t end = size_;
  while (end > 0) {
    const std::int64_t start =
        std::max<std::int64_t>(0, end - static_cast<std::int64_t>(kTailChunk));
    const auto length = static_cast<std::size_t>(end - start);
    const ssize_t got = ::pread(descriptor_, chunk.data(), length, start);
    if (got < 0 && errno == EINTR) continue;
    // A short read counts as a failure, reported as EIO when the read set no errno.
    if (got != static_cast<ssize_t>(length)) fail("read its last line", got < 0 ? errno : EIO);
    const std::size_t lineEnd = std::string_view(chunk.data(), length).rfind('\n');
    if (lineEnd != std::string_view::npos) {
      // E.g. a line end at offset 9 of a chunk starting at 4096 gives 4106 whole-line bytes.
      wholeLines_ = start + static_cast<std::int64_t>(lineEnd) + 1;
      break;
    }
    end = start;
  }
  if (wholeLines_ == size_) return;
  if (::ftruncate(descriptor_, wholeLines_) != 0) fail("cut off its torn last line", errno);
  size_ = wholeLines_;
}

void LineAppender::write(std::string_view bytes) {
  if (descriptor_ < 0) throw IoError(path_, "cannot append: the file is already closed");
  const std::int64_t blockStart = size_;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      // Every line that arrived whole stays; the torn rest goes.
      noteLineEnds(blockStart, bytes.substr(0, done));
      // size_ changes only if the truncation worked, so it still matches the file when it did not.
      if (::ftruncate(descriptor_, wholeLines_) == 0) size_ = wholeLines_;
      fail("append", error);
    }
    done += static_cast<std::size_t>(written);
    size_ += written;
  }
  noteLineEnds(blockStart, bytes);
}

void LineAppender::noteLineEnds(std::int64_t at, std::string_view text) {
  const std::size_t lastLineEnd = text.rfind('\n');
  if (lastLineEnd != std::string_view::npos) {
    // E.g. "ab\ncd" written at offset 100 gives 103; the "cd" after it stays until a later line
    // end, or the next opening cuts it.
    wholeLines_ = at + static_cast<std::int64_t>(lastLineEnd) + 1;
  }
}

void LineAppender::commit() {
  if (descriptor_ < 0) throw IoError(path_, "cannot append: the file is already closed");
  const int result = ::close(descriptor_);
  // Cleared before the result is checked, so the destructor never closes the descriptor a second
  // time, even when close fails.
  descriptor_ = -1;
  if (result != 0) fail("finish appending", errno);
}

void LineAppender::fail(const char* action, int error) const {
  throw IoError(path_,
                std::string("cannot ") + action + ": " + std::system_category().message(error));
}

}  // namespace drovelin::platform
