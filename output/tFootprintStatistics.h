#pragma once

#include <optional>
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
// the bin's centre from the sensor (negative downwind) and the share of the footprint in it.
struct tUpwindBin {
  double distance = 0.0;  // m
  double share = 0.0;     // 0 to 1
};

// A distance from the sensor along the upwind direction up to which a share of the
// crosswind-integrated footprint lies.
struct tFetch {
  int percent = 0;
  double distance = 0.0;  // m
};

// The figures footprint users compare with parameterisations such as Kljun et al. (2015).
// Values that do not exist for a field (no direction of an empty footprint) are left empty
// rather than NaN, so that no output ever holds a NaN.
struct tFootprintStatistics {
  static constexpr int kFetchLevels[] = {10, 30, 50, 70, 80, 90};

  tPosMeter sensor;            // the detector box's centre
  double total = 0.0;          // sum of the field's values
  double positiveTotal = 0.0;  // sum of its positive values, the footprint the figures describe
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
  std::optional<double> peakDistance;  // centre of the bin with the largest share
  std::vector<tFetch> fetches;         // one per kFetchLevels entry when there is a direction
  std::vector<tSourceAreas::tLevel> sourceAreas;  // one per tSourceAreas::kLevels entry

  bool empty() const { return positiveCells == 0; }
  // Of an empty footprint, what the field holds, in words that follow "the field": "is zero
  // everywhere", or that it holds negative values only, and in how many cells.
  std::string emptinessWords() const;
};

// The statistics of aField on aGrid for a sensor in aDetector. Each cell's value is spread
// evenly over the cell's extent along the upwind direction, so that a uniform strip of cells
// gives a uniform profile; the profile's bins (binWidth) start at the nearest cell's extent.
// aRotation is the model's rotation out of north, when known. The figures hold for values of
// any size; only totals beyond the double range are refused. Throws std::invalid_argument when
// the field does not cover the grid, and std::overflow_error when its values add up beyond the
// largest double.
tFootprintStatistics footprintStatistics(const tHorizontalGrid& aGrid, const t2dAr& aField,
                                         const tDetector& aDetector,
                                         std::optional<double> aRotation);
// The sum of a field's finite values; std::overflow_error when it passes the largest double.
double finiteTotal(const t2dAr& aField);
// The same for a field of a text output, naming it in the error.
double finiteTotal(const tOut2D& aField);

// The statistics of a field of a text output, on its grid and for its detector box, naming the
// field in the error of an overflow.
tFootprintStatistics footprintStatistics(const tTraOutFile& aFile, const tOut2D& aField,
                                         std::optional<double> aRotation);

}  // namespace drovelin
