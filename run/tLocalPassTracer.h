#pragma once

#include "run/tPassTracer.h"

namespace drovelin {

// Every particle of the run in this process: the manager does the work itself. Touchdowns go to
// the sums and the particle list while the pass is traced, so that only a group of particles'
// touchdowns is ever held, and nothing is left to record after it.
class tLocalPassTracer final : public tPassTracer {
 public:
  std::int64_t release(tParticleManager& aManager, std::int64_t aCount,
                       std::int64_t aLoopIdx) override;
  tPassTracing trace(tParticleManager& aManager, std::int64_t aFirstIdx, std::int64_t aEndIdx,
                     double dt_3d, std::int64_t aBatchTag, const tParticleListFile& aList,
                     tTracingCounter* aCounter) override;
  void recordArrivals(tParticleManager&, const tParticleListFile&) override {}
  std::int64_t particlesInModel(const tParticleManager& aManager) override;
  void updateFootprints(tParticleManager& aManager) override;
  std::int64_t particlesAgedOut(const tParticleManager& aManager) override;
  bool stopRequested(bool aRequestedHere) override { return aRequestedHere; }
  bool writesFiles() const override { return true; }
};

}  // namespace drovelin
