#pragma once

#include <string>
#include <vector>

#include "cli/FileKind.h"
#include "platform/FileProblems.h"

namespace drovelin::cli {

using platform::whyUnreadable;

// Creates the folder `path` with its parents unless it exists; throws CommandError saying why
// it cannot.
void createFolder(const std::string& path);

// Whether the two names lead to one file: the same path once links and dots are resolved, or,
// for files that exist, one file under two names.
bool sameFile(const std::string& first, const std::string& second);

// The file a command is about to write, checked before the command reads or writes anything:
// throws UsageError unless `path` ends in `extension` (letter case ignored), is none of the
// files the command reads, `inputs` (under whatever name: a link to an input is that input),
// and, when it exists already, is a file of `kind`, which the command may replace.
void requireOutputFile(const std::string& path, const std::string& extension, tFileKind kind,
                       const std::vector<std::string>& inputs = {});

}  // namespace drovelin::cli
