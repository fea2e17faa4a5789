#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "run/tMessageChannel.h"
#include "run/tPassTracer.h"
#include "run/tRunErrorBlock.h"
#include "run/tRunInputs.h"
#include "run/tRunThread.h"
#include "run/tSimulationRun.h"

namespace drovelin {

// One run on its worker thread, followed by the thread that started it: the window's thread or
// the main thread of a command-line program. The run writes its messages through the channel
// from the worker; the starting thread refreshes the progress every kRefreshInterval, passes on
// the user's request to stop (through the channel) and learns of the end by asking.
class tRunSession {
 public:
  // How often the thread that follows a run refreshes its progress: often enough for a bar to
  // move smoothly, seldom enough to cost nothing.
  static constexpr std::chrono::milliseconds kRefreshInterval{250};

  // The channel, and a tracer given, must outlive the session.
  explicit tRunSession(tMessageChannel& aChannel, tPassTracer* aTracer = nullptr);
  // Waits for a run that still goes; stopAndWait first when its messages need a thread that
  // delivers them.
  ~tRunSession();
  tRunSession(const tRunSession&) = delete;
  tRunSession& operator=(const tRunSession&) = delete;

  // Starts the run of aInputs on the worker; a session runs once (std::logic_error otherwise).
  void start(tRunInputs aInputs);
  bool hasStarted() const { return fInputs.has_value(); }
  // True once the run has ended, waiting at most aTimeout for it; false before the start.
  bool waitFor(std::chrono::milliseconds aTimeout);
  // Hands the run's progress to the channel, as the run itself does after every pass.
  void refresh();
  // Asks the run to stop after its current pass and waits for its end, calling aBetweenWaits
  // every few milliseconds meanwhile, so that the waiting thread can deliver the messages the
  // run still writes.
  void stopAndWait(const std::function<void()>& aBetweenWaits);

  // The run's progress and files, to be watched while it goes.
  const tRunMonitor& monitor() const { return fRun.monitor(); }
  // Read after the end: the totals, and what escaped the run (null when nothing did).
  const tRunTotals& totals() const { return fRun.totals(); }
  std::exception_ptr fatalException() const { return fThread.FatalException(); }
  // The worker's id, known once the run has begun.
  std::uint64_t threadId() const { return fThread.ThreadID(); }
  // The context of the error block, with aHandlerThreadClass standing for the thread that
  // reports the end.
  tRunErrorContext errorContext(const tTypeName& aHandlerThreadClass) const {
    return fThread.errorContext(aHandlerThreadClass);
  }

 private:
  tMessageChannel& fChannel;
  tSimulationRun fRun;
  std::optional<tRunInputs> fInputs;
  tRunThread fThread;
};

}  // namespace drovelin
