#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/tGeoreference.h"
#include "output/tHorizontalGrid.h"
#include "output/tSourceAreas.h"
#include "output/u_tTraOutFile.h"
#include "project/tDetector.h"
#include "transport/tPosition.h"

namespace drovelin {

// One bin of the crosswind-integrated footprint along the upwind direction: the distance of
// the bin's centre from the sensor (negative downwind) and the share of the whole footprint in
// it, which noise can make negative.
struct tUpwindBin {
  double distance = 0.0;  // m
  double share = 0.0;
};

// A distance from the sensor along the upwind direction up to which a share of the
// crosswind-integrated footprint lies; none when the model does not hold that share.
struct tFetch {
  int percent = 0;
  std::optional<double> distance;  // m
};

// The figures footprint users compare with parameterisations such as Kljun et al. (2015), of the
// footprint with the signs its values have: a backward estimator guarantees the integral of the
// signed footprint, and only with the signs do the figures stay the same when the grid or the
// particle count changes. Shares are of the whole footprint: the field's total, or, when the
// share of the whole that the model holds is known, the total divided by that share. Values that
// do not exist for a field (no direction of an empty footprint, a level beyond the model) are
// left empty rather than NaN, so that no output ever holds a NaN.
struct tFootprintStatistics {
  static constexpr int kFetchLevels[] = {10, 30, 50, 70, 80, 90};
  // The peak is that of the profile smoothed with a Gaussian of this fraction of the 50 %
  // distance (at least a bin): one noisy bin cannot move it, and a fraction keeps the smoothing
  // in proportion to the footprint whatever the grid.
  static constexpr double kPeakSmoothing = 0.1;

  tPosMeter sensor;    // the detector box's centre
  double total = 0.0;  // sum of the field's values, with their signs
  // The share of the whole footprint inside the model, when known; the figures' shares are of
  // the whole.
  std::optional<double> capturedShare;
  std::int64_t positiveCells = 0;
  std::int64_t negativeCells = 0;
  // From the sensor toward the footprint-weighted centroid, degrees clockwise from north: in
  // the model frame, and in the true frame when the grid's rotation is known. Empty for an
  // empty footprint and for one whose centroid lies at the sensor.
  std::optional<double> upwindBearing;
  std::optional<double> trueUpwindBearing;
  tPlanePoint centroid;  // footprint-weighted, model metres; the sensor for an empty field
  // m: the grid's smallest cell width, or wider on a grid whose widths differ so much that the
  // profile would otherwise hold more than four bins per column and row.
  double binWidth = 0.0;
  std::vector<tUpwindBin> profile;     // nearest (most downwind) bin first
  std::optional<double> peakDistance;  // centre of the bin where the smoothed profile peaks
  double peakSmoothing = 0.0;          // m, the standard deviation of that smoothing
  std::vector<tFetch> fetches;         // one per kFetchLevels entry when there is a direction
  std::vector<tSourceAreas::tLevel> sourceAreas;  // one per tSourceAreas::kLevels entry

  // The share of the whole footprint the profile holds up to aDistance from the sensor, each
  // bin's share taken as spread evenly over it.
  double shareWithin(double aDistance) const;
  // The profile's share per metre at aDistance, smoothed as for the peak; 0 outside the profile.
  double smoothedDensityAt(double aDistance) const;

  // No footprint: no positive value, or values whose total is not positive.
  bool empty() const { return positiveCells == 0 || !(total > 0.0); }
  // Of an empty footprint, what the field holds, in words that follow "the field": "is zero
  // everywhere", that it holds negative values only, and in how many cells, or that its values
  // add up to nothing positive.
  std::string emptinessWords() const;
};

// The statistics of aField on aGrid for a sensor in aDetector. Each cell's value is spread
// evenly over the cell's extent along the upwind direction, so that a uniform strip of cells
// gives a uniform profile; the profile's bins (binWidth) start at the nearest cell's extent.
// aRotation is the model's rotation out of north, when known; aCapturedShare the share of the
// whole footprint inside the model (its total divided by the share is the whole), when known.
// The figures hold for values of any size; only totals beyond the double range are refused.
// Throws std::invalid_argument when the field does not cover the grid, and std::overflow_error
// when its values add up beyond the largest double.
tFootprintStatistics footprintStatistics(const tHorizontalGrid& aGrid, const t2dAr& aField,
                                         const tDetector& aDetector,
                                         std::optional<double> aRotation,
                                         std::optional<double> aCapturedShare = std::nullopt);
// The sum of a field's finite values; std::overflow_error when it passes the largest double.
double finiteTotal(const t2dAr& aField);
// The same for a field of a text output, naming it in the error.
double finiteTotal(const tOut2D& aField);

// What aCompute returns, with the field of a text output named in an overflow it reports.
template <typename Compute>
auto namingTheField(const tOut2D& aField, Compute aCompute) {
  try {
    return aCompute();
  } catch (const std::overflow_error& error) {
    throw std::overflow_error("the field \"" + aField.fName + "\": " + error.what());
  }
}

// The statistics of a field of a text output, on its grid and for its detector box, naming the
// field in the error of an overflow.
tFootprintStatistics footprintStatistics(const tTraOutFile& aFile, const tOut2D& aField,
                                         std::optional<double> aRotation,
                                         std::optional<double> aCapturedShare = std::nullopt);

}  // namespace drovelin
