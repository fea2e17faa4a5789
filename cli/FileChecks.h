#pragma once

#include <string>

#include "platform/FileProblems.h"

namespace drovelin::cli {

using platform::whyUnreadable;

// Creates the folder `path` with its parents unless it exists; throws CommandError saying why
// it cannot.
void createFolder(const std::string& path);

// Throws UsageError unless `path` ends in `extension`, letter case ignored.
void requireExtension(const std::string& path, const std::string& extension);

}  // namespace drovelin::cli
