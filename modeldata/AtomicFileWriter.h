#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace drovelin {

// Streams a file to a temporary name in the target's folder and renames it over the target
// only on commit(), so a failure part-way never leaves a truncated file where a good one was.
// For files too large to build in memory first (values files of big grids); small files go
// through platform::writeFileAtomically. Errors are platform::IoError naming the target.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  // Without a commit the temporary file is removed and the target stays as it was.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(std::string_view bytes);
  // Flushes, closes and renames the temporary file over the target.
  void commit();

 private:
  [[noreturn]] void fail(const char* action);
  void discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
};

}  // namespace drovelin
