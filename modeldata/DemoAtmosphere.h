#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "modeldata/DemoModelGenerator.h"

namespace drovelin {

// Every field of one cell of the demo model, in the model's units.
struct DemoCell {
  double objectCode = 0;            // 0 air, 1 building, 2 building roof layer, 11 emitting ground
  double u = 0, v = 0, w = 0;       // m/s
  double speed = 0;                 // m/s
  double speedChange = 0;           // % against the undisturbed profile
  double direction = 0;             // degrees, meteorological
  double pressurePerturbation = 0;  // Pa
  double airTemperature = 0;        // K
  double temperatureDelta = 0;      // K against the undisturbed profile
  double temperatureChange = 0;     // K/h
  double specificHumidity = 0;      // g/kg
  double relativeHumidity = 0;      // %
  double tke = 0;                   // m2/s2
  double dissipation = 0;           // m2/s3
  double exchangeCoefficient = 0;   // m2/s
  double leafAreaDensity = 0;       // m2/m3
  double directShortwave = 0;       // W/m2
  double diffuseShortwave = 0;      // W/m2
  double reflectedShortwave = 0;    // W/m2
  double temperatureFlux = 0;       // K*m/s
  double vapourFlux = 0;            // g/kg*m/s
  double mixingLength = 0;          // m
  double airPressure = 0;           // hPa
};

// The demo model's atmosphere: a neutral surface layer (logarithmic wind, constant turbulent
// kinetic energy, dissipation falling with height) over flat ground, or over a regular pattern
// of building blocks whose streets hold weaker wind and more turbulence below roof height.
// Every column is one of a few kinds, so the fields are kept per kind and level.
class DemoAtmosphere {
 public:
  // Throws std::invalid_argument naming the option when the options give no usable model.
  explicit DemoAtmosphere(const DemoModelOptions& options);

  const std::vector<float>& layerThicknesses() const { return layerThicknesses_; }
  double frictionVelocity() const { return frictionVelocity_; }
  const DemoCell& cell(int i, int j, int k) const {
    return levels_[columns_[static_cast<std::size_t>(j) * gridsI_ + i]][k];
  }

 private:
  enum Column : std::uint8_t { kOpenLand, kEmittingLand, kStreet, kBuilding, kColumnKinds };

  void layOutLevels(const DemoModelOptions& options);
  void layOutColumns(const DemoModelOptions& options);
  void fillLevels(const DemoModelOptions& options);
  DemoCell openAir(double z) const;
  DemoCell streetAir(double z, const DemoModelOptions& options) const;
  void completeCell(DemoCell& cell, double z) const;

  int gridsI_;
  double frictionVelocity_ = 0;
  double roughnessLength_ = 0;
  double directionFrom_ = 0;
  std::vector<float> layerThicknesses_;
  std::vector<double> levelMidpoints_;
  int buildingLevels_ = 0;
  std::vector<Column> columns_;
  std::array<std::vector<DemoCell>, kColumnKinds> levels_;
};

}  // namespace drovelin
