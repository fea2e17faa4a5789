/*
 * Implements the make-model command, which writes a demo model data pair through
 * DemoModelGenerator. addMakeModelCommand binds each option straight to a field of
 * DemoModelOptions, so the generator's own defaults are the ones shown in help. runMakeModel then
 * checks the output name, maps the preset, copies the friction velocity only when it was given,
 * and turns the generator's invalid_argument into a usage error.
 */
#include "cli/MakeModelCommand.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/NumberForms.h"
#include "modeldata/DemoModelGenerator.h"
#include "modeldata/FileNames.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

namespace {

// Far beyond any demo; a model data set also holds at most 2^31 - 1 cells in all.
constexpr int kMaxCellsPerAxis = 100000;

// frictionVelocity is kept apart from the model options and its option is remembered, so the model
// keeps its own setting unless the flag appears on the command line.
struct MakeModelOptions {
  std::string zdxFile;
  std::string preset = "canyon";
  double frictionVelocity = 0;
  CLI::Option* frictionVelocityOption = nullptr;
  DemoModelOptions model;
};

void runMakeModel(MakeModelOptions& options) {
  // There are no inputs to guard here; an existing file is replaced only if it is a model header.
  requireOutputFile(options.zdxFile, ".ZDX", tFileKind::ModelHeader);
  DemoModelOptions& model = options.model;
  // Any value other than flat, in any letter case, gives the canyon preset; the option check has
  // already limited the choices to these two.
  model.preset = platform::equalsIgnoreCase(options.preset, "flat")
                     ? DemoModelOptions::Preset::Flat
                     : DemoModelOptions::Preset::Canyon;
  // count() is the number of times the option was given, so the default of 0 in this struct never
  // reaches the model.
  if (options.frictionVelocityOption->count() > 0)
    model.frictionVelocity = options.frictionVelocity;
  try {
    DemoModelGenerator::write(options.zdxFile, model);
  } catch (const std::invalid_argument& error) {
    // The generator names the option values that cannot make a model, with their ranges.
    throw UsageError(error.what());
  }
  std::cout << fmt::format("wrote {} and {}: {} preset, {} x {} x {} cells\n", options.zdxFile,
                           changeFileExt(options.zdxFile, ".ZDT"),
                           model.preset == DemoModelOptions::Preset::Flat ? "flat" : "canyon",
                           model.gridsI, model.gridsJ, model.gridsK);
}

}  // namespace

void addMakeModelCommand(CLI::App& app) {
  auto options = std::make_shared<MakeModelOptions>();
  DemoModelOptions& m = options->model;
  CLI::App* command =
      app.add_subcommand("make-model",
                         "Write a demo model data pair (OUT.ZDX and OUT.ZDT) for a neutral surface "
                         "layer, with or without street canyons");
  command->add_option("OUT", options->zdxFile, "the ZDX header to write, OUT.ZDX")->required();
  command
      ->add_option("--preset", options->preset,
                   "canyon: blocks of buildings and emitting "
                   "streets; flat: emitting open ground")
      ->check(CLI::IsMember({"canyon", "flat"}, CLI::ignore_case))
      ->capture_default_str();
  // The lambda holds references to this function's locals and is used only while the options are
  // being added.
  const auto cells = [&](const char* aName, int& aCells, int aMinimum, const char* aDescription) {
    // wholeNumber gets the axis minimum and kMaxCellsPerAxis as its bounds.
    wholeNumber(command->add_option(aName, aCells, aDescription), aMinimum, kMaxCellsPerAxis)
        ->capture_default_str();
  };
  cells("--nx", m.gridsI, DemoModelOptions::kMinColumns, "cells along x");
  cells("--ny", m.gridsJ, DemoModelOptions::kMinColumns, "cells along y");
  cells("--nz", m.gridsK, DemoModelOptions::kMinLayers, "layers");
  // Numbers in any common form; the generator tells values that make no model.
  const auto number = [&](const char* aName, double& aValue, const char* aDescription) {
    // The option is returned so callers can chain further settings on it.
    return decimalNumber(command->add_option(aName, aValue, aDescription));
  };
  number("--dx", m.dx, "cell width along x, m")->capture_default_str();
  number("--dy", m.dy, "cell width along y, m")->capture_default_str();
  number("--dz", m.dz, "height of the lowest layer, m")->capture_default_str();
  number("--stretch", m.verticalStretch,
         "each layer this many times higher than the one below (1 to 2)")
      ->capture_default_str();
  // This option is kept so that --friction-velocity can exclude it: the two ways of setting the
  // wind cannot both be given.
  CLI::Option* windSpeed =
      number("--wind-speed", m.windSpeed10m, "wind speed at 10 m, m/s")->capture_default_str();
  number("--wind-direction", m.windDirection,
         "direction the wind comes from, degrees (270: from the west)")
      ->capture_default_str();
  // No default is captured here, so help shows no value; runMakeModel reads this option's count to
  // tell whether it was given.
  options->frictionVelocityOption = number("--friction-velocity", options->frictionVelocity,
                                           "friction velocity u*, m/s (instead of the wind speed)")
                                        ->excludes(windSpeed);
  number("--roughness", m.roughnessLength, "roughness length z0, m")->capture_default_str();
  number("--building-height", m.buildingHeight, "canyon: building height, m")
      ->capture_default_str();
  number("--building-width", m.buildingWidth, "canyon: block width, m")->capture_default_str();
  number("--street-width", m.streetWidth, "canyon: street width, m")->capture_default_str();
  // The callback captures the shared options, which keeps them alive after this function returns.
  command->callback([options] { runMakeModel(*options); });
}

}  // namespace drovelin::cli
