#pragma once

#include <atomic>
#include <string>

#include "run/tRunProgress.h"

namespace drovelin {

// Where a run reports: its text messages, in call order, each call returning only once the line
// has been shown (a window's log panel, a terminal); a progress snapshot after every pass and
// whenever the one who watches the run refreshes it; and a request to stop, which whoever
// watches the run (the user at a window or a terminal) makes and the run honours between
// passes.
class tMessageChannel {
 public:
  virtual ~tMessageChannel() = default;
  virtual void Writeln(const std::string& aStr) = 0;
  virtual void reportProgress(const tRunProgress& /*aProgress*/) {}

  // Safe from any thread.
  void requestStop() { fStopRequested.store(true); }
  virtual bool stopRequested() const { return fStopRequested.load(); }

 private:
  std::atomic<bool> fStopRequested{false};
};

// Discards everything; the default of a manager that nobody listens to.
class tSilentChannel final : public tMessageChannel {
 public:
  void Writeln(const std::string&) override {}
};

}  // namespace drovelin
