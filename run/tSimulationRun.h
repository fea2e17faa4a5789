#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "run/tMessageChannel.h"
#include "run/tPassTracer.h"
#include "run/tRunInputs.h"
#include "run/tRunMonitor.h"
#include "run/tRunSettings.h"

namespace drovelin {

// The totals of a run, kept also when an error ended it.
struct tRunTotals {
  std::int64_t particlesRequested = 0;
  std::int64_t particlesReleased = 0;
  std::int64_t particlesInTarget = 0;
  std::int64_t particlesTravelling = 0;  // still in the model when the run ended
  std::int64_t subSteps = 0;
  double tracingSeconds = 0.0;
  double outputSeconds = 0.0;
  int threads = 0;  // threads of the parallel tracing
  bool stoppedByUser = false;
};

// The body of a simulation run, free of any window: checks the settings against the model,
// creates the output folder (tOutputFolder), runs the batched main loop of the particle manager,
// and writes through the channel the start and finish summaries, the earlier files the run
// replaces, and at its end the output folder and the files written.
class tSimulationRun {
 public:
  static constexpr double kMinHeight = 0.0001;  // m, lowest release height
  static constexpr bool kVerboseLog = true;     // footprint outputs after every interval
  // Exit code of a program whose run the user stopped, as shells report one ended by SIGINT.
  static constexpr int kExitStopped = 130;

  // The particles live where aTracer puts them, in this process when it is nullptr; a tracer
  // given must outlive the run.
  explicit tSimulationRun(tMessageChannel& aChannel, tPassTracer* aTracer = nullptr)
      : fChannel(aChannel), fTracer(aTracer) {}

  // Runs once from aInputs, whose output folder the process that writes the files has claimed
  // (std::logic_error otherwise). Settings no run can use (checkSettings) are rejected with
  // std::invalid_argument, and a values file whose object codes cannot be read with
  // platform::IoError, before any file or folder is written; errors of the run itself pass
  // unchanged. The totals are kept either way. A process that does not write the run's files
  // creates no folder.
  void Execute(tRunInputs& aInputs);

  const tRunTotals& totals() const { return fTotals; }
  // The run's progress and files, to be watched from any thread while it goes.
  const tRunMonitor& monitor() const { return fMonitor; }

  // Throws std::invalid_argument naming the first setting a run cannot use on the model of
  // aHeader: against its grid, and against the obstacles and emitters of its values file
  // (runSettingsProblem). A values file whose object codes cannot be read passes as
  // platform::IoError naming it.
  static void checkSettings(const tRunSettings& aSettings, const TZDXFile& aHeader);

 private:
  void reportOutputs(const std::filesystem::path& aFolder);

  tMessageChannel& fChannel;
  tPassTracer* fTracer;
  tRunTotals fTotals;
  tRunMonitor fMonitor;
};

}  // namespace drovelin
