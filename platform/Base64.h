#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drovelin::platform {

// Standard alphabet with "=" padding and a CR LF after every 76 characters.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// Ignores line breaks and other white space; throws std::invalid_argument on bad characters.
std::vector<std::uint8_t> base64Decode(std::string_view text);

}  // namespace drovelin::platform
