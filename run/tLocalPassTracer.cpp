/*
 * Traces a pass of particles wholly in this process. trace opens the pass's particle list and has
 * the manager trace the particles from aFirstIdx to aEndIdx in parallel. Meanwhile a recorder adds
 * each group of touchdowns it is handed to the footprint sums and the list. The list is committed
 * only after the tracing returns, and the other methods hand straight on to the manager.
 */
#include "run/tLocalPassTracer.h"

#include <chrono>
#include <span>

#include "output/tParticleListFile.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

// Adds the touchdowns to the footprint sums and to the pass's particle list as the tracing hands
// them over, and keeps the time that takes.
class tTouchdownRecorder final : public tTouchdownSink {
 public:
  tTouchdownRecorder(tParticleManager& aManager, tParticleListFile::tOpenList& aList)
      : fManager(aManager), fList(aList) {}

  // Called once per group handed over; the time adds up across calls to cover the whole pass.
  void touchdowns(std::span<const tTouchdown> aTouchdowns) override {
    const auto start = std::chrono::steady_clock::now();
    tFootprintSums& sums = fManager.footprint();
    for (const tTouchdown& touchdown : aTouchdowns) sums.add(touchdown);
    fList.addTouchdowns(aTouchdowns, fManager.fParticleList, fManager.threadCount());
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double seconds() const { return fSeconds; }

 private:
  tParticleManager& fManager;
  tParticleListFile::tOpenList& fList;
  double fSeconds = 0.0;
};

}  // namespace

std::int64_t tLocalPassTracer::release(tParticleManager& aManager, std::int64_t aCount,
                                       std::int64_t aLoopIdx) {
  // Every particle asked for is counted as released in this process.
  aManager.releaseParticles(aCount, aLoopIdx);
  return aCount;
}

tPassTracing tLocalPassTracer::trace(tParticleManager& aManager, std::int64_t aFirstIdx,
                                     std::int64_t aEndIdx, double dt_3d, std::int64_t aBatchTag,
                                     const tParticleListFile& aList, tTracingCounter* aCounter) {
  tParticleListFile::tOpenList list(aList);
  tTouchdownRecorder recorder(aManager, list);
  tPassTracing tracing;
  tracing.subSteps =
      aManager.traceParticlesParallel(aFirstIdx, aEndIdx, dt_3d, aBatchTag, &recorder, aCounter);
  // recordingSeconds is the recorder's time plus the commit's and leaves out the tracing itself.
  // Example: 0.4 s in the recorder and 0.1 s to commit give 0.5 s.
  const auto start = std::chrono::steady_clock::now();
  // Runs after the tracing, once every touchdown has reached the list.
  list.commit();
  tracing.recordingSeconds =
      recorder.seconds() +
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return tracing;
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
