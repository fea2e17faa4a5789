/*
 * Runs one body once on its own std::thread and records, under one mutex, the operating system's
 * id of that thread and any exception that escapes the body. Start launches the thread at most
 * once. The starting thread then calls waitFor in timed slices, and once it returns true,
 * FatalException holds what escaped. The destructor joins whatever was started.
 */
#include "run/tRunThread.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace drovelin {

std::uint64_t currentThreadId() {
#if defined(_WIN32)
  return GetCurrentThreadId();
#else
  return static_cast<std::uint64_t>(gettid());
#endif
}

tRunThread::tRunThread(std::function<void()> aBody) : fBody(std::move(aBody)) {}

tRunThread::~tRunThread() {
  if (fThread.joinable()) fThread.join();
}

void tRunThread::Start() {
  // The first call leaves fThread joinable until the destructor joins it, so any later call throws
  // here.
  if (fThread.joinable() || fHasEnded) throw std::logic_error("a run thread starts only once");
  fThread = std::thread([this] { run(); });
}

void tRunThread::run() {
  {
    std::lock_guard lock(fMutex);
    // Stored under the lock because ThreadID may be read from the starting thread at the same
    // moment; it reads 0 until this line runs.
    fThreadId = currentThreadId();
  }
  std::exception_ptr escaped;
  try {
    fBody();
  } catch (...) {
    escaped = std::current_exception();
  }
  // The exception and the end flag are set together under the lock before notifying, so a waiter
  // that sees fHasEnded also sees fFatalException.
  std::lock_guard lock(fMutex);
  fFatalException = escaped;
  fHasEnded = true;
  fEnded.notify_all();
}

bool tRunThread::waitFor(std::chrono::milliseconds aTimeout) {
  std::unique_lock lock(fMutex);
  // The predicate also covers an end that came before the wait began, and spurious wakeups; the
  // result is false on timeout.
  return fEnded.wait_for(lock, aTimeout, [this] { return fHasEnded; });
}

std::uint64_t tRunThread::ThreadID() const {
  std::lock_guard lock(fMutex);
  return fThreadId;
}

std::exception_ptr tRunThread::FatalException() const {
  std::lock_guard lock(fMutex);
  return fFatalException;
}

tRunErrorContext tRunThread::errorContext(const tTypeName& aHandlerThreadClass) const {
  return {ThreadID(), tTypeName::of<tRunThread>(), tTypeName::of<std::thread>(),
          aHandlerThreadClass};
}

}  // namespace drovelin
