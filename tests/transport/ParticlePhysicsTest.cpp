#include <gtest/gtest.h>

#include <cmath>

#include "transport/TransportFixture.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {
namespace {

using test::CellValues;

// In homogeneous turbulence at rest the subgrid velocity is an Ornstein-Uhlenbeck process with
// variance sigma^2 = 2e/3 and time scale T_L = 4e / (3 C0 eps); the spread of the positions
// then approaches the diffusion limit 2 sigma^2 T_L t. The particles start with a tenth of
// the stationary velocity spread, which the exact variance below accounts for.
TEST(ParticlePhysics, SpreadInHomogeneousTurbulenceFollowsTheDiffusionLimit) {
  constexpr double kTKE = 0.06;
  constexpr double kDissipation = 0.08 / 3.0;  // T_L = 1 s
  constexpr double kTime = 12.0;
  constexpr int kParticles = 3000;
  const auto homogeneous = [](int, int, int) {
    return CellValues{0.0, 0.0, 0.0, 0.0, kTKE, kDissipation};
  };
  test::LoadedModel model(test::uniformHeader(12, 12, 12, 3.0f), homogeneous);
  tParticleManager& manager = model.manager();
  for (int n = 0; n < kParticles; ++n) model.release({18.0, 18.0, 18.0});
  manager.traceParticlesParallel(0, kParticles, kTime, std::nullopt);

  double sumX = 0.0, sumY = 0.0, squaresX = 0.0, squaresY = 0.0;
  for (const tParticle& p : manager.fParticleList) {
    ASSERT_TRUE(p.fInModel);
    const double dx = p.fPosMeter.x - 18.0, dy = p.fPosMeter.y - 18.0;
    sumX += dx;
    sumY += dy;
    squaresX += dx * dx;
    squaresY += dy * dy;
  }
  const double variance =
      (squaresX - sumX * sumX / kParticles + squaresY - sumY * sumY / kParticles) /
      (2.0 * (kParticles - 1));

  const double sigma2 = 2.0 * static_cast<float>(kTKE) / 3.0;
  const double timeScale =
      4.0 * static_cast<float>(kTKE) / (3.0 * 3.0 * static_cast<float>(kDissipation));
  const double startSigma2 = 0.01 * sigma2;
  const double decay = 1.0 - std::exp(-kTime / timeScale);
  const double expected = 2.0 * sigma2 * timeScale * (kTime - timeScale * decay) +
                          (startSigma2 - sigma2) * timeScale * timeScale * decay * decay;
  // 6000 samples give a relative standard error of about 2 %.
  EXPECT_NEAR(variance / expected, 1.0, 0.08)
      << "variance " << variance << ", expected " << expected;
}

}  // namespace
}  // namespace drovelin
