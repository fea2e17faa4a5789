/*
 * Computes the log-law denominator once from the roughness length and half the layer thickness, so
 * each factor() call costs one logarithm and one division.
 */
#include "transport/tLogLawProfile.h"

#include <cmath>

namespace drovelin {

tLogLawProfile::tLogLawProfile(double aRoughnessLength, double aLayerThickness)
    : fRoughnessLength(aRoughnessLength),
      fReferenceHeight(aLayerThickness / 2.0),
      fDenominator(std::log(fReferenceHeight / aRoughnessLength)) {}

double tLogLawProfile::factor(double aHeightAboveSurface) const {
  return std::log(aHeightAboveSurface / fRoughnessLength) / fDenominator;
}

}  // namespace drovelin
