#include "cli/FileChecks.h"

#include <filesystem>

#include "cli/CommandError.h"
#include "modeldata/FileNames.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

namespace {

namespace fs = std::filesystem;

// An empty file has nothing to lose, whatever its name promised.
bool holdsAnything(const std::string& aPath) {
  std::error_code error;
  return fs::exists(aPath, error) &&
         !(fs::is_regular_file(aPath, error) && fs::is_empty(aPath, error));
}

}  // namespace

bool sameFile(const std::string& first, const std::string& second) {
  std::error_code error;
  if (fs::equivalent(first, second, error)) return true;
  const fs::path firstPath = fs::weakly_canonical(first, error);
  if (error) return false;
  const fs::path secondPath = fs::weakly_canonical(second, error);
  return !error && firstPath == secondPath;
}

void createFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw CommandError("cannot create the folder " + path + ": " + error.message());
}

// The inputs come first, the most telling reason: a jobs file given as the output is better
// named as the command's own input than as a text file of an unknown kind.
void requireOutputFile(const std::string& path, const std::string& extension, tFileKind kind,
                       const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (sameFile(path, input)) {
      throw UsageError(path +
                       " is one of the files this command reads; the file it writes must be "
                       "another");
    }
  }
  const std::string found = holdsAnything(path) ? describeFile(path) : std::string();
  if (!found.empty() && !servesAs(found, kind)) {
    throw UsageError(path + " is " + found + ", not " + kindWords(kind) + ": it is not replaced");
  }
  if (!platform::equalsIgnoreCase(fileExt(path), extension)) {
    throw UsageError(path + ": the file name must end in " + extension);
  }
}

}  // namespace drovelin::cli
