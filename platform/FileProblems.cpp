/*
 * Probes the path for existence, being a folder and opening for reading, in that order, and words
 * the first failure it meets.
 */
#include "platform/FileProblems.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace drovelin::platform {

std::string whyUnreadable(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return "no such file";
  if (std::filesystem::is_directory(status)) return "it is a folder";
  std::ifstream file(path, std::ios::binary);
  // Gives the C library's text for the error the failed open left in errno.
  if (!file) return std::strerror(errno);
  return {};
}

}  // namespace drovelin::platform
