/*
 * Checks run settings and moves them between a project and a run. The checks return the first
 * problem they find as a sentence for the user, or nothing. They cover the times, the particle
 * counts, the threads, the estimator limits and each axis of the detector box against the model's
 * extent. Where object codes are given, they also check that the box reaches a cell that is not an
 * obstacle and that the grid has an emitter cell. fromProjectFile checks a file before and after
 * loading it, then hands it to fromProject, which toProject mirrors.
 */
#include "run/tRunSettings.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "modeldata/FileNames.h"
#include "platform/AsciiCase.h"
#include "platform/FileProblems.h"
#include "platform/Numbers.h"
#include "project/u_tTRAFile.h"
#include "run/tSimulationLoop.h"
#include "transport/tCellClass.h"
#include "transport/tResolvedFields.h"

namespace drovelin {

namespace {

// Returns the first problem of one axis, in the order non-finite, inverted, empty, outside [0,
// aExtent]. Finiteness is tested first because a NaN fails every later comparison and would slip
// through them. A box may touch both model faces: aMin 0 and aMax equal to aExtent pass.
std::optional<std::string> boxAxisProblem(const char* aAxis, double aMin, double aMax,
                                          double aExtent) {
  const auto metres = [](double aValue) { return platform::formatGeneral(aValue); };
  if (!std::isfinite(aMin) || !std::isfinite(aMax)) {
    return fmt::format("The detector box along {} is not a finite range ({} to {})", aAxis,
                       metres(aMin), metres(aMax));
  }
  if (aMin > aMax) {
    return fmt::format(
        "The detector box is inverted along {}: its minimum {} m lies above its maximum {} m",
        aAxis, metres(aMin), metres(aMax));
  }
  if (aMin == aMax) {
    return fmt::format("The detector box is empty along {}: its minimum and maximum are both {} m",
                       aAxis, metres(aMin));
  }
  if (aMin < 0.0 || aMax > aExtent) {
    return fmt::format(
        "The detector box along {} ({} to {} m) must lie inside the model, which spans 0 to {} m",
        aAxis, metres(aMin), metres(aMax), metres(aExtent));
  }
  return std::nullopt;
}

// The cells along one axis whose inside the range [aMin, aMax] of a valid box overlaps; a box
// that only touches a cell's face does not reach into it.
struct tCellRange {
  std::int32_t first;
  std::int32_t last;
};

// Takes indexOf for both ends, then moves the first index up one cell when the minimum sits on or
// above the upper border of the cell found, but never past the last cell. That way a box that only
// touches that face leaves the cell out. For instance, should indexOf put a minimum of 2 m in the
// cell spanning 1 to 2 m, 2 <= 2 moves first to the cell starting at 2 m.
tCellRange cellsOverlapped(const tGridAxis& aAxis, double aMin, double aMax) {
  std::int32_t first = aAxis.indexOf(aMin);
  if (aAxis.upperBorder(first) <= aMin && first < aAxis.cells() - 1) ++first;
  return {first, aAxis.indexOf(aMax)};
}

// True only when every overlapped cell holds the obstacle code; the first other cell ends the scan
// with false. The indices are meaningful only for a box that has passed the axis checks.
bool whollyInsideObstacles(const tDetector& aBox, const tGridGeometry& aGeometry,
                           const t3DArrayInt64& aObjectCodes) {
  const tCellRange is = cellsOverlapped(aGeometry.x(), aBox.xMin, aBox.xMax);
  const tCellRange js = cellsOverlapped(aGeometry.y(), aBox.yMin, aBox.yMax);
  const tCellRange ks = cellsOverlapped(aGeometry.z(), aBox.zMin, aBox.zMax);
  for (std::int32_t i = is.first; i <= is.last; ++i) {
    for (std::int32_t j = js.first; j <= js.last; ++j) {
      for (std::int32_t k = ks.first; k <= ks.last; ++k) {
        if (aObjectCodes(i, j, k) != kObstacleCode) return false;
      }
    }
  }
  return true;
}

// Scans the whole grid and stops at the first cell that tResolvedFields counts as an emitter; an
// empty grid gives false.
bool hasEmitterCell(const t3DArrayInt64& aObjectCodes) {
  for (std::int32_t i = 0; i < aObjectCodes.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aObjectCodes.gridsJ(); ++j) {
      for (std::int32_t k = 0; k < aObjectCodes.gridsK(); ++k) {
        if (tResolvedFields::isEmitterCell(aObjectCodes, i, j, k)) return true;
      }
    }
  }
  return false;
}

}  // namespace

tRunSettings tRunSettings::fromProject(const tTRAFile& aProject) {
  // The window shows the box rounded as a project stores it; a box read back from single
  // precision goes through the same rounding again.
  tTRAFile rounded;
  const tDetector& box = aProject.Detector();
  rounded.setDetectorValues(box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax);

  tRunSettings settings;
  settings.modelFile = aProject.ZDXFile();
  settings.detector = rounded.Detector();
  settings.particleCount = aProject.PartCount();
  settings.outputInterval = aProject.OutputInterval();
  settings.duration = aProject.Duration();
  const std::optional<tEstimator> estimator = estimatorNamed(aProject.Estimator());
  if (!estimator) {
    throw std::invalid_argument(fmt::format(
        "The project names the estimator \"{}\"; there are \"specified\" and \"reflecting\"",
        aProject.Estimator()));
  }
  settings.estimator = *estimator;
  // A zero age limit or sub-step fraction in the project means none was stored, so the defaults
  // stay. toProject writes them only when they differ from the defaults, so a round trip of
  // default settings leaves them out again.
  if (aProject.AgeLimit() != 0) settings.ageLimit = aProject.AgeLimit();
  if (aProject.SubStepFraction() != 0.0) settings.subStepFraction = aProject.SubStepFraction();
  return settings;
}

tTRAFile tRunSettings::toProject() const {
  tTRAFile project;
  project.setZDXFile(modelFile);
  project.setDetectorValues(detector.xMin, detector.xMax, detector.yMin, detector.yMax,
                            detector.zMin, detector.zMax);
  project.setPartCount(particleCount);
  project.setOutputInterval(outputInterval);
  project.setDuration(duration);
  project.setEstimator(std::string(nameOf(estimator)));
  if (ageLimit != kDefaultAgeLimit) project.setAgeLimit(static_cast<std::int32_t>(ageLimit));
  if (subStepFraction != kDefaultSubStepFraction) project.setSubStepFraction(subStepFraction);
  return project;
}

// Checks in a fixed order, each check throwing std::invalid_argument. The order is: the extension
// (ignoring ASCII case), readability, then after loading the particle count, then what fromProject
// rejects, then the model file's name and existence.
tRunSettings tRunSettings::fromProjectFile(const std::string& aProjectFile) {
  if (!platform::equalsIgnoreCase(fileExt(aProjectFile), tTRAFile::kExtension)) {
    throw std::invalid_argument(aProjectFile + ": the file name must end in " +
                                tTRAFile::kExtension);
  }
  if (const std::string problem = platform::whyUnreadable(aProjectFile); !problem.empty()) {
    throw std::invalid_argument("cannot read the project " + aProjectFile + ": " + problem);
  }
  tTRAFile project;
  project.LoadFromFile(aProjectFile);
  // A count the file cannot hold was not written by a project's own save: a run of another
  // count than the file names would mislead.
  if (const auto problem = project.partCountProblem(aProjectFile)) {
    throw std::invalid_argument(*problem);
  }
  tRunSettings settings = fromProject(project);
  // "Start Tracing" does nothing without a model data file; a run from a file says why.
  if (settings.modelFile.empty()) {
    throw std::invalid_argument(aProjectFile + ": the project names no model data file");
  }
  // is_regular_file is false for a folder as well as for a missing path, so either case gives this
  // message.
  if (!std::filesystem::is_regular_file(settings.modelFile)) {
    throw std::invalid_argument(aProjectFile + ": the model data file " + settings.modelFile +
                                " does not exist");
  }
  return settings;
}

// Only the interval and the sign of the duration are checked, so a duration of 0 s passes here.
std::optional<std::string> runTimesProblem(std::int32_t aOutputInterval, std::int32_t aDuration) {
  if (aOutputInterval < 1) {
    return fmt::format("The output interval must be at least 1 s; {} s cannot divide a run",
                       aOutputInterval);
  }
  if (aDuration < 0) {
    return fmt::format("The simulation duration cannot be negative ({} s)", aDuration);
  }
  return std::nullopt;
}

// Returns at the first failing check, so the user sees one problem at a time. The order is: the
// times, the counts, the estimator's limits, then the box axis by axis from x to z.
std::optional<std::string> runSettingsProblem(const tRunSettings& aSettings,
                                              const tPosMeter& aModelExtent) {
  if (auto problem = runTimesProblem(aSettings.outputInterval, aSettings.duration)) return problem;
  // The loops round the number of intervals to the nearest whole one; a run of none would trace
  // nothing and write nothing, and say nothing about it.
  if (tSimulationLoop::intervalCount(aSettings.duration, aSettings.outputInterval) == 0) {
    return fmt::format(
        "The simulation duration of {} s holds no whole output interval of {} s, so the run would "
        "write no output; make the duration at least the output interval",
        aSettings.duration, aSettings.outputInterval);
  }
  if (aSettings.particleCount < 1) {
    return fmt::format("A run needs at least 1 particle ({} requested)", aSettings.particleCount);
  }
  if (aSettings.particlesPerPass && *aSettings.particlesPerPass < 1) {
    return fmt::format("A pass must release at least 1 particle ({} requested)",
                       *aSettings.particlesPerPass);
  }
  if (aSettings.threads < 0) {
    return fmt::format("The number of threads cannot be negative ({})", aSettings.threads);
  }
  // The check is written as a negated >= so that a NaN age limit, for which every comparison is
  // false, is reported too; the sub-step range below uses the same form.
  if (!(aSettings.ageLimit >= 1.0)) {
    return fmt::format("A particle's age limit must be at least 1 s ({} s)",
                       platform::formatGeneral(aSettings.ageLimit));
  }
  if (!(aSettings.subStepFraction >= tRunSettings::kFinestSubStepFraction &&
        aSettings.subStepFraction <= tRunSettings::kCoarsestSubStepFraction)) {
    return fmt::format(
        "The reflecting estimator's sub-step must lie between {} and {} of the Lagrangian time "
        "scale ({} requested)",
        platform::formatGeneral(tRunSettings::kFinestSubStepFraction),
        platform::formatGeneral(tRunSettings::kCoarsestSubStepFraction),
        platform::formatGeneral(aSettings.subStepFraction));
  }
  const tDetector& box = aSettings.detector;
  if (auto problem = boxAxisProblem("x", box.xMin, box.xMax, aModelExtent.x)) return problem;
  if (auto problem = boxAxisProblem("y", box.yMin, box.yMax, aModelExtent.y)) return problem;
  return boxAxisProblem("z", box.zMin, box.zMax, aModelExtent.z);
}

// Runs the extent check first, since the cell indices whollyInsideObstacles scans are only
// meaningful for a box inside the model; the emitter scan over the whole grid comes last.
std::optional<std::string> runSettingsProblem(const tRunSettings& aSettings,
                                              const tGridGeometry& aGeometry,
                                              const t3DArrayInt64& aObjectCodes) {
  if (auto problem = runSettingsProblem(aSettings, aGeometry.extent())) return problem;
  if (whollyInsideObstacles(aSettings.detector, aGeometry, aObjectCodes)) {
    const tDetector& box = aSettings.detector;
    const auto metres = [](double aValue) { return platform::formatGeneral(aValue); };
    return fmt::format(
        "The detector box (x {} to {} m, y {} to {} m, z {} to {} m) lies wholly inside "
        "obstacles: no particle can be released in open air, so a run cannot give a footprint",
        metres(box.xMin), metres(box.xMax), metres(box.yMin), metres(box.yMax), metres(box.zMin),
        metres(box.zMax));
  }
  if (!hasEmitterCell(aObjectCodes)) {
    return std::string(
        "The model has no emitter cell (an inner cell below the top layer whose object code is "
        "above 10): no particle can reach a source, so a run cannot give a footprint");
  }
  return std::nullopt;
}

}  // namespace drovelin
