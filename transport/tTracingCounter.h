#pragma once

#include <atomic>
#include <cstdint>

namespace drovelin {

// What a parallel tracing has got through so far, for following a run while it traces. The
// tracing adds a chunk of particles at a time, never a sub-step at a time, so the counts cost
// the hot loop nothing and lag the truth by at most a chunk per thread. Readable from any thread
// while the tracing runs.
struct tTracingCounts {
  std::int64_t particles = 0;  // whose move through the interval has returned
  std::int64_t survivors = 0;  // of those, the ones still travelling: in the model, not arrived
  std::int64_t subSteps = 0;
};

class tTracingCounter {
 public:
  void add(const tTracingCounts& aCounts) {
    fSubSteps.fetch_add(aCounts.subSteps, std::memory_order_relaxed);
    fSurvivors.fetch_add(aCounts.survivors, std::memory_order_relaxed);
    // Last and with release: whoever sees the particles sees their sub-steps and survivors too.
    fParticles.fetch_add(aCounts.particles, std::memory_order_release);
  }
  tTracingCounts counts() const {
    tTracingCounts counts;
    counts.particles = fParticles.load(std::memory_order_acquire);
    counts.survivors = fSurvivors.load(std::memory_order_relaxed);
    counts.subSteps = fSubSteps.load(std::memory_order_relaxed);
    return counts;
  }
  void reset() {
    fParticles.store(0);
    fSurvivors.store(0);
    fSubSteps.store(0);
  }

 private:
  std::atomic<std::int64_t> fParticles{0};
  std::atomic<std::int64_t> fSurvivors{0};
  std::atomic<std::int64_t> fSubSteps{0};
};

}  // namespace drovelin
