#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/DateTime.h"

namespace drovelin {

class TZDXFile;

// The names of the files a run writes into its output folder, formed in one place for the run
// loop that writes them and for the look for files an earlier run left there. Time stamps in
// names follow the date and time settings given, by default those in force. The model's project
// name goes into names as the stamps do, with the characters a file name cannot hold (a path
// separator among them) made dots.
class tRunFileNames {
 public:
  // "ParticleList_" + stamp + "_" + project + ".csv", the arrivals of an interval.
  static std::string particleList(
      const std::string& aProject, platform::TDateTime aSimTime,
      const platform::FormatSettings& aSettings = platform::currentFormatSettings());
  // "VirtPart_" + project + "_" + stamp, to which the footprint model data pair and its NetCDF
  // file add ".ZDX", ".ZDT" and ".nc".
  static std::string footprintBase(
      const std::string& aProject, platform::TDateTime aSimTime,
      const platform::FormatSettings& aSettings = platform::currentFormatSettings());

  // Calls aVisit with the name of every file the batched run of a project on the model of
  // aHeader writes, until aVisit returns false: the run log, and per interval the particle
  // list, the text output, the footprint pair and its NetCDF file. The names are formed as the
  // run will form them when it starts now: those formed before the first outputs are written
  // in the settings in force, every later one in the output conventions the outputs switch the
  // process to. Throws std::invalid_argument when the header's date or time cannot be read.
  static void forEachName(const TZDXFile& aHeader, std::int32_t aOutputInterval,
                          std::int32_t aDuration,
                          const std::function<bool(const std::string&)>& aVisit);
};

}  // namespace drovelin
