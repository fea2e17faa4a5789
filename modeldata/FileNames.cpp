/*
 * Splits path text into folder, file name and extension without touching the file system, and
 * finds a file by a case-insensitive name when the exact path does not exist. fileNameStart and
 * extensionStart find the boundaries that changeFileExt, fileExt and fileNamePart cut at, and
 * existingPathIgnoringCase reuses them to list the folder of the path.
 */
#include "modeldata/FileNames.h"

#include <filesystem>

#include "platform/AsciiCase.h"

namespace drovelin {

namespace {

#ifdef _WIN32
// On Windows a drive colon also ends the folder part, so "C:run.zdi" has the file name "run.zdi".
constexpr std::string_view kFolderSeparators = "/\\:";
#else
constexpr std::string_view kFolderSeparators = "/";
#endif

// Index of the first character of the file name.
std::size_t fileNameStart(std::string_view path) {
  const auto separator = path.find_last_of(kFolderSeparators);
  return separator == std::string_view::npos ? 0 : separator + 1;
}

std::size_t extensionStart(std::string_view path) {
  const auto dot = path.rfind('.');
  // A full stop inside a folder name is not an extension: in "run.1/model" the dot at 3 lies
  // before the name start at 6, so the extension starts at the end, at 11.
  if (dot == std::string_view::npos || dot < fileNameStart(path)) return path.size();
  return dot;
}

}  // namespace

std::string changeFileExt(std::string_view path, std::string_view extension) {
  std::string result(path.substr(0, extensionStart(path)));
  result += extension;
  return result;
}

std::string fileExt(std::string_view path) {
  return std::string(path.substr(extensionStart(path)));
}

std::string fileNamePart(std::string_view path) {
  return std::string(path.substr(fileNameStart(path)));
}

std::string existingPathIgnoringCase(const std::string& path) {
  std::error_code error;
  // With the error_code overload a failing exists does not throw; it reports false and the folder
  // is searched.
  if (path.empty() || std::filesystem::exists(path, error)) return path;
  const std::string folder = path.substr(0, fileNameStart(path));
  const std::string name = fileNamePart(path);
  std::string found;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string candidate = entry.path().filename().string();
    if (!platform::equalsIgnoreCase(candidate, name)) continue;
    if (!found.empty()) return path;  // ambiguous: leave the choice to the caller's error
    found = folder + candidate;
  }
  return found.empty() ? path : found;
}

}  // namespace drovelin
