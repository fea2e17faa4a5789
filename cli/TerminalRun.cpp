/*
 * Runs a simulation session with the calling thread watching it, then turns the outcome into an
 * exit code, an error report and a statistics line. runAtTerminal installs stop-signal handling
 * for as long as the call lasts and starts the session. It then loops on waitFor with
 * kRefreshInterval, turning a received signal into a single stop request and refreshing progress
 * on each pass. Once the session ends, it clears the progress display and packs the escaped
 * exception, its description, the totals and the error context into a RunOutcome. exitCode and
 * reportFailure then read that outcome.
 */
#include "cli/TerminalRun.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "cli/StopSignals.h"
#include "run/tRunSession.h"

namespace drovelin::cli {

// An error outranks a stop by the user: a run that was stopped and then failed exits with 1.
int RunOutcome::exitCode() const {
  if (error) return 1;
  return totals.stoppedByUser ? tSimulationRun::kExitStopped : 0;
}

void RunOutcome::reportFailure(std::string_view aProgram, std::ostream& aErrors) const {
  if (!error) return;
  // The error block is written first and the one-line summary last, so the final line names the
  // program.
  for (const std::string& line : runErrorBlock(context, *error)) aErrors << line << '\n';
  aErrors << aProgram << ": the run failed: " << error->message << '\n';
}

RunOutcome runAtTerminal(tRunInputs aInputs, tTerminalChannel& aChannel,
                         const std::vector<int>& aStopSignals, tPassTracer* aTracer) {
  // Scoped to the call: signal handling lasts exactly as long as the session is followed.
  const StopSignals stopSignals(aStopSignals);
  tRunSession session(aChannel, aTracer);
  session.start(std::move(aInputs));
  // waitFor returns true once the session has ended and false after each interval, so the loop
  // refreshes about once per interval.
  while (!session.waitFor(tRunSession::kRefreshInterval)) {
    // Checking the channel's stop flag makes the request and its notice happen only once.
    if (StopSignals::received() && !aChannel.stopRequested()) {
      aChannel.requestStop();
      aChannel.Writeln(
          "Stop requested: the run ends after the current pass (Ctrl-C again ends it at once)");
    }
    session.refresh();
  }
  // The progress display is cleared before the outcome is collected and before anything is
  // reported.
  aChannel.clearProgress();
  RunOutcome outcome{.escaped = session.fatalException(),
                     .error = std::nullopt,
                     .totals = session.totals(),
                     .context = session.errorContext(tTypeName::of<RunOutcome>())};
  // error is filled only when an exception escaped the session, so exitCode returns 1 exactly in
  // that case.
  if (outcome.escaped) outcome.error = tEscapedError::describe(outcome.escaped);
  return outcome;
}

std::string statisticsLine(const tRunTotals& aTotals) {
  // Time per sub-step and thread in nanoseconds is tracing seconds × threads / sub-steps. For
  // example, 2 s × 4 threads / 8e8 sub-steps gives 10.0 ns. When there are no sub-steps it prints
  // "-" instead of dividing by zero.
  const std::string perSubStep =
      aTotals.subSteps > 0
          ? fmt::format("{:.1f} ns", aTotals.tracingSeconds * 1e9 * aTotals.threads /
                                         static_cast<double>(aTotals.subSteps))
          : std::string("-");
  return fmt::format(
      "run statistics: {} particles released, {} sub-steps, tracing {:.3f} s, {} per sub-step "
      "per thread ({} threads)",
      aTotals.particlesReleased, aTotals.subSteps, aTotals.tracingSeconds, perSubStep,
      aTotals.threads);
}

// Asks for the size of the terminal attached to standard error. If that fails (for example, when
// stderr is not a terminal) or it reports zero columns, the width falls back to 80.
int terminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace drovelin::cli
