#include "transport/u_tParticleManager.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "modeldata/u_ZDXFile.h"

namespace drovelin {

namespace {

// Particles handed to a thread at a time: large enough to keep the scheduling cost out of sight,
// small enough to balance particles that stop early.
constexpr std::int64_t kParticlesPerChunk = 64;
// Particles whose touchdowns are held at a time: their memory stays small beside the
// particles', and the threads wait for each other at a group's end only once per 256 chunks.
constexpr std::int64_t kParticlesPerTouchdownGroup = 16384;

}  // namespace

tParticleManager::tParticleManager(const tDetector& aDetectorPos, const TZDXFile& aZDXFile,
                                   double aMinHeight, std::int64_t partCntPerInterval)
    : fCurrZDXFile(aZDXFile),
      fDetector(aDetectorPos),
      fMinHeight(aMinHeight),
      fPartToTrace(partCntPerInterval),
      fGeometry(aZDXFile),
      fFootprint(fGeometry.gridsI(), fGeometry.gridsJ(), fGeometry.gridsK()),
      fRandomSeed(tRandomStream::seedFromClock()) {}

tRandomStream tParticleManager::particleRandomStream(std::int64_t aReleaseNumber) const {
  return tRandomStream(fRandomSeed, static_cast<std::uint64_t>(aReleaseNumber));
}

void tParticleManager::setThreadCount(int aThreads) {
  if (aThreads < 0) throw std::invalid_argument("The thread count cannot be negative");
  fThreadCount = aThreads;
}

int tParticleManager::effectiveThreadCount() const {
  return fThreadCount > 0 ? fThreadCount : omp_get_max_threads();
}

// --- Resolved-scale fields and the step ------------------------------------------------------

void tParticleManager::loadResolvedFields() {
  tParticleStep::checkGridTraceable(fGeometry);
  fStep.reset();
  fFields = tResolvedFields::load(fCurrZDXFile, fGeometry);
  fStep.emplace(stepParameters(), fEstimatorChoice, fFields, fGeometry);
}

const tParticleStep& tParticleManager::step() const {
  if (!fStep) {
    throw std::logic_error("The resolved-scale fields must be loaded before particles move");
  }
  return *fStep;
}

tStepParameters tParticleManager::stepParameters() const {
  tStepParameters parameters;
  parameters.minimumSubStep = fdt_min_part;
  parameters.minHeight = fMinHeight;
  return parameters;
}

void tParticleManager::setEstimator(const tEstimatorChoice& aChoice) {
  if (!(aChoice.ageLimit > 0.0)) {
    throw std::invalid_argument("The age limit of a particle must be positive");
  }
  if (!(aChoice.subStepFraction > 0.0)) {
    throw std::invalid_argument("The sub-step's fraction of the time scale must be positive");
  }
  fEstimatorChoice = aChoice;
}

// --- Particles -------------------------------------------------------------------------------

// Creating a particle costs as much as a few sub-steps, and a pass creates up to a million: the
// pool shares the work, each particle written once into a list sized beforehand.
void tParticleManager::releaseParticles(std::int64_t aCount, std::int64_t aLoopIdx,
                                        std::optional<tPassShare> aShare) {
  if (aCount <= 0) return;
  const tPassShare share = aShare.value_or(tPassShare{0, aCount});
  const auto first = static_cast<std::int64_t>(fParticleList.size());
  const std::int64_t firstRelease = fTotalEmittedParticles + share.first;
  fTotalEmittedParticles += aCount;
  if (share.count <= 0) return;
  // Exactly the survivors and the new batch: growing by doubling would hold up to twice that.
  fParticleList.reserve(static_cast<std::size_t>(first + share.count));
  fParticleList.resize(static_cast<std::size_t>(first + share.count));
#pragma omp parallel for num_threads(effectiveThreadCount()) schedule(static)
  for (std::int64_t n = 0; n < share.count; ++n) {
    // Built where it is listed: a temporary copied in would write every particle twice.
    tParticle& particle =
        *std::construct_at(&fParticleList[static_cast<std::size_t>(first + n)], fDetector, false,
                           fGeometry, fActSimTime, particleRandomStream(firstRelease + n));
    particle.fLoopIdx = aLoopIdx;
    particle.fReleaseNumber = firstRelease + n;
    // A release point outside the domain leaves the particle listed but out of the model.
    if (particle.fPosGrid == kOutsideDomain) particle.fInModel = false;
  }
}

// The pool takes the particles a chunk at a time; the chunk is also the unit in which a tracing
// reports to its counter, so that the counts never cost an atomic operation per sub-step.
std::int64_t tParticleManager::traceParticlesParallel(std::int64_t aFirstIdx, std::int64_t aEndIdx,
                                                      double dt_3d,
                                                      std::optional<std::int64_t> aBatchTag,
                                                      tTouchdownSink* aSink,
                                                      tTracingCounter* aCounter) {
  const tParticleStep& particleStep = step();
  const auto count = static_cast<std::int64_t>(fParticleList.size());
  if (aFirstIdx < 0 || aEndIdx > count || aFirstIdx > aEndIdx) {
    throw std::out_of_range("Particles " + std::to_string(aFirstIdx) + " to " +
                            std::to_string(aEndIdx) + " are not all in a list of " +
                            std::to_string(count));
  }
  // Touchdowns are collected a group of particles at a time, which bounds the memory they take.
  const int threads = effectiveThreadCount();
  std::int64_t subSteps = 0;
  for (std::int64_t groupFirst = aFirstIdx; groupFirst < aEndIdx;
       groupFirst += kParticlesPerTouchdownGroup) {
    const std::int64_t groupEnd = std::min(aEndIdx, groupFirst + kParticlesPerTouchdownGroup);
    const std::int64_t chunks =
        (groupEnd - groupFirst + kParticlesPerChunk - 1) / kParticlesPerChunk;
    std::vector<tStepRecords> records(static_cast<std::size_t>(threads));
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1) reduction(+ : subSteps)
    for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
      const std::int64_t first = groupFirst + chunk * kParticlesPerChunk;
      const std::int64_t end = std::min(first + kParticlesPerChunk, groupEnd);
      tStepRecords& own = records[static_cast<std::size_t>(omp_get_thread_num())];
      tTracingCounts counts;
      for (std::int64_t n = first; n < end; ++n) {
        tParticle& particle = fParticleList[static_cast<std::size_t>(n)];
        if (aBatchTag && particle.fLoopIdx != *aBatchTag) continue;
        const std::size_t touchdownsBefore = own.touchdowns.size();
        counts.subSteps += particleStep.move(particle, dt_3d, own);
        for (std::size_t t = touchdownsBefore; t < own.touchdowns.size(); ++t) {
          own.touchdowns[t].particle = n;
        }
        ++counts.particles;
        if (particle.fInModel && !particle.fMetTarget) ++counts.survivors;
      }
      subSteps += counts.subSteps;
      if (aCounter != nullptr) aCounter->add(counts);
    }
    handOverTouchdowns(records, aSink);
  }
  return subSteps;
}

// Each thread took its particles in rising list order, so its touchdowns are in list order
// already; a stable sort by particle merges the threads' lists and keeps every particle's own
// touchdowns in the order they happened.
void tParticleManager::handOverTouchdowns(std::vector<tStepRecords>& aRecords,
                                          tTouchdownSink* aSink) {
  std::vector<tTouchdown> touchdowns;
  for (tStepRecords& records : aRecords) {
    fParticlesAgedOut += records.agedOut;
    touchdowns.insert(touchdowns.end(), records.touchdowns.begin(), records.touchdowns.end());
  }
  if (touchdowns.empty()) return;
  std::stable_sort(
      touchdowns.begin(), touchdowns.end(),
      [](const tTouchdown& a, const tTouchdown& b) { return a.particle < b.particle; });
  fTotalParticlesInTarget +=
      std::count_if(touchdowns.begin(), touchdowns.end(),
                    [](const tTouchdown& aTouchdown) { return aTouchdown.onEmitter; });
  if (aSink != nullptr) aSink->touchdowns(touchdowns);
}

std::int64_t tParticleManager::getNumberOfParticlesInModel() const {
  return std::count_if(fParticleList.begin(), fParticleList.end(),
                       [](const tParticle& particle) { return particle.fInModel; });
}

// The memory of the removed particles goes back at once: a pass of a million particles holds a
// quarter of a gigabyte, which the outputs written next can use.
void tParticleManager::UpdateEntries() {
  std::erase_if(fParticleList, [](const tParticle& particle) {
    return !particle.fInModel || particle.fMetTarget;
  });
  platform::releaseUnusedCapacity(fParticleList);
}

// --- Footprints ------------------------------------------------------------------------------

void tParticleManager::clearOutputArrays() {
  fFootprint.clear();
}

void tParticleManager::updateFootprints() {
  fFootprint.normalise(fTotalEmittedParticles);
  fFootprint.countPositions(fParticleList);
}

// --- The documented queries no run calls ------------------------------------------------------

std::uint8_t tParticleManager::CheckEmitter(const tParticle& aParticle) const {
  const tPosGrid& cell = aParticle.fPosGrid;
  return fFields.cellClass(cell.i, cell.j, cell.k);
}

std::uint8_t tParticleManager::checkDetector(const tParticle& aParticle) const {
  const tPosMeter& p = aParticle.fPosMeter;
  const tDetector& box = fDetector;
  const bool inBox = p.x >= box.xMin && p.x <= box.xMax && p.y >= box.yMin && p.y <= box.yMax &&
                     p.z >= box.zMin && p.z <= box.zMax;
  if (inBox && !aParticle.fMetTarget) return kCellInDetector;
  const tPosGrid& cell = aParticle.fPosGrid;
  return classOfCell(fFields.objectCodes()(cell.i, cell.j, cell.k), 0.0);
}

bool tParticleManager::CheckObstacle(tParticle& aParticle) const {
  aParticle.calcGridFromMeters(fGeometry);
  const tPosGrid& cell = aParticle.fPosGrid;
  aParticle.fInObstacle =
      aParticle.fInModel && fFields.objectCodes()(cell.i, cell.j, cell.k) == kObstacleCode;
  return aParticle.fInObstacle;
}

double tParticleManager::calc_Distance(const tPosMeter& posMeter, std::int32_t iGrid,
                                       std::int32_t jGrid, std::int32_t kGrid) const {
  const tPosMeter mid = fGeometry.cellCentre({iGrid, jGrid, kGrid});
  const double dx = posMeter.x - mid.x;
  const double dy = posMeter.y - mid.y;
  const double dz = posMeter.z - mid.z;
  const double squared = dx * dx + dy * dy + dz * dz;
  return squared == 0.0 ? stepParameters().distanceFloor : std::sqrt(squared);
}

double tParticleManager::randGauss(double aUpperLimit, tRandomStream& aRandom) {
  constexpr std::uint64_t kSteps = 100000000;
  const auto uniform = [&aRandom] { return static_cast<double>(aRandom.nextBelow(kSteps)) / 1e8; };
  double result = 1.0;
  do {
    double u2 = 0.0;
    double s = 0.0;
    while (!(s > 0.0 && s < 1.0)) {
      const double u1 = 2.0 * uniform() - 1.0;
      u2 = 2.0 * uniform() - 1.0;
      s = u1 * u1 + u2 * u2;
    }
    result = 1.0 + u2 * std::sqrt(-2.0 * std::log(s) / s);
  } while (std::abs(result - 1.0) > aUpperLimit);
  return result;
}

tPosMeter tParticleManager::getSmallestCellSize(const TZDXFile& aZDXFile) {
  const auto smallest = [](const std::vector<float>& aWidths) {
    double result = 999.0;
    for (float width : aWidths) {
      if (result > width) result = width;
    }
    return result;
  };
  return {smallest(aZDXFile.sizedx), smallest(aZDXFile.sizedy), smallest(aZDXFile.sizedz)};
}

double tParticleManager::calc_dt_3d(double vMax_u, double vMax_v, double vMax_w,
                                    const TZDXFile& aZDXFile) const {
  const tPosMeter smallest = getSmallestCellSize(aZDXFile);
  // The time to cross the smallest cell, or the detector box when that is quicker.
  const auto crossingTime = [](double aCellSize, double aBoxWidth, double aSpeed) {
    const double cellTime = aCellSize / std::abs(aSpeed);
    const double boxTime = aBoxWidth / std::abs(aSpeed);
    return cellTime > boxTime ? boxTime : cellTime;
  };
  const double tx = crossingTime(smallest.x, fDetector.xMax - fDetector.xMin, vMax_u);
  const double ty = crossingTime(smallest.y, fDetector.yMax - fDetector.yMin, vMax_v);
  const double tz = crossingTime(smallest.z, fDetector.zMax - fDetector.zMin, vMax_w);
  if (ty > tx) return tz > tx ? tx : tz;
  return tz > ty ? ty : tz;
}

}  // namespace drovelin
