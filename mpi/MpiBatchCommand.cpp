#include "mpi/MpiBatchCommand.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "cli/BatchCommand.h"
#include "cli/StopSignals.h"
#include "mpi/RankSignals.h"
#include "mpi/RankThreads.h"
#include "run/tBatchRun.h"

namespace drovelin::mpi {

namespace {

constexpr int kRequestTag = 10;
constexpr int kAssignTag = 11;
constexpr std::int64_t kNoMoreRuns = -1;
// How often rank 0 looks for requests while its own run goes on.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A finished run as it travels from a rank to rank 0: a fixed head, then the message.
struct tResultHead {
  std::int64_t job = 0;
  std::int64_t status = 0;
  std::int64_t arrivals = 0;
  double seconds = 0.0;
};

std::string packed(std::int64_t aJob, const tBatchResult& aResult) {
  const tResultHead head{aJob, static_cast<std::int64_t>(aResult.status), aResult.arrivals,
                         aResult.seconds};
  std::string bytes(sizeof head, '\0');
  std::memcpy(bytes.data(), &head, sizeof head);
  return bytes + aResult.message;
}

std::pair<std::size_t, tBatchResult> unpacked(const std::string& aBytes) {
  tResultHead head;
  std::memcpy(&head, aBytes.data(), sizeof head);
  tBatchResult result;
  result.status = static_cast<tBatchResult::tStatus>(head.status);
  result.arrivals = head.arrivals;
  result.seconds = head.seconds;
  result.message = aBytes.substr(sizeof head);
  return {static_cast<std::size_t>(head.job), result};
}

// A rank other than 0 asks rank 0 for a run, runs it and reports it with its next request,
// until rank 0 has no run left.
void runForRankZero(const tBatchJobs& aJobs, int aThreads,
                    const std::function<bool()>& aStopRequested, MPI_Comm aCommunicator) {
  std::string report;  // nothing before the first run
  for (;;) {
    MPI_Send(report.data(), static_cast<int>(report.size()), MPI_CHAR, 0, kRequestTag,
             aCommunicator);
    std::int64_t job = kNoMoreRuns;
    MPI_Recv(&job, 1, MPI_INT64_T, 0, kAssignTag, aCommunicator, MPI_STATUS_IGNORE);
    if (job == kNoMoreRuns) return;
    report = packed(
        job, runBatchJob(aJobs.jobs()[static_cast<std::size_t>(job)], aThreads, aStopRequested));
  }
}

// Rank 0 runs runs itself on a worker thread while its main thread hands out the others to the
// ranks that ask, and takes in their results.
void handOutRuns(tBatchQueue& aQueue, int aThreads, const tRankAgreement& aRanks) {
  std::thread ownRuns([&aQueue, aThreads] { aQueue.runHere(aThreads); });
  int working = aRanks.ranks() - 1;
  std::string report;
  while (working > 0) {
    int arrived = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, kRequestTag, aRanks.communicator(), &arrived, &status);
    if (arrived == 0) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    int bytes = 0;
    MPI_Get_count(&status, MPI_CHAR, &bytes);
    report.resize(static_cast<std::size_t>(bytes));
    MPI_Recv(report.data(), bytes, MPI_CHAR, status.MPI_SOURCE, kRequestTag, aRanks.communicator(),
             MPI_STATUS_IGNORE);
    if (!report.empty()) {
      const auto [job, result] = unpacked(report);
      aQueue.finished(job, result);
    }
    const std::optional<std::size_t> next = aQueue.next();
    const std::int64_t job = next ? static_cast<std::int64_t>(*next) : kNoMoreRuns;
    MPI_Send(&job, 1, MPI_INT64_T, status.MPI_SOURCE, kAssignTag, aRanks.communicator());
    if (job == kNoMoreRuns) --working;
  }
  ownRuns.join();
}

void runBatchOverRanks(const cli::BatchOptions& aOptions, tRankAgreement& aRanks) {
  std::optional<tBatchJobs> jobs;
  try {
    jobs = tBatchJobs::read(aOptions.jobsFile, aOptions.seed);
  } catch (...) {
    throw aRanks.failureOf(std::current_exception());
  }
  aRanks.sum();
  const int threads = threadsPerRank(aOptions.threads);
  const cli::StopSignals stopSignals(kRankStopSignals);
  const std::function<bool()> stopRequested = [] { return cli::StopSignals::received(); };
  int exitCode = 0;  // rank 0's; the other ranks add nothing
  if (aRanks.rank() == 0) {
    const std::function<void(const std::string&)> report = cli::printBatchLine;
    tBatchQueue queue(*jobs, report, stopRequested);
    handOutRuns(queue, threads, aRanks);
    try {
      exitCode = cli::summariseBatch(*jobs, queue);
    } catch (...) {
      throw aRanks.failureOf(std::current_exception());
    }
  } else {
    runForRankZero(*jobs, threads, stopRequested, aRanks.communicator());
  }
  // Every rank ends with rank 0's exit code.
  exitCode = static_cast<int>(aRanks.sum({exitCode})[0]);
  if (exitCode != 0) throw CLI::RuntimeError(exitCode);
}

}  // namespace

void addMpiBatchCommand(CLI::App& app, tRankAgreement& aRanks) {
  auto options = std::make_shared<cli::BatchOptions>();
  CLI::App* command = app.add_subcommand(
      "batch",
      "Run every run of a jobs file, whole runs spread over the ranks, the most work first, each "
      "into its own folder; a line per run and the summary JOBS_summary.csv beside the jobs file");
  options->addTo(*command,
                 "threads per rank (default: OMP_NUM_THREADS, else Slurm's CPUs per task, else "
                 "the cores the rank may use)");
  command->callback([options, &aRanks] { runBatchOverRanks(*options, aRanks); });
}

}  // namespace drovelin::mpi
