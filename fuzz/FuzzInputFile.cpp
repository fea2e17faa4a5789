/*
 * Keeps one scratch folder per process under the system temporary directory. It is created on
 * first use and removed, with its contents, when the static is destroyed at exit. write empties
 * the folder before writing, so for each input it must come before writeBeside or beside.
 */
#include "fuzz/FuzzInputFile.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace drovelin::fuzz {

namespace fs = std::filesystem;

namespace {

class ScratchFolder {
 public:
  ScratchFolder()
      : path_(fs::temp_directory_path() / ("drovelin-fuzz-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

  void empty() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      fs::remove_all(entry.path());
    }
  }

 private:
  fs::path path_;
};

const ScratchFolder& scratchFolder() {
  static const ScratchFolder folder;
  return folder;
}

}  // namespace

fs::path FuzzInputFile::write(std::string_view name, FuzzInput bytes) {
  scratchFolder().empty();
  return writeBeside(name, bytes);
}

fs::path FuzzInputFile::writeBeside(std::string_view name, FuzzInput bytes) {
  const fs::path path = beside(name);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A failed write or flush shows up as a failed stream and is reported with the path.
  if (!file.flush()) throw std::runtime_error("cannot write the fuzz input " + path.string());
  return path;
}

fs::path FuzzInputFile::beside(std::string_view name) {
  return scratchFolder().path() / name;
}

}  // namespace drovelin::fuzz
