/*
 * Registers the "summary" subcommand and builds its report. When that command is chosen, CLI11
 * fills a shared SummaryOptions and the callback runs runSummary. runSummary loads the file
 * through loadPlacedTextOutput (an XML text output or a footprint NetCDF file), finds the
 * requested field and computes its tFootprintFigures once. It then prints either one JSON object
 * (summaryJson) or a text report (summaryText). Both renderings read the same figures and their
 * statistics, so a new figure usually has to be added to both. Absent values appear as JSON null
 * or as words such as "beyond the model".
 */
#include "cli/SummaryCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/FieldFigures.h"
#include "cli/TextOutputFile.h"
#include "output/tFieldVocabulary.h"
#include "output/tFootprintStatistics.h"

namespace drovelin::cli {

namespace {

// Written by CLI11 while parsing. field starts as the flux footprint's stored name, which --help
// shows through capture_default_str.
struct SummaryOptions {
  std::string outputFile;
  std::string field = "flxFootprint";
  bool json = false;
};

// An absent figure becomes JSON null rather than a missing key, so each key it is used for stays
// present whether or not the figure could be computed.
nlohmann::ordered_json optionalNumber(const std::optional<double>& aValue) {
  return aValue ? nlohmann::ordered_json(*aValue) : nlohmann::ordered_json(nullptr);
}

// Error lists may be shorter than the levels they go with, and an index past their end gives no
// error instead of reading out of range. For example, with three fetch levels and two errors, n =
// 2 gives nullopt, which is written as null.
std::optional<double> errorAt(const std::vector<std::optional<double>>& aErrors, std::size_t n) {
  return n < aErrors.size() ? aErrors[n] : std::nullopt;
}

// ordered_json keeps insertion order, so the keys appear in exactly the order they are assigned
// below.
nlohmann::ordered_json summaryJson(const PlacedTextOutput& aOutput, const tOut2D& aField,
                                   const tFootprintFigures& f, const std::string& aFile) {
  const tFootprintStatistics& s = f.statistics;
  nlohmann::ordered_json json;
  json["file"] = aFile;
  json["field"] = aField.fName;
  json["description"] = aField.fDescription;
  json["empty"] = s.empty();
  json["total"] = s.total;
  json["total_standard_error"] = optionalNumber(f.totalError);
  json["positive_cells"] = s.positiveCells;
  json["negative_cells"] = s.negativeCells;
  // Estimator, arrivals and captured share are written only for the flux footprint; for other
  // fields these keys are left out, not set to null.
  if (isFluxFootprint(aField)) {
    json["estimator"] =
        f.estimator.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.estimator);
    json["arrivals"] = f.arrivals;
    json["captured_share"] = optionalNumber(f.capturedShare);
    json["captured_share_standard_error"] = optionalNumber(f.capturedShareError);
  }
  // Starts as an explicit object so that an output with no fields still yields {} rather than
  // null.
  nlohmann::ordered_json totals = nlohmann::ordered_json::object();
  // Lists the totals of every field in the output, not only the chosen one; if two fields share a
  // name, the later one overwrites the earlier.
  for (const tOut2D& field : aOutput.output.fOutList) {
    totals[field.fName] = finiteTotal(field);
  }
  json["totals"] = totals;
  json["sensor_m"] = {{"x", s.sensor.x}, {"y", s.sensor.y}, {"z", s.sensor.z}};
  json["upwind_bearing_deg"] = optionalNumber(s.upwindBearing);
  json["true_upwind_bearing_deg"] = optionalNumber(s.trueUpwindBearing);
  json["peak_distance_m"] = optionalNumber(s.peakDistance);
  json["peak_distance_standard_error_m"] = optionalNumber(f.peakError);
  nlohmann::ordered_json fetches = nlohmann::ordered_json::object();
  nlohmann::ordered_json fetchErrors = nlohmann::ordered_json::object();
  // Fetch distances are keyed by their percent as a string (for example "80"), and their errors
  // are keyed the same way by the same index.
  for (std::size_t n = 0; n < s.fetches.size(); ++n) {
    const std::string level = std::to_string(s.fetches[n].percent);
    fetches[level] = optionalNumber(s.fetches[n].distance);
    fetchErrors[level] = optionalNumber(errorAt(f.fetchErrors, n));
  }
  json["fetch_m"] = fetches;
  json["fetch_standard_error_m"] = fetchErrors;
  nlohmann::ordered_json areas = nlohmann::ordered_json::array();
  for (std::size_t n = 0; n < s.sourceAreas.size(); ++n) {
    const tSourceAreas::tLevel& level = s.sourceAreas[n];
    // A level that was not reached still reports its cell count and share, but its area is null.
    areas.push_back({{"level", level.percent},
                     {"reached", level.reached},
                     {"cells", level.cells},
                     {"area_m2", level.reached ? nlohmann::ordered_json(level.area)
                                               : nlohmann::ordered_json(nullptr)},
                     {"area_standard_error_m2", optionalNumber(errorAt(f.areaErrors, n))},
                     {"share", level.share}});
  }
  json["source_areas"] = areas;
  json["particles_for_2_percent_error_of_80_percent_fetch"] =
      optionalNumber(f.particlesForTwoPercentAt80());
  // For other fields "trust" is an empty array, so its type stays an array in every output.
  json["trust"] = isFluxFootprint(aField) ? nlohmann::ordered_json(trustStatements(f))
                                          : nlohmann::ordered_json::array();
  json["profile_bin_m"] = s.binWidth;
  nlohmann::ordered_json profile = nlohmann::ordered_json::array();
  for (const tUpwindBin& bin : s.profile) {
    profile.push_back({{"distance_m", bin.distance}, {"share", bin.share}});
  }
  json["profile"] = profile;
  const tModelPlacement& placement = aOutput.placement;
  // With a georeference this is "EPSG:" followed by its code; without one it is null.
  json["crs"] =
      placement.georeference
          ? nlohmann::ordered_json("EPSG:" + std::to_string(placement.georeference->epsgCode()))
          : nlohmann::ordered_json(nullptr);
  json["georeference"] = placement.description();
  return json;
}

// Precondition: s.upwindBearing must hold a value because it is dereferenced unconditionally.
// summaryText calls this only in the branch where the bearing exists.
std::string bearingText(const tFootprintStatistics& s) {
  std::string text = fmt::format("{:.1f} degrees from north in the model frame", *s.upwindBearing);
  if (s.trueUpwindBearing) {
    text += fmt::format(", {:.1f} degrees from true north", *s.trueUpwindBearing);
  } else {
    text += " (the model's rotation is unknown, so no true bearing)";
  }
  return text;
}

// " ± E" with the precision of the value, when there is an error.
std::string plusMinus(const std::optional<double>& aError, int aDecimals) {
  // The nested precision {:.{}f} takes aDecimals as the number of decimals, so an error of 2.345
  // with 1 decimal gives " ± 2.3", and no error gives an empty string.
  return aError ? fmt::format(" ± {:.{}f}", *aError, aDecimals) : std::string();
}

// "  flux_footprint (flxFootprint) 0.7: share of ..." with what the total is and its unit; a
// field of another program by its name alone.
std::string totalLine(const tOut2D& aField) {
  // A field the vocabulary knows is printed with its long and short names and what its total
  // means; any other field is printed with its stored name and total only.
  const std::optional<tFieldTerms> terms = fieldTerms(aField.fName);
  if (!terms) return fmt::format("  {} {:.6g}\n", aField.fName, finiteTotal(aField));
  return fmt::format("  {} ({}) {:.6g}: {}\n", terms->name, terms->shortName, finiteTotal(aField),
                     terms->total);
}

std::string distanceText(const std::optional<double>& aDistance,
                         const std::optional<double>& aError) {
  // An absent distance means the cumulative level lies beyond the model's edge.
  if (!aDistance) return "beyond the model";
  return fmt::format("{:.1f}{} m", *aDistance, plusMinus(aError, 1));
}

std::string summaryText(const PlacedTextOutput& aOutput, const tOut2D& aField,
                        const tFootprintFigures& f, const std::string& aFile) {
  const tFootprintStatistics& s = f.statistics;
  std::string text = fmt::format("Footprint summary of {}\n", aFile);
  text += fmt::format(
      "Field: {} ({}), total {:.6g}{} in {} cells with a positive value and {} with a negative "
      "one\n",
      aField.fName, aField.fDescription, s.total, plusMinus(f.totalError, 6), s.positiveCells,
      s.negativeCells);
  text += "Totals over the model's columns:\n";
  for (const tOut2D& field : aOutput.output.fOutList) text += totalLine(field);
  text += fmt::format("Sensor (centre of the detector box): x {:g} m, y {:g} m, z {:g} m\n",
                      s.sensor.x, s.sensor.y, s.sensor.z);
  // The share is stored as a fraction and printed as a percent: 0.734 becomes "73.4 %". Its error
  // is shown only when one exists.
  if (f.capturedShare) {
    text += fmt::format(
        "Share of the whole footprint inside the model (the footprint of every floor and roof "
        "in it): {:.1f} %{}\n",
        100.0 * *f.capturedShare,
        f.capturedShareError ? fmt::format(" ± {:.1f} %", 100.0 * *f.capturedShareError) : "");
  }
  // These three cases exclude each other: the field is empty, the footprint has no upwind
  // direction, or the direction, peak and fetches are all reported.
  if (s.empty()) {
    text += "The field " + s.emptinessWords() +
            (s.positiveCells == 0 && s.negativeCells == 0 ? ": no particle reached an emitter cell"
                                                          : "") +
            ", so there is no upwind direction, peak, fetch or source area.\n";
  } else if (!s.upwindBearing) {
    text +=
        "The footprint is centred on the sensor: there is no upwind direction, so no peak "
        "or fetch distance.\n";
  } else {
    text += "Upwind direction (sensor to footprint centroid): " + bearingText(s) + "\n";
    text += fmt::format(
        "Crosswind-integrated footprint along it, in bins of {:g} m: peak at {} from the sensor "
        "(smoothed over {:.1f} m)\n",
        s.binWidth, distanceText(s.peakDistance, f.peakError), s.peakSmoothing);
    text += "Distance from the sensor holding";
    // Fetch levels are separated by ";" and the last one ends the line.
    for (std::size_t n = 0; n < s.fetches.size(); ++n) {
      text += fmt::format(" {} %: {}{}", s.fetches[n].percent,
                          distanceText(s.fetches[n].distance, errorAt(f.fetchErrors, n)),
                          n + 1 == s.fetches.size() ? "\n" : ";");
    }
  }
  // The source-area table appears only for a non-empty field. An unreached level prints "beyond
  // the model" in place of a row.
  if (!s.empty()) {
    text +=
        "Source areas (the densest cells that together hold the level of the whole footprint):\n";
    text += "  level  cells    area_m2       ± m2  share\n";
    for (std::size_t n = 0; n < s.sourceAreas.size(); ++n) {
      const tSourceAreas::tLevel& level = s.sourceAreas[n];
      if (!level.reached) {
        text += fmt::format("  {:3d} %  beyond the model\n", level.percent);
        continue;
      }
      const std::optional<double> error = errorAt(f.areaErrors, n);
      // The column widths line up with the header row above. A missing area error is printed as
      // "-".
      text +=
          fmt::format("  {:3d} % {:6d} {:10.1f} {:>10} {:5.1f} %\n", level.percent, level.cells,
                      level.area, error ? fmt::format("{:.1f}", *error) : "-", 100.0 * level.share);
    }
  }
  // This line is printed only when the particle estimate can be computed.
  if (const std::optional<double> particles = f.particlesForTwoPercentAt80()) {
    text += fmt::format(
        "Particles for a standard error of 2 % on the 80 % distance: about {:.2g} (this run "
        "released {})\n",
        *particles, f.particlesReleased);
  }
  if (isFluxFootprint(aField)) {
    for (const std::string& statement : trustStatements(f)) text += statement + "\n";
  }
  text += "Georeference: " + aOutput.placement.description() + "\n";
  return text;
}

// Loading or field lookup throws CommandError on failure, and this happens before anything is
// printed, so a failed summary writes nothing to standard output.
void runSummary(const SummaryOptions& options) {
  const PlacedTextOutput output = loadPlacedTextOutput(options.outputFile);
  const tOut2D& field = findField(output.output, options.field);
  const tFootprintFigures figures = fieldFigures(options.outputFile, output, field);
  if (options.json) {
    std::cout << summaryJson(output, field, figures, options.outputFile).dump(2) << '\n';
  } else {
    std::cout << summaryText(output, field, figures, options.outputFile);
  }
}

}  // namespace

// The options live in a shared_ptr so that the callback lambda owns the same object CLI11 writes
// into, and that object outlives this function.
void addSummaryCommand(CLI::App& app) {
  auto options = std::make_shared<SummaryOptions>();
  CLI::App* command = app.add_subcommand(
      "summary",
      "The figures of a footprint field of a text output: sensor, upwind direction, peak and "
      "fetch distances, source areas, totals and the georeference; for the flux footprint with "
      "their standard errors and the share of the footprint the model holds, from the NetCDF "
      "file of the same interval beside it");
  command->add_option("OUTPUT", options->outputFile, "text output file of a run, OUTPUT.xml")
      ->required();
  command->add_option("--field", options->field, "field name")->capture_default_str();
  command->add_flag("--json", options->json, "one JSON object instead of text");
  // CLI11 invokes this only after parsing, and only when the summary subcommand was chosen.
  command->callback([options] { runSummary(*options); });
}

}  // namespace drovelin::cli
