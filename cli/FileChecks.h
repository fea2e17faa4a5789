#pragma once

#include <string>

namespace drovelin::cli {

// Why a file cannot be read ("no such file", "Permission denied", "is a folder"), or empty
// when it can be opened for reading. The readers report only a result code; this turns a
// failure into words.
std::string whyUnreadable(const std::string& path);

// Creates the folder `path` with its parents unless it exists; throws CommandError saying why
// it cannot.
void createFolder(const std::string& path);

// Throws UsageError unless `path` ends in `extension`, letter case ignored.
void requireExtension(const std::string& path, const std::string& extension);

}  // namespace drovelin::cli
