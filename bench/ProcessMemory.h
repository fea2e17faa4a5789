#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace drovelin {

// A line of /proc/self/status in MiB: "VmRSS" now, "VmHWM" the high-water mark.
inline double statusMiB(const std::string& aField) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(aField + ":", 0) == 0) return std::stod(line.substr(aField.size() + 1)) / 1024.0;
  }
  return 0.0;
}

// The high-water mark starts again from what the process holds now, so that each run reports
// what it added itself. The memory an earlier run freed goes back to the system first: kept by
// the allocator, it would count as held. Returns what the process holds, MiB.
inline double restartPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusMiB("VmRSS");
}

}  // namespace drovelin
