/*
 * Writes the lines of a run log and reads values back out of them: the header, one line per output
 * interval, the closing block, the estimator and provenance lines, all saved as one text file in
 * the output directory. Each reader finds its value by the label constant its writer used, so a
 * label changed on one side breaks reading on the other. Most readers return nothing when the line
 * is missing or its text does not parse completely.
 */
#include "output/RunLog.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "platform/Numbers.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace {

const std::string kFrame(54, '*');
constexpr std::string_view kFinished = "Simulation finished!";
constexpr std::string_view kArrivalsLabel = "Total amount of particles through emitter: ";
constexpr std::string_view kOutputIntervalLabel = "Output interval [s]: ";
constexpr std::string_view kEstimatorLabel = "Estimator: ";
constexpr std::string_view kAgeLimitLabel = "age limit of a particle [s]: ";
constexpr std::string_view kSubStepLabel = "sub-step [fraction of the Lagrangian time scale]: ";
constexpr std::string_view kModelFileLabel = "Model data: ";
constexpr std::string_view kSeedLabel = "Random seed: ";

// The rest of the first line that starts with aLabel.
std::optional<std::string_view> valueAfter(const std::vector<std::string>& aLines,
                                           std::string_view aLabel) {
  for (const std::string& line : aLines) {
    // Only the first matching line counts, and later lines with the same label are ignored.
    if (line.starts_with(aLabel)) return std::string_view(line).substr(aLabel.size());
  }
  return std::nullopt;
}

// The number after aLabel among the "; "-separated parts of an estimator line.
std::optional<double> settingAfter(std::string_view aLine, std::string_view aLabel) {
  const std::size_t at = aLine.find(aLabel);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = aLine.substr(at + aLabel.size());
  // The value runs to the next ';' or to the end of the line: "...[s]: 3600; sub-step..." gives
  // "3600".
  value = value.substr(0, value.find(';'));
  // The text must be a number as a whole, so something like "3600 s" gives nothing instead of a
  // partial parse.
  if (!platform::isCompleteNumber(value)) return std::nullopt;
  return platform::parseNumberLenient(value);
}

}  // namespace

std::vector<std::string> runLogHeaderLines(const tDetector& aDetector, std::int64_t aPartToTrace,
                                           std::int32_t aOutputInterval, std::int32_t aDuration) {
  // The detector bounds use the decimal separator of the current format settings.
  const char separator = platform::currentFormatSettings().decimalSeparator;
  const auto bound = [separator](double aValue) {
    return platform::formatGeneral(aValue, separator);
  };
  return {fmt::format("Detector xMin: {} Detector xMax: {} Detector yMin: {} Detector yMax: {} "
                      "Detector zMin: {} Detector zMax: {}",
                      bound(aDetector.xMin), bound(aDetector.xMax), bound(aDetector.yMin),
                      bound(aDetector.yMax), bound(aDetector.zMin), bound(aDetector.zMax)),
          fmt::format("Particles traced: {}", aPartToTrace),
          fmt::format("{}{}", kOutputIntervalLabel, aOutputInterval),
          fmt::format("Simulation duration [s]: {}", aDuration), "Date;Time;TotalParticles"};
}

// Date and time follow the current format settings, and runLogParticlesReleased finds these lines
// by the same "date;time;" start, so its arguments must be formatted the same way.
std::string runLogIntervalLine(platform::TDateTime aSimTime, std::int64_t aTotalEmittedParticles) {
  const platform::FormatSettings settings = platform::currentFormatSettings();
  return platform::formatDateTime("ddddd", aSimTime, settings) + ";" +
         platform::formatDateTime("tt", aSimTime, settings) + ";" +
         std::to_string(aTotalEmittedParticles);
}

std::vector<std::string> runLogClosingLines(const tRunLogTotals& aTotals) {
  return {kFrame,
          aTotals.stoppedByUser ? std::string("Simulation stopped by the user!")
                                : std::string(kFinished),
          elapsedTimeLine(aTotals.runStart, aTotals.runEnd),
          fmt::format("{}{}", kArrivalsLabel, aTotals.particlesInTarget),
          fmt::format("Total amount of particles simulated: {}", aTotals.particlesRequested),
          kFrame};
}

std::optional<std::string> runLogEstimatorLine(const tEstimatorChoice& aChoice) {
  const tEstimatorSettings settings = settingsOf(aChoice);
  // No estimator line is written when there is neither an age limit nor a sub-step fraction to
  // record.
  if (!settings.ageLimit && !settings.subStepFraction) return std::nullopt;
  std::string line = std::string(kEstimatorLabel) + std::string(nameOf(aChoice.estimator));
  if (settings.ageLimit) {
    line += "; " + std::string(kAgeLimitLabel) + platform::formatGeneral(*settings.ageLimit);
  }
  if (settings.subStepFraction) {
    line += "; " + std::string(kSubStepLabel) + platform::formatGeneral(*settings.subStepFraction);
  }
  return line;
}

std::vector<std::string> runLogProvenanceLines(std::string_view aModelFile, std::uint64_t aSeed) {
  return {fmt::format("{}{}", kModelFileLabel, aModelFile), fmt::format("{}{}", kSeedLabel, aSeed)};
}

std::optional<std::string> runLogAgeLimitLine(const tEstimatorChoice& aChoice,
                                              std::int64_t aParticlesAgedOut) {
  const std::optional<double> ageLimit = settingsOf(aChoice).ageLimit;
  if (!ageLimit) return std::nullopt;
  // The line is only written when the estimator has an age limit.
  return fmt::format(
      "Arrivals are touchdowns on emitting surfaces; particles stopped at the age limit of {} s: "
      "{}",
      platform::formatGeneral(*ageLimit), aParticlesAgedOut);
}

std::string elapsedTimeLine(platform::TDateTime aStart, platform::TDateTime aNow) {
  std::int64_t milliseconds = platform::toMilliseconds(aNow) - platform::toMilliseconds(aStart);
  // The absolute difference is used, so swapped times still give a count: 3 723 500 ms reads as 1
  // hour, 2 minutes and 3 seconds.
  if (milliseconds < 0) milliseconds = -milliseconds;
  return fmt::format("{} hour(s), {} minute(s), {} second(s) elapsed since start of the simulation",
                     milliseconds / 3600000, (milliseconds / 60000) % 60,
                     (milliseconds / 1000) % 60);
}

void saveRunLog(const std::filesystem::path& aOutputDir, const std::vector<std::string>& aLines) {
  platform::saveTextFile(aOutputDir / kRunLogFileName, aLines);
}

std::optional<std::int32_t> runLogOutputInterval(const std::vector<std::string>& aLines) {
  for (const std::string& line : aLines) {
    if (line.starts_with(kOutputIntervalLabel)) {
      return platform::parseIntLenient(std::string_view(line).substr(kOutputIntervalLabel.size()));
    }
  }
  return std::nullopt;
}

std::optional<std::string> runLogEstimator(const std::vector<std::string>& aLines) {
  // An empty log gives nothing, while a non-empty log without an estimator line reads as the
  // Specified estimator.
  if (aLines.empty()) return std::nullopt;
  for (const std::string& line : aLines) {
    if (!line.starts_with(kEstimatorLabel)) continue;
    const std::string_view rest = std::string_view(line).substr(kEstimatorLabel.size());
    return std::string(rest.substr(0, rest.find(';')));
  }
  return std::string(nameOf(tEstimator::Specified));
}

std::optional<tEstimatorChoice> runLogEstimatorChoice(const std::vector<std::string>& aLines) {
  const std::optional<std::string> name = runLogEstimator(aLines);
  if (!name) return std::nullopt;
  const std::optional<tEstimator> estimator = estimatorNamed(*name);
  // An estimator name that is not recognised gives nothing rather than a default choice.
  if (!estimator) return std::nullopt;
  tEstimatorChoice choice;
  choice.estimator = *estimator;
  // With no estimator line the text is empty and both settings keep the defaults of the choice.
  const std::string_view line = valueAfter(aLines, kEstimatorLabel).value_or("");
  choice.ageLimit = settingAfter(line, kAgeLimitLabel).value_or(choice.ageLimit);
  choice.subStepFraction = settingAfter(line, kSubStepLabel).value_or(choice.subStepFraction);
  return choice;
}

std::optional<std::string> runLogModelFile(const std::vector<std::string>& aLines) {
  const std::optional<std::string_view> file = valueAfter(aLines, kModelFileLabel);
  // An empty file name after the label counts as no file.
  if (!file || file->empty()) return std::nullopt;
  return std::string(*file);
}

std::optional<std::uint64_t> runLogSeed(const std::vector<std::string>& aLines) {
  const std::optional<std::string_view> text = valueAfter(aLines, kSeedLabel);
  if (!text) return std::nullopt;
  std::uint64_t seed = 0;
  const char* last = text->data() + text->size();
  // from_chars has to consume the whole text, so a sign, a trailing space or a value too large for
  // 64 bits gives nothing.
  if (text->empty() || std::from_chars(text->data(), last, seed).ptr != last) return std::nullopt;
  return seed;
}

std::optional<std::int64_t> runLogFinishedArrivals(const std::vector<std::string>& aLines) {
  // Only a log with the exact "Simulation finished!" line counts, so a run stopped by the user
  // gives nothing.
  if (std::find(aLines.begin(), aLines.end(), kFinished) == aLines.end()) return std::nullopt;
  const std::optional<std::string_view> text = valueAfter(aLines, kArrivalsLabel);
  std::int64_t arrivals = 0;
  if (!text || text->empty()) return std::nullopt;
  const char* last = text->data() + text->size();
  if (std::from_chars(text->data(), last, arrivals).ptr != last) return std::nullopt;
  return arrivals;
}

std::optional<std::int64_t> runLogParticlesReleased(const std::vector<std::string>& aLines,
                                                    std::string_view aDate,
                                                    std::string_view aTime) {
  const std::string start = std::string(aDate) + ";" + std::string(aTime) + ";";
  for (const std::string& line : aLines) {
    if (!line.starts_with(start)) continue;
    std::int64_t released = 0;
    const char* first = line.data() + start.size();
    const char* last = line.data() + line.size();
    // A matching line whose count does not parse completely is skipped, and the search goes on to
    // later lines.
    if (std::from_chars(first, last, released).ptr == last) return released;
  }
  return std::nullopt;
}

}  // namespace drovelin
