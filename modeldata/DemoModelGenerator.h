#pragma once

#include <filesystem>

namespace drovelin {

// Writes small, physically plausible model data pairs (ZDX header and ZDT values) for demos,
// tests and benchmarks: a neutral surface layer with a logarithmic wind profile, and for the
// canyon preset a regular block of buildings with emitting street surfaces.
struct DemoModelOptions {
  enum class Preset { Canyon, Flat };
  Preset preset = Preset::Canyon;
  int gridsI = 40;
  int gridsJ = 40;
  int gridsK = 20;
  double dx = 2.0;  // metres
  double dy = 2.0;
  double dz = 2.0;  // lowest layer; upper layers grow by `verticalStretch`
  double verticalStretch = 1.0;  // >= 1; 1 gives equal layers
  double windSpeed10m = 3.0;     // m/s at 10 m above ground
  double windDirection = 270.0;  // degrees, meteorological (direction the wind comes from)
  double frictionVelocity = 0.3; // m/s
  double roughnessLength = 0.1;  // m
};

class DemoModelGenerator {
 public:
  // Writes zdxPath and the values file beside it (same name, extension ".ZDT").
  static void write(const std::filesystem::path& zdxPath, const DemoModelOptions& options);
};

}  // namespace drovelin
