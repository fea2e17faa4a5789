#include "run/tTerminalChannel.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

namespace drovelin {

namespace {

constexpr int kBarWidth = 20;
constexpr const char* kEraseLine = "\r\x1b[K";

std::string clockText(std::chrono::steady_clock::duration aSpan) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(aSpan).count();
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string remainingText(double aDone, std::chrono::steady_clock::duration aElapsed) {
  if (aDone <= 0.0) return "--:--:--";
  const auto remaining = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      aElapsed * ((1.0 - aDone) / aDone));
  return clockText(remaining);
}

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

void tTerminalChannel::refreshProgress() {
  std::lock_guard lock(fMutex);
  drawLocked();
}

void tTerminalChannel::clearProgress() {
  std::lock_guard lock(fMutex);
  eraseLocked();
  fBarCleared = true;
}

void tTerminalChannel::drawLocked() {
  if (!fDrawProgress || fBarCleared) return;
  fStatus << kEraseLine
          << progressText(fLastProgress, std::chrono::steady_clock::now() - fStarted, fColumns)
          << std::flush;
  fBarShown = true;
}

void tTerminalChannel::eraseLocked() {
  if (!fBarShown) return;
  fStatus << kEraseLine << std::flush;
  fBarShown = false;
}

double tTerminalChannel::workDone(const tRunProgress& aProgress) {
  const std::int64_t total = std::int64_t{aProgress.intervals} * aProgress.passes;
  if (total <= 0) return 0.0;
  const std::int64_t done =
      std::int64_t{aProgress.interval - 1} * aProgress.passes + aProgress.pass;
  return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

std::string tTerminalChannel::progressText(const std::optional<tRunProgress>& aProgress,
                                           std::chrono::steady_clock::duration aElapsed,
                                           int aColumns) {
  const double done = aProgress ? workDone(*aProgress) : 0.0;
  const int filled = static_cast<int>(done * kBarWidth);
  std::string text = fmt::format("{:3}% [{}{}] {} elapsed", static_cast<int>(100.0 * done),
                                 std::string(filled, '#'), std::string(kBarWidth - filled, '-'),
                                 clockText(aElapsed));
  if (aProgress) {
    text += fmt::format(", {} left | {} of {} particles finished | interval {}/{}, pass {}/{}",
                        remainingText(done, aElapsed), aProgress->particlesFinished,
                        aProgress->particlesRequested, aProgress->interval, aProgress->intervals,
                        aProgress->pass, aProgress->passes);
  }
  const auto fits = static_cast<std::size_t>(std::max(aColumns - 1, 0));
  if (text.size() > fits) text.resize(fits);
  return text;
}

}  // namespace drovelin
