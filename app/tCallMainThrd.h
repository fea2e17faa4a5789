#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "run/tMessageChannel.h"

class QLabel;
class QProgressBar;

namespace drovelin {

class tLogPanel;

// The message channel of the program's one run, through which the run, on its worker thread,
// calls the main (window) thread: every line is handed to the window thread and appended to the
// log panel, and only then does the call return, so the lines appear in the order of the calls;
// writing from the window thread itself appends at once. Progress goes to the progress bar and,
// in words, to the status line.
class tCallMainThrd final : public tMessageChannel {
 public:
  // The controls belong to the main window and outlive the channel.
  tCallMainThrd(tLogPanel& aLog, QProgressBar& aProgress, QLabel& aStatus);

  void Writeln(const std::string& aStr) override;
  void reportProgress(const tRunProgress& aProgress) override;

  void updateGUI_Memo(const QString& aText);
  void updateGUI_Progress(std::int32_t aPosition);
  void EnableProgess();

 private:
  // Runs aUpdate on the window thread and waits for it.
  void onWindowThread(const std::function<void()>& aUpdate);
  void DoProgress();

  std::int32_t fCounter = 0;
  tLogPanel* re01;
  QProgressBar* progress;
  QLabel* fStatus;
};

}  // namespace drovelin
