/*
 * Shows a run's message lines and a one-line progress bar on a terminal without mixing them. Each
 * public call takes the mutex, erases any drawn bar, writes its line, then redraws the last
 * progress. fBarShown records whether a bar is on screen, and fBarCleared, once set by
 * clearProgress, stops all later drawing.
 */
#include "run/tTerminalChannel.h"

#include <algorithm>

#include <fmt/format.h>

namespace drovelin {

namespace {

constexpr int kBarWidth = 20;
// Carriage return, then the ANSI erase-to-end-of-line sequence, so each redraw overwrites the bar
// in place.
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

tTerminalChannel::tTerminalChannel(std::ostream& aLines, std::ostream& aStatus, bool aDrawProgress,
                                   int aColumns)
    : fLines(aLines), fStatus(aStatus), fDrawProgress(aDrawProgress), fColumns(aColumns) {}

void tTerminalChannel::Writeln(const std::string& aStr) {
  std::lock_guard lock(fMutex);
  eraseLocked();
  fLines << aStr << '\n' << std::flush;
  drawLocked();
}

void tTerminalChannel::reportProgress(const tRunProgress& aProgress) {
  std::lock_guard lock(fMutex);
  fLastProgress = aProgress;
  drawLocked();
}

void tTerminalChannel::clearProgress() {
  std::lock_guard lock(fMutex);
  eraseLocked();
  fBarCleared = true;
}

void tTerminalChannel::drawLocked() {
  if (!fDrawProgress || fBarCleared || !fLastProgress) return;
  fStatus << kEraseLine << progressText(*fLastProgress, fColumns) << std::flush;
  fBarShown = true;
}

void tTerminalChannel::eraseLocked() {
  if (!fBarShown) return;
  fStatus << kEraseLine << std::flush;
  fBarShown = false;
}

std::string tTerminalChannel::progressText(const tRunProgress& aProgress, int aColumns) {
  // Example: shareDone 0.37 gives 7.4, cut to 7 '#' and 13 '-'; clamping first keeps both counts
  // between 0 and 20.
  const int filled = static_cast<int>(std::clamp(aProgress.shareDone, 0.0, 1.0) * kBarWidth);
  std::string text = fmt::format("[{}{}] {}", std::string(filled, '#'),
                                 std::string(kBarWidth - filled, '-'), aProgress.text());
  // One column stays free so the bar never wraps; a width of 1 or less gives an empty text.
  const auto fits = static_cast<std::size_t>(std::max(aColumns - 1, 0));
  if (text.size() > fits) text.resize(fits);
  return text;
}

}  // namespace drovelin
