#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace drovelin::platform {

// Appends lines to an existing text file that grows in steps, such as a particle list that
// grows pass by pass, so that the file always ends with a whole line: a torn last line, left by
// a writer that was killed or ran out of disk space, is cut off when the file is opened, and a
// write that fails cuts the file back to the end of its last whole line before the IoError
// naming the file is raised. Lines end with "\n" (CR LF lines too).
class LineAppender {
 public:
  // Throws IoError when the file does not exist or cannot be opened for appending.
  explicit LineAppender(std::filesystem::path path);
  ~LineAppender();
  LineAppender(const LineAppender&) = delete;
  LineAppender& operator=(const LineAppender&) = delete;

  // Appends the bytes; callers hand over whole lines, in large blocks.
  void write(std::string_view bytes);
  // Closes the file; writing afterwards is an error.
  void commit();

 private:
  void cutTornLastLine();
  // Moves the end of the whole lines to the last line end of `text`, written at byte `at`.
  void noteLineEnds(std::int64_t at, std::string_view text);
  [[noreturn]] void fail(const char* action, int error) const;

  std::filesystem::path path_;
  int descriptor_ = -1;
  std::int64_t size_ = 0;        // bytes in the file
  std::int64_t wholeLines_ = 0;  // bytes up to and including the last line end
};

}  // namespace drovelin::platform
