#include "output/TimeStamp.h"

namespace drovelin {

namespace {

// The characters no file system of the supported platforms accepts in a name, control
// characters included.
bool isInvalidInFileName(char c) {
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  }
}

}  // namespace

std::string timeStamp(platform::TDateTime aSimTime, const platform::FormatSettings& aSettings) {
  return platform::dateTimeToString(aSimTime, aSettings);
}

std::string fileNameStamp(platform::TDateTime aSimTime, const platform::FormatSettings& aSettings) {
  return withValidFileNameChars(timeStamp(aSimTime, aSettings));
}

std::string withValidFileNameChars(std::string_view aText) {
  std::string name(aText);
  for (char& c : name) {
    if (isInvalidInFileName(c)) c = '.';
  }
  return name;
}

}  // namespace drovelin
