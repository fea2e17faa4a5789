#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/tFootprintEvidence.h"
#include "output/tFootprintStatistics.h"
#include "output/tHorizontalGrid.h"
#include "project/tDetector.h"

namespace drovelin {

// The figures of a flux footprint with the error bar of each: the statistics of the estimate of
// all particles, as shares of the whole footprint when the evidence tells the share the model
// holds, and the standard error of every figure from the spread of the groups of particles.
//
// The errors are the delete-a-group jackknife (Efron and Tibshirani 1993, An Introduction to the
// Bootstrap, chapter 11): with theta_(g) the figure of every particle but those of group g, among
// G groups, SE^2 = (G - 1) / G * sum over g of (theta_(g) - mean of the theta_(g))^2. For totals
// and other sums it is the batch-means error; for distances and areas it stays valid where a
// figure of one small group alone would be biased. A distance's error comes from the error of
// the share within it divided by the footprint's density there (the delta method): the
// jackknife of a quantile itself does not converge. An error is missing where the figure is
// missing in the whole or in any group's complement (a level at the edge of what the model holds),
// and when fewer than two groups hold particles.
struct tFootprintFigures {
  tFootprintStatistics statistics;
  std::optional<double> totalError;
  // The share of the whole footprint the model holds: the total of the footprint of every
  // surface. Only an estimator that records every surface tells it.
  std::optional<double> capturedShare;
  std::optional<double> capturedShareError;
  std::optional<double> peakError;
  std::vector<std::optional<double>> fetchErrors;  // one per statistics.fetches entry
  std::vector<std::optional<double>> areaErrors;   // one per statistics.sourceAreas entry
  std::int64_t arrivals = 0;
  std::int64_t particlesReleased = 0;
  std::string estimator;
  // The particles a run needs for a standard error of 2 % of the 80 % distance: the error falls
  // as one over the square root of the particles.
  std::optional<double> particlesForTwoPercentAt80() const;
  // The total's standard error relative to the total.
  std::optional<double> relativeTotalError() const;
};

// The figures of aEvidence's flux footprint on aGrid for a sensor in aDetector; aRotation is
// the model's rotation out of north, when known.
tFootprintFigures footprintFigures(const tHorizontalGrid& aGrid,
                                   const tFootprintEvidence& aEvidence, const tDetector& aDetector,
                                   std::optional<double> aRotation);

// Sentences that say how far to trust the figures, each a whole line a user can act on: how much
// of the footprint lies beyond the model, or that completeness cannot be judged; and warnings
// when the total's relative error passes 10 % or fewer than 1,000 arrivals made the footprint.
std::vector<std::string> trustStatements(const tFootprintFigures& aFigures);

}  // namespace drovelin
