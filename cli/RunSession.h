#pragma once

#include <csignal>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/tPassTracer.h"
#include "run/tRunSettings.h"
#include "run/tRunThread.h"
#include "run/tSimulationRun.h"
#include "run/tTerminalChannel.h"
#include "run/tTypeName.h"

namespace drovelin::cli {

// While a guard lives, the signals it names ask the work under way to stop; a second one ends
// the program at once, as each handler is reset after its first call.
class StopSignals {
 public:
  explicit StopSignals(std::vector<int> aSignals);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether one of the signals has come since the guard was made.
  static bool received();

 private:
  std::vector<int> fSignals;
  std::vector<struct sigaction> fPrevious;
};

// What a run came to: the error that ended it, if one did, and its totals.
struct RunOutcome {
  std::optional<tEscapedError> error;
  tRunTotals totals;

  // 1 after an error, tSimulationRun::kExitStopped after a stop, 0 otherwise.
  int exitCode() const;
};

// One run of a project on a worker thread, while the calling thread plays the part of the window
// thread: it keeps the progress bar moving and turns the stop signals into a stop request.
class RunSession {
 public:
  // The channel, and a tracer given, must outlive the session.
  RunSession(const tRunSettings& aSettings, tTerminalChannel& aChannel,
             tPassTracer* aTracer = nullptr);

  // Runs to the end, the signals aStopSignals asking for a stop between passes; returns what
  // escaped the run, or null. A session runs once.
  std::exception_ptr run(const std::vector<int>& aStopSignals);
  const tRunTotals& totals() const { return fRun.totals(); }

  // The run's error block and "PROGRAM: the run failed: MESSAGE" on aErrors, with the other news
  // of failure; the channel's standard output keeps the run's messages.
  void reportFailure(const tEscapedError& aError, std::string_view aProgram,
                     std::ostream& aErrors) const;

 private:
  tTerminalChannel& fChannel;
  tSimulationRun fRun;
  tRunThread fThread;
};

// The last line a run command writes on standard error: particles, sub-steps, tracing time and
// the time per sub-step and thread.
std::string statisticsLine(const tRunTotals& aTotals);

// The width of the terminal on standard error, 80 when it is none.
int terminalColumns();

}  // namespace drovelin::cli
