#include "cli/FileChecks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/CommandError.h"
#include "modeldata/FileNames.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

std::string whyUnreadable(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return "no such file";
  if (std::filesystem::is_directory(status)) return "it is a folder";
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::strerror(errno);
  return {};
}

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
