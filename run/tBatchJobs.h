#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/tRunSettings.h"

namespace drovelin {

// One run of a batch: a project, or a model data file with a detector box and counts.
struct tBatchJob {
  int number = 0;     // 1 for the first run of the jobs file
  int line = 0;       // its line in the jobs file
  std::string input;  // the project or model data file, its path resolved
  // The run's settings, with their output folder and seed; empty when the project cannot be
  // read, and then problem says why.
  std::optional<tRunSettings> settings;
  std::string problem;
  double weight = 1.0;  // of its footprint in a climatology of the batch
  // Particles times output intervals: the work a run takes, to start the largest ones first.
  double work() const;
};

// A jobs file: CSV with a header line naming its columns, one run per line after it; empty
// lines and lines starting with "#" are skipped. A line names either a project,
//   project[,estimator][,age_limit][,sub_step_fraction][,seed][,weight][,output]
// or a model data file with its detector box and counts,
//   model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration[,...]
// in any column order; a field may be quoted with '"'. Relative paths are taken from the jobs
// file's folder. Each run writes into its own folder: the column "output" or, by default,
// JOBS/NNN_NAME beside the jobs file JOBS.csv, with NNN the run's number and NAME its input's
// stem. Seeds come from the column "seed" or, given a batch seed S, S + number - 1.
class tBatchJobs {
 public:
  // Throws std::invalid_argument naming the file and line of anything it cannot read; a project
  // that cannot be read is the problem of its job only.
  static tBatchJobs read(const std::filesystem::path& aJobsFile,
                         std::optional<std::uint64_t> aBatchSeed = std::nullopt);

  const std::vector<tBatchJob>& jobs() const { return fJobs; }
  // Positions in jobs(): the most work first, equal work in file order.
  std::vector<std::size_t> largestFirst() const;
  // JOBS_summary.csv beside the jobs file JOBS.csv.
  const std::filesystem::path& summaryFile() const { return fSummaryFile; }
  // The job whose output folder holds aFile, or nullptr.
  const tBatchJob* jobWritingTo(const std::filesystem::path& aFile) const;

 private:
  std::vector<tBatchJob> fJobs;
  std::filesystem::path fSummaryFile;
};

}  // namespace drovelin
