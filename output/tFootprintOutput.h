#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "output/tFootprintFigures.h"
#include "platform/DateTime.h"
#include "project/tDetector.h"
#include "transport/tEstimator.h"
#include "transport/tFootprintSums.h"
#include "transport/tResolvedFields.h"

namespace drovelin {

class TZDXFile;

// What the outputs at the end of an output interval are made of: the run's model data header
// (grid and metadata), its detector box, the model time the outputs carry, the fields written
// along with the footprints, and the sums with their footprints already made; and, for the
// NetCDF file's metadata, what the run was.
struct tFootprintOutputContent {
  const TZDXFile& header;
  const tDetector& detector;
  platform::TDateTime simTime;
  const tResolvedFields& fields;
  const tFootprintSums& sums;
  std::int64_t particlesReleased = 0;
  std::int64_t particlesArrived = 0;
  std::optional<std::uint64_t> seed{};
  std::int32_t outputInterval = 0;              // s
  std::optional<tEstimatorChoice> estimator{};  // nothing: not named
};

// The outputs of an output interval: the text output file and the footprint model data pair.
class tFootprintOutput {
 public:
  // The text output's field of the flux footprint, the one the figures and their error bars are
  // about.
  static constexpr const char* kFluxFootprintField = "flxFootprint";

  // Switches the process-wide format settings to the output conventions (they stay so), writes
  // the text output "PROJECT_STAMP_packed.xml" into aOutputDir and, when aVerbose, the footprint
  // model data pair aFileName + ".ZDX" / ".ZDT" and its NetCDF file aFileName + ".nc", which
  // holds the flux footprint's figures with their error bars; these are returned. Throws
  // std::invalid_argument when the fields or sums do not lie on the header's grid, and
  // platform::IoError naming a file that cannot be written.
  static std::optional<tFootprintFigures> writeOutput(const tFootprintOutputContent& aContent,
                                                      const std::filesystem::path& aOutputDir,
                                                      const std::string& aFileName, bool aVerbose);
  // The name of the text output of a project at a model time, in the settings given, by default
  // those in force.
  static std::string textOutputName(
      const std::string& aProject, platform::TDateTime aSimTime,
      const platform::FormatSettings& aSettings = platform::currentFormatSettings());
};

}  // namespace drovelin
