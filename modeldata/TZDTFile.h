#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/SaturatingProduct.h"

namespace drovelin {

class TZDXFile;

// The ZDT values file: little-endian float32 values, variable after variable, each in file
// order (i fastest, then j, then k). Errors are platform::IoError naming the file, and for a
// short file also the variable and the values expected and found.
class TZDTFile {
 public:
  struct Grid {
    std::int32_t i = 0, j = 0, k = 0;
    // Values per variable; saturated, so an absurd grid reads as too large, never as small.
    std::int64_t layerSize() const { return platform::saturatingProduct({i, j, k}); }
  };

  // Reads variable `variable` (0-based) in file order: value (i, j, k) is at
  // k * (i * j) + j * gridI + i of the result.
  static std::vector<float> ReadVariable(const std::filesystem::path& file, Grid grid,
                                         std::int32_t variable);
  // Convenience for a header that was read: its DataFilename and grid counts.
  static std::vector<float> ReadVariable(const TZDXFile& header, std::int32_t variable);
  // Throws as ReadVariable would when the file of a header cannot be opened or does not hold
  // variable `variable` whole, without reading its values.
  static void RequireVariable(const TZDXFile& header, std::int32_t variable);

  // Writes every variable in order, each holding exactly grid.layerSize() values in file
  // order; the file is written whole to a temporary name and renamed when complete.
  static void Write(const std::filesystem::path& file, Grid grid,
                    std::span<const std::vector<float>> variables);
};

}  // namespace drovelin
