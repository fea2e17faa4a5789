/*
 * Formats a progress snapshot and durations for the terminal and the main window.
 */
#include "run/tRunProgress.h"

#include <cmath>

#include <fmt/format.h>

namespace drovelin {

std::string clockText(double aSeconds) {
  // Negative times count as zero and fractions are cut off: 3725.9 gives "01:02:05".
  const auto seconds = static_cast<std::int64_t>(std::max(aSeconds, 0.0));
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string tRunProgress::text() const {
  // The share is cut to a whole percent; with no estimate yet the time left shows as dashes.
  return fmt::format(
      "{}% done, {} left, {} elapsed | {} of {} particles finished | interval {}/{}, pass {}/{}",
      static_cast<int>(100.0 * shareDone), secondsLeft ? clockText(*secondsLeft) : "--:--:--",
      clockText(secondsElapsed), particlesFinished, particlesRequested, interval, intervals, pass,
      passes);
}

}  // namespace drovelin
