#include "cli/RunOptions.h"

namespace drovelin::cli {

void RunOptions::addTo(CLI::App& aCommand, const std::string& aThreadsHelp) {
  aCommand.add_option("PROJECT", projectFile, "project file, PROJECT.tra")->required();
  aCommand.add_option("--seed", seed,
                      "seed of the particles' random streams; the same seed gives the same "
                      "footprints on any number of threads (default: from the clock)");
  aCommand.add_option("--threads", threads, aThreadsHelp)->check(CLI::NonNegativeNumber);
  aCommand
      .add_option("--particles-per-pass", particlesPerPass,
                  "the most particles a pass releases; smaller passes hold less in memory "
                  "(default 1000000)")
      ->check(CLI::PositiveNumber);
  estimator.addTo(aCommand);
}

tRunSettings RunOptions::settings() const {
  tRunSettings settings = tRunSettings::fromProjectFile(projectFile);
  if (seed) settings.seed = *seed;
  settings.threads = threads;
  settings.particlesPerPass = particlesPerPass;
  estimator.applyTo(settings);
  return settings;
}

}  // namespace drovelin::cli
