#include "cli/ModelHeader.h"

#include <stdexcept>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"

namespace drovelin::cli {

TZDXFile readModelHeader(const std::string& path) {
  TZDXFile header;
  const std::int32_t result = header.ReadFile(path);
  if (result == 0) return header;
  if (const std::string problem = whyUnreadable(path); !problem.empty()) {
    throw CommandError("cannot read the model data header " + path + ": " + problem);
  }
  if (result == -2)
    throw CommandError("cannot read " + path + ": the file vanished while it was read");
  throw CommandError(path +
                     ": not a ZDX model data header (no container whose type begins with \"ZDX\")");
}

tGridGeometry modelGeometry(const std::string& path, const TZDXFile& header) {
  try {
    return tGridGeometry(header);
  } catch (const std::invalid_argument& error) {
    throw CommandError(path + ": " + error.what());
  }
}

}  // namespace drovelin::cli
