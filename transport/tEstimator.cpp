#include "transport/tEstimator.h"

#include "platform/AsciiCase.h"

namespace drovelin {

namespace {

// What the program says of each estimator, in the order of the enumeration.
struct tEstimatorTraits {
  std::string_view name;
  bool hasAgeLimit;
  bool hasSubStepFraction;
  bool recordsEverySurface;
};

constexpr tEstimatorTraits kTraits[] = {
    {"specified", false, false, false},
    {"reflecting", true, true, true},
};

const tEstimatorTraits& traitsOf(tEstimator aEstimator) {
  return kTraits[static_cast<int>(aEstimator)];
}

}  // namespace

tEstimatorSettings settingsOf(const tEstimatorChoice& aChoice) {
  const tEstimatorTraits& traits = traitsOf(aChoice.estimator);
  tEstimatorSettings settings;
  if (traits.hasAgeLimit) settings.ageLimit = aChoice.ageLimit;
  if (traits.hasSubStepFraction) settings.subStepFraction = aChoice.subStepFraction;
  return settings;
}

bool recordsEverySurface(tEstimator aEstimator) {
  return traitsOf(aEstimator).recordsEverySurface;
}

std::string_view nameOf(tEstimator aEstimator) {
  return traitsOf(aEstimator).name;
}

std::optional<tEstimator> estimatorNamed(std::string_view aName) {
  for (const tEstimator estimator : kEstimators) {
    if (platform::equalsIgnoreCase(aName, nameOf(estimator))) return estimator;
  }
  return std::nullopt;
}

}  // namespace drovelin
