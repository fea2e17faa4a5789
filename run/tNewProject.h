#pragma once

#include <cstdint>
#include <string>

#include "project/tDetector.h"
#include "run/tRunSettings.h"
#include "transport/tPosition.h"

namespace drovelin {

class TZDXFile;

// The project "Create New Project" sets up for a model data file: a 1 m box in the middle of
// the model, 6,000,000 particles, an output interval of 600 s and a duration of 1200 s, traced
// with the reflecting estimator.
class tNewProject {
 public:
  // The estimator whose footprint is right: the specified one's lands two to three times too far
  // over flat ground. Projects without an estimator stay specified, so stored projects give the
  // results they always gave.
  static constexpr tEstimator kEstimator = tEstimator::Reflecting;
  static constexpr std::int64_t kParticleCount = 6000000;
  static constexpr std::int32_t kOutputInterval = 600;
  static constexpr std::int32_t kDuration = 1200;

  // The settings of the new project; aModelFile is kept as the model path as given.
  static tRunSettings settings(const std::string& aModelFile, const TZDXFile& aHeader);
  // Along each axis the box runs from h - 1 to h, with h half the extent rounded to the
  // nearest integer, halves to even, and never below 0.
  // aExtent is the model's extent, the sums of its cell widths.
  static tDetector middleBox(const tPosMeter& aExtent);
};

}  // namespace drovelin
