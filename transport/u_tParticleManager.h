#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "transport/t3DArray.h"
#include "transport/tCellClass.h"
#include "transport/tDetector.h"
#include "transport/tFootprintSums.h"
#include "transport/tGridGeometry.h"
#include "transport/tParticle.h"
#include "transport/tParticleList.h"
#include "transport/tParticleStep.h"
#include "transport/tPosition.h"
#include "transport/tRandomStream.h"
#include "transport/tResolvedFields.h"
#include "transport/tRunLoops.h"
#include "transport/tTouchdown.h"
#include "transport/tTracingCounter.h"

namespace drovelin {

class TZDXFile;

// The state of one run: the detector box, the model data header and its grid geometry, the
// particles, the resolved-scale fields, and the footprint sums the outputs are made of. It moves
// particles with the step and accumulates their arrivals; the run loops above it release the
// particles, call the writers and keep the log, and are started through the manager.
class tParticleManager {
 public:
  // The header must outlive the manager, which only reads it. Throws std::invalid_argument for
  // a header whose cell widths do not describe a grid.
  tParticleManager(const tDetector& aDetectorPos, const TZDXFile& aZDXFile, std::string aOutputDir,
                   double aMinHeight, std::int64_t partCntPerInterval);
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
  // The step's constants: the specified ones, with fdt_min_part, fMinHeight and the estimator.
  tStepParameters stepParameters() const;
  // The estimator the step uses (specified unless set) with the reflecting one's settings; takes
  // effect when the fields are loaded. Throws std::invalid_argument for an age limit or a
  // sub-step fraction that is not positive.
  void setEstimator(const tEstimatorChoice& aChoice);
  const tEstimatorChoice& estimatorChoice() const { return fEstimatorChoice; }
  tEstimator estimator() const { return fEstimatorChoice.estimator; }

  // --- Particles -----------------------------------------------------------------------------
  // Appends aCount particles released in the detector box at fActSimTime, numbered on from
  // fTotalEmittedParticles, tagged aLoopIdx and placed on the grid (a release point outside the
  // domain leaves the particle listed but out of the model). Each depends only on its release
  // number, so the list is the same for any number of threads.
  void releaseParticles(std::int64_t aCount, std::int64_t aLoopIdx);
  // Moves the particles at [aFirstIdx, aEndIdx) through dt_3d seconds in parallel, one step
  // call each, counts their arrivals and returns the sub-steps taken. With inBatch only the
  // particles of the current batch move. Checks the range and the fields before any moves.
  // With the reflecting estimator every touchdown counts as an arrival and goes to aSink (which
  // may be nullptr), a group of particles at a time and in list order. A counter, when given,
  // follows the particles moved, their survivors and their sub-steps while the tracing runs.
  std::int64_t traceParticlesParallel(std::int64_t aFirstIdx, std::int64_t aEndIdx, double dt_3d,
                                      bool inBatch, tTouchdownSink* aSink = nullptr,
                                      tTracingCounter* aCounter = nullptr);
  std::int64_t getNumberOfParticlesInModel() const;
  // Removes the particles that left the model or reached the emitter zone, keeping the order.
  void UpdateEntries();

  // --- Footprints ------------------------------------------------------------------------------
  void clearOutputArrays();
  // Adds the arrivals of the listed particles to the per-column and per-cell sums.
  void saveCurrentData();
  // Turns the sums into footprints and counts the particles still in the model per cell, as
  // the outputs at the end of an interval show them.
  void updateFootprints();
  const tFootprintSums& footprint() const { return fFootprint; }
  tFootprintSums& footprint() { return fFootprint; }

  // Particles the reflecting estimator stopped at the age limit, so far.
  std::int64_t particlesAgedOut() const { return fParticlesAgedOut; }

  // --- The run loops and the outputs ----------------------------------------------------------
  // The loops live in the run layer (tSimulationLoop), which attaches itself to the manager it
  // runs over and detaches when it ends; these operations start them. Without an attached loop
  // they throw std::logic_error.
  void attachLoops(tRunLoops* aLoops) { fLoops = aLoops; }
  void detachLoops(const tRunLoops* aLoops);
  // The batched main loop: releases fPartToTrace particles in passes, traces every particle
  // once per output interval, writes the outputs; returns fTotalParticlesInTarget.
  std::int64_t startCalculation_batch(std::int32_t outputInterval, std::int32_t duration,
                                      bool verboseLog);
  // The unbatched loop: all particles at once, traced in one pass per interval.
  std::int64_t startCalculation(std::int32_t outputInterval, std::int32_t duration,
                                bool verboseLog);
  // The outputs of the interval that ends at fActSimTime.
  void writeOutput(const std::string& aFileName);

  // --- Operations a run does not call ----------------------------------------------------------
  // Moves one particle through dt_3d seconds, as one iteration of traceParticlesParallel does;
  // safe on many threads at once, each on its own particle. Throws std::out_of_range for an
  // index outside the list and std::logic_error before the fields are loaded or with the
  // reflecting estimator (whose touchdowns need traceParticlesParallel), changing nothing.
  void moveParticlesParallel(std::int64_t aParticleIdx, double dt_3d, bool inBatch);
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

  // --- State of the run ------------------------------------------------------------------------
  double fdt_min_part = 0.0002;
  const TZDXFile& fCurrZDXFile;
  tParticleList fParticleList;
  std::int64_t fTotalParticlesInTarget = 0;
  std::int64_t fBatchLoopIdx = -1;
  std::int64_t fTotalEmittedParticles = 0;
  tDetector fDetector;
  platform::TDateTime fActSimTime = 0.0;
  std::string fOutputDir;
  double fMinHeight = 0.0;
  std::int64_t fPartToTrace = 0;
  std::vector<std::string> fLogFile;
  bool fverboseLog = false;

 private:
  tGridGeometry fGeometry;
  tResolvedFields fFields;
  std::optional<tParticleStep> fStep;
  tFootprintSums fFootprint;
  void handOverTouchdowns(std::vector<tStepRecords>& aRecords, tTouchdownSink* aSink);

  std::uint64_t fRandomSeed;
  int fThreadCount = 0;
  tEstimatorChoice fEstimatorChoice;
  std::int64_t fParticlesAgedOut = 0;
  tRunLoops* fLoops = nullptr;
  tRunLoops& attachedLoops() const;

 public:
  // The grid arrays under their usual names: views of the field store and the geometry.
  const t3DArrayInt64& fObject_Ar = fFields.objectCodes();
  const tCellQuantity fuvwX_Ar{fFields, &tCellRecord::u};
  const tCellQuantity fuvwY_Ar{fFields, &tCellRecord::v};
  const tCellQuantity fuvwZ_Ar{fFields, &tCellRecord::w};
  const tCellQuantity fTKE_Ar{fFields, &tCellRecord::e};
  const tCellQuantity fDissipation_Ar{fFields, &tCellRecord::eps};
  const tEmitterMask fVaporFlx_Ar{fFields};
  const tCellQuantity fde_dx_Ar{fFields, &tCellRecord::gx};
  const tCellQuantity fde_dy_Ar{fFields, &tCellRecord::gy};
  const tCellQuantity fde_dz_Ar{fFields, &tCellRecord::gz};
  const std::vector<double>& fVerticalMeanU_Ar = fFields.levels().meanU;
  const std::vector<double>& fVerticalMeanV_Ar = fFields.levels().meanV;
  const std::vector<double>& fVerticalMeanW_Ar = fFields.levels().meanW;
  const std::vector<double>& fVerticalMeanU2_Ar = fFields.levels().meanU2;
  const std::vector<double>& fVerticalMeanV2_Ar = fFields.levels().meanV2;
  const std::vector<double>& fVerticalMeanW2_Ar = fFields.levels().meanW2;
  const std::vector<double>& fVerticalMeanTKE_Ar = fFields.levels().meanTKE;
  const std::vector<double>& fXMidPoint_Ar = fGeometry.x().midPoints();
  const std::vector<double>& fYMidPoint_Ar = fGeometry.y().midPoints();
  const std::vector<double>& fZMidPoint_Ar = fGeometry.z().midPoints();
  const std::vector<double>& fZTopBorder_Ar = fGeometry.z().upperBorders();
};

}  // namespace drovelin
