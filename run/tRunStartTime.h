#pragma once

#include "platform/DateTime.h"

namespace drovelin {

// The moment the current run started: set by the run control just before it calls a main loop,
// read by the run log for the elapsed time. Safe to use from any thread.
void setRunStartTime(platform::TDateTime aStartTime);
platform::TDateTime runStartTime();

}  // namespace drovelin
