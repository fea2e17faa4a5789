/*
 * Runs a project on a worker thread while the calling thread polls it every quarter second. The
 * calling thread draws progress and turns a caught stop signal into one stop request on the
 * channel. StopSignals installs a handler that only sets an atomic flag and restores the previous
 * handlers when it goes. The free functions format the outcome: the exit code, the statistics line
 * and the terminal width.
 */
#include "cli/RunSession.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include <fmt/format.h>

#include "run/tRunErrorBlock.h"

namespace drovelin::cli {

namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(250);

std::atomic<bool> gStopSignalled{false};
// A signal handler may only store to a lock-free atomic; the assert stops a build where this one
// would not be.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onStopSignal(int) {
  gStopSignalled.store(true);
}

}  // namespace

StopSignals::StopSignals(std::vector<int> aSignals)
    : fSignals(std::move(aSignals)), fPrevious(fSignals.size()) {
  gStopSignalled.store(false);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t n = 0; n < fSignals.size(); ++n) {
    sigaction(fSignals[n], &action, &fPrevious[n]);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t n = 0; n < fSignals.size(); ++n) sigaction(fSignals[n], &fPrevious[n], nullptr);
}

bool StopSignals::received() {
  return gStopSignalled.load();
}

int RunOutcome::exitCode() const {
  if (error) return 1;
  return totals.stoppedByUser ? tSimulationRun::kExitStopped : 0;
}

RunSession::RunSession(const tRunSettings& aSettings, tTerminalChannel& aChannel,
                       tPassTracer* aTracer)
    : fChannel(aChannel),
      fRun(aChannel, aTracer),
      fThread([this, aSettings] { fRun.Execute(aSettings); }) {}

std::exception_ptr RunSession::run(const std::vector<int>& aStopSignals) {
  StopSignals stopSignals(aStopSignals);
  fThread.Start();
  while (!fThread.waitFor(kRefreshInterval)) {
    // The channel's own flag keeps the message to one, though the signal flag stays set at every
    // later poll.
    if (StopSignals::received() && !fChannel.stopRequested()) {
      fChannel.requestStop();
      fChannel.Writeln(
          "Stop requested: the run ends after the current pass (Ctrl-C again ends it at once)");
    }
    fChannel.reportProgress(fRun.monitor().progress.now());
  }
  fThread.WaitFor();
  fChannel.clearProgress();
  // Progress is cleared before the exception is returned, so failure messages written afterwards
  // start on a clean line.
  return fThread.FatalException();
}

void RunSession::reportFailure(const tEscapedError& aError, std::string_view aProgram,
                               std::ostream& aErrors) const {
  for (const std::string& line :
       runErrorBlock(fThread.errorContext(tTypeName::of<RunSession>()), aError)) {
    aErrors << line << '\n';
  }
  aErrors << aProgram << ": the run failed: " << aError.message << '\n';
}

std::string statisticsLine(const tRunTotals& aTotals) {
  // Tracing time summed over all threads, per sub-step: 2 s on 4 threads for 1e9 sub-steps gives
  // 8.0 ns. With no sub-steps a dash avoids dividing by zero.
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

int terminalColumns() {
  winsize size{};
  // ioctl fails, or reports 0 columns, when standard error is no terminal; 80 is used then.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace drovelin::cli
