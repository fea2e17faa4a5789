#pragma once

#include <string>

namespace drovelin::platform {

// Why a file cannot be read ("no such file", "Permission denied", "it is a folder"), or empty
// when it can be opened for reading. The readers report only a result code; this turns a
// failure into words.
std::string whyUnreadable(const std::string& path);

}  // namespace drovelin::platform
