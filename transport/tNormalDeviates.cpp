#include "transport/tNormalDeviates.h"

#include <array>
#include <cmath>

namespace drovelin {

namespace {

constexpr int kLayers = 256;
// Where the tail begins and the area of every layer, for 256 layers (Marsaglia and Tsang 2000).
constexpr double kTailStart = 3.6541528853610088;
constexpr double kLayerArea = 4.92867323399e-3;

double density(double x) {
  return std::exp(-0.5 * x * x);
}

// Layer i spans heights from density(x[i]) to density(x[i + 1]); x[0] is the width the bottom
// layer would have if its tail were a rectangle, x[kLayers] = 0 the peak. ratio[i] = x[i + 1] /
// x[i] is the part of layer i that lies wholly under the curve.
struct Ziggurat {
  std::array<double, kLayers + 1> x{};
  std::array<double, kLayers> ratio{};

  Ziggurat() {
    double f = density(kTailStart);
    x[0] = kLayerArea / f;
    x[1] = kTailStart;
    x[kLayers] = 0.0;
    for (int i = 2; i < kLayers; ++i) {
      x[i] = std::sqrt(-2.0 * std::log(kLayerArea / x[i - 1] + f));
      f = density(x[i]);
    }
    for (int i = 0; i < kLayers; ++i) ratio[i] = x[i + 1] / x[i];
  }
};

// Built at start-up; nothing draws deviates before main.
const Ziggurat kZiggurat;

// Beyond kTailStart by Marsaglia's (1964) method.
double tail(bool aNegative, tRandomStream& aRandom) {
  double x, y;
  do {
    x = std::log(aRandom.nextDoubleAboveZero()) / kTailStart;
    y = std::log(aRandom.nextDoubleAboveZero());
  } while (-2.0 * y < x * x);
  return aNegative ? x - kTailStart : kTailStart - x;
}

}  // namespace

double tNormalDeviates::draw(tRandomStream& aRandom) {
  const Ziggurat& z = kZiggurat;
  for (;;) {
    const std::uint64_t bits = aRandom.nextBits();
    const auto layer = static_cast<int>(bits & (kLayers - 1));
    // The top 53 bits, which the layer does not use, as a uniform in [-1, 1).
    const double u = 2.0 * (static_cast<double>(bits >> 11) * 0x1.0p-53) - 1.0;
    if (std::abs(u) < z.ratio[layer]) return u * z.x[layer];
    if (layer == 0) return tail(u < 0.0, aRandom);
    // In the wedge between the layer's rectangle and the curve: accept under the curve.
    const double x = u * z.x[layer];
    const double f0 = std::exp(-0.5 * (z.x[layer] * z.x[layer] - x * x));
    const double f1 = std::exp(-0.5 * (z.x[layer + 1] * z.x[layer + 1] - x * x));
    if (f1 + aRandom.nextDouble() * (f0 - f1) < 1.0) return x;
  }
}

}  // namespace drovelin
