#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/DateTime.h"
#include "project/tDetector.h"
#include "transport/t3DArray.h"
#include "transport/tCellClass.h"
#include "transport/tFootprintSums.h"
#include "transport/tGridGeometry.h"
#include "transport/tParticle.h"
#include "transport/tParticleList.h"
#include "transport/tParticleStep.h"
#include "transport/tPosition.h"
#include "transport/tRandomStream.h"
#include "transport/tResolvedFields.h"
#include "transport/tTouchdown.h"
#include "transport/tTracingCounter.h"

namespace drovelin {

class TZDXFile;

// The state of one run: the detector box, the model data header and its grid geometry, the
// particles, the resolved-scale fields, and the footprint sums the outputs are made of. It
// releases particles, moves them with the step and hands their touchdowns on; the run loops
// above it decide what is released and traced when, and write the outputs.
class tParticleManager {
 public:
  // The header must outlive the manager, which only reads it. Throws std::invalid_argument for
  // a header whose cell widths do not describe a grid.
  tParticleManager(const tDetector& aDetectorPos, const TZDXFile& aZDXFile, double aMinHeight,
                   std::int64_t partCntPerInterval);
  tParticleManager(const tParticleManager&) = delete;
  tParticleManager& operator=(const tParticleManager&) = delete;

  // --- Reproducibility and threads ---------------------------------------------------------
  // The seed from which every particle's random stream derives; from the clock by default.
  void setRandomSeed(std::uint64_t aSeed) { fRandomSeed = aSeed; }
  std::uint64_t randomSeed() const { return fRandomSeed; }
  // The stream for the particle with the given release number (0 for the first released).
  tRandomStream particleRandomStream(std::int64_t aReleaseNumber) const;
  // Threads of the parallel work; 0 leaves the choice to the OpenMP defaults.
  void setThreadCount(int aThreads);
  int threadCount() const { return fThreadCount; }
  // The threads the parallel work actually uses.
  int effectiveThreadCount() const;

  // --- Resolved-scale fields and the step ----------------------------------------------------
  // Checks that the step can trace the grid (tParticleStep::checkGridTraceable), then reads the
  // fields from the values file the header names and prepares the step. Errors of the values
  // file pass as platform::IoError.
  void loadResolvedFields();
  const tGridGeometry& geometry() const { return fGeometry; }
  const tResolvedFields& fields() const { return fFields; }
  // The step over the loaded fields; throws std::logic_error before they are loaded.
  const tParticleStep& step() const;
  // The step's constants: the specified ones, with fdt_min_part and fMinHeight.
  tStepParameters stepParameters() const;
  // The estimator the step traces with (specified unless set) and the reflecting one's
  // settings; takes effect when the fields are loaded. Throws std::invalid_argument for an age
  // limit or a sub-step fraction that is not positive.
  void setEstimator(const tEstimatorChoice& aChoice);
  const tEstimatorChoice& estimatorChoice() const { return fEstimatorChoice; }

  // --- Particles -----------------------------------------------------------------------------
  // Which particles of a pass one process lists: aCount of them from release number aFirst of
  // the pass on. A process that holds the whole run lists them all.
  struct tPassShare {
    std::int64_t first = 0;
    std::int64_t count = 0;
  };
  // Releases a pass of aCount particles in the detector box at fActSimTime, numbered on from
  // fTotalEmittedParticles and tagged aLoopIdx, and appends those of aShare (all of them when
  // it is not given) to the list, placed on the grid (a release point outside the domain
  // leaves the particle listed but out of the model). Afterwards fTotalEmittedParticles counts
  // the whole pass. Each particle depends only on its release number, so the list is the same
  // for any number of threads and processes.
  void releaseParticles(std::int64_t aCount, std::int64_t aLoopIdx,
                        std::optional<tPassShare> aShare = std::nullopt);
  // Moves the particles at [aFirstIdx, aEndIdx) through dt_3d seconds in parallel, one step
  // call each, and returns the sub-steps taken; with aBatchTag only those tagged so move.
  // Checks the range and the fields before any moves. Every touchdown counts towards
  // fTotalParticlesInTarget and goes to aSink (which may be nullptr), a group of particles at
  // a time and in list order. A counter, when given, follows the particles moved, their
  // survivors and their sub-steps while the tracing runs.
  std::int64_t traceParticlesParallel(std::int64_t aFirstIdx, std::int64_t aEndIdx, double dt_3d,
                                      std::optional<std::int64_t> aBatchTag,
                                      tTouchdownSink* aSink = nullptr,
                                      tTracingCounter* aCounter = nullptr);
  std::int64_t getNumberOfParticlesInModel() const;
  // Removes the particles that left the model or reached the emitter zone, keeping the order.
  void UpdateEntries();

  // --- Footprints ------------------------------------------------------------------------------
  void clearOutputArrays();
  // Turns the sums into footprints and counts the particles still in the model per cell, as
  // the outputs at the end of an interval show them.
  void updateFootprints();
  const tFootprintSums& footprint() const { return fFootprint; }
  tFootprintSums& footprint() { return fFootprint; }

  // Particles the estimator stopped at its age limit, so far.
  std::int64_t particlesAgedOut() const { return fParticlesAgedOut; }

  // --- State of the run ------------------------------------------------------------------------
  double fdt_min_part = 0.0002;
  const TZDXFile& fCurrZDXFile;
  tParticleList fParticleList;
  std::int64_t fTotalParticlesInTarget = 0;
  std::int64_t fTotalEmittedParticles = 0;
  tDetector fDetector;
  platform::TDateTime fActSimTime = 0.0;
  double fMinHeight = 0.0;
  std::int64_t fPartToTrace = 0;

  // --- The documented queries no run calls ---------------------------------------------------
  // The step answers these inside its sub-steps; they stay for callers that ask the manager,
  // and are tested as such.
  // Class code of the particle's cell (obstacle, free air, emitter or other).
  std::uint8_t CheckEmitter(const tParticle& aParticle) const;
  // The same with the detector test first and no emitter class.
  std::uint8_t checkDetector(const tParticle& aParticle) const;
  // Relocates the particle from its position and tells whether its cell is an obstacle.
  bool CheckObstacle(tParticle& aParticle) const;
  // Distance from posMeter to the cell's mid-point; 1e-5 m when it sits exactly on it.
  double calc_Distance(const tPosMeter& posMeter, std::int32_t iGrid, std::int32_t jGrid,
                       std::int32_t kGrid) const;
  // A normal deviate of mean 1 and standard deviation 1, truncated to within aUpperLimit of 1.
  static double randGauss(double aUpperLimit, tRandomStream& aRandom);
  // The smallest column width, row width and layer thickness, each capped at 999.
  static tPosMeter getSmallestCellSize(const TZDXFile& aZDXFile);
  // A time-step bound (s) from maximum velocities along x, y and z, which must be non-zero.
  double calc_dt_3d(double vMax_u, double vMax_v, double vMax_w, const TZDXFile& aZDXFile) const;

 private:
  void handOverTouchdowns(std::vector<tStepRecords>& aRecords, tTouchdownSink* aSink);

  tGridGeometry fGeometry;
  tResolvedFields fFields;
  std::optional<tParticleStep> fStep;
  tFootprintSums fFootprint;
  std::uint64_t fRandomSeed;
  int fThreadCount = 0;
  tEstimatorChoice fEstimatorChoice;
  std::int64_t fParticlesAgedOut = 0;
};

}  // namespace drovelin
