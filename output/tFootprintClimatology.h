#pragma once

#include <string>
#include <vector>

#include "output/tFootprintNetCdf.h"

namespace drovelin {

// One run's footprints as a climatology takes them: per column and, when its file holds them,
// per cell, on the grid they lie on; with the file they were read from and the run's weight.
struct tClimatologyRun {
  std::string file;  // to name the run
  tFootprintNetCdfContent footprints{};
  double weight = 1.0;
};

// The footprint climatology of runs on one grid: every field the weighted mean of the runs'
// fields, sum of w F / sum of w, in the order the runs are given, per column and, when every run
// has them, per cell; the flux and concentration footprints with their source-area statistics
// for the sensor in the runs' detector box, on the first run's model placement. The content's
// particles are those of all runs, its model time the first and the last run's, its time
// coverage from the earliest time traced back to to the latest sensor time when every run
// knows both; it lists the runs with their model times and weights.
// Throws std::invalid_argument naming two runs that lie on different grids or differ in their
// detector boxes, estimators (with their settings) or output intervals, where both name them,
// or a run whose weight is negative or not finite, and when there is no run or the weights add
// up to 0.
tFootprintNetCdfContent footprintClimatology(const std::vector<tClimatologyRun>& aRuns);

}  // namespace drovelin
