#pragma once

#include <cstdint>
#include <string>

namespace drovelin {

// The operations of a run that callers start on the particle manager but that live in the layer
// above it, because they write files and report progress: the two run loops and the writing of
// an interval's outputs. The run layer's loop object implements them and attaches itself to the
// manager it runs over, so the physics never depends on the writers.
class tRunLoops {
 public:
  virtual ~tRunLoops() = default;
  virtual std::int64_t startCalculation_batch(std::int32_t outputInterval, std::int32_t duration,
                                              bool verboseLog) = 0;
  virtual std::int64_t startCalculation(std::int32_t outputInterval, std::int32_t duration,
                                        bool verboseLog) = 0;
  virtual void writeOutput(const std::string& aFileName) = 0;
};

}  // namespace drovelin
