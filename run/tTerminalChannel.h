#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "run/tMessageChannel.h"

namespace drovelin {

// The message channel of a run on a terminal: each line goes to one stream and is flushed
// before Writeln returns; on a terminal a one-line progress bar is redrawn in place on another
// stream at every report and moved out of the way of every message line. Safe to use from
// several threads: the run reports after every pass, the terminal's own thread in between.
class tTerminalChannel final : public tMessageChannel {
 public:
  // aColumns is the terminal's width; a bar is drawn only when aDrawProgress is set.
  tTerminalChannel(std::ostream& aLines, std::ostream& aStatus, bool aDrawProgress,
                   int aColumns = 80);

  void Writeln(const std::string& aStr) override;
  void reportProgress(const tRunProgress& aProgress) override;

  // Takes the bar off the terminal for good, so that what follows starts on a clean line.
  void clearProgress();

  // The text of the bar: the share done drawn as a bar, then the progress in words
  // (tRunProgress::text). Cut to aColumns - 1 characters so that it never wraps.
  static std::string progressText(const tRunProgress& aProgress, int aColumns);

 private:
  void drawLocked();
  void eraseLocked();

  std::ostream& fLines;
  std::ostream& fStatus;
  const bool fDrawProgress;
  const int fColumns;
  std::mutex fMutex;
  std::optional<tRunProgress> fLastProgress;
  bool fBarShown = false;
  bool fBarCleared = false;
};

}  // namespace drovelin
