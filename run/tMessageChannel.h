#pragma once

#include <cstdint>
#include <string>

namespace drovelin {

// Where a run reports: its text messages, in call order, each call returning only once the line
// has been shown (a window's log panel, a terminal); a progress snapshot after every pass; and
// a request to stop, which the run honours between passes.
struct tRunProgress {
  std::int64_t particlesFinished = 0;  // arrived or left the model so far
  std::int64_t particlesReleased = 0;
  std::int64_t particlesRequested = 0;
  std::int32_t interval = 0;  // 1-based
  std::int32_t intervals = 0;
  std::int32_t pass = 0;  // 1-based, within the interval
  std::int32_t passes = 0;
};

class tMessageChannel {
 public:
  virtual ~tMessageChannel() = default;
  virtual void Writeln(const std::string& aStr) = 0;
  virtual void reportProgress(const tRunProgress& /*aProgress*/) {}
  virtual bool stopRequested() const { return false; }
};

// Discards everything; the default of a manager that nobody listens to.
class tSilentChannel final : public tMessageChannel {
 public:
  void Writeln(const std::string&) override {}
};

}  // namespace drovelin
