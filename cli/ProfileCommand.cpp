#include "cli/ProfileCommand.h"

#include <iostream>
#include <map>
#include <memory>

#include "cli/TextOutputFile.h"
#include "output/tFootprintProfile.h"
#include "platform/Numbers.h"

namespace drovelin::cli {

namespace {

struct ProfileOptions {
  std::string outputFile;
  std::string field;
  tIntegrationAxis axis = tIntegrationAxis::x;
  double offset = 0.0;
};

void runProfile(const ProfileOptions& options) {
  const tTraOutFile output = loadTextOutput(options.outputFile);
  const tOut2D& field = findField(output, options.field);
  const std::vector<tProfilePoint> points =
      integratedFootprintProfile(output, field, options.axis, options.offset);
  // The profile comes farthest first; a plot reads it along growing distance.
  std::string text = "distance_m,percent\n";
  for (auto point = points.rbegin(); point != points.rend(); ++point) {
    text += platform::formatGeneral(point->distance) + "," +
            platform::formatGeneral(point->percent) + "\n";
  }
  std::cout << text;
}

}  // namespace

void addProfileCommand(CLI::App& app) {
  auto options = std::make_shared<ProfileOptions>();
  CLI::App* command = app.add_subcommand(
      "profile",
      "Integrate a footprint field of a text output across one horizontal axis and print the "
      "profile as CSV: distance from the sensor (m) and percent of the field's total");
  command->add_option("OUTPUT", options->outputFile, "text output file of a run, OUTPUT.xml")
      ->required();
  command->add_option("--field", options->field, "field name, e.g. flxFootprint")->required();
  const std::map<std::string, tIntegrationAxis> axes{{"x", tIntegrationAxis::x},
                                                     {"y", tIntegrationAxis::y}};
  command
      ->add_option("--axis", options->axis,
                   "x: integrate over x, profile along x; y: integrate over y, profile along y")
      ->required()
      ->transform(CLI::CheckedTransformer(axes, CLI::ignore_case));
  command
      ->add_option("--offset", options->offset,
                   "sensor offset, m: every distance moves this much closer, nearer cells drop out")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  command->callback([options] { runProfile(*options); });
}

}  // namespace drovelin::cli
