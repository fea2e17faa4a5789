#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace drovelin {

// The lines a run writes through its message channel before and after the main loop.
class tRunSummary {
 public:
  // 54 asterisks, framing the summaries.
  static const std::string kSeparatorLine;

  // The separator, "Simulation started: " with the start time, the separator, an empty line.
  static std::vector<std::string> startLines(platform::TDateTime aStart);
  // An empty line, the separator, "Simulation finished: " with aNow, the elapsed time, the
  // particles through the emitter and the particles simulated, the separator.
  static std::vector<std::string> finishLines(platform::TDateTime aStart, platform::TDateTime aNow,
                                              std::int64_t aParticlesInTarget,
                                              std::int64_t aParticlesSimulated);
};

}  // namespace drovelin
