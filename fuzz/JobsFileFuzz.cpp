#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "platform/IoError.h"
#include "project/u_tTRAFile.h"
#include "run/tBatchJobs.h"

namespace drovelin::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kBatchSeed = 7;

// The files a jobs file names most often, so that its lines reach the reading of a project.
void writeProjectAndModel() {
  const std::uint8_t model[] = {'m', '\n'};
  const fs::path modelFile = FuzzInputFile::writeBeside("m.ZDX", model);
  tTRAFile project;
  project.setDetectorValues(1, 2, 1, 2, 1, 2);
  project.setPartCount(2000);
  project.setOutputInterval(600);
  project.setDuration(1200);
  project.setZDXFile(modelFile.string());
  project.SaveToFile(FuzzInputFile::beside("p.tra").string());
}

fs::path normalPath(const fs::path& aPath) {
  return fs::absolute(aPath).lexically_normal();
}

// What every jobs file that reads must give: runs numbered from 1 in the file's order, each with
// its settings or a reason why not, a folder of its own that is neither the jobs file nor the
// summary and in which the run's outputs are found again, and a seed from the batch's.
void requireSoundJobs(const tBatchJobs& aBatch, const fs::path& aJobsFile) {
  const std::vector<tBatchJob>& jobs = aBatch.jobs();
  requireThat(!jobs.empty(), "a jobs file read without a run");
  std::set<fs::path> folders;
  for (std::size_t n = 0; n < jobs.size(); ++n) {
    const tBatchJob& job = jobs[n];
    requireThat(job.number == static_cast<int>(n + 1) && (n == 0 || job.line > jobs[n - 1].line),
                fmt::format("run {} of line {} out of order", job.number, job.line));
    requireThat(job.settings.has_value() == job.problem.empty(),
                fmt::format("line {}: settings and a problem, or neither", job.line));
    requireThat(job.weight >= 0.0, fmt::format("line {}: a negative weight", job.line));
    if (!job.settings) continue;
    requireThat(job.settings->seed.has_value(), fmt::format("line {}: no seed", job.line));
    const fs::path folder = normalPath(*job.settings->outputFolder);
    requireThat(folders.insert(folder).second,
                fmt::format("line {}: a folder of another run, {}", job.line, folder.string()));
    requireThat(folder != normalPath(aJobsFile) && folder != normalPath(aBatch.summaryFile()),
                fmt::format("line {}: the folder {} is the jobs file or the summary", job.line,
                            folder.string()));
    requireThat(aBatch.jobWritingTo(folder / "out_packed.xml") == &job,
                fmt::format("line {}: an output in {} is not found as the run's", job.line,
                            folder.string()));
  }
  std::vector<std::size_t> order = aBatch.largestFirst();
  std::sort(order.begin(), order.end());
  std::vector<std::size_t> all(jobs.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  requireThat(order == all, "the largest-first order is no order of the runs");
}

}  // namespace

void fuzzJobsFile(FuzzInput input) {
  const fs::path path = FuzzInputFile::write("jobs.csv", input);
  writeProjectAndModel();
  try {
    requireSoundJobs(tBatchJobs::read(path, kBatchSeed), path);
  } catch (const std::invalid_argument&) {
    // a line the reader cannot take, named with its line
  } catch (const platform::IoError&) {
    // a file that cannot be read as text
  }
}

}  // namespace drovelin::fuzz
