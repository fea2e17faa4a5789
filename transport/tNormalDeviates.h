#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "transport/tRandomStream.h"

namespace drovelin {

// Standard normal deviates by the ziggurat method of Marsaglia and Tsang (2000, J. Stat. Softw.
// 5(8)) with 256 layers, in the form of Doornik (2005, "An improved ziggurat method to generate
// normal random samples"), which takes the layer and the uniform from separate bits of one draw
// so that they are independent. The method is exact: the only approximation is the 2^-53
// lattice of the uniforms. About 99 % of the deviates cost one draw and one multiplication, and
// that path is inline; the rest goes to the wedges and the tail.
class tNormalDeviates {
 public:
  static constexpr int kLayers = 256;

  static double draw(tRandomStream& aRandom) {
    for (;;) {
      const std::uint64_t bits = aRandom.nextBits();
      const auto layer = static_cast<int>(bits & (kLayers - 1));
      // The top 53 bits, which the layer does not use, as a uniform in [-1, 1).
      const double u = 2.0 * (static_cast<double>(bits >> 11) * 0x1.0p-53) - 1.0;
      if (std::abs(u) < kTables.ratio[layer]) return u * kTables.x[layer];
      double deviate;
      if (outsideTheLayer(layer, u, aRandom, deviate)) return deviate;
    }
  }

 private:
  // Layer i spans heights from density(x[i]) to density(x[i + 1]); x[0] is the width the bottom
  // layer would have if its tail were a rectangle, x[kLayers] = 0 the peak. ratio[i] = x[i + 1]
  // / x[i] is the part of layer i that lies wholly under the curve.
  struct Tables {
    Tables();
    std::array<double, kLayers + 1> x;
    std::array<double, kLayers> ratio;
  };
  static const Tables kTables;

  // A draw that fell outside the rectangle under the curve: the tail for the bottom layer, the
  // wedge test otherwise. Gives false when the draw is rejected.
  static bool outsideTheLayer(int aLayer, double aUniform, tRandomStream& aRandom,
                              double& aDeviate);
};

}  // namespace drovelin
