/*
 * Runs one simulation on a worker thread. start stores the inputs once and launches the thread,
 * whose body executes the run on them. waitFor, refresh and stopAndWait let the starting thread
 * follow the run, report its progress and stop it.
 */
#include "run/tRunSession.h"

#include <stdexcept>

namespace drovelin {

namespace {

// Short enough that messages waiting for the thread that stops the run flow on.
constexpr std::chrono::milliseconds kStopWait{20};

}  // namespace

tRunSession::tRunSession(tMessageChannel& aChannel, tPassTracer* aTracer)
    : fChannel(aChannel), fRun(aChannel, aTracer), fThread([this] { fRun.Execute(*fInputs); }) {}

tRunSession::~tRunSession() = default;

void tRunSession::start(tRunInputs aInputs) {
  if (fInputs) throw std::logic_error("a run session runs once");
  // The thread body dereferences fInputs, so they must be set before Start is called.
  fInputs.emplace(std::move(aInputs));
  fThread.Start();
}

bool tRunSession::waitFor(std::chrono::milliseconds aTimeout) {
  return hasStarted() && fThread.waitFor(aTimeout);
}

void tRunSession::refresh() {
  fChannel.reportProgress(fRun.monitor().progress.now());
}

void tRunSession::stopAndWait(const std::function<void()>& aBetweenWaits) {
  if (!hasStarted()) return;
  fChannel.requestStop();
  while (!fThread.waitFor(kStopWait)) aBetweenWaits();
}

}  // namespace drovelin
