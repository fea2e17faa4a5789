/*
 * Reads a CSV jobs file into a batch of runs, then orders the runs and finds them by output
 * folder. read skips blank and # lines and takes the first other line as the header; columnsOf
 * maps each column name to its field index, ignoring letter case. Each later line becomes a
 * tBatchJob through tJobLine, which reports problems as path:line. A job comes from a project
 * file, whose load failure is kept in the job, or from model columns. Optional columns then
 * override the settings, and each job gets a canonical output folder that it may not share.
 */
#include "run/tBatchJobs.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/AsciiCase.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"
#include "platform/WrittenNumbers.h"
#include "project/u_tTRAFile.h"
#include "run/tNewProject.h"
#include "run/tOutputFolder.h"

namespace drovelin {

namespace fs = std::filesystem;

namespace {

// Together the two lists hold every column name that columnsOf accepts.
const std::vector<std::string> kModelColumns = {"model",    "x_min",   "x_max", "y_min",
                                                "y_max",    "z_min",   "z_max", "particles",
                                                "interval", "duration"};
const std::vector<std::string> kOptionalColumns = {
    "project", "estimator", "age_limit", "sub_step_fraction", "seed", "weight", "output"};

std::string trimmed(std::string_view aText) {
  const std::size_t first = aText.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(aText.substr(first, aText.find_last_not_of(" \t") - first + 1));
}

// The fields of a CSV line; a field in double quotes may hold commas, and "" stands for a quote.
std::vector<std::string> csvFields(std::string_view aLine) {
  // The vector starts with one empty field, so an empty line gives one field and a trailing comma
  // gives an empty last field. Example: a,"b,""c""" gives a and b,"c". Quotes are dropped wherever
  // they stand, and after an unclosed quote the rest of the line is one field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t n = 0; n < aLine.size(); ++n) {
    const char c = aLine[n];
    // This test comes before the toggle: inside quotes, a doubled quote is one literal quote, and
    // its second character is skipped.
    if (quoted && c == '"' && n + 1 < aLine.size() && aLine[n + 1] == '"') {
      fields.back() += '"';
      ++n;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Trimming happens after unquoting, so blanks inside quotes at a field's ends are removed as
  // well.
  for (std::string& field : fields) field = trimmed(field);
  return fields;
}

// Reads one line of a jobs file, saying where in the file whatever is wrong with it lies.
class tJobLine {
 public:
  // fFile and fColumns are held by reference, so a tJobLine must not outlive the path and column
  // map it was built from; read keeps both alive for its whole loop.
  tJobLine(const fs::path& aFile, int aLine, const std::map<std::string, std::size_t>& aColumns,
           std::vector<std::string> aFields)
      : fFile(aFile), fLine(aLine), fColumns(aColumns), fFields(std::move(aFields)) {}

  // Every problem of a line leaves here as invalid_argument prefixed with path:line. read does not
  // catch it, so it ends the whole read.
  [[noreturn]] void fail(const std::string& aProblem) const {
    throw std::invalid_argument(fmt::format("{}:{}: {}", fFile.string(), fLine, aProblem));
  }
  // The field of a column, empty when the file has no such column.
  std::string text(const std::string& aColumn) const {
    const auto column = fColumns.find(aColumn);
    // A line may have fewer fields than the header; its missing trailing columns read as empty.
    if (column == fColumns.end() || column->second >= fFields.size()) return {};
    return fFields[column->second];
  }
  // A number in the forms and, for counts, the ranges the command line takes (3e6 particles;
  // 3,000,000 in quotes), by default the range of the column's type; nothing when the field is
  // empty. A count beyond its range is refused, never cut to it.
  template <typename Number>
  std::optional<Number> number(const std::string& aColumn,
                               long double aMin = std::numeric_limits<Number>::lowest(),
                               long double aMax = std::numeric_limits<Number>::max()) const {
    const std::string field = text(aColumn);
    if (field.empty()) return std::nullopt;
    // Integer types go through wholeNumberIn with aMin and aMax. Floating types go through
    // decimalNumberIn with no bounds, so the range matters only for counts.
    const platform::tWrittenNumber written = std::is_integral_v<Number>
                                                 ? platform::wholeNumberIn(field, aMin, aMax)
                                                 : platform::decimalNumberIn(field);
    if (!written.value) fail("the " + aColumn + " " + written.problem);
    return static_cast<Number>(*written.value);
  }
  template <typename Number>
  Number required(const std::string& aColumn,
                  long double aMin = std::numeric_limits<Number>::lowest(),
                  long double aMax = std::numeric_limits<Number>::max()) const {
    const std::optional<Number> value = number<Number>(aColumn, aMin, aMax);
    // An empty or absent field is refused here; a field that is not a number has already failed
    // inside number.
    if (!value) fail("a run from a model data file needs its " + aColumn);
    return *value;
  }
  // A path of the line, taken from the jobs file's folder when relative.
  std::string path(const std::string& aColumn) const {
    // An empty field gives the jobs file's folder itself, and an absolute path replaces that
    // folder. For runs/jobs.csv, "../m.zdx" becomes "m.zdx".
    return (fFile.parent_path() / text(aColumn)).lexically_normal().string();
  }

 private:
  const fs::path& fFile;
  int fLine;
  const std::map<std::string, std::size_t>& fColumns;
  std::vector<std::string> fFields;
};

// Example: the header "Model, X_MIN" maps model to 0 and x_min to 1. An unknown name, a repeated
// name or a header with neither project nor model is refused.
std::map<std::string, std::size_t> columnsOf(const fs::path& aFile, int aLine,
                                             const std::string& aHeader) {
  std::map<std::string, std::size_t> columns;
  const std::vector<std::string> names = csvFields(aHeader);
  const auto knownAs = [](const std::string& aName) -> std::optional<std::string> {
    for (const auto* list : {&kModelColumns, &kOptionalColumns}) {
      for (const std::string& column : *list) {
        if (platform::equalsIgnoreCase(column, aName)) return column;
      }
    }
    return std::nullopt;
  };
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::optional<std::string> name = knownAs(names[n]);
    const bool known = name.has_value();
    // knownAs returns the canonical spelling, so "X_MIN" after "x_min" fails emplace as a second
    // column.
    if (!known || !columns.emplace(*name, n).second) {
      throw std::invalid_argument(fmt::format(
          "{}:{}: the header names {} column \"{}\"; a jobs file has the columns project or "
          "model, x_min, x_max, y_min, y_max, z_min, z_max, particles, interval, duration, and "
          "estimator, age_limit, sub_step_fraction, seed, weight, output",
          aFile.string(), aLine, known ? "a second" : "an unknown", names[n]));
    }
  }
  if (!columns.contains("project") && !columns.contains("model")) {
    throw std::invalid_argument(
        fmt::format("{}:{}: the header names neither a column project nor a column model",
                    aFile.string(), aLine));
  }
  return columns;
}

// Each of the six box bounds is required, and counts and seconds must lie within the ranges of
// tRunSettings.
tRunSettings modelSettings(const tJobLine& aLine) {
  tRunSettings settings;
  settings.modelFile = aLine.path("model");
  settings.detector = {aLine.required<double>("x_min"), aLine.required<double>("x_max"),
                       aLine.required<double>("y_min"), aLine.required<double>("y_max"),
                       aLine.required<double>("z_min"), aLine.required<double>("z_max")};
  // The ranges of "new": a count beyond them would be allocated before anything refused it.
  settings.particleCount =
      aLine.required<std::int64_t>("particles", 1, tRunSettings::kMaxParticles);
  settings.outputInterval = aLine.required<std::int32_t>("interval", 0, tRunSettings::kMaxSeconds);
  settings.duration = aLine.required<std::int32_t>("duration", 0, tRunSettings::kMaxSeconds);
  settings.estimator = tNewProject::kEstimator;
  // As "new" would keep them in a project and a run read them back.
  return tRunSettings::fromProject(settings.toProject());
}

// aNumber counts jobs from 1 in file order and sets the default folder name and the seed offset;
// aLineNumber is the job's line in the file.
tBatchJob jobOf(const tJobLine& aLine, int aNumber, int aLineNumber, const fs::path& aJobsFile,
                std::optional<std::uint64_t> aBatchSeed) {
  tBatchJob job;
  job.number = aNumber;
  job.line = aLineNumber;
  const bool project = !aLine.text("project").empty();
  // Exactly one of project and model must be filled. When both are filled or both are empty, the
  // two sides are equal and the line is refused.
  if (project == !aLine.text("model").empty()) {
    aLine.fail("a run names either a project or a model data file");
  }
  job.input = aLine.path(project ? "project" : "model");
  if (project) {
    try {
      // A project that cannot be read leaves settings empty and keeps the reason in problem, so
      // the job still counts and later lines are still read; other exception types propagate.
      job.settings = tRunSettings::fromProjectFile(job.input);
    } catch (const std::invalid_argument& error) {
      job.problem = error.what();
    }
  } else {
    job.settings = modelSettings(aLine);
  }
  job.weight = aLine.number<double>("weight").value_or(1.0);
  // A weight of 0 is accepted; only a negative weight fails.
  if (job.weight < 0.0) aLine.fail("a weight cannot be negative");
  const std::string estimatorName = aLine.text("estimator");
  const std::optional<tEstimator> estimator = estimatorNamed(estimatorName);
  // An empty estimator field keeps the estimator the settings already have.
  if (!estimatorName.empty() && !estimator) {
    aLine.fail("the estimator \"" + estimatorName + "\" is neither specified nor reflecting");
  }
  const std::optional<double> ageLimit = aLine.number<double>("age_limit");
  const std::optional<double> subStepFraction = aLine.number<double>("sub_step_fraction");
  std::optional<std::uint64_t> seed = aLine.number<std::uint64_t>("seed");
  // A seed on the line wins. Otherwise job n gets the batch seed plus n - 1: batch seed 100 gives
  // jobs 1, 2 and 3 the seeds 100, 101 and 102.
  if (!seed && aBatchSeed) seed = *aBatchSeed + static_cast<std::uint64_t>(aNumber - 1);
  // Every optional field is parsed and checked before this return, so a bad field fails even a job
  // whose project could not be read.
  if (!job.settings) return job;

  // Overrides apply only to loaded settings. By default each job writes to a folder named after
  // the jobs file beside it: job 7 of runs/batch.csv from models/a.zdx writes to runs/batch/007_a.
  tRunSettings& settings = *job.settings;
  if (estimator) settings.estimator = *estimator;
  if (ageLimit) settings.ageLimit = *ageLimit;
  if (subStepFraction) settings.subStepFraction = *subStepFraction;
  if (seed) settings.seed = *seed;
  // Decided once, here, for every rank and every later comparison: "runs/a/", "runs/./a" and
  // a link to runs/a are one folder.
  settings.outputFolder =
      tOutputFolder::canonical(
          aLine.text("output").empty()
              ? aJobsFile.parent_path() / aJobsFile.stem() /
                    fmt::format("{:03}_{}", aNumber, fs::path(job.input).stem().string())
              : fs::path(aLine.path("output")))
          .string();
  return job;
}

// The batch writes its summary at the end, after every run: a run whose folder took the summary's
// name would make the batch fail only then, and one named after the jobs file could not start.
void requireOwnFolder(const tJobLine& aLine, const fs::path& aFolder, const fs::path& aJobsFile,
                      const fs::path& aSummaryFile) {
  for (const auto& [file, what] : {std::pair{aJobsFile, "the jobs file itself"},
                                   std::pair{aSummaryFile, "the batch's summary"}}) {
    // The jobs file and the summary are made canonical too, so a relative or linked spelling of
    // either still matches.
    if (aFolder == tOutputFolder::canonical(file)) {
      aLine.fail(fmt::format("the run's output folder is {}, {}", what, aFolder.string()));
    }
  }
}

}  // namespace

// The work estimate is particles times output intervals, rounded half to even: 1,000,000 particles
// over 1200 s in 600 s steps gives 2,000,000. A job without settings, or with an interval of 0 or
// less, counts 0, and no division happens.
double tBatchJob::work() const {
  if (!settings || settings->outputInterval <= 0) return 0.0;
  const double intervals = static_cast<double>(platform::roundHalfEven(
      static_cast<double>(settings->duration) / static_cast<double>(settings->outputInterval)));
  return static_cast<double>(settings->particleCount) * intervals;
}

tBatchJobs tBatchJobs::read(const fs::path& aJobsFile, std::optional<std::uint64_t> aBatchSeed) {
  // loadTextFile settles encoding and line ends, and throws IoError for an unreadable file.
  const std::vector<std::string> lines = platform::loadTextFile(aJobsFile).lines;
  tBatchJobs batch;
  // runs/batch.csv gives runs/batch_summary.csv. The name is fixed before any job is read, so
  // requireOwnFolder can compare each job's folder against it.
  batch.fSummaryFile = aJobsFile.parent_path() / (aJobsFile.stem().string() + "_summary.csv");
  std::optional<std::map<std::string, std::size_t>> columns;
  std::map<fs::path, int> folders;  // output folder, line of the job writing to it
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int lineNumber = static_cast<int>(n + 1);
    const std::string line = trimmed(lines[n]);
    // Blank and comment lines are skipped even before the header, yet they still count in the line
    // numbers of messages.
    if (line.empty() || line.front() == '#') continue;
    if (!columns) {
      columns = columnsOf(aJobsFile, lineNumber, line);
      continue;
    }
    std::vector<std::string> fields = csvFields(line);
    const std::size_t fieldCount = fields.size();
    const tJobLine jobLine(aJobsFile, lineNumber, *columns, std::move(fields));
    // Too many fields are refused, while too few are allowed. The count is taken before the fields
    // move into jobLine.
    if (fieldCount > columns->size()) jobLine.fail("more fields than the header names");
    tBatchJob job =
        jobOf(jobLine, static_cast<int>(batch.fJobs.size() + 1), lineNumber, aJobsFile, aBatchSeed);
    if (job.settings) {
      requireOwnFolder(jobLine, *job.settings->outputFolder, aJobsFile, batch.fSummaryFile);
      // folders maps each canonical output folder to the line that first used it, so a later job
      // writing there fails and names that line.
      const auto [other, isNew] = folders.emplace(*job.settings->outputFolder, lineNumber);
      if (!isNew) {
        jobLine.fail(fmt::format("the run writes into the folder of line {}, {}", other->second,
                                 other->first.string()));
      }
    }
    batch.fJobs.push_back(std::move(job));
  }
  // A file with only a header, or with only comments, is refused.
  if (batch.fJobs.empty()) {
    throw std::invalid_argument(aJobsFile.string() + ": the jobs file names no run");
  }
  return batch;
}

std::vector<std::size_t> tBatchJobs::largestFirst() const {
  std::vector<std::size_t> order(fJobs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // stable_sort orders jobs by falling work and keeps file order among equal work, so jobs of work
  // 0, such as those without settings, come last in file order.
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return fJobs[a].work() > fJobs[b].work();
  });
  return order;
}

const tBatchJob* tBatchJobs::jobWritingTo(const fs::path& aFile) const {
  // Only the file's own folder is compared with each job's canonical folder, so a file in a
  // subfolder of a run's folder matches no job.
  const fs::path folder = tOutputFolder::canonical(aFile).parent_path();
  for (const tBatchJob& job : fJobs) {
    if (job.settings && fs::path(*job.settings->outputFolder) == folder) return &job;
  }
  return nullptr;
}

}  // namespace drovelin
