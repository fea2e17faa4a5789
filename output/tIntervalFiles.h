#pragma once

#include <filesystem>
#include <optional>

#include "output/tGeoreference.h"

namespace drovelin {

// The files a run writes for one output interval share a base name, project + "_" + time
// stamp: the text output "<base>_packed.xml" and the footprint model data pair
// "VirtPart_<base>.ZDX" / ".ZDT", in the run's output folder beside the run log. A file of one
// kind finds the others of its interval by that rule; none of them need exist.
struct tIntervalFiles {
  std::filesystem::path textOutput;
  std::filesystem::path footprintHeader;
  std::filesystem::path runLog;

  // Nothing when the name does not follow the rule.
  static std::optional<tIntervalFiles> ofTextOutput(const std::filesystem::path& aTextOutput);
  static std::optional<tIntervalFiles> ofFootprintHeader(
      const std::filesystem::path& aFootprintHeader);
};

// Where the model of a text output lies: the text output does not say, so the footprint model
// data header of the same interval is read when it is there. Without it the placement is
// empty (no rotation, no georeference), and its description says why.
tModelPlacement placementOfTextOutput(const std::filesystem::path& aTextOutput);

}  // namespace drovelin
