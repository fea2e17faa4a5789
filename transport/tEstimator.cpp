/*
 * Answers what the program asks about an estimator from one constant table, kTraits, indexed by
 * the enumeration's value, so its rows must keep the order of tEstimator. settingsOf copies the
 * age limit and sub-step fraction from the choice only where the estimator's row allows them and
 * leaves the others empty. estimatorNamed compares a name with each estimator's name in
 * kEstimators, ignoring letter case, and returns the first match.
 */
#include "transport/tEstimator.h"

#include "platform/AsciiCase.h"

namespace drovelin {

namespace {

// What the program says of each estimator, in the order of the enumeration.
struct tEstimatorTraits {
  std::string_view name;
  std::string_view description;
  bool hasAgeLimit;
  bool hasSubStepFraction;
  bool recordsEverySurface;
};

// Row n describes the estimator whose value is n: Specified is row 0, Reflecting row 1.
constexpr tEstimatorTraits kTraits[] = {
    {"specified",
     "the original method: a particle ends at its first arrival in an emitter cell; over flat "
     "ground its flux footprint lands two to three times too far and holds about a twentieth of "
     "the flux, so it serves only to repeat earlier results",
     false, false, false},
    {"reflecting",
     "surfaces reflect and every touchdown on an emitting surface counts (Flesch, Wilson and Yee "
     "1995); it agrees with forward simulations over flat ground and in street canyons and tells "
     "how much of the footprint lies beyond the model, which is why new projects take it",
     true, true, true},
};

const tEstimatorTraits& traitsOf(tEstimator aEstimator) {
  return kTraits[static_cast<int>(aEstimator)];
}

}  // namespace

tEstimatorSettings settingsOf(const tEstimatorChoice& aChoice) {
  const tEstimatorTraits& traits = traitsOf(aChoice.estimator);
  tEstimatorSettings settings;
  // For Specified both flags are false, so its settings stay empty whatever the choice holds; for
  // Reflecting both are copied.
  if (traits.hasAgeLimit) settings.ageLimit = aChoice.ageLimit;
  if (traits.hasSubStepFraction) settings.subStepFraction = aChoice.subStepFraction;
  return settings;
}

std::string_view descriptionOf(tEstimator aEstimator) {
  return traitsOf(aEstimator).description;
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
