/*
 * Builds the readable header text that info prints. Each subject is one line whose label is padded
 * to 17 columns. Grid extents are summed from the cell widths, and cell widths are summarised as a
 * range. The variables come last, with their units.
 */
#include "cli/HeaderSummary.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

namespace drovelin::cli {

namespace {

// Values outside the four named states fall out of the switch and read as "unknown".
const char* stateName(tSimFileState state) {
  switch (state) {
    case fsNormal:
      return "normal";
    case fsCheck:
      return "check";
    case fsInitialisation:
      return "initialisation";
    case fsPanicDump:
      return "panic dump";
  }
  return "unknown";
}

// Maps the numeric filetype to a name; the caller prints the number beside the name, so an unknown
// type still shows its value.
const char* typeName(std::int8_t filetype) {
  switch (filetype) {
    case 1:
      return "2-D";
    case 2:
      return "3-D";
    case 3:
      return "facade";
    default:
      return "unknown";
  }
}

// "2 m (all 40 equal)" or "2 .. 7.59 m (20 cells)".
std::string sizesText(const std::vector<float>& sizes) {
  if (sizes.empty()) return "none";
  // For example, {2, 2, 7.59} gives "2 .. 7.59 m (3 cells)", and {2, 2} gives "2 m (all 2 equal)".
  const auto [smallest, largest] = std::ranges::minmax(sizes);
  if (smallest == largest) return fmt::format("{} m (all {} equal)", smallest, sizes.size());
  return fmt::format("{} .. {} m ({} cells)", smallest, largest, sizes.size());
}

// The extent in metres, summed in double precision in index order like every reader does.
double extent(const std::vector<float>& sizes, std::int32_t cells) {
  // The cell count is clamped to the widths on hand: a negative count sums nothing, and with
  // widths {2, 2, 3} and 5 cells the extent is 7.
  const auto count =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(cells, 0)), 0, sizes.size());
  return std::accumulate(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
}

void line(std::string& out, std::string_view label, std::string_view value) {
  out += fmt::format("{:<17} {}\n", label, value);
}

}  // namespace

std::string headerSummary(const TZDXFile& h) {
  std::string out;
  line(out, "Header", h.InfoFilename);
  line(out, "Values file", h.DataFilename);
  line(out, "Title", h.Title);
  line(out, "Project", h.projectname);
  line(out, "Simulation",
       fmt::format("{} on {} at {} (time value {})", h.SimBaseID, h.simdate, h.simtime,
                   h.TimeInfo.timevalue));
  line(out, "Content",
       fmt::format("{} ({}), {} data (type {}), state {}, time series {}", h.ContentAsShortID(),
                   static_cast<int>(h.fileContent), typeName(h.filetype), h.filetype,
                   stateName(h.SimFileState), h.canBuiltTimeSeries ? "possible" : "not possible"));
  line(out, "Grid",
       fmt::format("{} x {} x {} cells, {} x {} x {} m, {}-D, layer 0 at the {}", h.GridsI,
                   h.GridsJ, h.GridsK, extent(h.sizedx, h.GridsI), extent(h.sizedy, h.GridsJ),
                   extent(h.sizedz, h.GridsK), h.SpatialDimensions,
                   h.zZeroAtTop ? "top" : "ground"));
  line(out, "Cell sizes x", sizesText(h.sizedx));
  line(out, "Cell sizes y", sizesText(h.sizedy));
  line(out, "Cell sizes z", sizesText(h.sizedz));
  line(out, "Location",
       fmt::format("{}, lat {}, lon {}, UTM zone {} x {} y {}", h.Locationname, h.Georef_Lat,
                   h.Georef_Lon, h.GeorefXY_UTMZone, h.Georef_x, h.Georef_y));
  line(out, "Model rotation", fmt::format("{}", h.ModelRotation));
  line(out, "Sun position", fmt::format("{}", h.Sunposition));
  line(out, "Wind inflow", fmt::format("{}", h.WindInflow));
  line(out, "Model version", fmt::format("{} (file version {})", h.Modelversion, h.fileversion));
  line(out, "Simulation GUID", h.SimGUID);
  line(out, "Variables", fmt::format("{}, {} value(s) per cell", h.numberVars, h.DataPerVariable));
  // No more names are listed than numberVars says, and a negative count lists none; a name without
  // a unit gets no parentheses.
  const std::size_t shown =
      std::min(h.nameVars.size(), static_cast<std::size_t>(std::max(h.numberVars, 0)));
  for (std::size_t v = 0; v < shown; ++v) {
    const std::string unit = v < h.UnitVars.size() ? h.UnitVars[v] : std::string();
    out += fmt::format("  {:>3}  {:<40} {}\n", v, h.nameVars[v],
                       unit.empty() ? std::string() : "(" + unit + ")");
  }
  return out;
}

}  // namespace drovelin::cli
