/*
 * Registers the profile subcommand, which loads a placed text output, finds one named field and
 * prints it as CSV on standard output. runProfile picks one of two paths. offsetProfile integrates
 * across an axis, shifted by the offset, and reverses the farthest-first points. sensorProfile
 * takes the upwind bins from the field's statistics and adds a running cumulative share.
 */
#include "cli/ProfileCommand.h"

#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "cli/CommandError.h"
#include "cli/FieldFigures.h"
#include "cli/NumberForms.h"
#include "cli/TextOutputFile.h"
#include "output/tFootprintProfile.h"
#include "output/tFootprintStatistics.h"
#include "platform/Numbers.h"

namespace drovelin::cli {

namespace {

struct ProfileOptions {
  std::string outputFile;
  std::string field;
  tIntegrationAxis axis = tIntegrationAxis::x;
  // Set while the command is registered; runProfile reads its count, because axis defaults to x
  // and so cannot show whether the user chose it.
  CLI::Option* axisOption = nullptr;
  double offset = 0.0;
  bool fromSensor = false;
};

std::string offsetProfile(const tTraOutFile& aOutput, const tOut2D& aField,
                          const ProfileOptions& aOptions) {
  const std::vector<tProfilePoint> points =
      integratedFootprintProfile(aOutput, aField, aOptions.axis, aOptions.offset);
  // The profile comes farthest first; a plot reads it along growing distance.
  std::string text = "distance_m,percent\n";
  for (auto point = points.rbegin(); point != points.rend(); ++point) {
    text += platform::formatGeneral(point->distance) + "," +
            platform::formatGeneral(point->percent) + "\n";
  }
  return text;
}

std::string sensorProfile(const std::string& aFile, const PlacedTextOutput& aOutput,
                          const tOut2D& aField) {
  const tFootprintStatistics statistics = fieldFigures(aFile, aOutput, aField).statistics;
  if (statistics.empty()) {
    throw CommandError("the field \"" + aField.fName + "\" " + statistics.emptinessWords() +
                       ": there is no upwind direction to follow");
  }
  // An empty bearing means the footprint is centred on the sensor, so there is no direction to bin
  // along.
  if (!statistics.upwindBearing) {
    throw CommandError("the footprint of \"" + aField.fName +
                       "\" is centred on the sensor: there is no upwind direction to follow");
  }
  std::string text = "distance_m,percent,cumulative_percent\n";
  // A running sum of the bins' shares: for shares 0.2 then 0.3 the rows read percent 20,
  // cumulative 20, then percent 30, cumulative 50.
  double cumulative = 0.0;
  for (const tUpwindBin& bin : statistics.profile) {
    cumulative += bin.share;
    // Millimetres are plenty, and spare the reader rounding noise of the direction.
    text += platform::formatFixed(bin.distance, 3) + "," +
            platform::formatGeneral(100.0 * bin.share) + "," +
            platform::formatGeneral(100.0 * cumulative) + "\n";
  }
  return text;
}

void runProfile(const ProfileOptions& options) {
  // --axis is needed only without --from-sensor. CLI11's required() cannot express that, so it is
  // checked here. The flag's excludes already refuse the two together.
  if (!options.fromSensor && options.axisOption->count() == 0) {
    throw UsageError("profile needs --axis x|y, or --from-sensor");
  }
  const PlacedTextOutput output = loadPlacedTextOutput(options.outputFile);
  const tOut2D& field = findField(output.output, options.field);
  // Only the chosen path runs; with --from-sensor the options' axis and offset play no part.
  std::cout << (options.fromSensor ? sensorProfile(options.outputFile, output, field)
                                   : offsetProfile(output.output, field, options));
}

}  // namespace

void addProfileCommand(CLI::App& app) {
  auto options = std::make_shared<ProfileOptions>();
  CLI::App* command = app.add_subcommand(
      "profile",
      "Integrate a footprint field of a text output across one horizontal axis and print the "
      "profile as CSV: distance_m, from the grid's far end less --offset to each cell's lower "
      "edge, and percent of the field's total in that column or row");
  command->add_option("OUTPUT", options->outputFile, "text output file of a run, OUTPUT.xml")
      ->required();
  command->add_option("--field", options->field, "field name, e.g. flxFootprint")->required();
  // Names are matched ignoring case, so X and x both give tIntegrationAxis::x; CheckedTransformer
  // refuses any other word.
  const std::map<std::string, tIntegrationAxis> axes{{"x", tIntegrationAxis::x},
                                                     {"y", tIntegrationAxis::y}};
  options->axisOption =
      command
          ->add_option("--axis", options->axis,
                       "x: integrate over x, profile along x; y: integrate over y, profile along y")
          ->transform(CLI::CheckedTransformer(axes, CLI::ignore_case));
  // The lower bound 0 refuses a negative offset while the upper bound stays infinite, so the range
  // still joins the help.
  CLI::Option* offset =
      decimalNumber(command->add_option("--offset", options->offset,
                                        "sensor offset, m: every distance moves this much "
                                        "closer, nearer cells drop out"),
                    0.0)
          ->capture_default_str();
  // excludes makes CLI11 refuse --from-sensor given with --axis or --offset, as the sensor path
  // uses neither.
  command
      ->add_flag("--from-sensor", options->fromSensor,
                 "integrate across the upwind direction instead (from the sensor toward the "
                 "footprint's centroid, whatever the wind): distance_m of the bin's centre from "
                 "the sensor (negative downwind), percent of the field's total per bin of one "
                 "cell width, cumulative_percent")
      ->excludes(options->axisOption)
      ->excludes(offset);
  // The callback holds the shared options, so they outlive this function and carry the parsed
  // values when CLI11 calls it.
  command->callback([options] { runProfile(*options); });
}

}  // namespace drovelin::cli
