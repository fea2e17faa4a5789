/*
 * Routes the named signals to a handler that only sets a lock-free atomic flag, which received()
 * polls; the destructor puts back each handler saved at construction.
 */
#include "cli/StopSignals.h"

#include <atomic>

namespace drovelin::cli {

namespace {

std::atomic<bool> gStopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onStopSignal(int) {
  gStopSignalled.store(true);
}

}  // namespace

StopSignals::StopSignals(std::vector<int> aSignals)
    : fSignals(std::move(aSignals)), fPrevious(fSignals.size()) {
  // Cleared first, so a signal caught under an earlier guard does not count as received by this
  // one.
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

}  // namespace drovelin::cli
