#pragma once

#include <string>
#include <string_view>

namespace drovelin::platform {

// Letter case of ASCII letters only: the file formats' keywords, codes and extensions are
// ASCII, and other characters of a UTF-8 text must pass through untouched.
std::string asciiUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool containsIgnoreCase(std::string_view text, std::string_view part);

}  // namespace drovelin::platform
