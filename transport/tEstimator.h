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
enum class tEstimator { Specified, Reflecting };

// "specified" or "reflecting".
std::string_view nameOf(tEstimator aEstimator);
// The estimator of a name, in any letter case; nothing for another text.
std::optional<tEstimator> estimatorNamed(std::string_view aName);

}  // namespace drovelin
