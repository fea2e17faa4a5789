#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "run/tMessageChannel.h"
#include "run/tPassTracer.h"
#include "run/tRunSettings.h"

namespace drovelin {

class TZDXFile;

// The totals of a run, kept also when an error ended it.
struct tRunTotals {
  std::int64_t particlesRequested = 0;
  std::int64_t particlesReleased = 0;
  std::int64_t particlesInTarget = 0;
  std::int64_t subSteps = 0;
  double tracingSeconds = 0.0;
  double outputSeconds = 0.0;
  int threads = 0;  // threads of the parallel tracing
  bool stoppedByUser = false;
};

// The body of a simulation run, free of any window: reads the model data header, creates the
// output folder (the settings' own, or "trajectory" one level above the model data folder), runs
// the batched main loop of the particle manager and writes the start and finish summaries through
// the channel.
class tSimulationRun {
 public:
  static constexpr const char* kOutputFolderName = "trajectory";
  static constexpr double kMinHeight = 0.0001;  // m, lowest release height
  static constexpr bool kVerboseLog = true;     // footprint outputs after every interval
  // Exit code of a program whose run the user stopped, as shells report one ended by SIGINT.
  static constexpr int kExitStopped = 130;

  // The particles live where aTracer puts them, in this process when it is nullptr; a tracer
  // given must outlive the run.
  explicit tSimulationRun(tMessageChannel& aChannel, tPassTracer* aTracer = nullptr)
      : fChannel(aChannel), fTracer(aTracer) {}

  // Runs once with the settings as they are now. Settings no run can use (runSettingsProblem)
  // and an unreadable model data header are rejected with std::invalid_argument before any
  // file or folder is written; errors of the run itself pass unchanged. The totals are kept
  // either way. A process that does not write the run's files creates no folder.
  void Execute(const tRunSettings& aSettings);

  const tRunTotals& totals() const { return fTotals; }

  // The folder "trajectory" beside the folder that holds the model data file.
  static std::filesystem::path outputFolder(const std::string& aModelFile);
  // The folder a run of aSettings writes to: their own or the one beside the model data.
  static std::filesystem::path outputFolder(const tRunSettings& aSettings);
  // Throws std::invalid_argument naming the first setting a run cannot use, on the model the
  // settings name (whose header is read) or on the model of aHeader.
  static void checkSettings(const tRunSettings& aSettings);
  static void checkSettings(const tRunSettings& aSettings, const TZDXFile& aHeader);

 private:
  tMessageChannel& fChannel;
  tPassTracer* fTracer;
  tRunTotals fTotals;
};

}  // namespace drovelin
