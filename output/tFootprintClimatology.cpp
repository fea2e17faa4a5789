#include "output/tFootprintClimatology.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "output/tHorizontalGrid.h"

namespace drovelin {

namespace {

std::string gridText(const tFootprintNetCdfContent& aRun) {
  return fmt::format("{} x {} x {} cells", aRun.dx.size(), aRun.dy.size(), aRun.dz.size());
}

// The runs must share every cell width, the vertical ones too when cells are averaged.
void requireOneGrid(const std::vector<tClimatologyRun>& aRuns, bool aCells) {
  const tFootprintNetCdfContent& first = aRuns.front().footprints;
  for (const tClimatologyRun& run : aRuns) {
    const tFootprintNetCdfContent& other = run.footprints;
    if (other.dx == first.dx && other.dy == first.dy && (!aCells || other.dz == first.dz)) {
      continue;
    }
    throw std::invalid_argument(
        fmt::format("the runs lie on different grids: {} has {}, {} has {}{}", aRuns.front().file,
                    gridText(first), run.file, gridText(other),
                    gridText(first) == gridText(other) ? " of other widths" : std::string()));
  }
}

t2dAr weightedMean(const std::vector<tClimatologyRun>& aRuns,
                   t2dAr tFootprintNetCdfContent::*aField, double aWeights) {
  const t2dAr& first = aRuns.front().footprints.*aField;
  t2dAr mean(first.size(), std::vector<double>(first.empty() ? 0 : first.front().size(), 0.0));
  for (const tClimatologyRun& run : aRuns) {
    const t2dAr& field = run.footprints.*aField;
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
                            t3DArrayDouble tFootprintNetCdfContent::*aField, double aWeights) {
  const t3DArrayDouble& first = aRuns.front().footprints.*aField;
  t3DArrayDouble mean(first.gridsI(), first.gridsJ(), first.gridsK());
  for (const tClimatologyRun& run : aRuns) {
    const t3DArrayDouble& field = run.footprints.*aField;
    for (std::size_t n = 0; n < mean.size(); ++n) mean.data()[n] += run.weight * field.data()[n];
  }
  for (std::size_t n = 0; n < mean.size(); ++n) mean.data()[n] /= aWeights;
  return mean;
}

}  // namespace

tFootprintNetCdfContent footprintClimatology(const std::vector<tClimatologyRun>& aRuns) {
  if (aRuns.empty()) throw std::invalid_argument("a climatology needs at least one run");
  bool cells = true;
  double weights = 0.0;
  for (const tClimatologyRun& run : aRuns) {
    cells = cells && !run.footprints.fluxFootprintCells.empty();
    weights += run.weight;
  }
  if (!(weights > 0.0)) {
    throw std::invalid_argument("the weights of the runs add up to 0: there is nothing to average");
  }
  requireOneGrid(aRuns, cells);
  const tFootprintNetCdfContent& first = aRuns.front().footprints;
  const tHorizontalGrid grid(first.dx, first.dy);
  for (const tClimatologyRun& run : aRuns) {
    grid.requireCovers(run.footprints.fluxFootprintColumns, run.file + ": the flux footprint");
    grid.requireCovers(run.footprints.concentrationFootprintColumns,
                       run.file + ": the concentration footprint");
    grid.requireCovers(run.footprints.sourceLocationColumns, run.file + ": the source locations");
  }

  tFootprintNetCdfContent content;
  content.dx = first.dx;
  content.dy = first.dy;
  content.dz = first.dz;
  using tContent = tFootprintNetCdfContent;
  for (t2dAr tContent::*field :
       {&tContent::fluxFootprintColumns, &tContent::concentrationFootprintColumns,
        &tContent::sourceLocationColumns}) {
    content.*field = weightedMean(aRuns, field, weights);
  }
  for (t3DArrayDouble tContent::*field :
       {&tContent::fluxFootprintCells, &tContent::concentrationFootprintCells,
        &tContent::sourceLocationCells}) {
    if (cells) content.*field = weightedMean(aRuns, field, weights);
  }
  content.detector = first.detector;
  content.placement = first.placement;
  const std::optional<double> rotation = first.placement.rotation;
  for (const tClimatologyRun& run : aRuns) {
    content.particlesReleased += run.footprints.particlesReleased;
    content.particlesArrived += std::llround(finiteTotal(run.footprints.sourceLocationColumns));
  }
  const std::string& lastTime = aRuns.back().footprints.modelTime;
  content.modelTime =
      first.modelTime == lastTime ? first.modelTime : first.modelTime + " to " + lastTime;
  content.statistics = {
      {"flux_footprint",
       footprintStatistics(grid, content.fluxFootprintColumns, first.detector, rotation)},
      {"concentration_footprint",
       footprintStatistics(grid, content.concentrationFootprintColumns, first.detector, rotation)}};
  return content;
}

}  // namespace drovelin
