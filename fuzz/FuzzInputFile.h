#pragma once

#include <filesystem>
#include <string_view>

#include "fuzz/FuzzTargets.h"

namespace drovelin::fuzz {

// The readers take file names, so each input is written to a file first: in a folder of the
// process's own, emptied for every input so that no file of an earlier input can be found (a
// values file beside a header, a name that differs only in letter case), and removed at exit.
class FuzzInputFile {
 public:
  // Writes the bytes as the only file of the folder and returns its path. `name` must be a plain
  // file name.
  static std::filesystem::path write(std::string_view name, FuzzInput bytes);
  // Writes one more file into that folder, for a reader that reads two files, and returns its
  // path.
  static std::filesystem::path writeBeside(std::string_view name, FuzzInput bytes);
  // A path in the same folder for a file a body writes itself.
  static std::filesystem::path beside(std::string_view name);
};

}  // namespace drovelin::fuzz
