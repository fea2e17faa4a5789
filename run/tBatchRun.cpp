/*
 * Runs the jobs of a batch in this process and records how each one ended. tBatchQueue hands out
 * job positions in largestFirst order under one mutex. runHere, or any other caller, takes each
 * position from next(), runs it with runBatchJob and passes the result to finished(), which stores
 * it at the job's position and reports its line. results() then feeds writeBatchSummary,
 * batchExitCode and batchTally, which all expect one result per job in jobs-file order. Each run
 * gets a channel that only passes on the stop request, and the format settings it started with are
 * put back when it ends.
 */
#include "run/tBatchRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "output/RunLog.h"
#include "platform/FormatSettings.h"
#include "platform/TextFile.h"
#include "run/tMessageChannel.h"
#include "run/tSimulationRun.h"
#include "run/tTypeName.h"

namespace drovelin {

namespace fs = std::filesystem;

namespace {

// A run of a batch speaks to nobody; it only hears whether the batch is to stop.
class tBatchRunChannel final : public tMessageChannel {
 public:
  // Only a reference is kept, so aStopRequested must outlive the channel; in runBatchJob the
  // channel lives only for that call.
  explicit tBatchRunChannel(const std::function<bool()>& aStopRequested)
      : fStopRequested(aStopRequested) {}
  void Writeln(const std::string&) override {}
  bool stopRequested() const override { return fStopRequested(); }

 private:
  const std::function<bool()>& fStopRequested;
};

// A field of the summary, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& aText) {
  // Example: a"b holds a quote, so each quote is doubled and the whole is wrapped, giving "a""b".
  if (aText.find_first_of(",\"\r\n") == std::string::npos) return aText;
  std::string quoted = "\"";
  for (const char c : aText) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The outputs switch the process-wide format settings for good, and the first names of a run
// follow the settings in force when it starts: each run of a batch gets back the settings it
// started with, so that every run names its files as a run in a program of its own does.
class tFormatSettingsKeeper {
 public:
  // Takes the settings in force when the keeper is made; the destructor puts them back even when
  // the run throws.
  tFormatSettingsKeeper() : fSettings(platform::currentFormatSettings()) {}
  ~tFormatSettingsKeeper() { platform::setFormatSettings(fSettings); }
  tFormatSettingsKeeper(const tFormatSettingsKeeper&) = delete;
  tFormatSettingsKeeper& operator=(const tFormatSettingsKeeper&) = delete;

 private:
  platform::FormatSettings fSettings;
};

// The arrivals of the finished run whose outputs aFolder holds, as its run log names them.
std::optional<std::int64_t> finishedRunArrivals(const fs::path& aFolder) {
  std::error_code error;
  const fs::path log = aFolder / kRunLogFileName;
  // With no run log the folder holds no finished run, so the job runs.
  if (!fs::is_regular_file(log, error)) return std::nullopt;
  try {
    return runLogFinishedArrivals(platform::loadTextFile(log).lines);
  } catch (const std::exception&) {
    return std::nullopt;  // unreadable: the run is refused for the folder's files as before
  }
}

}  // namespace

// NotRun leaves the switch and reaches the final return, so it reads "not run".
std::string_view tBatchResult::nameOf(tStatus aStatus) {
  switch (aStatus) {
    case tStatus::AlreadyDone:
      return "already done";
    case tStatus::Done:
      return "done";
    case tStatus::Failed:
      return "failed";
    case tStatus::Stopped:
      return "stopped";
    case tStatus::NotRun:
      break;
  }
  return "not run";
}

tBatchResult runBatchJob(const tBatchJob& aJob, int aThreads,
                         const std::function<bool()>& aStopRequested) {
  tBatchResult result;
  // Starts as Failed so that each early return and each caught exception reports a failure unless
  // the run sets a status.
  result.status = tBatchResult::tStatus::Failed;
  if (!aJob.settings) {
    result.message = aJob.problem;
    return result;
  }
  // The arrivals come from the earlier run's log; seconds stays 0 because nothing runs.
  if (const auto arrivals = finishedRunArrivals(*aJob.settings->outputFolder)) {
    result.status = tBatchResult::tStatus::AlreadyDone;
    result.arrivals = *arrivals;
    result.message = "the outputs of an earlier run of it are in its folder and stay as they are";
    return result;
  }
  // The thread count goes on a copy, so the job the queue shares is left unchanged.
  tRunSettings settings = *aJob.settings;
  settings.threads = aThreads;
  // Declared before the run, so it is destroyed after the run and its outputs are gone, and only
  // then are the settings put back.
  const tFormatSettingsKeeper formatSettings;
  tBatchRunChannel channel(aStopRequested);
  tSimulationRun run(channel);
  const auto start = std::chrono::steady_clock::now();
  try {
    tRunInputs inputs(settings);
    // A folder that already holds files makes this throw, so the job fails before Execute.
    inputs.claimOutputFolder(tOutputFolderPolicy(tOutputFolderPolicy::tMode::RequireEmpty));
    run.Execute(inputs);
    result.status =
        run.totals().stoppedByUser ? tBatchResult::tStatus::Stopped : tBatchResult::tStatus::Done;
  } catch (...) {
    result.message = tEscapedError::describe(std::current_exception()).message;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Read after a failure too, so it counts whatever reached the target before the throw.
  result.arrivals = run.totals().particlesInTarget;
  return result;
}

std::string batchResultLine(const tBatchJob& aJob, std::size_t aJobs, const tBatchResult& aResult) {
  std::string head = fmt::format("[{}/{}] {}, row {}", aJob.number, aJobs,
                                 tBatchResult::nameOf(aResult.status), aJob.line);
  if (aResult.status == tBatchResult::tStatus::NotRun) return head + ", " + aJob.input;
  // The folder is empty when the project could not be read, and then no "outputs in" part is
  // written.
  const std::string folder = aJob.settings ? *aJob.settings->outputFolder : std::string();
  if (aResult.status == tBatchResult::tStatus::Failed) {
    // Most messages name the file already.
    if (aResult.message.find(aJob.input) == std::string::npos) head += ", " + aJob.input;
    if (!folder.empty()) head += ", outputs in " + folder;
    return head + ": " + aResult.message;
  }
  if (aResult.status == tBatchResult::tStatus::AlreadyDone) {
    return fmt::format("{}, {}: {} arrivals, outputs in {}", head, aJob.input, aResult.arrivals,
                       folder);
  }
  return fmt::format("{}, {}: {} arrivals in {:.1f} s, outputs in {}", head, aJob.input,
                     aResult.arrivals, aResult.seconds, folder);
}

void writeBatchSummary(const tBatchJobs& aJobs, const std::vector<tBatchResult>& aResults) {
  // Every line ends in CRLF.
  std::string text = "job,input,status,arrivals,output,seconds,message\r\n";
  for (std::size_t n = 0; n < aJobs.jobs().size(); ++n) {
    const tBatchJob& job = aJobs.jobs()[n];
    // at() throws std::out_of_range when aResults holds fewer results than there are jobs.
    const tBatchResult& result = aResults.at(n);
    text += fmt::format("{},{},{},{},{},{:.3f},{}\r\n", job.number, csvField(job.input),
                        tBatchResult::nameOf(result.status), result.arrivals,
                        csvField(job.settings ? *job.settings->outputFolder : std::string()),
                        result.seconds, csvField(result.message));
  }
  platform::writeFileAtomically(aJobs.summaryFile(), text);
}

int batchExitCode(const std::vector<tBatchResult>& aResults) {
  const auto any = [&aResults](tBatchResult::tStatus aStatus) {
    for (const tBatchResult& result : aResults) {
      if (result.status == aStatus) return true;
    }
    return false;
  };
  // A failure outranks stops. Example: {Done, Failed, Stopped} gives 1, {Done, NotRun} gives
  // kExitStopped, and {Done, AlreadyDone} or an empty vector gives 0.
  if (any(tBatchResult::tStatus::Failed)) return 1;
  // A run is left unrun only when the batch was stopped before it.
  const bool stopped = any(tBatchResult::tStatus::Stopped) || any(tBatchResult::tStatus::NotRun);
  return stopped ? tSimulationRun::kExitStopped : 0;
}

std::string batchTally(const std::vector<tBatchResult>& aResults) {
  std::string tally;
  // The order is fixed here, not taken from aResults. Example: {Failed, Done, Done} gives "2 done,
  // 1 failed", and an empty vector gives an empty string.
  for (const tBatchResult::tStatus status :
       {tBatchResult::tStatus::Done, tBatchResult::tStatus::AlreadyDone,
        tBatchResult::tStatus::Failed, tBatchResult::tStatus::Stopped,
        tBatchResult::tStatus::NotRun}) {
    const auto count =
        std::count_if(aResults.begin(), aResults.end(),
                      [status](const tBatchResult& r) { return r.status == status; });
    if (count == 0) continue;
    tally += fmt::format("{}{} {}", tally.empty() ? "" : ", ", count, tBatchResult::nameOf(status));
  }
  return tally;
}

// Every default result is NotRun, so a job that is never handed out stays NotRun in results().
tBatchQueue::tBatchQueue(const tBatchJobs& aJobs,
                         const std::function<void(const std::string&)>& aReport,
                         const std::function<bool()>& aStopRequested)
    : fJobs(aJobs),
      fReport(aReport),
      fStopRequested(aStopRequested),
      fOrder(aJobs.largestFirst()),
      fResults(aJobs.jobs().size()) {}

std::optional<std::size_t> tBatchQueue::next() {
  const std::lock_guard lock(fMutex);
  // Once a stop is seen it stays, even if aStopRequested later returns false.
  fStopped = fStopped || fStopRequested();
  if (fStopped || fNext == fOrder.size()) return std::nullopt;
  // The post-increment hands out each position at most once, even with several callers.
  return fOrder[fNext++];
}

void tBatchQueue::finished(std::size_t aJob, const tBatchResult& aResult) {
  const std::lock_guard lock(fMutex);
  fResults.at(aJob) = aResult;
  // After a stopped run, next() hands out nothing more.
  fStopped = fStopped || aResult.status == tBatchResult::tStatus::Stopped;
  // The report is made while the mutex is held, so lines never interleave; a report that calls
  // back into the queue would wait on the mutex forever.
  fReport(batchResultLine(fJobs.jobs()[aJob], fJobs.jobs().size(), aResult));
}

void tBatchQueue::runHere(int aThreads) {
  // The loop ends when next() gives nothing: every job is handed out or the batch is stopping.
  while (const std::optional<std::size_t> job = next()) {
    finished(*job, runBatchJob(fJobs.jobs()[*job], aThreads, fStopRequested));
  }
}

std::vector<tBatchResult> tBatchQueue::results() const {
  const std::lock_guard lock(fMutex);
  // Returns a copy taken under the lock, so it is consistent even while other threads finish jobs.
  return fResults;
}

}  // namespace drovelin
