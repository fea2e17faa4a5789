/*
 * Writes a demo model as a values file plus a header that describes it. DemoModelGenerator::write
 * builds the DemoAtmosphere first and creates the folder. It then streams every variable of
 * kVariables into the ZDT file, and only after that writes the ZDX header that names it.
 * kVariables ties each output variable's name to a DemoCell field through a member pointer, so
 * header names and value order come from one table. The simulation identifier is derived from the
 * options alone, so the same options give the same identifier.
 */
#include "modeldata/DemoModelGenerator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "modeldata/DemoAtmosphere.h"
#include "modeldata/FileNames.h"
#include "modeldata/ZDTStreamWriter.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/IoError.h"

namespace drovelin {

namespace {

struct DemoVariable {
  const char* name;  // with its unit, as the model names its output
  // A member pointer, read as cell.*field for every cell when the values are written.
  double DemoCell::*field;
};

// The model's atmosphere output in its order: the particle transport reads the object codes
// at 0, the wind at 1 to 3, TKE at 13, dissipation at 14 and the emitter values at 22.
constexpr std::array<DemoVariable, 25> kVariables = {{
    {"Objects ( )", &DemoCell::objectCode},
    {"Flow u (m/s)", &DemoCell::u},
    {"Flow v (m/s)", &DemoCell::v},
    {"Flow w (m/s)", &DemoCell::w},
    {"Wind Speed (m/s)", &DemoCell::speed},
    {"Wind Speed Change (%)", &DemoCell::speedChange},
    {"Wind Direction (deg)", &DemoCell::direction},
    {"Pressure Perturbation (Pa)", &DemoCell::pressurePerturbation},
    {"Air Temperature (K)", &DemoCell::airTemperature},
    {"Air Temperature Delta (K)", &DemoCell::temperatureDelta},
    {"Air Temperature Change (K/h)", &DemoCell::temperatureChange},
    {"Spec. Humidity (g/kg)", &DemoCell::specificHumidity},
    {"Relative Humidity (%)", &DemoCell::relativeHumidity},
    {"TKE (m2/m3)", &DemoCell::tke},
    {"Dissipation (m3/m3)", &DemoCell::dissipation},
    {"Vertical Exchange Coef. Impuls (m2/s)", &DemoCell::exchangeCoefficient},
    {"Horizontal Exchange Coef. Impuls (m2/s)", &DemoCell::exchangeCoefficient},
    {"Absolute LAD (m2/m3)", &DemoCell::leafAreaDensity},
    {"Direct SW Radiation (W/m2)", &DemoCell::directShortwave},
    {"Diffuse SW Radiation (W/m2)", &DemoCell::diffuseShortwave},
    {"Reflected SW Radiation (W/m2)", &DemoCell::reflectedShortwave},
    {"Temperature Flux (K*m/s)", &DemoCell::temperatureFlux},
    {"Vapour Flux (g/kg*m/s)", &DemoCell::vapourFlux},
    {"Local Mixing Length (m)", &DemoCell::mixingLength},
    {"Air Pressure (hPa)", &DemoCell::airPressure},
}};

bool isCanyon(const DemoModelOptions& options) {
  return options.preset == DemoModelOptions::Preset::Canyon;
}

// A stable identifier per set of options, so the same options give the same files.
std::string simulationGuid(const DemoModelOptions& o) {
  // Every option that shapes the model is printed into one line, with an absent friction velocity
  // printed as −1, so changing any of them changes the text.
  const std::string text =
      fmt::format("{} {} {} {} {} {} {} {} {} {} {} {} {} {} {}", isCanyon(o), o.gridsI, o.gridsJ,
                  o.gridsK, o.dx, o.dy, o.dz, o.verticalStretch, o.windSpeed10m, o.windDirection,
                  o.frictionVelocity.value_or(-1), o.roughnessLength, o.buildingHeight,
                  o.buildingWidth, o.streetWidth);
  // Two 64-bit hashes with different seeds and steps run over the same bytes to give 128 bits.
  std::uint64_t low = 14695981039346656037ull, high = 0x9E3779B97F4A7C15ull;
  for (unsigned char c : text) {
    low = (low ^ c) * 1099511628211ull;
    high = (high ^ c) * 0x100000001B3ull + 0x632BE59BD9B4E019ull;
  }
  // The 32 hex digits are grouped 8-4-4-4-12: all 64 bits of high, then the top 16 and bottom 48
  // bits of low.
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xFFFF,
                     high & 0xFFFF, low >> 48, low & 0xFFFFFFFFFFFFull);
}

TZDXFile demoHeader(const DemoModelOptions& options, const DemoAtmosphere& atmosphere,
                    const std::string& valuesFile) {
  TZDXFile h;
  h.DataFilename = valuesFile;
  h.filetype = 2;  // three-dimensional
  h.fileContent = fcAtmosphere;
  h.canBuiltTimeSeries = true;
  h.SimBaseID = isCanyon(options) ? "DrovelinDemo_canyon" : "DrovelinDemo_flat";
  h.SimFileState = fsNormal;
  h.SpatialDimensions = 3;
  h.GridsI = options.gridsI;
  h.GridsJ = options.gridsJ;
  h.GridsK = options.gridsK;
  // Columns and rows each have one uniform size. Layer sizes come from the atmosphere: the same
  // single-precision values its midpoints were built from.
  h.sizedx.assign(options.gridsI, static_cast<float>(options.dx));
  h.sizedy.assign(options.gridsJ, static_cast<float>(options.dy));
  h.sizedz = atmosphere.layerThicknesses();
  // 25 variables; the vertical and horizontal exchange coefficients both read the same field.
  h.numberVars = static_cast<std::int32_t>(kVariables.size());
  h.DataPerVariable = 1;
  for (const DemoVariable& variable : kVariables) h.nameVars.emplace_back(variable.name);
  // Units stay empty because each variable's name already carries its unit.
  h.UnitVars.assign(kVariables.size(), {});
  h.zZeroAtTop = false;
  h.Title =
      isCanyon(options) ? "Drovelin demo: street canyon" : "Drovelin demo: flat surface layer";
  h.simdate = "23.06.2015";
  h.simtime = "14:00:00";
  h.projectname = "Drovelin demo";
  h.Modelversion = "Drovelin demo model generator";
  h.SimGUID = simulationGuid(options);
  h.LicenseHolder = "Drovelin demo";
  h.Georef_Lat = 52.52f;
  h.Georef_Lon = 13.40f;
  h.GeorefXY_UTMZone = 33;
  h.Georef_x = 391000.0f;
  h.Georef_y = 5820000.0f;
  h.Locationname = "Drovelin demo site";
  h.ModelRotation = 0.0f;
  h.Sunposition = 53.0f;  // solar elevation, degrees, at 14:00 on 23 June at 52.5 degrees north
  h.WindInflow = static_cast<float>(options.windDirection);
  return h;
}

void writeValues(const std::string& valuesFile, const DemoModelOptions& options,
                 const DemoAtmosphere& atmosphere) {
  const TZDTFile::Grid grid{options.gridsI, options.gridsJ, options.gridsK};
  ZDTStreamWriter writer(valuesFile, grid, static_cast<std::int32_t>(kVariables.size()));
  // One buffer holds a single variable for the whole grid and is reused for each variable.
  std::vector<float> values(static_cast<std::size_t>(grid.layerSize()));
  for (const DemoVariable& variable : kVariables) {
    std::size_t n = 0;
    // k is outermost and i innermost, so i varies fastest in the file: the value index is (k ·
    // gridsJ + j) · gridsI + i.
    for (int k = 0; k < grid.k; ++k) {
      for (int j = 0; j < grid.j; ++j) {
        for (int i = 0; i < grid.i; ++i) {
          values[n++] = static_cast<float>(atmosphere.cell(i, j, k).*variable.field);
        }
      }
    }
    writer.appendVariable(values);
  }
  writer.commit();
}

}  // namespace

void DemoModelGenerator::write(const std::filesystem::path& zdxPath,
                               const DemoModelOptions& options) {
  // Building the atmosphere first validates the options, so invalid ones throw before any folder
  // or file is created.
  const DemoAtmosphere atmosphere(options);
  const std::string header = zdxPath.string();
  // The values file shares the header's name, with the extension .ZDT.
  const std::string valuesFile = changeFileExt(header, ".ZDT");
  if (zdxPath.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(zdxPath.parent_path(), error);
    if (error) {
      throw platform::IoError(zdxPath.parent_path(), "cannot create folder: " + error.message());
    }
  }
  // Values first: a header never points at values that were not written.
  writeValues(valuesFile, options, atmosphere);
  demoHeader(options, atmosphere, valuesFile).WriteFile(header);
}

}  // namespace drovelin
