#include "cli/ModelHeader.h"

#include <stdexcept>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/FileKind.h"

namespace drovelin::cli {

std::string whyNoModelHeader(const std::string& path, std::int32_t result) {
  if (const std::string problem = whyUnreadable(path); !problem.empty()) {
    return "cannot read the model data header " + path + ": " + problem;
  }
  if (result == -2) return "cannot read " + path + ": the file vanished while it was read";
  return path + " is " + describeFile(path) + ", not a model data header (ZDX)";
}

TZDXFile readModelHeader(const std::string& path) {
  TZDXFile header;
  const std::int32_t result = header.ReadFile(path);
  if (result != 0) throw CommandError(whyNoModelHeader(path, result));
  return header;
}

tGridGeometry modelGeometry(const std::string& path, const TZDXFile& header) {
  try {
    return tGridGeometry(header);
  } catch (const std::invalid_argument& error) {
    throw CommandError(path + ": " + error.what());
  }
}

}  // namespace drovelin::cli
