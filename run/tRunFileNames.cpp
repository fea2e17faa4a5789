/*
 * Forms the names of a run's output files from the project name, a simulated time stamp and date
 * and time settings. forEachName walks them in the order the run writes them, interval by
 * interval, so an earlier run's files can be found before a new run starts.
 */
#include "run/tRunFileNames.h"

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "output/TimeStamp.h"
#include "output/tFootprintOutput.h"
#include "run/tSimulationLoop.h"

namespace drovelin {

std::string tRunFileNames::particleList(const std::string& aProject, platform::TDateTime aSimTime,
                                        const platform::FormatSettings& aSettings) {
  return "ParticleList_" + fileNameStamp(aSimTime, aSettings) + "_" +
         withValidFileNameChars(aProject) + ".csv";
}

std::string tRunFileNames::footprintBase(const std::string& aProject, platform::TDateTime aSimTime,
                                         const platform::FormatSettings& aSettings) {
  return "VirtPart_" + withValidFileNameChars(aProject) + "_" + fileNameStamp(aSimTime, aSettings);
}

void tRunFileNames::forEachName(const TZDXFile& aHeader, std::int32_t aOutputInterval,
                                std::int32_t aDuration,
                                const std::function<bool(const std::string&)>& aVisit) {
  // The run log comes first and only once; a false from aVisit ends the walk at any name.
  if (!aVisit(kRunLogFileName)) return;
  const std::string& project = aHeader.projectname;
  // The settings in force now are captured before anything switches them, because names formed
  // before the first outputs are written use them.
  const platform::FormatSettings before = platform::currentFormatSettings();
  const platform::FormatSettings after = platform::FormatSettings::usEnglishOutput();
  const std::int32_t intervals = tSimulationLoop::intervalCount(aDuration, aOutputInterval);
  platform::TDateTime start = tSimulationLoop::batchStartTime(aHeader);
  for (std::int32_t l = 0; l < intervals; ++l) {
    // Intervals run back in simulated time: end is start less aOutputInterval seconds. The product
    // is taken in 64 bits, since an int32 times -1000 overflows past about 2147483 seconds.
    const platform::TDateTime end =
        platform::incMilliSecond(start, std::int64_t{aOutputInterval} * -1000);
    // The first interval names its list and its footprint pair before its outputs switch the
    // settings, its text output after.
    const platform::FormatSettings& early = l == 0 ? before : after;
    const std::string base = footprintBase(project, end, early);
    // The particle list carries the interval's start in its stamp; the text output and the
    // footprint pair carry its end.
    for (const std::string& name : {particleList(project, start, early),
                                    tFootprintOutput::textOutputName(project, end, after),
                                    base + ".ZDX", base + ".ZDT", base + ".nc"}) {
      if (!aVisit(name)) return;
    }
    // The next interval begins where this one ended.
    start = end;
  }
}

}  // namespace drovelin
