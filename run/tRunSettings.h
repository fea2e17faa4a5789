#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "project/tDetector.h"
#include "transport/t3DArray.h"
#include "transport/tEstimator.h"
#include "transport/tGridGeometry.h"
#include "transport/tPosition.h"

namespace drovelin {

class tTRAFile;

// Everything a run reads at its start: the settings of the project as the main window shows
// them, plus the seed, the thread count and the output folder a run from the command line may
// fix.
struct tRunSettings {
  std::string modelFile;  // the ZDX model data header
  tDetector detector;     // metres
  std::int64_t particleCount = 0;
  std::int32_t outputInterval = 0;    // s
  std::int32_t duration = 0;          // s
  std::optional<std::uint64_t> seed;  // from the clock when not given
  int threads = 0;                    // 0 leaves the choice to the OpenMP defaults
  tEstimator estimator = tEstimator::Specified;
  double ageLimit = kDefaultAgeLimit;  // s, of the reflecting estimator
  // The reflecting estimator's sub-step as a fraction of the Lagrangian time scale.
  double subStepFraction = kDefaultSubStepFraction;
  // The folder the outputs go to; when not given, the folder "trajectory" beside the model data
  // folder. Runs of one model that should not share their outputs (a batch) each name one.
  std::optional<std::string> outputFolder;
  // The most particles a pass releases; a million when not given. Smaller passes hold less in
  // memory at a time.
  std::optional<std::int64_t> particlesPerPass;

  // The ranges the command line's options, a jobs file's columns and the main window's fields
  // keep to. Beyond a billion particles or seconds a run would not end in any sensible time;
  // beyond 1,024 threads OpenMP's runtime fails rather than refuses.
  static constexpr std::int64_t kMaxParticles = 1000000000;
  static constexpr std::int32_t kMaxSeconds = 1000000000;
  static constexpr int kMaxThreads = 1024;

  static constexpr double kDefaultAgeLimit = tEstimatorChoice{}.ageLimit;
  static constexpr double kDefaultSubStepFraction = tEstimatorChoice{}.subStepFraction;
  // A finer sub-step than 0.001 takes over ten times the default's sub-steps for changes within
  // the noise; beyond 0.1 the time-step error reaches tens of per cent.
  static constexpr double kFinestSubStepFraction = 0.001;
  static constexpr double kCoarsestSubStepFraction = 0.1;

  tEstimatorChoice estimatorChoice() const { return {estimator, ageLimit, subStepFraction}; }

  // The settings "Open Project" puts into the main window: the box rounded to five decimals.
  // Throws std::invalid_argument for a project that names an estimator there is not.
  static tRunSettings fromProject(const tTRAFile& aProject);
  // The same for the project in the file aProjectFile. Throws std::invalid_argument naming the
  // file and the problem: not a ".tra" file, unreadable, holding a particle count no project
  // file can hold, naming no model data file or one that does not exist, or naming an
  // estimator there is not.
  static tRunSettings fromProjectFile(const std::string& aProjectFile);
  // The project that keeps these settings, as "Save Project", "new" and a batch's run of a model
  // data file make it: the box rounded to five decimals, the estimator by name with its age limit
  // and sub-step only where they differ from the defaults. The seed, the threads, the particles
  // per pass and the output folder belong to a run, not to a project.
  tTRAFile toProject() const;
};

// The one check of run settings, shared by the command line, the main window and the run, so
// that all three accept the same settings and say the same words: the first reason why a run
// cannot use aSettings on a model whose extent (the sums of its cell widths) is aModelExtent,
// or nothing when it can. The model file itself is not looked at.
std::optional<std::string> runSettingsProblem(const tRunSettings& aSettings,
                                              const tPosMeter& aModelExtent);
// The same check, followed by where the box lies among the model's objects, which the object
// codes of the values file tell: a box wholly inside obstacles, or a model without a single
// emitter cell, cannot give a footprint. aObjectCodes lie on aGeometry's grid.
std::optional<std::string> runSettingsProblem(const tRunSettings& aSettings,
                                              const tGridGeometry& aGeometry,
                                              const t3DArrayInt64& aObjectCodes);
// The part of the check the run loops repeat: the output interval and the duration.
std::optional<std::string> runTimesProblem(std::int32_t aOutputInterval, std::int32_t aDuration);

}  // namespace drovelin
