#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "run/tRunErrorBlock.h"

namespace drovelin {

// The worker thread of a run (tRunSession), in the desktop program and on the command line
// alike: runs one body once, keeps the error that escaped it and its numeric thread id, and lets
// the starting thread wait for the end in slices so that it can keep a display alive meanwhile.
class tRunThread {
 public:
  explicit tRunThread(std::function<void()> aBody);
  // Waits for a started body to end.
  ~tRunThread();
  tRunThread(const tRunThread&) = delete;
  tRunThread& operator=(const tRunThread&) = delete;

  // Starts the body; a thread starts at most once (std::logic_error otherwise).
  void Start();
  // True once the body has ended, waiting at most aTimeout for it.
  bool waitFor(std::chrono::milliseconds aTimeout);

  // The operating system's id of the worker, known once the body has begun.
  std::uint64_t ThreadID() const;
  // What escaped the body, or null; read after the end.
  std::exception_ptr FatalException() const;
  // The context of the error block, with aHandlerThreadClass standing for the thread that
  // reports the end.
  tRunErrorContext errorContext(const tTypeName& aHandlerThreadClass) const;

 private:
  void run();

  std::function<void()> fBody;
  std::thread fThread;
  mutable std::mutex fMutex;
  std::condition_variable fEnded;
  bool fHasEnded = false;
  std::uint64_t fThreadId = 0;
  std::exception_ptr fFatalException;
};

// The numeric id the operating system gives the calling thread.
std::uint64_t currentThreadId();

}  // namespace drovelin
