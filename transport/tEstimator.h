#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace drovelin {

// How a run turns particles into footprints.
// - Specified: a particle ends at its first arrival in an emitter cell with a clear vertical
//   velocity, and the ground holds particles that reach it; the footprint sums |wDetector /
//   wTakeOff| and 1 / |wTakeOff| per arrival.
// - Reflecting: the footprint of Flesch, Wilson and Yee (1995, J. Appl. Meteorol. 34,
//   1320-1332): surfaces reflect, every downward crossing of an emitting surface is a
//   touchdown that adds wDetector / |w0| and 1 / |w0|, and particles live on until they leave
//   the domain or reach the age limit; with the well-mixed backward drift and a mean wind taken
//   from the cells' faces.
// Each is one class behind the step's hooks (tSpecifiedEstimator, tReflectingEstimator); what
// the rest of the program needs to say about them is here.
enum class tEstimator { Specified, Reflecting };
// Every estimator, in the order the program offers them.
inline constexpr tEstimator kEstimators[] = {tEstimator::Specified, tEstimator::Reflecting};

// A run's estimator with the settings of the reflecting one, which the specified one ignores.
struct tEstimatorChoice {
  tEstimator estimator = tEstimator::Specified;
  // A particle's longest trace (s). An hour carries a particle across a few kilometres of domain
  // at walking pace; one still inside after it is stopped.
  double ageLimit = 3600.0;
  // The regular sub-step as a fraction of the Lagrangian time scale. With 0.025 the far end of a
  // flat footprint came out 7 % short of a forward simulation's; just above calm air under a
  // strong shear a finer one still moves the footprint by a few per cent (docs/method.md).
  double subStepFraction = 0.01;
};

// The settings that shape an estimator's footprint, as runs report them beside its name: the
// reflecting estimator's age limit and sub-step. The specified estimator has none.
struct tEstimatorSettings {
  std::optional<double> ageLimit;         // s
  std::optional<double> subStepFraction;  // of the Lagrangian time scale
};
tEstimatorSettings settingsOf(const tEstimatorChoice& aChoice);

// Whether the estimator records its touchdowns on every horizontal surface, emitting or not, so
// that its footprint of all surfaces tells the share of the whole footprint inside the model.
bool recordsEverySurface(tEstimator aEstimator);

// "specified" or "reflecting".
std::string_view nameOf(tEstimator aEstimator);
// What the estimator is, in one sentence for a user choosing between them.
std::string_view descriptionOf(tEstimator aEstimator);
// The estimator of a name, in any letter case; nothing for another text.
std::optional<tEstimator> estimatorNamed(std::string_view aName);

}  // namespace drovelin
