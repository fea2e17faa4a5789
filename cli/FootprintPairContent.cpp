#include "cli/FootprintPairContent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/FileKind.h"
#include "cli/TextOutputFile.h"
#include "output/RunLog.h"
#include "output/tFootprintPair.h"
#include "output/tFootprintStatistics.h"
#include "output/tIntervalFiles.h"
#include "platform/IoError.h"
#include "platform/StrToDateTime.h"
#include "platform/TextFile.h"

namespace drovelin::cli {

namespace {

std::vector<double> widths(const std::vector<float>& aWidths, std::int32_t aCount) {
  return {aWidths.begin(), aWidths.begin() + std::min<std::size_t>(aWidths.size(), aCount)};
}

// The pair's time as the run wrote it, in the form of the settings in force; none when it is in
// another form, and the file then has no time coordinate.
std::optional<platform::TDateTime> modelTimeValue(const std::string& aModelTime) {
  try {
    return platform::strToDateTime(aModelTime, platform::currentFormatSettings());
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// The estimator with its settings, the seed and the model file as the run log names them; those
// it does not name are listed as unknown.
void describeRunFromLog(tFootprintNetCdfContent& aContent, const std::vector<std::string>& aLog) {
  aContent.estimator = runLogEstimatorChoice(aLog);
  aContent.seed = runLogSeed(aLog);
  aContent.modelFile = runLogModelFile(aLog).value_or("");
  if (!aContent.estimator) aContent.unknownSettings.push_back("estimator");
  if (!aContent.seed) aContent.unknownSettings.push_back("random_seed");
  if (aContent.modelFile.empty()) aContent.unknownSettings.push_back("model_file");
}

}  // namespace

// The pair holds the fields; the text output of the interval holds the detector box and the run
// log the particles released and the output interval.
tFootprintNetCdfContent footprintPairContent(const std::string& aHeaderFile) {
  requireFileKind(aHeaderFile, tFileKind::FootprintHeader);
  const std::optional<tIntervalFiles> files = tIntervalFiles::ofFootprintHeader(aHeaderFile);
  if (!files) {
    throw CommandError(aHeaderFile +
                       ": not the footprint model data header of a run (VirtPart_*.ZDX)");
  }
  if (files->textOutput.empty()) {
    throw CommandError("no text output of the interval of " + aHeaderFile +
                       " beside it: it holds the run's detector box");
  }
  tFootprintPair pair;
  try {
    pair = tFootprintPair::read(aHeaderFile);
  } catch (const platform::IoError& error) {
    throw CommandError(error.what());
  }
  const tTraOutFile text = loadTextOutput(files->textOutput.string());
  const std::string runLog = files->runLog.string();
  if (const std::string problem = whyUnreadable(runLog); !problem.empty()) {
    throw CommandError("cannot read the run log " + runLog + " beside the footprint: " + problem);
  }
  const std::vector<std::string> logLines = platform::loadTextFile(runLog).lines;
  const TZDXFile& header = pair.header;
  const std::optional<std::int64_t> released =
      runLogParticlesReleased(logLines, header.simdate, header.simtime);
  if (!released) {
    throw CommandError(runLog + ": no line for the interval ending " + header.simdate + " " +
                       header.simtime);
  }

  tFootprintNetCdfContent content;
  content.dx = widths(header.sizedx, header.GridsI);
  content.dy = widths(header.sizedy, header.GridsJ);
  content.dz = widths(header.sizedz, header.GridsK);
  content.fluxFootprintColumns = pair.fluxFootprintColumns;
  content.concentrationFootprintColumns = pair.concentrationFootprintColumns;
  content.sourceLocationColumns = pair.sourceLocationColumns;
  content.fluxFootprintCells = pair.fluxFootprintCells;
  content.concentrationFootprintCells = pair.concentrationFootprintCells;
  content.sourceLocationCells = pair.sourceLocationCells;
  content.detector = text.fDetector;
  content.particlesReleased = *released;
  content.particlesArrived =
      static_cast<std::int64_t>(std::llround(finiteTotal(pair.sourceLocationColumns)));
  content.modelTime = header.simdate + " " + header.simtime;
  content.tracedBackTo = modelTimeValue(content.modelTime);
  content.outputInterval = runLogOutputInterval(logLines).value_or(0);
  describeRunFromLog(content, logLines);
  content.placement = placementOf(header, aHeaderFile);
  return content;
}

}  // namespace drovelin::cli
