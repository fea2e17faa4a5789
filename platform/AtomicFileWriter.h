#pragma once

#include <filesystem>
#include <string_view>

namespace drovelin::platform {

// Writes a file under a temporary name in the target's folder and renames it over the target
// only on commit(), so a failure part-way never leaves a truncated file where a good one was.
// Without a commit the temporary file is removed and the target stays as it was. A replaced
// file keeps its permissions. Errors are IoError naming the target.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Writes straight through to the file: callers hand over large blocks.
  void write(std::string_view bytes);
  // Flushes to disk, closes and renames the temporary file over the target.
  void commit();

 private:
  [[noreturn]] void fail(const std::string& problem) const;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int descriptor_ = -1;
  bool committed_ = false;
};

}  // namespace drovelin::platform
