#include "modeldata/VariableNames.h"

namespace drovelin {

namespace {

bool isUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Start of the last character; names are UTF-8, and dropping a lone byte of a multi-byte
// character would leave an invalid text behind.
std::size_t lastCharacterStart(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && isUtf8Continuation(text[start])) --start;
  return start;
}

}  // namespace

VariableName splitVariableName(std::string_view text) {
  const auto bracket = text.find_last_of("([");
  if (bracket == std::string_view::npos) return {std::string(text), {}};
  const std::size_t unitStart = bracket + 1;
  const std::size_t unitEnd = lastCharacterStart(text);
  VariableName result{std::string(text.substr(0, bracket)), {}};
  if (unitEnd > unitStart) result.unit = std::string(text.substr(unitStart, unitEnd - unitStart));
  return result;
}

std::string joinVariableName(std::string_view name, std::string_view unit) {
  std::string result(name);
  if (!unit.empty()) {
    result += '(';
    result += unit;
    result += ')';
  }
  return result;
}

}  // namespace drovelin
