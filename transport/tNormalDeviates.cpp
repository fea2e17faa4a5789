#include "transport/tNormalDeviates.h"

namespace drovelin {

namespace {

// Where the tail begins and the area of every layer, for 256 layers (Marsaglia and Tsang 2000).
constexpr double kTailStart = 3.6541528853610088;
constexpr double kLayerArea = 4.92867323399e-3;

double density(double x) {
  return std::exp(-0.5 * x * x);
}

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

tNormalDeviates::Tables::Tables() {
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

// Built at start-up; nothing draws deviates before main.
const tNormalDeviates::Tables tNormalDeviates::kTables;

bool tNormalDeviates::outsideTheLayer(int aLayer, double aUniform, tRandomStream& aRandom,
                                      double& aDeviate) {
  if (aLayer == 0) {
    aDeviate = tail(aUniform < 0.0, aRandom);
    return true;
  }
  // In the wedge between the layer's rectangle and the curve: accept under the curve.
  const double xi = kTables.x[aLayer];
  const double xNext = kTables.x[aLayer + 1];
  const double x = aUniform * xi;
  const double f0 = std::exp(-0.5 * (xi * xi - x * x));
  const double f1 = std::exp(-0.5 * (xNext * xNext - x * x));
  aDeviate = x;
  return f1 + aRandom.nextDouble() * (f0 - f1) < 1.0;
}

}  // namespace drovelin
