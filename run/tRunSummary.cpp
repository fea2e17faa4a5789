/*
 * Builds the text lines a run reports around its main loop: a framed start banner, and a framed
 * finish block with the elapsed time and particle totals. It also gives an explanation when
 * nothing reached an emitter, the last interval's footprint figures with optional standard errors,
 * and the list of files written. Each method returns a fresh vector of lines and shares nothing
 * but the separator.
 */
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

// The third line depends on whether any particle was still travelling. If some were, more traced
// time could help; if none were, it says a longer duration would not.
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

namespace {

// Formats to one decimal, adding the error only when present; 12.34 with an error of 0.56 and unit
// " m" gives "12.3 ± 0.6 m".
std::string withError(double aValue, const std::optional<double>& aError, const char* aUnit) {
  if (!aError) return fmt::format("{:.1f}{}", aValue, aUnit);
  return fmt::format("{:.1f} ± {:.1f}{}", aValue, *aError, aUnit);
}

}  // namespace

// Builds a single figures line in which each part appears only when its value is present. Optional
// lines for the particles needed and the trust statements follow it.
std::vector<std::string> tRunSummary::figureLines(const tFootprintFigures& aFigures) {
  const tFootprintStatistics& s = aFigures.statistics;
  std::string line = fmt::format("Flux footprint of the last interval: total {:.4g}", s.total);
  if (aFigures.totalError) line += fmt::format(" ± {:.2g}", *aFigures.totalError);
  if (aFigures.capturedShare) {
    // Shares are fractions turned into per cent, their error too: 0.823 becomes 82.3 %.
    line += "; share of the whole footprint inside the model " +
            withError(100.0 * *aFigures.capturedShare,
                      aFigures.capturedShareError
                          ? std::optional<double>(100.0 * *aFigures.capturedShareError)
                          : std::nullopt,
                      " %");
  }
  if (s.peakDistance) line += "; peak at " + withError(*s.peakDistance, aFigures.peakError, " m");
  for (std::size_t n = 0; n < s.fetches.size(); ++n) {
    const tFetch& fetch = s.fetches[n];
    // Only the 50 % and 80 % fetches are reported. Each takes its error from the same index n, and
    // a shorter error list leaves the ± out. A fetch without a distance is reported as lying
    // beyond the model.
    if (fetch.percent != 50 && fetch.percent != 80) continue;
    const std::optional<double> error =
        n < aFigures.fetchErrors.size() ? aFigures.fetchErrors[n] : std::nullopt;
    line += fetch.distance ? fmt::format("; {} % within {}", fetch.percent,
                                         withError(*fetch.distance, error, " m"))
                           : fmt::format("; {} % beyond the model", fetch.percent);
  }
  std::vector<std::string> lines = {line};
  if (const std::optional<double> particles = aFigures.particlesForTwoPercentAt80()) {
    lines.push_back(fmt::format(
        "Particles for a standard error of 2 % on the 80 % distance: about {:.2g}", *particles));
  }
  for (const std::string& statement : trustStatements(aFigures)) lines.push_back(statement);
  return lines;
}

std::vector<std::string> tRunSummary::outputLines(
    const std::filesystem::path& aFolder, const std::vector<std::filesystem::path>& aFiles) {
  std::vector<std::string> lines = {"Output folder: " + aFolder.string(),
                                    fmt::format("Files written: {}", aFiles.size())};
  // Paths are shown relative to the folder; a file outside it shows with leading .. steps.
  for (const std::filesystem::path& file : aFiles) {
    lines.push_back("  " + file.lexically_relative(aFolder).string());
  }
  return lines;
}

}  // namespace drovelin
