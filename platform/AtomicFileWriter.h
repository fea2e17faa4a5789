#pragma once

#include <filesystem>
#include <functional>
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

// The same guarantee for libraries that open a file by its name (netCDF, GDAL): aWrite gets a
// fresh temporary path in the target's folder and writes the whole file there; when it returns
// the file is renamed over aTarget, and when it throws the temporary file is removed and the
// exception passes on with the target untouched. A folder that does not exist or cannot be
// written is an IoError naming the target.
void writeThroughTemporaryPath(const std::filesystem::path& aTarget,
                               const std::function<void(const std::filesystem::path&)>& aWrite);

}  // namespace drovelin::platform
