#include "mpi/tMpiPassTracer.h"

#include <chrono>
#include <deque>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "output/tParticleListFile.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::mpi {

namespace {

constexpr int kContributionsTag = 1;
constexpr int kRecordsTag = 2;
constexpr int kEndTag = 3;
// Records a rank may have on their way to rank 0 at a time: while rank 0 takes the ranks before
// it, a rank formats this much ahead, so that rank 0 seldom waits for formatting.
constexpr std::size_t kRecordBytesInFlight = std::size_t{64} << 20;
// Values of the per-cell counts summed in one call, within the counts MPI takes.
constexpr std::size_t kCountsPerReduction = std::size_t{1} << 26;

using Clock = std::chrono::steady_clock;

// Keeps the touchdowns of this rank's pass for the exchange after it.
class tTouchdownCollector final : public tTouchdownSink {
 public:
  explicit tTouchdownCollector(std::vector<tTouchdown>& aTouchdowns) : fTouchdowns(aTouchdowns) {}
  void touchdowns(std::span<const tTouchdown> aTouchdowns) override {
    fTouchdowns.insert(fTouchdowns.end(), aTouchdowns.begin(), aTouchdowns.end());
  }

 private:
  std::vector<tTouchdown>& fTouchdowns;
};

// Sends blocks of bytes to rank 0 without waiting for each, up to kRecordBytesInFlight at a time.
class tBlockSender {
 public:
  tBlockSender(MPI_Comm aCommunicator, std::int64_t& aBytesSent)
      : fCommunicator(aCommunicator), fBytesSent(aBytesSent) {}
  tBlockSender(const tBlockSender&) = delete;
  tBlockSender& operator=(const tBlockSender&) = delete;
  // Every block sent must have arrived before its bytes go.
  ~tBlockSender() { finish(); }

  void send(std::string_view aBlock) {
    fBlocks.emplace_back(aBlock);
    fRequests.emplace_back();
    MPI_Isend(fBlocks.back().data(), static_cast<int>(fBlocks.back().size()), MPI_CHAR, 0,
              kRecordsTag, fCommunicator, &fRequests.back());
    fBytesInFlight += aBlock.size();
    fBytesSent += static_cast<std::int64_t>(aBlock.size());
    while (fBytesInFlight > kRecordBytesInFlight) waitForOldest();
  }
  void finish() {
    while (!fRequests.empty()) waitForOldest();
  }

 private:
  void waitForOldest() {
    MPI_Wait(&fRequests.front(), MPI_STATUS_IGNORE);
    fBytesInFlight -= fBlocks.front().size();
    fRequests.pop_front();
    fBlocks.pop_front();
  }

  MPI_Comm fCommunicator;
  std::int64_t& fBytesSent;
  std::deque<std::string> fBlocks;  // a deque keeps each block where it is while it is sent
  std::deque<MPI_Request> fRequests;
  std::size_t fBytesInFlight = 0;
};

// The contributions travel as raw records: every rank runs the same program.
static_assert(std::is_trivially_copyable_v<tFootprintSums::tContribution>);
class tContributionType {
 public:
  tContributionType() {
    MPI_Type_contiguous(static_cast<int>(sizeof(tFootprintSums::tContribution)), MPI_BYTE, &fType);
    MPI_Type_commit(&fType);
  }
  ~tContributionType() { MPI_Type_free(&fType); }
  tContributionType(const tContributionType&) = delete;
  tContributionType& operator=(const tContributionType&) = delete;
  MPI_Datatype type() const { return fType; }

 private:
  MPI_Datatype fType = MPI_DATATYPE_NULL;
};

// Runs aWork unless an earlier piece failed, keeping the first failure: rank 0 goes on receiving
// what the other ranks send after its own work has failed, so that none of them waits forever.
class tFirstFailure {
 public:
  template <typename Work>
  void unlessFailed(const Work& aWork) {
    if (fError) return;
    try {
      aWork();
    } catch (...) {
      fError = std::current_exception();
    }
  }
  void rethrow() const {
    if (fError) std::rethrow_exception(fError);
  }

 private:
  std::exception_ptr fError;
};

}  // namespace

tMpiPassTracer::tMpiPassTracer(tRankAgreement& aRanks) : fRanks(aRanks) {}

std::int64_t tMpiPassTracer::release(tParticleManager& aManager, std::int64_t aCount,
                                     std::int64_t aLoopIdx) {
  const auto blockEdge = [&](int aRank) {
    return static_cast<std::int64_t>(static_cast<__int128>(aCount) * aRank / fRanks.ranks());
  };
  const std::int64_t first = blockEdge(fRanks.rank());
  const std::int64_t count = blockEdge(fRanks.rank() + 1) - first;
  aManager.releaseParticles(aCount, aLoopIdx, tParticleManager::tPassShare{first, count});
  return count;
}

tPassTracing tMpiPassTracer::trace(tParticleManager& aManager, std::int64_t aFirstIdx,
                                   std::int64_t aEndIdx, double dt_3d, std::int64_t aBatchTag,
                                   const tParticleListFile& /*aList*/, tTracingCounter* aCounter) {
  const std::int64_t arrivedBefore = aManager.fTotalParticlesInTarget;
  fTouchdowns.clear();
  tTouchdownCollector collector(fTouchdowns);
  const std::int64_t subSteps =
      aManager.traceParticlesParallel(aFirstIdx, aEndIdx, dt_3d, aBatchTag, &collector, aCounter);

  const tRankAgreement::tCounters sums =
      fRanks.sum({aManager.fTotalParticlesInTarget - arrivedBefore, aFirstIdx});
  std::int64_t passParticles = aEndIdx - aFirstIdx;
  std::int64_t lowerRanksParticles = 0;
  MPI_Exscan(&passParticles, &lowerRanksParticles, 1, MPI_INT64_T, MPI_SUM, fRanks.communicator());
  if (fRanks.rank() == 0) lowerRanksParticles = 0;  // the scan leaves rank 0's value undefined
  fBytesSent += static_cast<std::int64_t>(sizeof passParticles);
  fNumberOffset = sums[1] + lowerRanksParticles - aFirstIdx;
  aManager.fTotalParticlesInTarget = arrivedBefore + sums[0];
  // The touchdowns are recorded after the pass, in recordArrivals.
  return {subSteps, 0.0};
}

void tMpiPassTracer::recordArrivals(tParticleManager& aManager, const tParticleListFile& aList) {
  const Clock::time_point start = Clock::now();
  const tContributions own = contributionsOf();
  fRanks.sum();
  if (fRanks.rank() == 0) {
    writeArrivals(aManager, aList, own);
  } else {
    sendArrivals(aManager, own);
  }
  fTouchdowns = {};
  fArrivalSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}

std::int64_t tMpiPassTracer::particlesInModel(const tParticleManager& aManager) {
  return fRanks.sum({aManager.getNumberOfParticlesInModel()})[0];
}

void tMpiPassTracer::updateFootprints(tParticleManager& aManager) {
  aManager.updateFootprints();
  fRanks.sum();
  t3DArray<std::int32_t>& counts = aManager.footprint().CurrPosIJK;
  const bool root = fRanks.rank() == 0;
  for (std::size_t first = 0; first < counts.size(); first += kCountsPerReduction) {
    const int values = static_cast<int>(std::min(kCountsPerReduction, counts.size() - first));
    std::int32_t* own = counts.data() + first;
    MPI_Reduce(root ? MPI_IN_PLACE : own, own, values, MPI_INT32_T, MPI_SUM, 0,
               fRanks.communicator());
  }
  if (!root) fBytesSent += static_cast<std::int64_t>(counts.size() * sizeof(std::int32_t));
  ++fIntervals;
}

std::int64_t tMpiPassTracer::particlesAgedOut(const tParticleManager& aManager) {
  return fRanks.sum({aManager.particlesAgedOut()})[0];
}

bool tMpiPassTracer::stopRequested(bool aRequestedHere) {
  return fRanks.sum({aRequestedHere ? 1 : 0})[0] > 0;
}

tMpiPassTracer::tContributions tMpiPassTracer::contributionsOf() const {
  tContributions contributions;
  contributions.reserve(fTouchdowns.size());
  for (const tTouchdown& touchdown : fTouchdowns) {
    contributions.push_back(tFootprintSums::contributionOf(touchdown));
  }
  return contributions;
}

void tMpiPassTracer::formatRecords(const tParticleManager& aManager,
                                   const std::function<void(std::string_view)>& aBlock) const {
  tParticleListFile::formatTouchdowns(fTouchdowns, aManager.fParticleList, fNumberOffset,
                                      aManager.threadCount(), aBlock);
}

// The contributions first, then the records in blocks, then an empty message for the end. A rank
// that cannot format all its records ends them early and fails at the next agreement.
void tMpiPassTracer::sendArrivals(const tParticleManager& aManager,
                                  const tContributions& aContributions) {
  const MPI_Comm communicator = fRanks.communicator();
  const tContributionType contributionType;
  MPI_Request contributionsSent = MPI_REQUEST_NULL;
  MPI_Isend(aContributions.data(), static_cast<int>(aContributions.size()), contributionType.type(),
            0, kContributionsTag, communicator, &contributionsSent);
  fBytesSent +=
      static_cast<std::int64_t>(aContributions.size() * sizeof(tFootprintSums::tContribution));
  std::exception_ptr error;
  {
    tBlockSender records(communicator, fBytesSent);
    try {
      formatRecords(aManager, [&records](std::string_view aBlock) { records.send(aBlock); });
    } catch (...) {
      error = std::current_exception();
    }
    MPI_Send(nullptr, 0, MPI_CHAR, 0, kEndTag, communicator);
  }
  MPI_Wait(&contributionsSent, MPI_STATUS_IGNORE);
  if (error) std::rethrow_exception(error);
}

// Rank 0's own arrivals come first in release order, then those of each rank in turn. Whatever
// fails here is reported once every rank's arrivals have been taken in.
void tMpiPassTracer::writeArrivals(tParticleManager& aManager, const tParticleListFile& aList,
                                   const tContributions& aOwnContributions) {
  const MPI_Comm communicator = fRanks.communicator();
  const tContributionType contributionType;
  tFootprintSums& sums = aManager.footprint();
  tFirstFailure failure;
  std::optional<tParticleListFile::tOpenList> list;
  failure.unlessFailed([&] {
    list.emplace(aList);
    for (const tFootprintSums::tContribution& contribution : aOwnContributions) {
      sums.add(contribution);
    }
    formatRecords(aManager, [&list](std::string_view aBlock) { list->write(aBlock); });
  });

  tContributions contributions;
  std::string block;
  for (int rank = 1; rank < fRanks.ranks(); ++rank) {
    MPI_Status status;
    MPI_Probe(rank, kContributionsTag, communicator, &status);
    int count = 0;
    MPI_Get_count(&status, contributionType.type(), &count);
    contributions.resize(static_cast<std::size_t>(count));
    MPI_Recv(contributions.data(), count, contributionType.type(), rank, kContributionsTag,
             communicator, MPI_STATUS_IGNORE);
    failure.unlessFailed([&] {
      for (const tFootprintSums::tContribution& contribution : contributions) {
        sums.add(contribution);
      }
    });
    for (;;) {
      MPI_Probe(rank, MPI_ANY_TAG, communicator, &status);
      if (status.MPI_TAG == kEndTag) {
        MPI_Recv(nullptr, 0, MPI_CHAR, rank, kEndTag, communicator, MPI_STATUS_IGNORE);
        break;
      }
      int bytes = 0;
      MPI_Get_count(&status, MPI_CHAR, &bytes);
      block.resize(static_cast<std::size_t>(bytes));
      MPI_Recv(block.data(), bytes, MPI_CHAR, rank, kRecordsTag, communicator, MPI_STATUS_IGNORE);
      failure.unlessFailed([&] { list->write(block); });
    }
  }
  failure.unlessFailed([&] { list->commit(); });
  failure.rethrow();
}

}  // namespace drovelin::mpi
