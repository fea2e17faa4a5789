#include "mpi/MpiRunCommand.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "cli/RunOptions.h"
#include "cli/TerminalRun.h"
#include "mpi/RankOutput.h"
#include "mpi/RankSignals.h"
#include "mpi/RankThreads.h"
#include "mpi/tMpiPassTracer.h"
#include "run/tTerminalChannel.h"
#include "transport/tRandomStream.h"

namespace drovelin::mpi {

namespace {

// Every rank reads the project itself; a run without --seed takes its seed from rank 0's clock.
tRunSettings agreedSettings(const cli::RunOptions& aOptions, tRankAgreement& aRanks) {
  tRunSettings settings;
  try {
    settings = aOptions.settings();
    settings.threads = threadsPerRank(aOptions.threads);
  } catch (...) {
    throw aRanks.failureOf(std::current_exception());
  }
  aRanks.sum();
  std::uint64_t seed = settings.seed.value_or(tRandomStream::seedFromClock());
  MPI_Bcast(&seed, 1, MPI_UINT64_T, 0, aRanks.communicator());
  settings.seed = seed;
  return settings;
}

// Every rank reads the model data header; rank 0 writes the files and so claims the output
// folder.
tRunInputs agreedInputs(const tRunSettings& aSettings, const cli::RunOptions& aOptions,
                        tRankAgreement& aRanks) {
  std::optional<tRunInputs> inputs;
  try {
    inputs.emplace(aSettings);
    if (aRanks.rank() == 0) inputs->claimOutputFolder(aOptions.folderPolicy());
  } catch (...) {
    throw aRanks.failureOf(std::current_exception());
  }
  aRanks.sum();
  return std::move(*inputs);
}

// How the run ended on every rank: with the error of the lowest failing rank, if any.
std::optional<tEscapedError> agreedEnd(const std::exception_ptr& aError, tRankAgreement& aRanks) {
  try {
    if (aError) throw aRanks.failureOf(aError);
    aRanks.sum();
    return std::nullopt;
  } catch (const tRankFailure& failure) {
    return failure.reportedOn(aRanks.rank());
  }
}

struct tJobTotals {
  tRunTotals totals;          // particles and sub-steps of the whole job, threads of all ranks
  double bytesPerRank = 0;    // sent per rank other than 0 and per interval
  double arrivalSeconds = 0;  // rank 0's exchanges of arrivals
};

// The sums over the ranks; the tracing time is the longest of any rank.
tJobTotals jobTotals(const tRunTotals& aOwn, const tMpiPassTracer& aTracer,
                     tRankAgreement& aRanks) {
  const bool root = aRanks.rank() == 0;
  const tRankAgreement::tCounters sums =
      aRanks.sum({aOwn.subSteps, aOwn.threads, root ? 0 : aTracer.bytesSent()});
  tJobTotals job{.totals = aOwn, .arrivalSeconds = aTracer.arrivalSeconds()};
  job.totals.subSteps = sums[0];
  job.totals.threads = static_cast<int>(sums[1]);
  MPI_Allreduce(MPI_IN_PLACE, &job.totals.tracingSeconds, 1, MPI_DOUBLE, MPI_MAX,
                aRanks.communicator());
  const std::int64_t senders = aRanks.ranks() - 1;
  if (senders > 0 && aTracer.intervals() > 0) {
    job.bytesPerRank = static_cast<double>(sums[2]) / static_cast<double>(senders) /
                       static_cast<double>(aTracer.intervals());
  }
  return job;
}

void runOverRanks(const cli::RunOptions& aOptions, tRankAgreement& aRanks) {
  tRunInputs inputs = agreedInputs(agreedSettings(aOptions, aRanks), aOptions, aRanks);
  const bool root = aRanks.rank() == 0;
  tTerminalChannel channel(root ? std::cout : discardedOutput(),
                           root ? std::cerr : discardedOutput(), root && isatty(STDERR_FILENO) == 1,
                           cli::terminalColumns());
  tMpiPassTracer tracer(aRanks);
  cli::RunOutcome outcome =
      cli::runAtTerminal(std::move(inputs), channel, kRankStopSignals, &tracer);
  outcome.error = agreedEnd(outcome.escaped, aRanks);
  const tJobTotals job = jobTotals(outcome.totals, tracer, aRanks);
  if (root) {
    outcome.reportFailure("drovelin-mpi", std::cerr);
    std::cerr << cli::statisticsLine(job.totals) << '\n'
              << fmt::format(
                     "mpi statistics: {} ranks, {:.0f} bytes sent per rank per interval, "
                     "arrivals exchanged in {:.3f} s on rank 0",
                     aRanks.ranks(), job.bytesPerRank, job.arrivalSeconds)
              << std::endl;
  }
  if (const int exitCode = outcome.exitCode(); exitCode != 0) throw CLI::RuntimeError(exitCode);
}

}  // namespace

void addMpiRunCommand(CLI::App& app, tRankAgreement& aRanks) {
  auto options = std::make_shared<cli::RunOptions>();
  CLI::App* command = app.add_subcommand(
      "run",
      "Run a project over the ranks of the job with the outputs of \"drovelin-cli run\" with the "
      "same seed: in the folder \"trajectory\" beside the model data folder, written by rank 0");
  options->addTo(*command,
                 "threads per rank (default: OMP_NUM_THREADS, else Slurm's CPUs per task, else "
                 "the cores the rank may use)");
  command->callback([options, &aRanks] { runOverRanks(*options, aRanks); });
}

}  // namespace drovelin::mpi
