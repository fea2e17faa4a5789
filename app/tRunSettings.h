#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "transport/tDetector.h"

namespace drovelin {

class tTRAFile;

// Everything a run reads at its start: the settings of the project as the main window shows
// them, plus the seed and the thread count a reproducible or measured run may fix.
struct tRunSettings {
  std::string modelFile;  // the ZDX model data header
  tDetector detector;     // metres
  std::int64_t particleCount = 0;
  std::int32_t outputInterval = 0;    // s
  std::int32_t duration = 0;          // s
  std::optional<std::uint64_t> seed;  // from the clock when not given
  int threads = 0;                    // 0 leaves the choice to the OpenMP defaults

  // The settings "Open Project" puts into the main window: the box rounded to five decimals.
  static tRunSettings fromProject(const tTRAFile& aProject);
};

}  // namespace drovelin
