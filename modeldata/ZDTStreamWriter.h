#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "modeldata/TZDTFile.h"

namespace drovelin {

// Writes a values file variable by variable, so a producer needs only one variable's values
// in memory at a time. The file appears under its name only after commit() has seen every
// variable; errors are platform::IoError naming the file.
class ZDTStreamWriter {
 public:
  ZDTStreamWriter(const std::filesystem::path& file, TZDTFile::Grid grid,
                  std::int32_t numberOfVariables);

  // `values` holds the next variable in file order (i fastest, then j, then k); its length
  // must be the grid's layer size (std::invalid_argument otherwise).
  void appendVariable(std::span<const float> values);
  void commit();

 private:
  std::filesystem::path file_;
  std::int64_t layerSize_;
  std::int32_t numberOfVariables_;
  std::int32_t written_ = 0;
  platform::AtomicFileWriter writer_;
  std::vector<char> swapped_;  // little-endian copy on big-endian hosts only
};

}  // namespace drovelin
