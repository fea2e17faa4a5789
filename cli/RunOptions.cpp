#include "cli/RunOptions.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/FileKind.h"
#include "cli/NumberForms.h"
#include "modeldata/u_ZDXFile.h"
#include "run/tOutputFolder.h"

namespace drovelin::cli {

namespace {

constexpr int kMaxThreads = 1024;
constexpr std::int64_t kMaxParticlesPerPass = 1000000000;
// The earlier files a refusal names before it only counts the rest.
constexpr std::size_t kNamedFiles = 5;

// A run writes its outputs under names that only depend on the model and the settings, so a
// second run into the same folder would replace the first one's files: it is refused unless
// asked for. A header that cannot be read is left for the run to report.
void refuseToReplaceEarlierFiles(const tRunSettings& settings) {
  TZDXFile header;
  if (header.ReadFile(settings.modelFile) != 0) return;
  const std::filesystem::path folder = tOutputFolder::of(settings);
  std::vector<std::string> replaced;
  try {
    replaced = tOutputFolder::filesReplaced(folder, header, settings);
  } catch (const std::invalid_argument&) {
    return;
  }
  if (replaced.empty()) return;
  std::string names;
  for (std::size_t n = 0; n < replaced.size() && n < kNamedFiles; ++n) {
    names += (n > 0 ? ", " : "") + replaced[n];
  }
  if (replaced.size() > kNamedFiles) {
    names += fmt::format(" and {} more", replaced.size() - kNamedFiles);
  }
  throw CommandError(fmt::format(
      "the output folder {} holds {} file(s) of an earlier run that this run would replace: {}; "
      "give --overwrite to replace them, or --output-dir DIR to write elsewhere",
      folder.string(), replaced.size(), names));
}

}  // namespace

void RunOptions::addTo(CLI::App& aCommand, const std::string& aThreadsHelp) {
  aCommand.add_option("PROJECT", projectFile, "project file, PROJECT.tra")->required();
  wholeNumber(aCommand.add_option("--seed", seed,
                                  "seed of the particles' random streams; the same seed gives the "
                                  "same footprints on any number of threads (default: from the "
                                  "clock)"),
              0, std::numeric_limits<std::uint64_t>::max());
  wholeNumber(aCommand.add_option("--threads", threads, aThreadsHelp), 0, kMaxThreads);
  wholeNumber(aCommand.add_option("--particles-per-pass", particlesPerPass,
                                  "the most particles a pass releases; smaller passes hold less "
                                  "in memory (default 1000000)"),
              1, kMaxParticlesPerPass);
  estimator.addTo(aCommand);
  aCommand.add_option("--output-dir", outputFolder,
                      "folder for the outputs (created when missing; default: the folder "
                      "\"trajectory\" one level above the model data folder)");
  aCommand.add_flag("--overwrite", overwrite,
                    "replace the files an earlier run left in the output folder under the names "
                    "this run writes; without it such a run is refused");
}

tRunSettings RunOptions::settings() const {
  requireFileKind(projectFile, tFileKind::Project);
  tRunSettings settings = tRunSettings::fromProjectFile(projectFile);
  if (seed) settings.seed = *seed;
  settings.threads = threads;
  settings.particlesPerPass = particlesPerPass;
  estimator.applyTo(settings);
  if (outputFolder) settings.outputFolder = *outputFolder;
  if (!overwrite) refuseToReplaceEarlierFiles(settings);
  return settings;
}

}  // namespace drovelin::cli
