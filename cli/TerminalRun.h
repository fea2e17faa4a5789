#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/tPassTracer.h"
#include "run/tRunErrorBlock.h"
#include "run/tRunInputs.h"
#include "run/tSimulationRun.h"
#include "run/tTerminalChannel.h"

namespace drovelin::cli {

// What a run came to: the error that ended it, if one did, as thrown and as reported, its
// totals, and where it ran.
struct RunOutcome {
  std::exception_ptr escaped;
  std::optional<tEscapedError> error;
  tRunTotals totals;
  tRunErrorContext context;

  // 1 after an error, tSimulationRun::kExitStopped after a stop, 0 otherwise.
  int exitCode() const;
  // The run's error block and "PROGRAM: the run failed: MESSAGE" on aErrors, with the other news
  // of failure; the channel's standard output keeps the run's messages.
  void reportFailure(std::string_view aProgram, std::ostream& aErrors) const;
};

// A run of a project at a terminal, as the "run" commands of both programs make it: the run
// session followed from the calling thread, which keeps the progress bar moving and turns the
// signals aStopSignals into a request to stop between passes. The channel, and a tracer given,
// must outlive the call.
RunOutcome runAtTerminal(tRunInputs aInputs, tTerminalChannel& aChannel,
                         const std::vector<int>& aStopSignals, tPassTracer* aTracer = nullptr);

// The last line a run command writes on standard error: particles, sub-steps, tracing time and
// the time per sub-step and thread.
std::string statisticsLine(const tRunTotals& aTotals);

// The width of the terminal on standard error, 80 when it is none.
int terminalColumns();

}  // namespace drovelin::cli
