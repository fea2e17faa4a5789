#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/tFootprintNetCdf.h"
#include "transport/t3DArray.h"
#include "transport/tDetector.h"
#include "transport/u_tTraOutFile.h"

namespace drovelin {

// One run's footprints as a climatology takes them: per column and, when its file holds them,
// per cell; with the grid they lie on and the run's weight.
struct tClimatologyRun {
  std::string file;  // where the run's footprints were read, to name it
  std::vector<double> dx;
  std::vector<double> dy;
  std::vector<double> dz;
  t2dAr fluxFootprintColumns;
  t2dAr concentrationFootprintColumns;
  t2dAr sourceLocationColumns;
  t3DArrayDouble fluxFootprintCells{};  // all three empty when the file holds columns only
  t3DArrayDouble concentrationFootprintCells{};
  t3DArrayDouble sourceLocationCells{};
  tDetector detector;
  std::string modelTime{};
  std::int64_t particlesReleased = 0;
  double weight = 1.0;
};

// The footprint climatology of runs on one grid: every field the weighted mean of the runs'
// fields, sum of w F / sum of w, in the order the runs are given, per column and, when every run
// has them, per cell; the flux and concentration footprints with their source-area statistics
// for a sensor in the first run's detector box, on a model rotated by aRotation when known. The
// content's particles are those of all runs, its model time the first and the last run's.
// Throws std::invalid_argument naming two runs that lie on different grids, and when there is no
// run or the weights add up to 0.
tFootprintNetCdfContent footprintClimatology(const std::vector<tClimatologyRun>& aRuns,
                                             std::optional<double> aRotation);

}  // namespace drovelin
