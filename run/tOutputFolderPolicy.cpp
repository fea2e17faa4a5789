/*
 * Decides, before a run writes, what happens to files already in its output folder, by the
 * policy's mode. RequireEmpty lists the whole folder, Replace asks tOutputFolder for every output
 * an earlier run left, and Refuse asks only for the files this run would write again. A refusal
 * throws tOutputFolderRefused with a message that names the folder and the first few files.
 * replacedLines words the list that Replace returns for the run's log.
 */
#include "run/tOutputFolderPolicy.h"

#include <algorithm>

#include <fmt/format.h>

#include "run/tOutputFolder.h"
#include "run/tOutputFolderLock.h"

namespace drovelin {

namespace fs = std::filesystem;

namespace {

// The files a refusal names before it only counts the rest.
constexpr std::size_t kNamedFiles = 5;

// Joins at most kNamedFiles names with commas and counts the rest: seven names give the first five
// and " and 2 more". An empty list gives an empty string.
std::string namesOf(const std::vector<std::string>& aNames) {
  std::string names;
  for (std::size_t n = 0; n < aNames.size() && n < kNamedFiles; ++n) {
    names += (n > 0 ? ", " : "") + aNames[n];
  }
  if (aNames.size() > kNamedFiles)
    names += fmt::format(" and {} more", aNames.size() - kNamedFiles);
  return names;
}

std::vector<std::string> everyFileIn(const fs::path& aFolder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that does not exist or cannot be read sets error and yields no entries, so it counts
  // as empty. Subfolders are listed by their own names and not entered.
  for (const auto& entry : fs::directory_iterator(aFolder, error)) {
    // The lock of the run that looks is no file of another's.
    if (entry.path().filename() != tOutputFolderLock::kFileName) {
      names.push_back(entry.path().filename().string());
    }
  }
  // Sorted so that a refusal names the same files in the same order each time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> tOutputFolderPolicy::apply(const fs::path& aFolder,
                                                    const TZDXFile& aHeader,
                                                    const tRunSettings& aSettings) const {
  if (fMode == tMode::RequireEmpty) {
    const std::vector<std::string> present = everyFileIn(aFolder);
    if (present.empty()) return {};
    throw tOutputFolderRefused(fmt::format(
        "the output folder {} already holds {} file(s): {}; a run of a batch writes only into "
        "an empty folder, so that it never adds to other outputs",
        aFolder.string(), present.size(), namesOf(present)));
  }
  // An earlier run's outputs go whole, every interval of it, not only those this run writes
  // again: a run never mixes with an earlier one.
  if (fMode == tMode::Replace) return tOutputFolder::earlierRunOutputs(aFolder, aHeader, aSettings);
  // Refuse counts only files named as this run's outputs; other files in the folder do not stop
  // the run.
  std::vector<std::string> earlier = tOutputFolder::filesReplaced(aFolder, aHeader, aSettings);
  if (!earlier.empty()) {
    throw tOutputFolderRefused(fmt::format(
        "the output folder {} holds {} file(s) of an earlier run that this run would replace: "
        "{}; give --overwrite to replace them, or --output-dir DIR to write elsewhere",
        aFolder.string(), earlier.size(), namesOf(earlier)));
  }
  // Always empty here: a non-empty list has already thrown.
  return earlier;
}

std::vector<std::string> tOutputFolderPolicy::replacedLines(
    const fs::path& aFolder, const std::vector<std::string>& aNames) {
  std::vector<std::string> lines = {
      fmt::format("The output folder {} holds {} file(s) of an earlier run that this run "
                  "replaces:",
                  aFolder.string(), aNames.size())};
  // Indented under the heading line, one file per line.
  for (const std::string& name : aNames) lines.push_back("  " + name);
  return lines;
}

}  // namespace drovelin
