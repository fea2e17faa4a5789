#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "run/tMessageChannel.h"

namespace drovelin {

// The message channel of a run on a terminal: each line goes to one stream and is flushed
// before Writeln returns; on a terminal a one-line progress bar is redrawn in place on another
// stream and moved out of the way of every message line. Safe to use from several threads.
class tTerminalChannel final : public tMessageChannel {
 public:
  // aColumns is the terminal's width; a bar is drawn only when aDrawProgress is set.
  tTerminalChannel(std::ostream& aLines, std::ostream& aStatus, bool aDrawProgress,
                   int aColumns = 80);

  void Writeln(const std::string& aStr) override;
  void reportProgress(const tRunProgress& aProgress) override;
  bool stopRequested() const override { return fStopRequested.load(); }

  // Asks the run to stop at its next opportunity.
  void requestStop() { fStopRequested.store(true); }
  // Redraws the bar with the time elapsed now; keeps the clock moving between reports.
  void refreshProgress();
  // Takes the bar off the terminal for good, so that what follows starts on a clean line.
  void clearProgress();

  // The text of the bar: share of the work done, elapsed and estimated remaining time,
  // particles finished, interval and pass; before the first report only the elapsed time. Cut
  // to aColumns - 1 characters so that it never wraps. A report counts the pass it names as
  // done.
  static std::string progressText(const std::optional<tRunProgress>& aProgress,
                                  std::chrono::steady_clock::duration aElapsed, int aColumns);
  // The share of the run's passes done, from 0 to 1.
  static double workDone(const tRunProgress& aProgress);

 private:
  void drawLocked();
  void eraseLocked();

  std::ostream& fLines;
  std::ostream& fStatus;
  const bool fDrawProgress;
  const int fColumns;
  const std::chrono::steady_clock::time_point fStarted = std::chrono::steady_clock::now();
  std::atomic<bool> fStopRequested{false};
  std::mutex fMutex;
  std::optional<tRunProgress> fLastProgress;
  bool fBarShown = false;
  bool fBarCleared = false;
};

}  // namespace drovelin
