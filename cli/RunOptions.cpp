/*
 * Registers the options shared by commands that run a project and turns the parsed values into run
 * settings. settings() reads the project, then lays the given options over it, and folderPolicy()
 * maps --overwrite to replace, or else to refuse.
 */
#include "cli/RunOptions.h"

#include <limits>

#include "cli/FileKind.h"
#include "cli/NumberForms.h"

namespace drovelin::cli {

void addSeedOption(CLI::App& aCommand, std::optional<std::uint64_t>& aSeed,
                   const std::string& aHelp) {
  // The range spans all of std::uint64_t, so any whole number that fits is a seed; the optional
  // stays empty when --seed is absent.
  wholeNumber(aCommand.add_option("--seed", aSeed, aHelp), 0,
              std::numeric_limits<std::uint64_t>::max());
}

void addThreadsOption(CLI::App& aCommand, int& aThreads, const std::string& aHelp) {
  // 0, the default, lies inside the range; the run command's help describes it as all cores.
  wholeNumber(aCommand.add_option("--threads", aThreads, aHelp), 0, tRunSettings::kMaxThreads);
}

void RunOptions::addTo(CLI::App& aCommand, const std::string& aThreadsHelp) {
  aCommand.add_option("PROJECT", projectFile, "project file, PROJECT.tra")->required();
  addSeedOption(aCommand, seed,
                "seed of the particles' random streams; the same seed gives the same footprints "
                "on any number of threads (default: from the clock)");
  addThreadsOption(aCommand, threads, aThreadsHelp);
  wholeNumber(aCommand.add_option("--particles", particles,
                                  "particles to trace, instead of the project's number"),
              1, tRunSettings::kMaxParticles);
  wholeNumber(aCommand.add_option("--particles-per-pass", particlesPerPass,
                                  "the most particles a pass releases; smaller passes hold less "
                                  "in memory (default 1000000)"),
              1, tRunSettings::kMaxParticles);
  estimator.addTo(aCommand);
  aCommand.add_option("--output-dir", outputFolder,
                      "folder for the outputs (created when missing; default: the folder "
                      "\"trajectory\" one level above the model data folder)");
  aCommand.add_flag("--overwrite", overwrite,
                    "remove every output an earlier run left in the output folder, all its "
                    "intervals, before this run writes; without it a run whose files would "
                    "replace an earlier run's is refused");
}

tRunSettings RunOptions::settings() const {
  // Checked before reading, so a file of another kind gets a CommandError rather than the project
  // reader's error.
  requireFileKind(projectFile, tFileKind::Project);
  tRunSettings settings = tRunSettings::fromProjectFile(projectFile);
  // Seed, particles and output folder replace the project's values only when given. Threads and
  // particles per pass are copied as they stand, a default of 0 or an empty optional included.
  if (seed) settings.seed = *seed;
  settings.threads = threads;
  if (particles) settings.particleCount = *particles;
  settings.particlesPerPass = particlesPerPass;
  estimator.applyTo(settings);
  // Without --output-dir the folder held in the project's settings is kept.
  if (outputFolder) settings.outputFolder = *outputFolder;
  return settings;
}

tOutputFolderPolicy RunOptions::folderPolicy() const {
  // --overwrite is the only input, so the policy is Replace with it and Refuse without it.
  return tOutputFolderPolicy(overwrite ? tOutputFolderPolicy::tMode::Replace
                                       : tOutputFolderPolicy::tMode::Refuse);
}

}  // namespace drovelin::cli
