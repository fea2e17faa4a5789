#include "cli/ClimatologyCommand.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/FootprintPairContent.h"
#include "cli/TextOutputFile.h"
#include "output/tFootprintClimatology.h"
#include "output/tFootprintNetCdf.h"
#include "output/tIntervalFiles.h"
#include "platform/AsciiCase.h"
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

// The footprints of a footprint model data pair, with its cells, and where its model lies.
tClimatologyRun runOfPair(const std::string& aHeaderFile, tModelPlacement& aPlacement) {
  tFootprintNetCdfContent pair = footprintPairContent(aHeaderFile);
  aPlacement = pair.placement;
  return {.file = aHeaderFile,
          .dx = pair.dx,
          .dy = pair.dy,
          .dz = pair.dz,
          .fluxFootprintColumns = std::move(pair.fluxFootprintColumns),
          .concentrationFootprintColumns = std::move(pair.concentrationFootprintColumns),
          .sourceLocationColumns = std::move(pair.sourceLocationColumns),
          .fluxFootprintCells = std::move(pair.fluxFootprintCells),
          .concentrationFootprintCells = std::move(pair.concentrationFootprintCells),
          .sourceLocationCells = std::move(pair.sourceLocationCells),
          .detector = pair.detector,
          .modelTime = pair.modelTime,
          .particlesReleased = pair.particlesReleased};
}

// The footprints of a text output, per column only; the particles released come from the run
// log through the interval's footprint pair when it lies beside the text output.
tClimatologyRun runOfTextOutput(const std::string& aTextOutput, tModelPlacement& aPlacement) {
  const PlacedTextOutput text = loadPlacedTextOutput(aTextOutput);
  aPlacement = text.placement;
  const tTraOutFile& output = text.output;
  tClimatologyRun run{.file = aTextOutput,
                      .dx = output.fdx,
                      .dy = output.fdy,
                      .dz = output.fdz,
                      .fluxFootprintColumns = findField(output, "flxFootprint").fData,
                      .concentrationFootprintColumns = findField(output, "conFootprint").fData,
                      .sourceLocationColumns = findField(output, "srcLocation").fData,
                      .detector = output.fDetector,
                      .modelTime = output.fSimTime};
  const std::optional<tIntervalFiles> files = tIntervalFiles::ofTextOutput(aTextOutput);
  if (files && !files->footprintHeader.empty()) {
    run.particlesReleased = footprintPairContent(files->footprintHeader.string()).particlesReleased;
  }
  return run;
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
  std::string line = aField.variable + ":";
  if (aField.statistics.empty()) return line + " empty";
  line += " total " + platform::formatGeneral(aField.statistics.total);
  for (const tSourceAreas::tLevel& level : aField.statistics.sourceAreas) {
    if (level.percent != 50 && level.percent != 80) continue;
    line += fmt::format(", {} % source area {} m2 in {} cells", level.percent,
                        platform::formatGeneral(level.area), level.cells);
  }
  if (aField.statistics.peakDistance) {
    line += ", peak " + platform::formatGeneral(*aField.statistics.peakDistance) + " m upwind";
  }
  return line;
}

void runClimatology(const ClimatologyOptions& options) {
  std::optional<tBatchJobs> jobs;
  if (options.jobsFile) jobs = tBatchJobs::read(*options.jobsFile);
  std::vector<tClimatologyRun> runs;
  tModelPlacement placement;
  std::string weights;
  for (const std::string& file : options.runOutputs) {
    tModelPlacement runPlacement;
    runs.push_back(platform::equalsIgnoreCase(fs::path(file).extension().string(), ".ZDX")
                       ? runOfPair(file, runPlacement)
                       : runOfTextOutput(file, runPlacement));
    if (runs.size() == 1) placement = runPlacement;
    runs.back().weight = weightOf(file, jobs, options.jobsFile.value_or(""));
    weights += (weights.empty() ? "" : ", ") + platform::formatGeneral(runs.back().weight);
  }
  tFootprintNetCdfContent content;
  try {
    content = footprintClimatology(runs, placement.rotation);
  } catch (const std::invalid_argument& error) {
    throw CommandError(error.what());
  }
  content.placement = placement;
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
