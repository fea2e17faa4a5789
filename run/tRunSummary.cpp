#include "run/tRunSummary.h"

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

}  // namespace drovelin
