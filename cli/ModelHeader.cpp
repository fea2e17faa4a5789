/*
 * Turns failures of reading a model data header, or of making a grid from it, into CommandError
 * messages that name the file.
 */
#include "cli/ModelHeader.h"

#include <stdexcept>

#include "cli/CommandError.h"
#include "cli/FileKind.h"

namespace drovelin::cli {

std::string whyNoModelHeader(const tHeaderReadResult& result) {
  // Only a file of another kind is reworded; every other refusal keeps the reader's own
  // description.
  if (result.status() != tHeaderReadResult::tStatus::NotAHeader) return result.description();
  return result.file() + " is " + describeFile(result.file()) + ", not a model data header (ZDX)";
}

TZDXFile readModelHeader(const std::string& path) {
  TZDXFile header;
  if (const tHeaderReadResult result = header.read(path); !result) {
    throw CommandError(whyNoModelHeader(result));
  }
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
