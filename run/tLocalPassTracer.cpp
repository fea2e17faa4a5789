#include "run/tLocalPassTracer.h"

#include <span>

#include "output/tParticleListFile.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

// Adds the touchdowns of the reflecting estimator to the footprint sums and to the pass's
// particle list as the tracing hands them over.
class tTouchdownRecorder final : public tTouchdownSink {
 public:
  tTouchdownRecorder(tParticleManager& aManager, tParticleListFile::tOpenList& aList)
      : fManager(aManager), fList(aList) {}

  void touchdowns(std::span<const tTouchdown> aTouchdowns) override {
    tFootprintSums& sums = fManager.footprint();
    for (const tTouchdown& touchdown : aTouchdowns) {
      sums.addTouchdown(
          touchdown,
          fManager.fParticleList[static_cast<std::size_t>(touchdown.particle)].fWDetector);
    }
    fList.addTouchdowns(aTouchdowns, fManager.fParticleList, fManager.threadCount());
  }

 private:
  tParticleManager& fManager;
  tParticleListFile::tOpenList& fList;
};

}  // namespace

std::int64_t tLocalPassTracer::release(tParticleManager& aManager, std::int64_t aCount,
                                       std::int64_t aLoopIdx) {
  aManager.releaseParticles(aCount, aLoopIdx);
  return aCount;
}

std::int64_t tLocalPassTracer::trace(tParticleManager& aManager, std::int64_t aFirstIdx,
                                     std::int64_t aEndIdx, double dt_3d, bool inBatch,
                                     const tParticleListFile& aList, tTracingCounter* aCounter) {
  if (aManager.estimator() != tEstimator::Reflecting) {
    return aManager.traceParticlesParallel(aFirstIdx, aEndIdx, dt_3d, inBatch, nullptr, aCounter);
  }
  tParticleListFile::tOpenList list(aList);
  tTouchdownRecorder recorder(aManager, list);
  const std::int64_t subSteps =
      aManager.traceParticlesParallel(aFirstIdx, aEndIdx, dt_3d, inBatch, &recorder, aCounter);
  list.commit();
  return subSteps;
}

// The reflecting estimator recorded its touchdowns while it traced.
void tLocalPassTracer::recordArrivals(tParticleManager& aManager, const tParticleListFile& aList) {
  if (aManager.estimator() == tEstimator::Reflecting) return;
  aManager.saveCurrentData();
  aList.append(aManager.fParticleList, aManager.threadCount());
}

std::int64_t tLocalPassTracer::particlesInModel(const tParticleManager& aManager) {
  return aManager.getNumberOfParticlesInModel();
}

void tLocalPassTracer::updateFootprints(tParticleManager& aManager) {
  aManager.updateFootprints();
}

std::int64_t tLocalPassTracer::particlesAgedOut(const tParticleManager& aManager) {
  return aManager.particlesAgedOut();
}

}  // namespace drovelin
