#include "platform/AsciiCase.h"

#include <algorithm>

namespace drovelin::platform {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameLetter(char a, char b) {
  return upper(a) == upper(b);
}

}  // namespace

std::string asciiUpper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), upper);
  return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, sameLetter);
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The classic search: clang 14, which builds the fuzz targets, cannot compile the ranges form
// with GCC 12's library.
bool containsIgnoreCase(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), sameLetter) !=
             text.end() ||
         part.empty();
}

}  // namespace drovelin::platform
