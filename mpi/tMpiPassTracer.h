#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "mpi/tRankAgreement.h"
#include "run/tPassTracer.h"
#include "transport/tFootprintSums.h"
#include "transport/tTouchdown.h"

namespace drovelin::mpi {

// The particles of a run spread over the ranks of a job. Each pass's particles are split by
// release number into one contiguous block per rank, in rank order, and each rank traces its
// block with its own threads; a particle's random stream depends on its release number only,
// so it moves as it would in one process. The survivors stay on their rank, so the run's whole
// list is the ranks' lists pass by pass in rank order: a rank's share of a pass starts at the
// sum of every rank's particles of earlier passes plus the particles of the lower ranks in this
// pass (an exclusive scan).
//
// Rank 0 writes every file. After a pass each rank computes what its touchdowns add to the sums
// and formats their particle list records, numbered by their positions in the whole list;
// rank 0 adds the contributions and writes the records rank by rank, which is release order, so
// the sums take the same values in the same order and every file comes out as one process
// writes it. The counts of particles per cell at an output are summed over the ranks, which is
// exact, and so are the counters.
class tMpiPassTracer final : public tPassTracer {
 public:
  // The agreement must outlive the tracer.
  explicit tMpiPassTracer(tRankAgreement& aRanks);

  std::int64_t release(tParticleManager& aManager, std::int64_t aCount,
                       std::int64_t aLoopIdx) override;
  tPassTracing trace(tParticleManager& aManager, std::int64_t aFirstIdx, std::int64_t aEndIdx,
                     double dt_3d, std::int64_t aBatchTag, const tParticleListFile& aList,
                     tTracingCounter* aCounter) override;
  void recordArrivals(tParticleManager& aManager, const tParticleListFile& aList) override;
  std::int64_t particlesInModel(const tParticleManager& aManager) override;
  void updateFootprints(tParticleManager& aManager) override;
  std::int64_t particlesAgedOut(const tParticleManager& aManager) override;
  bool stopRequested(bool aRequestedHere) override;
  bool writesFiles() const override { return fRanks.rank() == 0; }

  // Bytes this rank has sent to the others: arrivals, records, counts and agreements.
  std::int64_t bytesSent() const { return fBytesSent + fRanks.bytesSent(); }
  // Output intervals whose counts the ranks have summed.
  std::int64_t intervals() const { return fIntervals; }
  // Wall time of the exchanges of arrivals, on this rank (s).
  double arrivalSeconds() const { return fArrivalSeconds; }

 private:
  using tContributions = std::vector<tFootprintSums::tContribution>;
  tContributions contributionsOf() const;
  void sendArrivals(const tParticleManager& aManager, const tContributions& aContributions);
  void writeArrivals(tParticleManager& aManager, const tParticleListFile& aList,
                     const tContributions& aOwnContributions);
  // The records of this rank's arrivals, in order, handed to aBlock a block at a time.
  void formatRecords(const tParticleManager& aManager,
                     const std::function<void(std::string_view)>& aBlock) const;

  tRankAgreement& fRanks;
  std::vector<tTouchdown> fTouchdowns;  // of this rank's pass
  std::int64_t fNumberOffset = 0;       // from a position in this rank's list to the run's
  std::int64_t fBytesSent = 0;
  std::int64_t fIntervals = 0;
  double fArrivalSeconds = 0.0;
};

}  // namespace drovelin::mpi
