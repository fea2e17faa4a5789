#pragma once

#include <filesystem>
#include <optional>

#include "output/tGeoreference.h"

namespace drovelin {

// The files a run writes for one output interval share a base name, project + "_" + time
// stamp: the text output "<base>_packed.xml" and the footprint model data pair
// "VirtPart_<base>.ZDX" / ".ZDT", in the run's output folder beside the run log.
//
// The first interval of a run names its pair before the outputs switch the process to their
// date and time format, so in another locale that pair's stamp differs from its text output's.
// A file therefore finds the other of its interval by name first and, failing that, by the
// simulation date and time the footprint header holds, which the text output's stamp repeats.
struct tIntervalFiles {
  std::filesystem::path textOutput;       // empty when none was found
  std::filesystem::path footprintHeader;  // empty when none was found
  std::filesystem::path runLog;           // the folder's run log, whether it exists or not

  // Nothing when the name is not that of a text output (ending in "_packed.xml").
  static std::optional<tIntervalFiles> ofTextOutput(const std::filesystem::path& aTextOutput);
  // Nothing when the name is not that of a footprint header ("VirtPart_*.ZDX") or the header
  // cannot be read.
  static std::optional<tIntervalFiles> ofFootprintHeader(
      const std::filesystem::path& aFootprintHeader);
};

// Where the model of a text output lies: the text output does not say, so the footprint model
// data header of the same interval is read when it is there. Without it the placement is
// empty (no rotation, no georeference), and its description says why.
tModelPlacement placementOfTextOutput(const std::filesystem::path& aTextOutput);

}  // namespace drovelin
