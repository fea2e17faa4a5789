#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "project/tDetector.h"
#include "transport/tEstimator.h"

namespace drovelin {

// The lines of a run's log file "logFile.log": the settings at the start, one line per output
// interval and a closing summary. Dates, times and numbers follow the process-wide settings in
// force when a line is made.

inline constexpr const char* kRunLogFileName = "logFile.log";

std::vector<std::string> runLogHeaderLines(const tDetector& aDetector, std::int64_t aPartToTrace,
                                           std::int32_t aOutputInterval, std::int32_t aDuration);

// Date and time of the simulation time that ends the interval, and the particles released.
std::string runLogIntervalLine(platform::TDateTime aSimTime, std::int64_t aTotalEmittedParticles);

struct tRunLogTotals {
  platform::TDateTime runStart = 0.0;
  platform::TDateTime runEnd = 0.0;
  std::int64_t particlesInTarget = 0;
  std::int64_t particlesRequested = 0;
  bool stoppedByUser = false;
};
std::vector<std::string> runLogClosingLines(const tRunLogTotals& aTotals);

// The lines a run adds for an estimator with settings: after the run's settings, the estimator
// with its own (the reflecting one's age limit and sub-step); in the closing summary of one with
// an age limit, what its arrivals are and how many particles reached the limit. The specified
// estimator has no settings, and its runs keep the lines they always had.
std::optional<std::string> runLogEstimatorLine(const tEstimatorChoice& aChoice);
// The lines that say what a run traced: the model data header and the random seed, so that
// files made from its outputs later can name them.
std::vector<std::string> runLogProvenanceLines(std::string_view aModelFile, std::uint64_t aSeed);
std::optional<std::string> runLogAgeLimitLine(const tEstimatorChoice& aChoice,
                                              std::int64_t aParticlesAgedOut);

// "H hour(s), M minute(s), S second(s) elapsed since start of the simulation" for the whole
// milliseconds between the two times, in either order; hours are not wrapped at a day.
std::string elapsedTimeLine(platform::TDateTime aStart, platform::TDateTime aNow);

// Replaces the log file in aOutputDir with aLines, each ended by CR LF; written whole under a
// temporary name first. Throws platform::IoError naming the file.
void saveRunLog(const std::filesystem::path& aOutputDir, const std::vector<std::string>& aLines);

// Read back from the lines of a run log: the output interval of its header, and the particles
// released by the end of the interval whose line starts with the date and time texts given (the
// footprint model data header of the interval holds the same two texts). Nothing when the log
// has no such line.
std::optional<std::int32_t> runLogOutputInterval(const std::vector<std::string>& aLines);
// The name of the estimator a run log names, "specified" for a log without an estimator line
// (that estimator has no settings, so its runs write none); nothing for an empty log.
std::optional<std::string> runLogEstimator(const std::vector<std::string>& aLines);
// The estimator a run log names with its settings; the settings it leaves out keep their
// defaults. Nothing for an empty log or an estimator this program does not know.
std::optional<tEstimatorChoice> runLogEstimatorChoice(const std::vector<std::string>& aLines);
// The model data header and the seed its provenance lines name; nothing for a log of a run
// that wrote none.
std::optional<std::string> runLogModelFile(const std::vector<std::string>& aLines);
std::optional<std::uint64_t> runLogSeed(const std::vector<std::string>& aLines);
// The particles through the emitter a finished run's closing summary names; nothing for the log
// of a run that failed, was stopped or is still running.
std::optional<std::int64_t> runLogFinishedArrivals(const std::vector<std::string>& aLines);
std::optional<std::int64_t> runLogParticlesReleased(const std::vector<std::string>& aLines,
                                                    std::string_view aDate, std::string_view aTime);

}  // namespace drovelin
