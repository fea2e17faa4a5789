#include "run/tRunSummary.h"

#include <fmt/format.h>

#include "output/RunLog.h"

namespace drovelin {

const std::string tRunSummary::kSeparatorLine(54, '*');

std::vector<std::string> tRunSummary::startLines(platform::TDateTime aStart) {
  // Dates follow the process-wide settings at the moment of writing, which the output writers
  // switch during a run: start and finish may come in different forms.
  return {kSeparatorLine, "Simulation started: " + platform::dateTimeToString(aStart),
          kSeparatorLine, ""};
}

std::vector<std::string> tRunSummary::finishLines(platform::TDateTime aStart,
                                                  platform::TDateTime aNow,
                                                  std::int64_t aParticlesInTarget,
                                                  std::int64_t aParticlesSimulated) {
  return {"",
          kSeparatorLine,
          "Simulation finished: " + platform::dateTimeToString(aNow),
          elapsedTimeLine(aStart, aNow),
          "Total amount of particles through emitter: " + std::to_string(aParticlesInTarget),
          "Total amount of particles simulated: " + std::to_string(aParticlesSimulated),
          kSeparatorLine};
}

std::vector<std::string> tRunSummary::noArrivalLines(std::int64_t aParticlesTravelling,
                                                     std::int64_t aTracedSeconds) {
  std::vector<std::string> lines = {
      "No particle reached an emitter cell: every footprint of this run is zero. Likely causes:",
      "- the detector box lies inside an obstacle, or above ground with no emitter upwind within "
      "reach, so that the particles leave the model before they come down;"};
  if (aParticlesTravelling > 0) {
    lines.push_back(fmt::format(
        "- the particles were traced back too short a time ({} s in all): {} were still "
        "travelling at the end, and a longer output interval or duration gives them time.",
        aTracedSeconds, aParticlesTravelling));
  } else {
    lines.push_back(fmt::format(
        "- not a too short time: after {} s no particle was still travelling, so a longer "
        "duration would not help.",
        aTracedSeconds));
  }
  return lines;
}

std::vector<std::string> tRunSummary::outputLines(
    const std::filesystem::path& aFolder, const std::vector<std::filesystem::path>& aFiles) {
  std::vector<std::string> lines = {"Output folder: " + aFolder.string(),
                                    fmt::format("Files written: {}", aFiles.size())};
  for (const std::filesystem::path& file : aFiles) {
    lines.push_back("  " + file.lexically_relative(aFolder).string());
  }
  return lines;
}

}  // namespace drovelin
