#pragma once

#include "run/tRunFiles.h"
#include "run/tRunProgressMeter.h"

namespace drovelin {

// What the world may watch of a run while it goes, from any thread: how far it has got and
// which files it has written. The run loop keeps both up to date.
struct tRunMonitor {
  tRunProgressMeter progress;
  tRunFiles files;
};

}  // namespace drovelin
