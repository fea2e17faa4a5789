#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace drovelin {

// Where a run stands at a moment: the work done and the time it is estimated to need still
// (tRunProgressMeter), the particles, and the interval and pass under way or last finished.
struct tRunProgress {
  double shareDone = 0.0;  // 0 to 1, by time: elapsed / (elapsed + left)
  double secondsElapsed = 0.0;
  std::optional<double> secondsLeft;   // none until the tracing has shown its pace
  std::int64_t particlesFinished = 0;  // arrived or left the model so far
  std::int64_t particlesReleased = 0;
  std::int64_t particlesRequested = 0;
  std::int32_t interval = 0;  // 1-based; 0 before the first
  std::int32_t intervals = 0;
  std::int32_t pass = 0;  // 1-based, within the interval; 0 before the first
  std::int32_t passes = 0;

  // "45% done, 00:01:10 left, 00:00:58 elapsed | 1234 of 4000 particles finished | interval
  // 1/2, pass 2/3", the words the terminal and the main window show.
  std::string text() const;
};

// "hh:mm:ss" of whole seconds, hours not wrapped at a day.
std::string clockText(double aSeconds);

}  // namespace drovelin
