#include "output/RunLog.h"

#include <fmt/format.h>

#include "platform/Numbers.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace {

const std::string kFrame(54, '*');

}  // namespace

std::vector<std::string> runLogHeaderLines(const tDetector& aDetector, std::int64_t aPartToTrace,
                                           std::int32_t aOutputInterval, std::int32_t aDuration) {
  const char separator = platform::currentFormatSettings().decimalSeparator;
  const auto bound = [separator](double aValue) {
    return platform::formatGeneral(aValue, separator);
  };
  return {fmt::format("Detector xMin: {} Detector xMax: {} Detector yMin: {} Detector yMax: {} "
                      "Detector zMin: {} Detector zMax: {}",
                      bound(aDetector.xMin), bound(aDetector.xMax), bound(aDetector.yMin),
                      bound(aDetector.yMax), bound(aDetector.zMin), bound(aDetector.zMax)),
          fmt::format("Particles traced: {}", aPartToTrace),
          fmt::format("Output interval [s]: {}", aOutputInterval),
          fmt::format("Simulation duration [s]: {}", aDuration), "Date;Time;TotalParticles"};
}

std::string runLogIntervalLine(platform::TDateTime aSimTime, std::int64_t aTotalEmittedParticles) {
  const platform::FormatSettings settings = platform::currentFormatSettings();
  return platform::formatDateTime("ddddd", aSimTime, settings) + ";" +
         platform::formatDateTime("tt", aSimTime, settings) + ";" +
         std::to_string(aTotalEmittedParticles);
}

std::vector<std::string> runLogClosingLines(const tRunLogTotals& aTotals) {
  return {kFrame,
          aTotals.stoppedByUser ? "Simulation stopped by the user!" : "Simulation finished!",
          elapsedTimeLine(aTotals.runStart, aTotals.runEnd),
          fmt::format("Total amount of particles through emitter: {}", aTotals.particlesInTarget),
          fmt::format("Total amount of particles simulated: {}", aTotals.particlesRequested),
          kFrame};
}

std::string elapsedTimeLine(platform::TDateTime aStart, platform::TDateTime aNow) {
  std::int64_t milliseconds = platform::toMilliseconds(aNow) - platform::toMilliseconds(aStart);
  if (milliseconds < 0) milliseconds = -milliseconds;
  return fmt::format("{} hour(s), {} minute(s), {} second(s) elapsed since start of the simulation",
                     milliseconds / 3600000, (milliseconds / 60000) % 60,
                     (milliseconds / 1000) % 60);
}

void saveRunLog(const std::filesystem::path& aOutputDir, const std::vector<std::string>& aLines) {
  platform::saveTextFile(aOutputDir / kRunLogFileName, aLines);
}

}  // namespace drovelin
