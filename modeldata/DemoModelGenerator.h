#pragma once

#include <filesystem>
#include <optional>

namespace drovelin {

// Writes small, physically plausible model data pairs (ZDX header and ZDT values) for demos,
// tests and benchmarks: a neutral surface layer with a logarithmic wind profile, and for the
// canyon preset a regular block of buildings with emitting street surfaces.
struct DemoModelOptions {
  // The smallest grid a run can trace: an interior column and row, and a layer above those the
  // vertical gradients of the lowest layers are taken from.
  static constexpr int kMinColumns = 3;  // along x and along y
  static constexpr int kMinLayers = 4;

  enum class Preset { Canyon, Flat };
  Preset preset = Preset::Canyon;
  int gridsI = 40;
  int gridsJ = 40;
  int gridsK = 20;
  double dx = 2.0;  // metres
  double dy = 2.0;
  double dz = 2.0;  // lowest layer; each layer above is `verticalStretch` times thicker
  double verticalStretch = 1.0;  // >= 1; 1 gives equal layers
  double windSpeed10m = 3.0;     // m/s at 10 m above ground
  double windDirection = 270.0;  // degrees, meteorological (direction the wind comes from)
  // m/s; when not given it follows from the 10 m wind speed and the roughness length through
  // the logarithmic profile, and when given it sets the profile (the 10 m speed then unused).
  std::optional<double> frictionVelocity;
  double roughnessLength = 0.1;  // m
  // Canyon preset only: blocks of buildings separated by streets, with a free margin one street
  // wide along the domain's edges.
  double buildingHeight = 12.0;  // m
  double buildingWidth = 16.0;   // m
  double streetWidth = 12.0;     // m
};

class DemoModelGenerator {
 public:
  // Writes zdxPath and the values file beside it (same name, extension ".ZDT"), creating the
  // folder when needed. Options that cannot give a usable model (too small a grid, cell sizes
  // or roughness out of range, buildings that do not fit) throw std::invalid_argument with the
  // reason; files that cannot be written throw platform::IoError.
  static void write(const std::filesystem::path& zdxPath, const DemoModelOptions& options);
};

}  // namespace drovelin
