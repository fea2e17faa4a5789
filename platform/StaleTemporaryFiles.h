#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace drovelin::platform {

// The name under which the atomic writer writes a file before renaming it over its target:
// ".STEM.tmp-PID-n.EXT" beside the target "STEM.EXT", hidden and marked with the writer's process
// id and a number of its own. It keeps the target's extension, by which some libraries (GDAL,
// netCDF) choose the format they write.
std::string temporaryFileName(const std::filesystem::path& target, long processId, unsigned number);

// Removes from `folder` (not its subfolders) the files named like the atomic writer's temporary
// files whose process no longer runs: a writer killed between creating and renaming its file
// leaves it behind for good. Files of running processes, this one included, are in use and
// stay. Files that cannot be removed stay too; they harm nothing. Returns the removed files.
std::vector<std::filesystem::path> removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace drovelin::platform
