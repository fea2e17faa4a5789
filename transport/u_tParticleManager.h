#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "transport/t3DArray.h"
#include "transport/tDetector.h"
#include "transport/tGridLocator.h"
#include "transport/tMessageChannel.h"
#include "transport/tParticle.h"
#include "transport/tPosition.h"
#include "transport/tRandomStream.h"

namespace drovelin {

class TZDXFile;

// Class codes of a cell for the particle's target test.
inline constexpr std::uint8_t kCellObstacle = 1;
inline constexpr std::uint8_t kCellFreeAir = 2;
inline constexpr std::uint8_t kCellEmitter = 3;
inline constexpr std::uint8_t kCellInDetector = 4;
inline constexpr std::uint8_t kCellOther = 255;

// The eight quantities the particle step samples from a cell, side by side so that one cache
// line holds everything a stencil cell contributes.
struct alignas(64) tCellSample {
  double u = 0.0;    // resolved wind along x (m/s)
  double v = 0.0;    // resolved wind along y (m/s)
  double w = 0.0;    // resolved vertical wind (m/s)
  double e = 0.0;    // turbulent kinetic energy (m²/s²)
  double eps = 0.0;  // its dissipation rate (m²/s³)
  double gx = 0.0;   // gradients of two thirds of the TKE along x, y and z
  double gy = 0.0;
  double gz = 0.0;

  friend bool operator==(const tCellSample&, const tCellSample&) = default;
};

// What a run spent its effort on, for the closing statistics and the benchmarks.
struct tRunStatistics {
  std::int64_t subSteps = 0;
  double tracingSeconds = 0.0;  // wall time of the parallel tracing
  double outputSeconds = 0.0;   // wall time of accumulating and writing every output
};

// The state of one run: the detector box, the model data header, the particles, the
// resolved-scale fields with their derived quantities, and the footprint arrays the outputs
// fill. The run loops and output writers add their operations in further source files.
class tParticleManager {
 public:
  // The header must outlive the manager, which only reads it.
  tParticleManager(const tDetector& aDetectorPos, const TZDXFile& aZDXFile, std::string aOutputDir,
                   double aMinHeight, std::int64_t partCntPerInterval);
  tParticleManager(const tParticleManager&) = delete;
  tParticleManager& operator=(const tParticleManager&) = delete;

  // --- Small operations -------------------------------------------------------------------
  std::int64_t getNumberOfParticlesInModel() const;
  // The smallest column width, row width and layer thickness, each capped at 999.
  static tPosMeter getSmallestCellSize(const TZDXFile& aZDXFile);
  // A time-step bound (s) from maximum velocities along x, y and z, which must be non-zero.
  double calc_dt_3d(double vMax_u, double vMax_v, double vMax_w, const TZDXFile& aZDXFile) const;

  // --- Reproducibility and threads -------------------------------------------------------
  // The seed from which every particle's random stream derives; from the clock by default.
  void setRandomSeed(std::uint64_t aSeed) { fRandomSeed = aSeed; }
  std::uint64_t randomSeed() const { return fRandomSeed; }
  // The stream for the particle with the given release number (0 for the first released).
  tRandomStream particleRandomStream(std::int64_t aReleaseNumber) const;
  // Threads of the parallel tracing; 0 leaves the choice to the OpenMP defaults.
  void setThreadCount(int aThreads);
  int threadCount() const { return fThreadCount; }

  // --- Resolved-scale fields -------------------------------------------------------------
  // Throws std::invalid_argument, naming the reason, for a grid the particle step cannot
  // trace: fewer than 4 layers or fewer than 3 columns or rows, width lists that do not match
  // the counts, a width that is not positive, or a lowest layer of 0.02 m, for which the
  // logarithmic wind profile has no reference height above the roughness length.
  static void checkGridTraceable(const TZDXFile& aZDXFile);
  // Sizes every field array from the header; new arrays hold zeros.
  void sizeFieldArrays();
  // Checks the grid, sizes the arrays unless that was done, then computes the mid-points,
  // reads the values file named by the header and derives everything the step needs. Errors
  // of the values file pass as IoError.
  void loadResolvedFields();
  void computeMidPoints();
  void readFieldVariables();
  void computeLevelStatistics();
  void computeTKEGradients();
  // Gathers the fields into the step's compact layout; call after changing any field array.
  void prepareStepFields();

  // --- The particle step -----------------------------------------------------------------
  // Moves the particle at aParticleIdx through dt_3d seconds of model time; with inBatch only
  // a particle of the current batch. Throws std::out_of_range for an index outside the list
  // and std::logic_error before the fields are prepared, changing nothing.
  void moveParticlesParallel(std::int64_t aParticleIdx, double dt_3d, bool inBatch);
  // Moves the particles at [aFirstIdx, aEndIdx) in parallel, one step call each, and returns
  // the number of sub-steps taken. Checks the range and the fields before any particle moves.
  std::int64_t traceParticlesParallel(std::int64_t aFirstIdx, std::int64_t aEndIdx, double dt_3d,
                                      bool inBatch);

  // Class code of the particle's cell (obstacle, free air, emitter or other).
  std::uint8_t CheckEmitter(const tParticle& aParticle) const;
  // The same with the detector test first and no emitter class.
  std::uint8_t checkDetector(const tParticle& aParticle) const;
  // Relocates the particle from its position and tells whether its cell is an obstacle.
  bool CheckObstacle(tParticle& aParticle) const;
  // Distance from posMeter to the cell's mid-point; 1e-5 m when it sits exactly on it.
  double calc_Distance(const tPosMeter& posMeter, std::int32_t iGrid, std::int32_t jGrid,
                       std::int32_t kGrid) const;
  // The eight quantities the step samples at aPosition in aCell, an interior or border cell.
  tCellSample sampleFields(const tPosGrid& aCell, const tPosMeter& aPosition) const;
  // The subgrid fraction of the turbulence at height z in layer k.
  double subgridFraction(std::int32_t k, double z) const;
  // A normal deviate of mean 1 and standard deviation 1, truncated to within aUpperLimit of 1.
  static double randGauss(double aUpperLimit, tRandomStream& aRandom);

  // --- Run loops -------------------------------------------------------------------------
  static constexpr std::int64_t kDefaultBatchSize = 1000000;
  // The most particles one pass of the batched loop releases; must be positive.
  void setBatchSize(std::int64_t aBatchSize);
  std::int64_t batchSize() const { return fBatchSize; }
  // Where the loops send their messages and progress; nullptr discards them.
  void setMessageChannel(tMessageChannel* aChannel);
  // The batched main loop: releases exactly fPartToTrace particles in passes of at most
  // batchSize(), traces every particle once per output interval and writes the outputs.
  // Returns fTotalParticlesInTarget. An output interval below 1 s or a negative duration is
  // rejected with std::invalid_argument before anything is written.
  std::int64_t startCalculation_batch(std::int32_t outputInterval, std::int32_t duration,
                                      bool verboseLog);
  // The unbatched loop: all particles at once, traced in one pass per interval, never removed.
  std::int64_t startCalculation(std::int32_t outputInterval, std::int32_t duration,
                                bool verboseLog);
  // Removes the particles that left the model or reached the emitter zone, keeping the order.
  void UpdateEntries();
  // Whether the last run ended early because the channel asked it to stop.
  bool stoppedByUser() const { return fStoppedByUser; }
  const tRunStatistics& runStatistics() const { return fRunStatistics; }

  // --- Outputs ---------------------------------------------------------------------------
  void clearOutputArrays();
  // Adds the arrivals of the listed particles to the per-column and per-cell sums.
  void saveCurrentData();
  // Turns the sums into footprints and writes the text output and, with fverboseLog, the
  // footprint model data pair aFileName + ".ZDX" / ".ZDT". Errors pass as platform::IoError.
  void writeOutput(const TZDXFile& aZDXFile, const std::string& aFileName);
  // Adds the arrived particles of the list to the particle list file of fActSimTime.
  void saveCurrentParticlesInTargetToFile();

  // --- State of the run ------------------------------------------------------------------
  double fdt_min_part = 0.0002;
  const TZDXFile& fCurrZDXFile;
  // Owns its particles, stored contiguously; removing an entry destroys the particle.
  std::vector<tParticle> fParticleList;
  // Incremented atomically by the step while particles move in parallel.
  std::int64_t fTotalParticlesInTarget = 0;
  std::int64_t fBatchLoopIdx = -1;
  std::int64_t fTotalEmittedParticles = 0;
  tDetector fDetector;
  platform::TDateTime fActSimTime = 0.0;
  std::string fOutputDir;
  double fMinHeight = 0.0;
  std::int64_t fPartToTrace = 0;

  t3DArrayInt64 fObject_Ar;
  t3DArrayDouble fuvwX_Ar;
  t3DArrayDouble fuvwY_Ar;
  t3DArrayDouble fuvwZ_Ar;
  t3DArrayDouble fTKE_Ar;
  t3DArrayDouble fVaporFlx_Ar;
  t3DArrayDouble fDissipation_Ar;
  t3DArrayDouble fde_dx_Ar;
  t3DArrayDouble fde_dy_Ar;
  t3DArrayDouble fde_dz_Ar;

  std::vector<double> fVerticalMeanU_Ar;
  std::vector<double> fVerticalMeanV_Ar;
  std::vector<double> fVerticalMeanW_Ar;
  std::vector<double> fVerticalMeanU2_Ar;
  std::vector<double> fVerticalMeanV2_Ar;
  std::vector<double> fVerticalMeanW2_Ar;
  std::vector<double> fVerticalMeanTKE_Ar;
  std::vector<double> fXMidPoint_Ar;
  std::vector<double> fYMidPoint_Ar;
  std::vector<double> fZMidPoint_Ar;
  std::vector<double> fZTopBorder_Ar;

  std::vector<std::string> fLogFile;
  bool fverboseLog = false;

  t3DArrayDouble CurrPosIJK;
  t3DArrayDouble SourceStrengthIJ;
  t3DArrayDouble SourceStrengthIJK;
  t3DArrayDouble ratioDetEmitterIJ;
  t3DArrayDouble ratioDetEmitterIJK;
  t3DArrayDouble ddw_EmitterIJ;
  t3DArrayDouble ddw_EmitterIJK;
  t3DArrayDouble FlxFootprintIJ;
  t3DArrayDouble FlxFootprintIJK;
  t3DArrayDouble ConFootprintIJ;
  t3DArrayDouble ConFootprintIJK;

  // The header's cell borders, for placing particles on the grid.
  tGridLocator fLocator;

 private:
  std::int64_t moveParticle(tParticle& aParticle, double dt_3d, bool inBatch);
  void subStep(tParticle& aParticle, double dt_3d, std::int64_t& aMillisecondsBack);
  tCellSample stencilMean(const tPosGrid& aCell, const tPosMeter& aPosition,
                          std::int32_t aLowestLayerOffset, std::int32_t aHighestLayerOffset) const;
  std::uint8_t cellClass(const tPosGrid& aCell) const;
  bool isInGrid(const tPosGrid& aCell) const;
  void requireStepFields() const;

  void startRun(bool verboseLog, const platform::FormatSettings& aHeaderTimeSettings);
  void loadFieldsWithMessages();
  void releaseParticles(std::int64_t aCount, bool aTagWithInterval);
  void tracePass(std::int64_t aFirstIdx, std::int64_t aEndIdx, std::int32_t outputInterval,
                 bool inBatch);
  void recordArrivals();
  void finishInterval(std::int32_t outputInterval);
  std::int64_t finishRun();
  void reportProgress(std::int32_t aInterval, std::int32_t aIntervals, std::int64_t aPass,
                      std::int64_t aPasses) const;
  bool stopRequestHonoured();

  std::uint64_t fRandomSeed;
  int fThreadCount = 0;

  // The step's compact copy of the fields: one tCellSample and one class code per cell, in
  // the layout of the t3DArrays.
  std::vector<tCellSample> fCellSamples;
  std::vector<std::uint8_t> fCellClass;
  double fLogLawDenominator = 0.0;
  bool fStepFieldsReady = false;

  tSilentChannel fSilentChannel;
  tMessageChannel* fChannel = &fSilentChannel;
  std::int64_t fBatchSize = kDefaultBatchSize;
  bool fStoppedByUser = false;
  tRunStatistics fRunStatistics;
};

}  // namespace drovelin
