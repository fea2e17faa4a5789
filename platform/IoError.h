#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace drovelin::platform {

// A file could not be read or written. The message names the file and the problem.
class IoError : public std::runtime_error {
 public:
  IoError(const std::filesystem::path& path, const std::string& problem);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace drovelin::platform
