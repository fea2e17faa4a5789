#pragma once

#include <cstdint>

namespace drovelin {

class tParticleManager;
class tParticleListFile;
class tTracingCounter;

// What tracing a pass took: its sub-steps, and the wall time spent recording touchdowns while it
// traced, which is output work, not tracing.
struct tPassTracing {
  std::int64_t subSteps = 0;
  double recordingSeconds = 0.0;
};

// Where the particles of a run live, as far as the run loops need to know. The loops hold the
// pass logic (what a pass releases, which particles it traces, the messages and the outputs)
// and call this for what depends on whether one process holds every particle
// (tLocalPassTracer) or the processes of a job each hold a share of every pass (drovelin-mpi).
//
// Every process of a run makes the same calls in the same order, so an implementation may meet
// the other processes in any of them. Counts returned are those of the whole run; list ranges
// are positions in this process's own list.
class tPassTracer {
 public:
  virtual ~tPassTracer() = default;

  // Releases the aCount particles of a pass, numbered on from the manager's
  // fTotalEmittedParticles and tagged aLoopIdx, or this process's share of them, appended to its
  // list in release order. Afterwards fTotalEmittedParticles counts the whole pass. Returns the
  // particles this process released.
  virtual std::int64_t release(tParticleManager& aManager, std::int64_t aCount,
                               std::int64_t aLoopIdx) = 0;
  // Moves the particles at [aFirstIdx, aEndIdx) of the list tagged aBatchTag through dt_3d
  // seconds, as tParticleManager::traceParticlesParallel does, and brings
  // fTotalParticlesInTarget up to the whole run's count. Touchdowns may go to the sums and to
  // aList as the tracing finds them. aCounter follows this process's particles while they are
  // traced. Returns the sub-steps this process took.
  virtual tPassTracing trace(tParticleManager& aManager, std::int64_t aFirstIdx,
                             std::int64_t aEndIdx, double dt_3d, std::int64_t aBatchTag,
                             const tParticleListFile& aList, tTracingCounter* aCounter) = 0;
  // Adds the touchdowns of the pass just traced that trace() has not yet recorded to the
  // footprint sums, in release order, and their records to aList.
  virtual void recordArrivals(tParticleManager& aManager, const tParticleListFile& aList) = 0;
  // The run's particles still in the model.
  virtual std::int64_t particlesInModel(const tParticleManager& aManager) = 0;
  // Makes the footprints from the sums and counts the run's particles still in the model per
  // cell, as the outputs at the end of an interval show them, where the files are written.
  virtual void updateFootprints(tParticleManager& aManager) = 0;
  // The run's particles that the estimator stopped at its age limit.
  virtual std::int64_t particlesAgedOut(const tParticleManager& aManager) = 0;
  // Whether the run stops now: whether any of its processes was asked to, aRequestedHere being
  // this one's request.
  virtual bool stopRequested(bool aRequestedHere) = 0;
  // Whether this process writes the run's files; exactly one process of a run does.
  virtual bool writesFiles() const = 0;
};

}  // namespace drovelin
