#include "cli/TextOutputFile.h"

#include "cli/CommandError.h"
#include "cli/FileKind.h"
#include "output/tFieldVocabulary.h"
#include "output/tIntervalFiles.h"
#include "platform/AsciiCase.h"
#include "platform/IoError.h"

namespace drovelin::cli {

tTraOutFile loadTextOutput(const std::string& path) {
  requireFileKind(path, tFileKind::TextOutput);
  tTraOutFile output;
  try {
    output.LoadFromFile(path);
  } catch (const platform::IoError& error) {
    throw CommandError(error.what());
  }
  return output;
}

PlacedTextOutput loadPlacedTextOutput(const std::string& path) {
  return {loadTextOutput(path), placementOfTextOutput(path)};
}

const tOut2D& findField(const tTraOutFile& output, const std::string& name) {
  std::string names;
  for (const tOut2D& field : output.fOutList) {
    if (namesField(name, field.fName)) return field;
    names += (names.empty() ? "" : ", ") + field.fName;
  }
  throw CommandError("no field \"" + name +
                     "\" in the text output; it holds: " + (names.empty() ? "no fields" : names));
}

}  // namespace drovelin::cli
