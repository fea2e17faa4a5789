#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CliProcess.h"

namespace drovelin::test {

constexpr int kParticles = 4000;
constexpr int kGridsI = 10, kGridsJ = 8, kGridsK = 5;

// A small flat model whose ground emits everywhere, with a project "proj.tra" made by "new" with
// aNewOptions, in its own folder; each run writes into <folder>/model/trajectory.
inline CliResult makeProject(const std::filesystem::path& aFolder,
                             const std::vector<std::string>& aNewOptions) {
  std::filesystem::create_directories(aFolder);
  const CliResult model =
      runCli(aFolder, {"make-model", (aFolder / "model/atm/Flat.ZDX").string(), "--preset", "flat",
                       "--nx", std::to_string(kGridsI), "--ny", std::to_string(kGridsJ), "--nz",
                       std::to_string(kGridsK)});
  EXPECT_EQ(model.exitCode, 0) << model.err;
  std::vector<std::string> args = {"new", (aFolder / "model/atm/Flat.ZDX").string(), "-o",
                                   (aFolder / "proj").string()};
  args.insert(args.end(), aNewOptions.begin(), aNewOptions.end());
  return runCli(aFolder, args);
}

// A two-interval run of kParticles particles from a box above the middle of the model, traced
// with the estimator whose outputs, log lines and totals the tests spell out.
inline const std::vector<std::string> kSmallRun = {"--estimator",
                                                   "specified",
                                                   "--particles",
                                                   std::to_string(kParticles),
                                                   "--interval",
                                                   "5",
                                                   "--duration",
                                                   "10",
                                                   "--box",
                                                   "14",
                                                   "16",
                                                   "6",
                                                   "10",
                                                   "3",
                                                   "5"};

// The small run traced with the estimator named aEstimator instead.
inline std::vector<std::string> smallRunWith(const std::string& aEstimator) {
  std::vector<std::string> options = kSmallRun;
  options[1] = aEstimator;
  return options;
}

// A jobs file aFolder/jobs.csv of three runs of the small flat model, each with a weight: two
// projects from different boxes and, between them, a project file that holds no project.
inline void makeBatchOfThree(const std::filesystem::path& aFolder) {
  const std::vector<std::string> counts = {"--estimator", "specified", "--particles", "2000",
                                           "--interval",  "5",         "--duration",  "10"};
  std::vector<std::string> first = counts;
  first.insert(first.end(), {"--box", "14", "16", "6", "10", "3", "5"});
  EXPECT_EQ(makeProject(aFolder, first).exitCode, 0);
  std::filesystem::rename(aFolder / "proj.tra", aFolder / "a.tra");
  std::vector<std::string> second = {"new", (aFolder / "model/atm/Flat.ZDX").string(), "-o",
                                     (aFolder / "b").string()};
  second.insert(second.end(), counts.begin(), counts.end());
  second.insert(second.end(), {"--box", "8", "12", "6", "10", "2", "4"});
  EXPECT_EQ(runCli(aFolder, second).exitCode, 0);
  std::ofstream(aFolder / "broken.tra") << "not a project\r\n";
  std::ofstream(aFolder / "jobs.csv") << "project,weight\r\na.tra,1\r\nbroken.tra,1\r\nb.tra,3\r\n";
}

}  // namespace drovelin::test
