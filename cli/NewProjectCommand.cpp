#include "cli/NewProjectCommand.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/EstimatorOptions.h"
#include "cli/FileChecks.h"
#include "cli/FileKind.h"
#include "cli/ModelHeader.h"
#include "cli/NumberForms.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "project/u_tTRAFile.h"
#include "run/tNewProject.h"
#include "run/tRunSettings.h"
#include "run/tSimulationRun.h"
#include "transport/tParticleStep.h"

namespace drovelin::cli {

namespace {

struct NewProjectOptions {
  std::string modelFile;
  std::string projectName;
  std::vector<double> box;
  std::int64_t particles = tNewProject::kParticleCount;
  std::int32_t interval = tNewProject::kOutputInterval;
  std::int32_t duration = tNewProject::kDuration;
  EstimatorOptions estimator;
};

std::string absoluteModelPath(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

// Nothing for an estimator without settings; another with the settings its runs will use.
std::string estimatorSummary(const tRunSettings& aSettings) {
  const tEstimatorSettings settings = settingsOf(aSettings.estimatorChoice());
  if (!settings.ageLimit && !settings.subStepFraction) return {};
  std::string summary = fmt::format("; estimator {}", nameOf(aSettings.estimator));
  if (settings.ageLimit) {
    summary += fmt::format(", age limit {} s", platform::formatGeneral(*settings.ageLimit));
  }
  if (settings.subStepFraction) {
    summary += fmt::format(", sub-step {} of the Lagrangian time scale",
                           platform::formatGeneral(*settings.subStepFraction));
  }
  return summary;
}

// The run's own checks, so that a project written here is one a run accepts: the grid, which
// the run's particle step must be able to trace, then the settings. A values file that cannot
// be read yet (a header just converted from a legacy one may still lack it) leaves the box
// unchecked against the model's obstacles and emitters, which the note says.
void checkSettings(const tRunSettings& aSettings, const TZDXFile& aHeader,
                   const std::string& aProjectName) {
  try {
    tParticleStep::checkGridTraceable(tGridGeometry(aHeader));
    tSimulationRun::checkSettings(aSettings, aHeader);
  } catch (const std::invalid_argument& error) {
    throw UsageError("cannot write the project " + aProjectName + ": " + error.what());
  } catch (const platform::IoError& error) {
    std::cerr << "note: the detector box is not checked against the model's obstacles and "
                 "emitters: "
              << error.what() << '\n';
  }
}

void runNewProject(const NewProjectOptions& options) {
  requireFileKind(options.modelFile, tFileKind::ModelHeader);
  requireOutputFile(tTRAFile::projectFileName(options.projectName), tTRAFile::kExtension,
                    tFileKind::Project, {options.modelFile});
  const TZDXFile header = readModelHeader(options.modelFile);
  modelGeometry(options.modelFile, header);  // names the file when its widths make no grid
  tRunSettings settings = tNewProject::settings(absoluteModelPath(options.modelFile), header);
  if (!options.box.empty()) {
    const std::vector<double>& box = options.box;
    settings.detector = {box[0], box[1], box[2], box[3], box[4], box[5]};
  }
  settings.particleCount = options.particles;
  settings.outputInterval = options.interval;
  settings.duration = options.duration;
  options.estimator.applyTo(settings);
  const tTRAFile project = settings.toProject();
  // Checked as a run will read it back: with the box rounded as the project stores it.
  const tRunSettings stored = tRunSettings::fromProject(project);
  checkSettings(stored, header, options.projectName);
  project.SaveToFile(options.projectName);

  const tDetector& box = stored.detector;
  std::cout << fmt::format(
      "wrote {}: box x {} to {}, y {} to {}, z {} to {} m; {} particles, output interval {} s, "
      "duration {} s{}\n",
      tTRAFile::projectFileName(options.projectName), platform::formatGeneral(box.xMin),
      platform::formatGeneral(box.xMax), platform::formatGeneral(box.yMin),
      platform::formatGeneral(box.yMax), platform::formatGeneral(box.zMin),
      platform::formatGeneral(box.zMax), stored.particleCount, stored.outputInterval,
      stored.duration, estimatorSummary(stored));
}

}  // namespace

void addNewProjectCommand(CLI::App& app) {
  auto options = std::make_shared<NewProjectOptions>();
  CLI::App* command = app.add_subcommand(
      "new",
      "Write a new project for a model data file: a 1 m detector box in the middle of the model, "
      "6,000,000 particles, output every 600 s over 1200 s");
  command->add_option("MODEL", options->modelFile, "model data header, MODEL.ZDX")->required();
  command->add_option("-o,--output", options->projectName, "the project to write (.tra added)")
      ->required();
  decimalNumber(command->add_option("--box", options->box,
                                    "detector box in metres: XMIN XMAX YMIN YMAX ZMIN ZMAX, "
                                    "inside the model"))
      ->expected(6);
  wholeNumber(
      command->add_option("--particles", options->particles, "number of particles to trace"), 1,
      tRunSettings::kMaxParticles)
      ->capture_default_str();
  wholeNumber(command->add_option("--interval", options->interval, "output interval, s"), 1,
              tRunSettings::kMaxSeconds)
      ->capture_default_str();
  wholeNumber(command->add_option("--duration", options->duration, "simulated duration, s"), 0,
              tRunSettings::kMaxSeconds)
      ->capture_default_str();
  options->estimator.addTo(*command);
  command->callback([options] { runNewProject(*options); });
}

}  // namespace drovelin::cli
