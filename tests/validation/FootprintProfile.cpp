#include "validation/FootprintProfile.h"

#include <cmath>
#include <numeric>

namespace drovelin::test {

double FootprintProfile::total() const {
  return std::accumulate(share.begin(), share.end(), 0.0);
}

double FootprintProfile::peakDistance(double aSmoothing) const {
  double best = -1.0;
  std::size_t bestBin = 0;
  for (std::size_t bin = 0; bin < share.size(); ++bin) {
    double smoothed = 0.0;
    for (std::size_t other = 0; other < share.size(); ++other) {
      const double offset = (static_cast<double>(other) - static_cast<double>(bin)) / aSmoothing;
      smoothed += share[other] * std::exp(-0.5 * offset * offset);
    }
    if (smoothed > best) {
      best = smoothed;
      bestBin = bin;
    }
  }
  return (bestBin + 0.5) * binWidth;
}

double FootprintProfile::fetch(double aFraction) const {
  const double goal = aFraction * total();
  double sum = 0.0;
  for (std::size_t bin = 0; bin < share.size(); ++bin) {
    if (sum + share[bin] >= goal) return (bin + (goal - sum) / share[bin]) * binWidth;
    sum += share[bin];
  }
  return share.size() * binWidth;
}

}  // namespace drovelin::test
