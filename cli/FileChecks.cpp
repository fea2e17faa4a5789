#include "cli/FileChecks.h"

#include <filesystem>

#include "cli/CommandError.h"
#include "modeldata/FileNames.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

void createFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw CommandError("cannot create the folder " + path + ": " + error.message());
}

// The names checked are those of files still to be written, as the command line gives them.
void requireExtension(const std::string& path, const std::string& extension) {
  if (!platform::equalsIgnoreCase(fileExt(path), extension)) {
    throw UsageError(path + ": the file name must end in " + extension);
  }
}

}  // namespace drovelin::cli
