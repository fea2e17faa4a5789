#include "output/tFootprintClimatology.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "output/tHorizontalGrid.h"

namespace drovelin {

namespace {

std::string gridText(const tClimatologyRun& aRun) {
  return fmt::format("{} x {} x {} cells", aRun.dx.size(), aRun.dy.size(), aRun.dz.size());
}

// The runs must share every cell width, the vertical ones too when cells are averaged.
void requireOneGrid(const std::vector<tClimatologyRun>& aRuns, bool aCells) {
  const tClimatologyRun& first = aRuns.front();
  for (const tClimatologyRun& run : aRuns) {
    if (run.dx == first.dx && run.dy == first.dy && (!aCells || run.dz == first.dz)) continue;
    throw std::invalid_argument(
        fmt::format("the runs lie on different grids: {} has {}, {} has {}{}", first.file,
                    gridText(first), run.file, gridText(run),
                    gridText(first) == gridText(run) ? " of other widths" : std::string()));
  }
}

t2dAr weightedMean(const std::vector<tClimatologyRun>& aRuns, t2dAr tClimatologyRun::*aField,
                   double aWeights) {
  const t2dAr& first = aRuns.front().*aField;
  t2dAr mean(first.size(), std::vector<double>(first.empty() ? 0 : first.front().size(), 0.0));
  for (const tClimatologyRun& run : aRuns) {
    const t2dAr& field = run.*aField;
    for (std::size_t i = 0; i < mean.size(); ++i) {
      for (std::size_t j = 0; j < mean[i].size(); ++j) mean[i][j] += run.weight * field[i][j];
    }
  }
  for (auto& column : mean) {
    for (double& value : column) value /= aWeights;
  }
  return mean;
}

t3DArrayDouble weightedMean(const std::vector<tClimatologyRun>& aRuns,
                            t3DArrayDouble tClimatologyRun::*aField, double aWeights) {
  const t3DArrayDouble& first = aRuns.front().*aField;
  t3DArrayDouble mean(first.gridsI(), first.gridsJ(), first.gridsK());
  for (const tClimatologyRun& run : aRuns) {
    const t3DArrayDouble& field = run.*aField;
    for (std::size_t n = 0; n < mean.size(); ++n) mean.data()[n] += run.weight * field.data()[n];
  }
  for (std::size_t n = 0; n < mean.size(); ++n) mean.data()[n] /= aWeights;
  return mean;
}

}  // namespace

tFootprintNetCdfContent footprintClimatology(const std::vector<tClimatologyRun>& aRuns,
                                             std::optional<double> aRotation) {
  if (aRuns.empty()) throw std::invalid_argument("a climatology needs at least one run");
  bool cells = true;
  double weights = 0.0;
  for (const tClimatologyRun& run : aRuns) {
    cells = cells && !run.fluxFootprintCells.empty();
    weights += run.weight;
  }
  if (!(weights > 0.0)) {
    throw std::invalid_argument("the weights of the runs add up to 0: there is nothing to average");
  }
  requireOneGrid(aRuns, cells);
  const tHorizontalGrid grid(aRuns.front().dx, aRuns.front().dy);
  for (const tClimatologyRun& run : aRuns) {
    grid.requireCovers(run.fluxFootprintColumns, run.file + ": the flux footprint");
    grid.requireCovers(run.concentrationFootprintColumns,
                       run.file + ": the concentration footprint");
    grid.requireCovers(run.sourceLocationColumns, run.file + ": the source locations");
  }

  const tClimatologyRun& first = aRuns.front();
  tFootprintNetCdfContent content;
  content.dx = first.dx;
  content.dy = first.dy;
  content.dz = first.dz;
  content.fluxFootprintColumns =
      weightedMean(aRuns, &tClimatologyRun::fluxFootprintColumns, weights);
  content.concentrationFootprintColumns =
      weightedMean(aRuns, &tClimatologyRun::concentrationFootprintColumns, weights);
  content.sourceLocationColumns =
      weightedMean(aRuns, &tClimatologyRun::sourceLocationColumns, weights);
  if (cells) {
    content.fluxFootprintCells = weightedMean(aRuns, &tClimatologyRun::fluxFootprintCells, weights);
    content.concentrationFootprintCells =
        weightedMean(aRuns, &tClimatologyRun::concentrationFootprintCells, weights);
    content.sourceLocationCells =
        weightedMean(aRuns, &tClimatologyRun::sourceLocationCells, weights);
  }
  content.detector = first.detector;
  for (const tClimatologyRun& run : aRuns) {
    content.particlesReleased += run.particlesReleased;
    content.particlesArrived += std::llround(finiteTotal(run.sourceLocationColumns));
  }
  content.modelTime = aRuns.size() == 1 || first.modelTime == aRuns.back().modelTime
                          ? first.modelTime
                          : first.modelTime + " to " + aRuns.back().modelTime;
  content.statistics = {
      {"flux_footprint",
       footprintStatistics(grid, content.fluxFootprintColumns, first.detector, aRotation)},
      {"concentration_footprint", footprintStatistics(grid, content.concentrationFootprintColumns,
                                                      first.detector, aRotation)}};
  return content;
}

}  // namespace drovelin
