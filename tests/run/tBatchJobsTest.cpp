/*
 * Tests that reading a CSV jobs file yields one job per run row, with settings loaded from a
 * project or built from a model's columns, an output folder, a seed and a weight, or an exception
 * naming the file, line and problem. Each test writes its rows through JobsFile beside a saved
 * project and model header, calls tBatchJobs::read, then checks the jobs, their order by work and
 * jobWritingTo's mapping from an output file back to its job. Row-level faults such as a missing
 * project stay with that job; faults of the file's form or of folder clashes make read throw
 * std::invalid_argument.
 */
#include "run/tBatchJobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/u_tTRAFile.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// A jobs file "study/jobs.csv" in a scratch folder, beside a project "study/p.tra" of 2,000
// particles over two intervals whose model data header "study/m.ZDX" exists.
class JobsFile {
 public:
  explicit JobsFile(const std::string& aText) {
    // The folder must exist before the writes below, and the project is saved before the jobs file
    // so that rows naming p.tra can load it when read runs.
    fs::create_directories(fDir.file("study"));
    fDir.write("study/m.ZDX", "a header\r\n");
    tTRAFile project;
    project.setZDXFile(fDir.path("study/m.ZDX"));
    project.setDetectorValues(1, 2, 1, 2, 1, 2);
    project.setPartCount(2000);
    project.setOutputInterval(600);
    project.setDuration(1200);
    project.SaveToFile(fDir.path("study/p.tra"));
    fDir.write("study/jobs.csv", aText);
  }
  fs::path file() const { return fDir.file("study/jobs.csv"); }
  std::string path(const std::string& aName) const { return fDir.path("study/" + aName); }

 private:
  ScratchDir fDir;
};

TEST(BatchJobs, ReadProjectsAndModelsWithTheirFoldersSeedsAndWeights) {
  const JobsFile jobs(
      "# two runs of the project, one of a model\r\n"
      "project,model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration,seed,"
      "weight\r\n"
      "p.tra,,,,,,,,,,,,0.25\r\n"
      "\r\n"
      ",m.ZDX,1,2,3,4,5,6,500,60,600,99,\r\n"
      "\"p.tra\",,,,,,,,,,,,2\r\n");
  // The second argument is a base seed: jobs that give none get it plus their position, so the
  // first gets 40 and the third 42, while the model row keeps its own 99.
  const tBatchJobs batch = tBatchJobs::read(jobs.file(), 40);
  ASSERT_EQ(batch.jobs().size(), 3u);
  const tBatchJob& first = batch.jobs()[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.line, 3);
  EXPECT_EQ(first.input, jobs.path("p.tra"));
  EXPECT_EQ(first.weight, 0.25);
  ASSERT_TRUE(first.settings);
  // The row's particles field is empty, so the count comes from the project, 2000.
  EXPECT_EQ(first.settings->particleCount, 2000);
  EXPECT_EQ(first.settings->seed, 40u);
  // The default folder sits beside the jobs file, under its stem "jobs", named by the job number
  // in three digits and the input's stem.
  EXPECT_EQ(first.settings->outputFolder, jobs.path("jobs/001_p"));

  const tBatchJob& model = batch.jobs()[1];
  EXPECT_EQ(model.line, 5);
  ASSERT_TRUE(model.settings);
  EXPECT_EQ(model.settings->modelFile, jobs.path("m.ZDX"));
  EXPECT_EQ(model.settings->detector.yMax, 4.0);
  EXPECT_EQ(model.settings->particleCount, 500);
  EXPECT_EQ(model.settings->outputInterval, 60);
  EXPECT_EQ(model.settings->duration, 600);
  EXPECT_EQ(model.settings->seed, 99u);                          // its own
  // A model row has no project to copy the estimator from and takes Reflecting, while a project
  // saved without one reads back as Specified.
  EXPECT_EQ(model.settings->estimator, tEstimator::Reflecting);  // as a new project has it
  // An empty weight field means a weight of 1.
  EXPECT_EQ(model.weight, 1.0);
  EXPECT_EQ(model.settings->outputFolder, jobs.path("jobs/002_m"));

  // The quoted "p.tra" reads as the same project, and its seed is the base 40 plus its position 2.
  EXPECT_EQ(batch.jobs()[2].settings->seed, 42u);
  EXPECT_EQ(batch.summaryFile(), jobs.path("jobs_summary.csv"));
  // 500 x 10 is more work than 2000 x 2; equal work keeps the file's order.
  EXPECT_EQ(batch.largestFirst(), (std::vector<std::size_t>{1, 0, 2}));
  // jobWritingTo finds the job whose output folder holds a given file and gives nullptr for a file
  // outside every job's folder.
  EXPECT_EQ(batch.jobWritingTo(jobs.path("jobs/002_m/out_packed.xml")), &model);
  EXPECT_EQ(batch.jobWritingTo(jobs.path("elsewhere/out_packed.xml")), nullptr);
}

// A study of the estimator's settings runs one project several ways; empty fields keep the
// project's.
TEST(BatchJobs, TheEstimatorColumnsOverrideTheProjectsSettings) {
  const JobsFile jobs(
      "project,estimator,age_limit,sub_step_fraction\r\n"
      "p.tra,reflecting,900,0.0025\r\n"
      "p.tra,,,\r\n");
  const tBatchJobs batch = tBatchJobs::read(jobs.file());
  ASSERT_EQ(batch.jobs().size(), 2u);
  const tRunSettings& changed = *batch.jobs()[0].settings;
  EXPECT_EQ(changed.estimator, tEstimator::Reflecting);
  EXPECT_EQ(changed.ageLimit, 900.0);
  EXPECT_EQ(changed.subStepFraction, 0.0025);
  const tRunSettings& kept = *batch.jobs()[1].settings;
  // The empty fields of the second row leave the project's estimator and the run defaults in
  // place.
  EXPECT_EQ(kept.estimator, tEstimator::Specified);
  EXPECT_EQ(kept.ageLimit, tRunSettings::kDefaultAgeLimit);
  EXPECT_EQ(kept.subStepFraction, tRunSettings::kDefaultSubStepFraction);
}

// The forms `run` and `new` take on the command line.
TEST(BatchJobs, CountsComeInTheFormsOfTheCommandLine) {
  // The first row writes every count in exponent form, and the second quotes a particle count with
  // thousands separators and gives the largest 64-bit seed, 2^64 - 1.
  const JobsFile jobs(
      "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration,seed\r\n"
      "m.ZDX,1,2,1,2,1,2,3e6,6e2,1.2e3,1e3\r\n"
      "m.ZDX,1,2,1,2,1,2,\"3,000,000\",600,1200,18446744073709551615\r\n");
  const tBatchJobs batch = tBatchJobs::read(jobs.file());
  ASSERT_EQ(batch.jobs().size(), 2u);
  for (const tBatchJob& job : batch.jobs()) {
    // The job's problem text is streamed so that a failure shows why the row gave no settings.
    ASSERT_TRUE(job.settings) << job.problem;
    EXPECT_EQ(job.settings->particleCount, 3000000) << job.line;
    EXPECT_EQ(job.settings->outputInterval, 600) << job.line;
    EXPECT_EQ(job.settings->duration, 1200) << job.line;
  }
  EXPECT_EQ(batch.jobs()[0].settings->seed, 1000u);
  EXPECT_EQ(batch.jobs()[1].settings->seed, 18446744073709551615u);
}

// A climatology finds a run's outputs by its folder, however the jobs file wrote it.
TEST(BatchJobs, AFolderWithATrailingSeparatorIsTheSameFolder) {
  const JobsFile jobs("project,output\r\np.tra,runs/a/\r\n");
  const tBatchJobs batch = tBatchJobs::read(jobs.file());
  // The trailing separator is dropped, so the stored folder compares equal to "runs/a".
  EXPECT_EQ(batch.jobs()[0].settings->outputFolder, jobs.path("runs/a"));
  EXPECT_EQ(batch.jobWritingTo(jobs.path("runs/a/out_packed.xml")), &batch.jobs()[0]);
}

// Two jobs whose folders are one through a link once ran into it at the same time: both "done",
// the first one's footprints lost. The folder is decided once, resolved, when the file is read.
TEST(BatchJobs, AFolderReachedThroughALinkIsTheSameFolder) {
  // The link is created after the jobs file is written but before read, so the clash below can
  // only be found by resolving "link/" to "runs/a" at read time.
  const JobsFile jobs("project,output\r\np.tra,runs/a\r\np.tra,link/\r\n");
  fs::create_directories(jobs.path("runs/a"));
  fs::create_directory_symlink(jobs.path("runs/a"), jobs.path("link"));
  try {
    tBatchJobs::read(jobs.file());
    FAIL() << "read";
  } catch (const std::invalid_argument& error) {
    // The message names the earlier line and the resolved folder, not the spelling through the
    // link.
    EXPECT_NE(std::string(error.what())
                  .find("the run writes into the folder of line 2, " + jobs.path("runs/a")),
              std::string::npos)
        << error.what();
  }
  const JobsFile linked("project,output\r\np.tra,link/\r\n");
  fs::create_directories(linked.path("runs/a"));
  fs::create_directory_symlink(linked.path("runs/a"), linked.path("link"));
  const tBatchJobs batch = tBatchJobs::read(linked.file());
  // A lone row through the link is kept under its resolved folder, and jobWritingTo accepts a file
  // named either way.
  EXPECT_EQ(batch.jobs()[0].settings->outputFolder, linked.path("runs/a"));
  EXPECT_EQ(batch.jobWritingTo(linked.path("runs/a/out_packed.xml")), &batch.jobs()[0]);
  EXPECT_EQ(batch.jobWritingTo(linked.path("link/out_packed.xml")), &batch.jobs()[0]);
}

TEST(BatchJobs, AProjectThatCannotBeReadIsTheProblemOfItsRunAlone) {
  const JobsFile jobs("project,output\r\nnone.tra,\r\np.tra,runs/p\r\n");
  const tBatchJobs batch = tBatchJobs::read(jobs.file());
  ASSERT_EQ(batch.jobs().size(), 2u);
  // The missing project leaves this job without settings but with a problem text, and work 0,
  // while the other row is still read.
  EXPECT_FALSE(batch.jobs()[0].settings);
  EXPECT_NE(batch.jobs()[0].problem.find("none.tra: no such file"), std::string::npos);
  EXPECT_EQ(batch.jobs()[0].work(), 0.0);
  EXPECT_EQ(batch.jobs()[1].settings->outputFolder, jobs.path("runs/p"));
  // Without a base seed and with none in the project, the seed stays unset.
  EXPECT_FALSE(batch.jobs()[1].settings->seed);
}

// name labels the test instance, text is the jobs file's content and problem is a part the
// exception message must contain.
struct RefusedCase {
  const char* name;
  const char* text;
  const char* problem;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RefusedCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class RefusedJobsFiles : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedJobsFiles, NameTheLineAndTheProblem) {
  const JobsFile jobs(GetParam().text);
  // read must throw std::invalid_argument: a return fails the test, and any other exception
  // escapes the catch and fails it as well.
  try {
    tBatchJobs::read(jobs.file());
    FAIL() << "read";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().problem), std::string::npos)
        << error.what();
  }
}

// Messages that name a line begin with "jobs.csv:N:"; "Project" clashes with "project", so column
// names match without regard to case; a quoted "1,5" weight is refused as a decimal comma,
// although a quoted "3,000,000" particle count is accepted; "out/" and "out" are one folder; a
// file holding only a header and a comment names no run.
INSTANTIATE_TEST_SUITE_P(
    BatchJobs, RefusedJobsFiles,
    testing::Values(
        RefusedCase{"UnknownColumn", "project,colour\r\np.tra,red\r\n",
                    "jobs.csv:1: the header names an unknown column \"colour\""},
        RefusedCase{"ColumnTwice", "project,Project\r\n", "names a second column \"Project\""},
        RefusedCase{"NoInputColumn", "weight\r\n1\r\n", "neither a column project nor"},
        RefusedCase{"ProjectAndModel", "project,model\r\np.tra,m.ZDX\r\n",
                    "jobs.csv:2: a run names either a project or a model data file"},
        RefusedCase{"ModelWithoutCounts",
                    "model,x_min,x_max,y_min,y_max,z_min,z_max\r\n"
                    "m.ZDX,1,2,1,2,1,2\r\n",
                    "jobs.csv:2: a run from a model data file needs its particles"},
        RefusedCase{"NotANumber", "project,weight\r\np.tra,heavy\r\n",
                    "the weight \"heavy\" is not a number"},
        RefusedCase{"FractionOfAParticle",
                    "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration\r\n"
                    "m.ZDX,1,2,1,2,1,2,2500.5,600,1200\r\n",
                    "jobs.csv:2: the particles 2500.5 is not a whole number"},
        RefusedCase{"IntervalBeyondItsRange",
                    "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration\r\n"
                    "m.ZDX,1,2,1,2,1,2,2000,3e9,1200\r\n",
                    "the interval 3e9 is out of range: it must be from 0 to 1,000,000,000"},
        // The ranges of "new": 1e15 particles once took 8 GB before anything refused them.
        RefusedCase{"ParticlesBeyondTheRangeOfNew",
                    "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration\r\n"
                    "m.ZDX,1,2,1,2,1,2,1e15,600,1200\r\n",
                    "jobs.csv:2: the particles 1e15 is out of range: it must be from 1 to "
                    "1,000,000,000"},
        RefusedCase{"NoParticles",
                    "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration\r\n"
                    "m.ZDX,1,2,1,2,1,2,0,600,1200\r\n",
                    "jobs.csv:2: the particles 0 is out of range: it must be from 1 to "
                    "1,000,000,000"},
        RefusedCase{"DecimalComma", "project,weight\r\np.tra,\"1,5\"\r\n",
                    "the weight \"1,5\" has a comma"},
        RefusedCase{"NegativeWeight", "project,weight\r\np.tra,-1\r\n",
                    "a weight cannot be negative"},
        RefusedCase{"UnknownEstimator", "project,estimator\r\np.tra,bouncing\r\n",
                    "the estimator \"bouncing\" is neither specified nor reflecting"},
        RefusedCase{"TooManyFields", "project\r\np.tra,1\r\n", "more fields than the header"},
        RefusedCase{"OneFolderForTwoRuns", "project,output\r\np.tra,out\r\np.tra,out\r\n",
                    "jobs.csv:3: the run writes into the folder of line 2"},
        RefusedCase{"OneFolderWrittenTwoWays", "project,output\r\np.tra,out/\r\np.tra,out\r\n",
                    "jobs.csv:3: the run writes into the folder of line 2"},
        // The summary is written after every run, so only the end of the batch would tell.
        RefusedCase{"FolderOfTheSummary", "project,output\r\np.tra,jobs_summary.csv\r\n",
                    "jobs.csv:2: the run's output folder is the batch's summary, "},
        RefusedCase{"FolderOfTheJobsFile", "project,output\r\np.tra,./jobs.csv\r\n",
                    "jobs.csv:2: the run's output folder is the jobs file itself, "},
        RefusedCase{"NoRuns", "project\r\n# nothing yet\r\n", "names no run"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drovelin
