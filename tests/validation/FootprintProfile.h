#pragma once

#include <cstddef>
#include <vector>

namespace drovelin::test {

// A crosswind-integrated footprint along the distance from the sensor: the share of the flux
// (or concentration) from sources at distances [d, d + width), bin by bin, nearest first.
struct FootprintProfile {
  double binWidth = 1.0;
  std::vector<double> share;

  double total() const;
  // Where the profile peaks once smoothed with a Gaussian kernel of aSmoothing bins' standard
  // deviation: the noise of a few tens of thousands of particles would otherwise move the peak
  // from bin to bin of a broad maximum.
  double peakDistance(double aSmoothing) const;
  // The distance within which aFraction of the profile's total lies.
  double fetch(double aFraction) const;
};

}  // namespace drovelin::test
