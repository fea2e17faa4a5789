#pragma once

#include <cmath>
#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "transport/TransportFixture.h"

namespace drovelin::test {

// A neutral surface layer over flat, emitting ground: u* = 0.4 m/s, z0 = 0.01 m, sigma_w =
// 1.25 u* (e = 0.375 m²/s²), the log-law wind and dissipation u*³ / (kappa z).
struct FlatSurfaceLayer {
  static constexpr double kFrictionVelocity = 0.4;
  static constexpr double kKarman = 0.4;
  static constexpr double kRoughness = 0.01;
  static constexpr double kTKE = 0.375;

  // Layers of 1 m up to 12 m, then each 1.2 times the one below, up to about 200 m.
  static std::vector<float> layers() {
    std::vector<float> dz(12, 1.0f);
    for (float width = 1.2f; dz.size() < 31; width *= 1.2f) dz.push_back(width);
    return dz;
  }

  // The emitting ground (object code 11 in the lowest layer) under the log-law wind blowing
  // toward aToward degrees counter-clockwise from +x.
  static CellFunction cells(const TZDXFile& aHeader, double aToward = 0.0) {
    std::vector<double> mid;
    double top = 0.0;
    for (float width : aHeader.sizedz) {
      mid.push_back(top + width / 2.0);
      top += width;
    }
    const double radians = aToward * std::acos(-1.0) / 180.0;
    const double alongX = std::cos(radians);
    const double alongY = std::sin(radians);
    return [mid, alongX, alongY](int, int, int k) {
      const double z = mid[k];
      const double speed = kFrictionVelocity / kKarman * std::log(z / kRoughness);
      return CellValues{k == 0 ? 11.0 : 0.0,
                        speed * alongX,
                        speed * alongY,
                        0.0,
                        kTKE,
                        std::pow(kFrictionVelocity, 3) / (kKarman * z)};
    };
  }
};

}  // namespace drovelin::test
