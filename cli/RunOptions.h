#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/EstimatorOptions.h"
#include "run/tOutputFolderPolicy.h"
#include "run/tRunSettings.h"

namespace drovelin::cli {

// --seed and --threads, one check of their ranges and number forms for every command that runs
// projects: "run" and "batch" of both programs.
void addSeedOption(CLI::App& aCommand, std::optional<std::uint64_t>& aSeed,
                   const std::string& aHelp);
void addThreadsOption(CLI::App& aCommand, int& aThreads, const std::string& aHelp);

// The options of a run of a project: the project and what a run may fix or override (seed,
// threads, particles, particles per pass, estimator, output folder). Shared by the commands that
// run projects.
struct RunOptions {
  std::string projectFile;
  std::optional<std::uint64_t> seed;
  int threads = 0;
  std::optional<std::int64_t> particles;
  std::optional<std::int64_t> particlesPerPass;
  EstimatorOptions estimator;
  std::optional<std::string> outputFolder;
  bool overwrite = false;  // replace the files of an earlier run in the output folder

  // Adds PROJECT and the options, with aThreadsHelp describing --threads.
  void addTo(CLI::App& aCommand, const std::string& aThreadsHelp);
  // The project's settings with the options applied; throws CommandError for a file that is no
  // project, std::invalid_argument naming the project file when it cannot be run
  // (tRunSettings::fromProjectFile).
  tRunSettings settings() const;
  // What the run does with an earlier run's files in its output folder: refuses, or replaces
  // them with --overwrite.
  tOutputFolderPolicy folderPolicy() const;
};

}  // namespace drovelin::cli
