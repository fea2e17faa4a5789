#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/tBatchJobs.h"

namespace drovelin {

// What one run of a batch came to.
struct tBatchResult {
  // AlreadyDone: the run's folder holds the outputs of an earlier run of it that finished,
  // which are left as they are.
  enum class tStatus { NotRun, Done, AlreadyDone, Failed, Stopped };

  tStatus status = tStatus::NotRun;
  std::int64_t arrivals = 0;
  double seconds = 0.0;  // wall time of the run
  std::string message;   // why a run failed

  static std::string_view nameOf(tStatus aStatus);
};

// Runs aJob as "drovelin-cli run" runs a project, in this process on aThreads threads (0: the
// OpenMP default), its messages discarded: the run log in its folder tells what it did. A job
// whose project could not be read, or whose folder already holds files, fails without running;
// so does a run that fails. A job whose folder holds a finished run's outputs (its run log says
// so) is already done, with the arrivals that log names. aStopRequested is asked between passes; a
// run it stops ends as "stopped" with complete outputs.
tBatchResult runBatchJob(const tBatchJob& aJob, int aThreads,
                         const std::function<bool()>& aStopRequested);

// "[2/3] done, row 4, h01.tra: 1234 arrivals in 12.3 s, outputs in FOLDER", with the jobs file's
// row, as model data rows share their input; for a failed run the input left out when the
// message names it, then the output folder, and why; for a run not run its input alone.
std::string batchResultLine(const tBatchJob& aJob, std::size_t aJobs, const tBatchResult& aResult);

// The summary file of a batch: the header "job,input,status,arrivals,output,seconds,message"
// and one line per run in the jobs file's order; aResults holds a result per job. Written whole
// under a temporary name; throws platform::IoError naming the file.
void writeBatchSummary(const tBatchJobs& aJobs, const std::vector<tBatchResult>& aResults);

// 1 when a run failed, else tSimulationRun::kExitStopped when one was stopped or not run, else
// 0.
int batchExitCode(const std::vector<tBatchResult>& aResults);
// "2 done, 1 failed": how many runs came to each end, in the order done, already done, failed,
// stopped, not run, leaving out those no run came to.
std::string batchTally(const std::vector<tBatchResult>& aResults);

// The runs of a batch handed out one at a time, the most work first, to whoever asks next: the
// process itself, or the ranks of an MPI job. Safe to use from several threads.
class tBatchQueue {
 public:
  // aReport gets the line of each result as it comes (batchResultLine), one at a time;
  // aStopRequested tells whether the batch is to stop; the queue keeps copies of both. aJobs
  // must outlive the queue.
  tBatchQueue(const tBatchJobs& aJobs, const std::function<void(const std::string&)>& aReport,
              const std::function<bool()>& aStopRequested);

  // The position in the jobs of the next run, or nothing once every run is handed out or the
  // batch is to stop: asked to, or after a run was stopped.
  std::optional<std::size_t> next();
  void finished(std::size_t aJob, const tBatchResult& aResult);
  // Runs what next() gives in this process on aThreads threads until it gives nothing.
  void runHere(int aThreads);

  std::vector<tBatchResult> results() const;

 private:
  const tBatchJobs& fJobs;
  std::function<void(const std::string&)> fReport;
  std::function<bool()> fStopRequested;
  mutable std::mutex fMutex;
  std::vector<std::size_t> fOrder;
  std::size_t fNext = 0;
  bool fStopped = false;
  std::vector<tBatchResult> fResults;
};

}  // namespace drovelin
