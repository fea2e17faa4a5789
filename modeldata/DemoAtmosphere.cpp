/*
 * Builds the demo model's atmosphere from the options in a fixed order. The constructor checks the
 * options, lays out layer thicknesses and midpoints, and derives the friction velocity and the
 * normalised wind direction. It then sorts every column into one of four kinds and finally fills
 * one profile of cells per kind. openAir and streetAir set a cell's wind speed, turbulence, mixing
 * length and radiation, and completeCell derives the remaining fields from those. cell() looks up
 * a column's kind and returns the stored cell of that kind and level, so the whole grid costs only
 * four profiles.
 */
#include "modeldata/DemoAtmosphere.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/SaturatingProduct.h"

namespace drovelin {

namespace {

constexpr double kKarman = 0.4;
constexpr double kCmu = 0.09;  // ratio of shear stress to TKE squared in the neutral surface layer
constexpr double kAirDensity = 1.2;             // kg/m3
constexpr double kSurfaceTemperature = 293.15;  // K, a warm afternoon
constexpr double kDryAdiabaticLapse = 0.0098;   // K/m: neutral layering
constexpr double kTemperatureTrend = 0.2;       // K/h in the early afternoon
constexpr double kHumidityAt10m = 8.0;          // g/kg
constexpr double kMinimumHumidity = 1.0;        // g/kg
constexpr double kGroundVapourFlux = 0.05;      // g/kg*m/s from the emitting surfaces
constexpr double kGroundHeatFlux = 0.02;        // K*m/s
constexpr double kDirectShortwave = 700.0;      // W/m2
constexpr double kDiffuseShortwave = 110.0;     // W/m2
constexpr double kAlbedo = 0.2;

// In the streets below roof height the wind falls off exponentially towards the ground
// (canopy attenuation), the turbulence is stronger and eddies are no larger than the street.
constexpr double kCanopyAttenuation = 1.5;
constexpr double kStreetTurbulenceFactor = 1.5;
constexpr double kStreetWarming = 0.8;  // K at the ground, none at roof height
constexpr double kStreetSunlitFraction = 0.5;

constexpr double kEmitterCode = 11;
constexpr double kBuildingCode = 1;
constexpr double kRoofCode = 2;

void require(bool condition, const std::string& reason) {
  if (!condition) throw std::invalid_argument(reason);
}

// Uses a given friction velocity as it is; otherwise it inverts the log profile at 10 m. Example:
// 3 m/s at 10 m over a roughness of 0.1 m gives 0.4 × 3 / ln 100 ≈ 0.26 m/s.
double frictionVelocityOf(const DemoModelOptions& o) {
  if (o.frictionVelocity) {
    require(*o.frictionVelocity > 0,
            fmt::format("the friction velocity must be positive, not {}", *o.frictionVelocity));
    return *o.frictionVelocity;
  }
  require(o.windSpeed10m > 0,
          fmt::format("the wind speed at 10 m must be positive, not {}", o.windSpeed10m));
  // Keeps ln(10 / z0) positive. The earlier check against the lowest midpoint allows a z0 of 10 m
  // or more when that midpoint lies higher.
  require(o.roughnessLength < 10.0, "the roughness length must be below 10 m");
  return kKarman * o.windSpeed10m / std::log(10.0 / o.roughnessLength);
}

double saturationVapourPressure(double temperatureK) {
  const double celsius = temperatureK - 273.15;
  return 6.112 * std::exp(17.67 * celsius / (celsius + 243.5));  // hPa (Bolton)
}

double pressureAt(double z) {
  // Pressure in hPa at height z: 1013.25 at the ground, falling with height.
  return 1013.25 * std::pow(1.0 - 2.25577e-5 * z, 5.25588);
}

// With tke = u*² / √Cmu this reduces to u*³ / l, and with l = κz to the surface-layer dissipation
// u*³ / (κz).
double dissipationOf(double tke, double mixingLength) {
  return std::pow(kCmu, 0.75) * std::pow(tke, 1.5) / mixingLength;
}

}  // namespace

DemoAtmosphere::DemoAtmosphere(const DemoModelOptions& options) : gridsI_(options.gridsI) {
  constexpr int kMinColumns = DemoModelOptions::kMinColumns;
  require(options.gridsI >= kMinColumns && options.gridsJ >= kMinColumns &&
              options.gridsK >= DemoModelOptions::kMinLayers,
          fmt::format("the grid needs at least {} x {} x {} cells, not {} x {} x {}", kMinColumns,
                      kMinColumns, DemoModelOptions::kMinLayers, options.gridsI, options.gridsJ,
                      options.gridsK));
  // All cells of one grid must be countable in a signed 32-bit integer.
  require(platform::saturatingProduct({options.gridsI, options.gridsJ, options.gridsK}) <=
              std::numeric_limits<std::int32_t>::max(),
          fmt::format("a grid of {} x {} x {} cells is larger than a model data set can hold",
                      options.gridsI, options.gridsJ, options.gridsK));
  require(options.dx > 0 && options.dy > 0 && options.dz > 0,
          fmt::format("cell sizes must be positive, not {} x {} x {} m", options.dx, options.dy,
                      options.dz));
  require(
      options.verticalStretch >= 1 && options.verticalStretch <= 2,
      fmt::format("the vertical stretch must be between 1 and 2, not {}", options.verticalStretch));
  require(std::isfinite(options.windDirection), "the wind direction must be a number");
  // Levels are laid out first because the roughness check below needs the lowest midpoint.
  layOutLevels(options);
  roughnessLength_ = options.roughnessLength;
  require(roughnessLength_ > 0 && roughnessLength_ < levelMidpoints_[0],
          fmt::format("the roughness length must be positive and below the lowest cell's "
                      "midpoint ({} m), not {} m",
                      levelMidpoints_[0], roughnessLength_));
  frictionVelocity_ = frictionVelocityOf(options);
  // Maps any finite angle into [0, 360): −90 becomes 270, and 720 becomes 0.
  directionFrom_ = std::fmod(std::fmod(options.windDirection, 360.0) + 360.0, 360.0);
  // Columns come before fillLevels because buildingLevels_, set there, decides which levels of
  // street and building columns differ from open air.
  layOutColumns(options);
  fillLevels(options);
}

void DemoAtmosphere::layOutLevels(const DemoModelOptions& options) {
  double thickness = options.dz;
  double top = 0;
  for (int k = 0; k < options.gridsK; ++k) {
    // Heights follow the single-precision sizes the header stores, as every reader sees them.
    const float stored = static_cast<float>(thickness);
    layerThicknesses_.push_back(stored);
    levelMidpoints_.push_back(top + 0.5 * stored);
    top += stored;
    thickness *= options.verticalStretch;
  }
}

void DemoAtmosphere::layOutColumns(const DemoModelOptions& options) {
  // The flat preset keeps every column as emitting land. The canyon preset starts from open land,
  // so its margin columns emit nothing and only street ground does.
  columns_.assign(static_cast<std::size_t>(options.gridsI) * options.gridsJ,
                  options.preset == DemoModelOptions::Preset::Flat ? kEmittingLand : kOpenLand);
  if (options.preset == DemoModelOptions::Preset::Flat) return;

  require(options.buildingHeight > 0 && options.buildingWidth > 0 && options.streetWidth > 0,
          "building height, building width and street width must be positive");
  // Midpoints rise with k, so this count is also the number of lowest levels inside the buildings.
  // With 2 m layers (midpoints 1, 3, 5, …) and 12 m buildings it is 6, covering levels 0 to 5.
  buildingLevels_ = static_cast<int>(
      std::ranges::count_if(levelMidpoints_, [&](double z) { return z < options.buildingHeight; }));
  require(buildingLevels_ >= 1,
          fmt::format("buildings of {} m are lower than the lowest cell's midpoint",
                      options.buildingHeight));
  require(buildingLevels_ <= options.gridsK - 2,
          fmt::format("buildings of {} m leave fewer than two layers of open air above their "
                      "roofs: use more layers or lower buildings",
                      options.buildingHeight));

  // Blocks repeat every building width plus street width, starting one street width in from
  // the edges; every column inside that margin that is not a building is street.
  const double margin = options.streetWidth;
  const double period = options.buildingWidth + options.streetWidth;
  const double lengthX = options.gridsI * options.dx;
  const double lengthY = options.gridsJ * options.dy;
  const auto insideMargin = [margin](double centre, double length) {
    return centre > margin && centre < length - margin;
  };
  // insideMargin is tested first, so centre − margin is positive here. Take the defaults: 12 m
  // margin, 16 m buildings, a 28 m period and 2 m cells over 80 m. Then x = 13 gives fmod(1, 28) =
  // 1, a building; x = 29 gives 17, street; x = 41 gives 1 again; x = 67 gives 27, street. So
  // buildings span x 12–28 and 40–56.
  const auto onBlock = [&](double centre) {
    return std::fmod(centre - margin, period) < options.buildingWidth;
  };
  bool anyBuilding = false;
  for (int j = 0; j < options.gridsJ; ++j) {
    const double y = (j + 0.5) * options.dy;
    for (int i = 0; i < options.gridsI; ++i) {
      const double x = (i + 0.5) * options.dx;
      if (!insideMargin(x, lengthX) || !insideMargin(y, lengthY)) continue;
      const bool building = onBlock(x) && onBlock(y);
      columns_[static_cast<std::size_t>(j) * options.gridsI + i] = building ? kBuilding : kStreet;
      anyBuilding = anyBuilding || building;
    }
  }
  require(anyBuilding, fmt::format("a domain of {} x {} m has no room for a block of buildings "
                                   "between its margins of one street width",
                                   lengthX, lengthY));
}

void DemoAtmosphere::fillLevels(const DemoModelOptions& options) {
  // Each kind holds one cell per level.
  for (auto& levels : levels_) levels.resize(levelMidpoints_.size());
  for (std::size_t k = 0; k < levelMidpoints_.size(); ++k) {
    const double z = levelMidpoints_[k];
    // In the flat preset buildingLevels_ is 0, so every level is open air and the street and
    // building profiles go unused.
    const bool belowRoof = static_cast<int>(k) < buildingLevels_;
    levels_[kOpenLand][k] = openAir(z);
    levels_[kEmittingLand][k] = openAir(z);
    levels_[kStreet][k] = belowRoof ? streetAir(z, options) : openAir(z);
    if (belowRoof) {
      // Nothing is computed inside buildings; the model stores 0 there.
      levels_[kBuilding][k] = DemoCell{};
      // The top level inside a building carries the roof code; the levels below it carry the
      // building code.
      levels_[kBuilding][k].objectCode =
          static_cast<int>(k) == buildingLevels_ - 1 ? kRoofCode : kBuildingCode;
    } else {
      levels_[kBuilding][k] = openAir(z);
    }
  }
  // Only the lowest level of emitting-land and street columns becomes an emitting surface with
  // ground fluxes.
  for (Column emitting : {kEmittingLand, kStreet}) {
    DemoCell& ground = levels_[emitting][0];
    ground.objectCode = kEmitterCode;
    ground.vapourFlux = kGroundVapourFlux;
    ground.temperatureFlux = kGroundHeatFlux;
  }
}

DemoCell DemoAtmosphere::openAir(double z) const {
  DemoCell cell;
  // Log wind profile. With u* = 0.26 m/s and z0 = 0.1 m, the speed at z = 1 m is 0.26 / 0.4 × ln
  // 10 ≈ 1.5 m/s. TKE does not depend on height.
  cell.speed = frictionVelocity_ / kKarman * std::log(z / roughnessLength_);
  cell.tke = frictionVelocity_ * frictionVelocity_ / std::sqrt(kCmu);
  cell.mixingLength = kKarman * z;
  cell.directShortwave = kDirectShortwave;
  cell.diffuseShortwave = kDiffuseShortwave;
  completeCell(cell, z);
  return cell;
}

DemoCell DemoAtmosphere::streetAir(double z, const DemoModelOptions& options) const {
  const double height = options.buildingHeight;
  DemoCell cell;
  // The log speed scaled by exp(1.5 (z/H − 1)): a factor of 1 at roof height and exp(−1.5) ≈ 0.22
  // at the ground.
  cell.speed = frictionVelocity_ / kKarman * std::log(z / roughnessLength_) *
               std::exp(kCanopyAttenuation * (z / height - 1.0));
  cell.tke = kStreetTurbulenceFactor * frictionVelocity_ * frictionVelocity_ / std::sqrt(kCmu);
  // Eddies grow with height as in open air until they reach κ times half the street width. For a
  // 12 m street that cap is 2.4 m, reached at z = 6 m.
  cell.mixingLength = std::min(kKarman * z, kKarman * options.streetWidth / 2);
  cell.temperatureDelta = kStreetWarming * (1.0 - z / height);
  cell.directShortwave = kStreetSunlitFraction * kDirectShortwave;
  cell.diffuseShortwave = kDiffuseShortwave * (0.4 + 0.6 * z / height);  // sky view widens
  completeCell(cell, z);
  return cell;
}

// Everything that follows from speed, turbulence, warming and radiation of a cell.
void DemoAtmosphere::completeCell(DemoCell& cell, double z) const {
  // The open-air speed at the same height, against which speedChange and pressurePerturbation are
  // measured; for open-air cells both come out 0.
  const double undisturbed = frictionVelocity_ / kKarman * std::log(z / roughnessLength_);
  // The wind blows towards the opposite of the direction it comes from.
  const double from = directionFrom_ * std::numbers::pi / 180.0;
  // Example: wind from 270 degrees (west) gives u = +speed and v ≈ 0, blowing eastwards.
  cell.u = -cell.speed * std::sin(from);
  cell.v = -cell.speed * std::cos(from);
  cell.direction = directionFrom_;
  // Example: a street cell at the ground with the factor 0.22 gives about −78 %.
  cell.speedChange = 100.0 * (cell.speed / undisturbed - 1.0);
  cell.pressurePerturbation =
      0.5 * kAirDensity * (undisturbed * undisturbed - cell.speed * cell.speed);
  cell.dissipation = dissipationOf(cell.tke, cell.mixingLength);
  // With the dissipation above, this is Cmu k² / ε = κ u* z in open air. In streets it follows the
  // street's TKE and capped mixing length.
  cell.exchangeCoefficient = kCmu * cell.tke * cell.tke / cell.dissipation;
  // Neutral layering: the air cools at the dry-adiabatic rate from the surface value, plus any
  // street warming.
  cell.airTemperature = kSurfaceTemperature - kDryAdiabaticLapse * z + cell.temperatureDelta;
  cell.temperatureChange = kTemperatureTrend;
  // Moister near the evaporating ground: the flux-profile relation of the surface layer.
  cell.specificHumidity = std::max(
      kMinimumHumidity,
      kHumidityAt10m + kGroundVapourFlux / (kKarman * frictionVelocity_) * std::log(10.0 / z));
  cell.airPressure = pressureAt(z);
  // Specific humidity converted to kg/kg gives the vapour pressure in hPa as q p / (0.622 + 0.378
  // q). Relative humidity is capped at 100 %.
  const double vapourPressure = cell.specificHumidity / 1000.0 * cell.airPressure /
                                (0.622 + 0.378 * cell.specificHumidity / 1000.0);
  cell.relativeHumidity =
      std::min(100.0, 100.0 * vapourPressure / saturationVapourPressure(cell.airTemperature));
  cell.reflectedShortwave = kAlbedo * (cell.directShortwave + cell.diffuseShortwave);
}

}  // namespace drovelin
