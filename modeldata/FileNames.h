#pragma once

#include <string>
#include <string_view>

namespace drovelin {

// Replaces the extension of a path given as text: the part of the file name from its last
// full stop on; a file name without a full stop gets `extension` appended. Folder names are
// never touched, so "run.1/model" becomes "run.1/model.ZDT", and "run.1.zdx" "run.1.ZDT".
std::string changeFileExt(std::string_view path, std::string_view extension);

// The extension of the file name including its full stop, empty when there is none.
std::string fileExt(std::string_view path);

// The file name without its folders.
std::string fileNamePart(std::string_view path);

// `path` itself when it exists; otherwise a file of its folder whose name differs only in the
// letter case of ASCII letters, when there is exactly such one; otherwise `path` unchanged.
// Model data sets come from a platform that ignores letter case in names: "RUN.ZDI" and
// "run.zdi" are the same file there, and a header naming one finds the other.
std::string existingPathIgnoringCase(const std::string& path);

}  // namespace drovelin
