#pragma once

#include <QThread>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

#include "run/tMessageChannel.h"
#include "run/tRunErrorBlock.h"

class QProgressBar;

namespace drovelin {

class tLogPanel;

// The worker thread of the program's one run. It is created with the main window and started
// once; its body runs the simulation, and every message the run writes is handed to the window
// thread, appended to the log panel, and only then does the call return, so the lines appear in
// the order of the calls. Writing from the window thread itself appends at once.
class tCallMainThrd final : public QThread, public tMessageChannel {
  Q_OBJECT

 public:
  // aLog and aProgress belong to the main window and outlive the thread.
  tCallMainThrd(tLogPanel& aLog, QProgressBar& aProgress, QObject* aParent = nullptr);
  // Waits for a run that is still going (see finishBeforeClosing).
  ~tCallMainThrd() override;

  // Runs aBody on the worker at one priority step above normal. A thread runs at most once:
  // a second call throws std::logic_error.
  void startRun(std::function<void(tMessageChannel&)> aBody);
  bool hasStarted() const { return fStarted; }

  // Message channel of the run.
  void Writeln(const std::string& aStr) override;
  bool stopRequested() const override { return fStopRequested.load(); }

  void updateGUI_Memo(const QString& aText);
  void updateGUI_Progress(std::int32_t aPosition);
  void EnableProgess();

  // Asks a running body to stop at its next opportunity.
  void requestStop() { fStopRequested.store(true); }
  // Asks a running body to stop and waits for its end, keeping the window thread's events
  // flowing so that the messages it still writes can be delivered.
  void finishBeforeClosing();

  // Known once the body has begun; read after the end.
  std::uint64_t ThreadID() const;
  // What escaped the body, or null; read after the end.
  std::exception_ptr FatalException() const;
  // Where a failed run ran, for its error block; call on the thread that reports the end.
  tRunErrorContext errorContext() const;

 protected:
  void run() override;

 private:
  // Runs aUpdate on the window thread and waits for it.
  void onWindowThread(const std::function<void()>& aUpdate);
  void DoProgress();

  std::int32_t fCounter = 0;
  tLogPanel* re01;
  QProgressBar* progress;

  std::function<void(tMessageChannel&)> fBody;
  bool fStarted = false;
  std::atomic<bool> fStopRequested{false};
  mutable std::mutex fMutex;
  std::uint64_t fThreadId = 0;
  std::exception_ptr fFatalException;
};

}  // namespace drovelin
