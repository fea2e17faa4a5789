#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "output/tFootprintFigures.h"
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
  // After a run that no particle reached an emitter in: that every footprint is zero, and the
  // likely causes, with the particles still travelling at the end and the seconds each was
  // traced back at most.
  static std::vector<std::string> noArrivalLines(std::int64_t aParticlesTravelling,
                                                 std::int64_t aTracedSeconds);
  // After a run that wrote footprint outputs: the figures of its last interval's flux footprint
  // with their standard errors, the particles a standard error of 2 % on the 80 % distance
  // needs, and the sentences that say how far to trust them.
  static std::vector<std::string> figureLines(const tFootprintFigures& aFigures);
  // At the end of every run: the output folder and the files written into it, in the order the
  // run first wrote them.
  static std::vector<std::string> outputLines(const std::filesystem::path& aFolder,
                                              const std::vector<std::filesystem::path>& aFiles);
};

}  // namespace drovelin
