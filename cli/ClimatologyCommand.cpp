#include "cli/ClimatologyCommand.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/FileKind.h"
#include "cli/FootprintPairContent.h"
#include "cli/TextOutputFile.h"
#include "output/tFootprintClimatology.h"
#include "output/tFootprintNetCdf.h"
#include "output/tFootprintNetCdfReader.h"
#include "output/tIntervalFiles.h"
#include "platform/AsciiCase.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "run/tBatchJobs.h"

namespace drovelin::cli {

namespace {

namespace fs = std::filesystem;

struct ClimatologyOptions {
  std::string netCdfFile;
  std::vector<std::string> runOutputs;
  std::optional<std::string> jobsFile;
};

// The footprints of a text output, per column only; the particles released, the estimator, the
// output interval and the time come from the run log through the interval's footprint pair when
// it lies beside the text output.
tFootprintNetCdfContent textOutputFootprints(const std::string& aTextOutput) {
  const PlacedTextOutput text = loadPlacedTextOutput(aTextOutput);
  const tTraOutFile& output = text.output;
  tFootprintNetCdfContent footprints;
  footprints.dx = output.fdx;
  footprints.dy = output.fdy;
  footprints.dz = output.fdz;
  footprints.fluxFootprintColumns = findField(output, "flxFootprint").fData;
  footprints.concentrationFootprintColumns = findField(output, "conFootprint").fData;
  footprints.sourceLocationColumns = findField(output, "srcLocation").fData;
  footprints.detector = output.fDetector;
  footprints.modelTime = output.fSimTime;
  footprints.placement = text.placement;
  const std::optional<tIntervalFiles> files = tIntervalFiles::ofTextOutput(aTextOutput);
  if (files && !files->footprintHeader.empty()) {
    const tFootprintNetCdfContent pair = footprintPairContent(files->footprintHeader.string());
    footprints.particlesReleased = pair.particlesReleased;
    footprints.estimator = pair.estimator;
    footprints.outputInterval = pair.outputInterval;
    footprints.tracedBackTo = pair.tracedBackTo;
  }
  return footprints;
}

// A footprint model data pair brings its cells too; a footprint NetCDF file its columns with
// all it says of the run.
tFootprintNetCdfContent footprintsOf(const std::string& aFile) {
  if (platform::equalsIgnoreCase(fs::path(aFile).extension().string(), ".ZDX")) {
    return footprintPairContent(aFile);
  }
  if (servesAs(describeFile(aFile), tFileKind::NetCdf)) {
    try {
      return readFootprintNetCdf(aFile);
    } catch (const platform::IoError& error) {
      throw CommandError(error.what());
    }
  }
  return textOutputFootprints(aFile);
}

double weightOf(const std::string& aFile, const std::optional<tBatchJobs>& aJobs,
                const std::string& aJobsFile) {
  if (!aJobs) return 1.0;
  const tBatchJob* job = aJobs->jobWritingTo(aFile);
  if (job == nullptr) {
    throw CommandError(aFile + " is not an output of a run of " + aJobsFile +
                       ": its folder is none of the runs' output folders");
  }
  return job->weight;
}

std::string statisticsLine(const tFootprintNetCdfContent::tFieldStatistics& aField) {
  const tFootprintStatistics& statistics = aField.figures.statistics;
  std::string line = aField.variable + ":";
  if (statistics.empty()) return line + " empty: the mean " + statistics.emptinessWords();
  line += " total " + platform::formatGeneral(statistics.total);
  for (const tSourceAreas::tLevel& level : statistics.sourceAreas) {
    if (level.percent != 50 && level.percent != 80) continue;
    line += fmt::format(", {} % source area {} m2 in {} cells", level.percent,
                        platform::formatGeneral(level.area), level.cells);
  }
  if (statistics.peakDistance) {
    line += ", peak " + platform::formatGeneral(*statistics.peakDistance) + " m upwind";
  }
  return line;
}

// Each run counts once. The same file under two names would count it twice, and so would two
// outputs of one run: its footprint header and its own text output hold the same footprint, and
// a later interval holds the earlier one's arrivals again. A run owns its output folder (a run
// never writes into a folder that holds another's run log), which is also how the jobs file
// finds it.
void requireOneOutputPerRun(const std::vector<std::string>& aFiles) {
  std::map<fs::path, std::string> runs;  // output folder, the first file given from it
  for (const std::string& file : aFiles) {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(file, error).parent_path();
    if (error) continue;  // a file that is not there is named when it is read
    const auto [other, isNew] = runs.emplace(folder, file);
    if (isNew) continue;
    if (sameFile(file, other->second)) {
      throw UsageError((file == other->second ? file + " is given twice"
                                              : other->second + " and " + file + " are one file") +
                       ": a climatology takes each run once");
    }
    throw UsageError(other->second + " and " + file + " are outputs of the same run, in " +
                     folder.string() + ": a climatology takes one output of each run");
  }
}

void runClimatology(const ClimatologyOptions& options) {
  std::vector<std::string> inputs = options.runOutputs;
  if (options.jobsFile) inputs.push_back(*options.jobsFile);
  requireOutputFile(options.netCdfFile, ".nc", tFileKind::NetCdf, inputs);
  requireOneOutputPerRun(options.runOutputs);
  std::optional<tBatchJobs> jobs;
  if (options.jobsFile) jobs = tBatchJobs::read(*options.jobsFile);
  std::vector<tClimatologyRun> runs;
  std::string weights;
  for (const std::string& file : options.runOutputs) {
    runs.push_back({.file = file,
                    .footprints = footprintsOf(file),
                    .weight = weightOf(file, jobs, options.jobsFile.value_or(""))});
    weights += (weights.empty() ? "" : ", ") + platform::formatGeneral(runs.back().weight);
  }
  tFootprintNetCdfContent content;
  try {
    content = footprintClimatology(runs);
  } catch (const std::invalid_argument& error) {
    throw CommandError(error.what());
  } catch (const std::overflow_error& error) {
    throw CommandError(std::string("the mean of the runs: ") + error.what());
  }
  content.history = fmt::format(
      "weighted mean of the footprints of {} runs (weights {}{}) by drovelin-cli climatology",
      runs.size(), weights, options.jobsFile ? " from " + *options.jobsFile : std::string());
  writeFootprintNetCdf(content, options.netCdfFile);
  std::cout << options.netCdfFile << ": mean of " << runs.size() << " runs, weights " << weights
            << '\n';
  for (const auto& field : content.statistics) std::cout << statisticsLine(field) << '\n';
}

}  // namespace

void addClimatologyCommand(CLI::App& app) {
  auto options = std::make_shared<ClimatologyOptions>();
  CLI::App* command = app.add_subcommand(
      "climatology",
      "Average the flux and concentration footprints of runs on one grid, weighted by the jobs "
      "file's column weight when given, into a NetCDF file with their source-area statistics");
  command->add_option("OUT", options->netCdfFile, "NetCDF file to write, OUT.nc")->required();
  command
      ->add_option("RUN_OUTPUTS", options->runOutputs,
                   "text outputs (*_packed.xml) or footprint model data headers (VirtPart_*.ZDX) "
                   "of the runs, one per run")
      ->required();
  command->add_option("--jobs", options->jobsFile,
                      "the jobs file whose runs wrote the outputs; its column weight weights them");
  command->callback([options] { runClimatology(*options); });
}

}  // namespace drovelin::cli
