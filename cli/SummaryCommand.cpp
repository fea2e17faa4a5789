#include "cli/SummaryCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/TextOutputFile.h"
#include "output/tFootprintStatistics.h"

namespace drovelin::cli {

namespace {

struct SummaryOptions {
  std::string outputFile;
  std::string field = "flxFootprint";
  bool json = false;
};

nlohmann::ordered_json optionalNumber(const std::optional<double>& aValue) {
  return aValue ? nlohmann::ordered_json(*aValue) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json summaryJson(const PlacedTextOutput& aOutput, const tOut2D& aField,
                                   const tFootprintStatistics& s, const std::string& aFile) {
  nlohmann::ordered_json json;
  json["file"] = aFile;
  json["field"] = aField.fName;
  json["description"] = aField.fDescription;
  json["empty"] = s.empty();
  json["total"] = s.total;
  json["positive_cells"] = s.positiveCells;
  nlohmann::ordered_json totals = nlohmann::ordered_json::object();
  for (const tOut2D& field : aOutput.output.fOutList) {
    totals[field.fName] = finiteTotal(field);
  }
  json["totals"] = totals;
  json["sensor_m"] = {{"x", s.sensor.x}, {"y", s.sensor.y}, {"z", s.sensor.z}};
  json["upwind_bearing_deg"] = optionalNumber(s.upwindBearing);
  json["true_upwind_bearing_deg"] = optionalNumber(s.trueUpwindBearing);
  json["peak_distance_m"] = optionalNumber(s.peakDistance);
  nlohmann::ordered_json fetches = nlohmann::ordered_json::object();
  for (const tFetch& fetch : s.fetches) fetches[std::to_string(fetch.percent)] = fetch.distance;
  json["fetch_m"] = fetches;
  nlohmann::ordered_json areas = nlohmann::ordered_json::array();
  for (const tSourceAreas::tLevel& level : s.sourceAreas) {
    areas.push_back({{"level", level.percent},
                     {"cells", level.cells},
                     {"area_m2", level.area},
                     {"share", level.share}});
  }
  json["source_areas"] = areas;
  json["profile_bin_m"] = s.binWidth;
  nlohmann::ordered_json profile = nlohmann::ordered_json::array();
  for (const tUpwindBin& bin : s.profile) {
    profile.push_back({{"distance_m", bin.distance}, {"share", bin.share}});
  }
  json["profile"] = profile;
  const tModelPlacement& placement = aOutput.placement;
  json["crs"] =
      placement.georeference
          ? nlohmann::ordered_json("EPSG:" + std::to_string(placement.georeference->epsgCode()))
          : nlohmann::ordered_json(nullptr);
  json["georeference"] = placement.description();
  return json;
}

std::string bearingText(const tFootprintStatistics& s) {
  std::string text = fmt::format("{:.1f} degrees from north in the model frame", *s.upwindBearing);
  if (s.trueUpwindBearing) {
    text += fmt::format(", {:.1f} degrees from true north", *s.trueUpwindBearing);
  } else {
    text += " (the model's rotation is unknown, so no true bearing)";
  }
  return text;
}

std::string summaryText(const PlacedTextOutput& aOutput, const tOut2D& aField,
                        const tFootprintStatistics& s, const std::string& aFile) {
  std::string text = fmt::format("Footprint summary of {}\n", aFile);
  text += fmt::format("Field: {} ({}), total {:.6g} in {} cells with a positive value\n",
                      aField.fName, aField.fDescription, s.total, s.positiveCells);
  text += "Totals:";
  for (const tOut2D& field : aOutput.output.fOutList) {
    text += fmt::format(" {} {:.6g};", field.fName, finiteTotal(field));
  }
  text.back() = '\n';
  text += fmt::format("Sensor (centre of the detector box): x {:g} m, y {:g} m, z {:g} m\n",
                      s.sensor.x, s.sensor.y, s.sensor.z);
  if (s.empty()) {
    text += "The field " + s.emptinessWords() +
            (s.negativeCells == 0 ? ": no particle reached an emitter cell" : "") +
            ", so there is no upwind direction, peak, fetch or source area.\n";
  } else if (!s.upwindBearing) {
    text +=
        "The footprint is centred on the sensor: there is no upwind direction, so no peak "
        "or fetch distance.\n";
  } else {
    text += "Upwind direction (sensor to footprint centroid): " + bearingText(s) + "\n";
    text += fmt::format(
        "Crosswind-integrated footprint along it, in bins of {:g} m: peak at {:.1f} m from the "
        "sensor\n",
        s.binWidth, *s.peakDistance);
    text += "Distance from the sensor holding";
    for (const tFetch& fetch : s.fetches) {
      text += fmt::format(" {} %: {:.1f} m{}", fetch.percent, fetch.distance,
                          fetch.percent == 90 ? "\n" : ";");
    }
  }
  if (!s.empty()) {
    text += "Source areas (the densest cells that together hold the level):\n";
    text += "  level  cells    area_m2  share\n";
    for (const tSourceAreas::tLevel& level : s.sourceAreas) {
      text += fmt::format("  {:3d} % {:6d} {:10.1f} {:5.1f} %\n", level.percent, level.cells,
                          level.area, 100.0 * level.share);
    }
  }
  text += "Georeference: " + aOutput.placement.description() + "\n";
  return text;
}

void runSummary(const SummaryOptions& options) {
  const PlacedTextOutput output = loadPlacedTextOutput(options.outputFile);
  const tOut2D& field = findField(output.output, options.field);
  const tFootprintStatistics statistics =
      footprintStatistics(output.output, field, output.placement.rotation);
  if (options.json) {
    std::cout << summaryJson(output, field, statistics, options.outputFile).dump(2) << '\n';
  } else {
    std::cout << summaryText(output, field, statistics, options.outputFile);
  }
}

}  // namespace

void addSummaryCommand(CLI::App& app) {
  auto options = std::make_shared<SummaryOptions>();
  CLI::App* command = app.add_subcommand(
      "summary",
      "The figures of a footprint field of a text output: sensor, upwind direction, peak and "
      "fetch distances, source areas, totals and the georeference");
  command->add_option("OUTPUT", options->outputFile, "text output file of a run, OUTPUT.xml")
      ->required();
  command->add_option("--field", options->field, "field name")->capture_default_str();
  command->add_flag("--json", options->json, "one JSON object instead of text");
  command->callback([options] { runSummary(*options); });
}

}  // namespace drovelin::cli
