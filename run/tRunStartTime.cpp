/*
 * Keeps the run's start time in one process-wide atomic, so the setter and the reader may run on
 * different threads.
 */
#include "run/tRunStartTime.h"

#include <atomic>

namespace drovelin {

namespace {

std::atomic<platform::TDateTime> gRunStartTime{0.0};

}  // namespace

void setRunStartTime(platform::TDateTime aStartTime) {
  gRunStartTime.store(aStartTime);
}

platform::TDateTime runStartTime() {
  return gRunStartTime.load();
}

}  // namespace drovelin
