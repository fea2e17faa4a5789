#include "transport/tParticleStep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "platform/Numbers.h"
#include "transport/tNormalDeviates.h"

namespace drovelin {

namespace {

[[noreturn]] void rejectGrid(const std::string& aReason) {
  throw std::invalid_argument("Cannot trace particles on this model grid: " + aReason);
}

void requireCells(std::int32_t aCount, std::int32_t aMinimum, const char* aCells,
                  const char* aWhy) {
  if (aCount < aMinimum) {
    rejectGrid(
        fmt::format("it has {} {}, at least {} are needed ({})", aCount, aCells, aMinimum, aWhy));
  }
}

}  // namespace

void tParticleStep::checkGridTraceable(const tGridGeometry& aGeometry) {
  requireCells(aGeometry.gridsI(), 3, "columns",
               "the horizontal gradients need an interior column");
  requireCells(aGeometry.gridsJ(), 3, "rows", "the horizontal gradients need an interior row");
  requireCells(aGeometry.gridsK(), 4, "layers",
               "the vertical gradient of layer 1 is taken from layers 2 and 3");
  if (static_cast<float>(aGeometry.z().width(0)) == 0.02f) {
    rejectGrid(
        "its lowest layer is 0.02 m thick, so the logarithmic wind profile would take its "
        "reference height at the roughness length of 0.01 m, where it is undefined");
  }
}

namespace {

// The one place where a choice becomes its estimator class. The estimator keeps references to
// the step's own copy of the parameters.
std::variant<tSpecifiedEstimator, tReflectingEstimator> estimatorFor(
    const tStepParameters& aParameters, const tEstimatorChoice& aChoice,
    const tResolvedFields& aFields, const tGridGeometry& aGeometry) {
  using tAny = std::variant<tSpecifiedEstimator, tReflectingEstimator>;
  switch (aChoice.estimator) {
    case tEstimator::Reflecting:
      return tAny(std::in_place_type<tReflectingEstimator>, aParameters, aChoice, aFields,
                  aGeometry);
    case tEstimator::Specified:
      break;
  }
  return tAny(std::in_place_type<tSpecifiedEstimator>, aParameters, aChoice, aFields, aGeometry);
}

}  // namespace

tParticleStep::tParticleStep(const tStepParameters& aParameters, const tEstimatorChoice& aChoice,
                             const tResolvedFields& aFields, const tGridGeometry& aGeometry)
    : fParameters(aParameters),
      fFields(aFields),
      fGeometry(aGeometry),
      fSubgridFraction(aFields.levels(), aGeometry),
      fEstimator(estimatorFor(fParameters, aChoice, aFields, aGeometry)) {}

std::int64_t tParticleStep::move(tParticle& aParticle, double dt_3d, tStepRecords& aRecords) const {
  return std::visit(
      [&](const auto& aEstimator) { return moveWith(aEstimator, aParticle, dt_3d, aRecords); },
      fEstimator);
}

tFieldSample tParticleStep::sample(const tPosGrid& aCell, const tPosMeter& aPosition) const {
  return std::visit([&](const auto& aEstimator) { return aEstimator.sample(aCell, aPosition); },
                    fEstimator);
}

double tParticleStep::timeStepFraction() const {
  return std::visit([](const auto& aEstimator) { return aEstimator.timeStepFraction(); },
                    fEstimator);
}

template <typename Estimator>
std::int64_t tParticleStep::moveWith(const Estimator& aEstimator, tParticle& aParticle,
                                     double dt_3d, tStepRecords& aRecords) const {
  aParticle.fdt_sum = 0.0;
  // A particle whose cell lies outside the grid cannot be sampled; it has left the domain.
  if (aParticle.fInModel && !fGeometry.isInGrid(aParticle.fPosGrid)) {
    aParticle.fPosGrid = kOutsideDomain;
    aParticle.fInModel = false;
  }
  std::int64_t subSteps = 0;
  // The time counted back is applied once per call: whole milliseconds add up exactly.
  std::int64_t millisecondsBack = 0;
  while (aParticle.fInModel && dt_3d - aParticle.fdt_sum > fParameters.endTolerance) {
    subStep(aEstimator, aParticle, dt_3d, millisecondsBack, aRecords);
    ++subSteps;
    if (aParticle.fInModel && aEstimator.agedOut(aParticle)) {
      aParticle.fPosGrid = kStoppedInDomain;
      aParticle.fInModel = false;
      ++aRecords.agedOut;
    }
  }
  if (millisecondsBack != 0) {
    aParticle.fTimeUntilHit = platform::incMilliSecond(aParticle.fTimeUntilHit, -millisecondsBack);
  }
  return subSteps;
}

// One sub-step: sample the fields, choose the sub-step's length, draw the deviates, update the
// subgrid velocity, move against the wind, let the estimator deal with surfaces and targets,
// keep books.
template <typename Estimator>
void tParticleStep::subStep(const Estimator& aEstimator, tParticle& aParticle, double dt_3d,
                            std::int64_t& aMillisecondsBack, tStepRecords& aRecords) const {
  // A start on the ground would put the logarithmic profile at ln(0).
  if (aParticle.fPosMeter.z <= 0.0) aParticle.fPosMeter.z = fParameters.minHeight;

  const tFieldSample sample = aEstimator.sample(aParticle.fPosGrid, aParticle.fPosMeter);
  const double fs = subgridFraction(aParticle.fPosGrid.k, aParticle.fPosMeter.z);
  aParticle.fdt = subStepLength(aEstimator.timeStepFraction(), lagrangianTimeScale(sample, fs),
                                dt_3d, dt_3d - aParticle.fdt_sum);
  drawDeviates(aParticle);
  const double energy = updateSubgridVelocity(aParticle, sample, fs, aEstimator.startPerturbation(),
                                              aEstimator.gradientSign());
  const tPosMeter start = aParticle.fPosMeter;
  advect(aParticle, sample);
  aEstimator.finishMove(aParticle, start, sample, aMillisecondsBack, aRecords);
  keepBooks(aParticle, energy);
}

// T_L = 2 sigma² / (fs C0 eps) with sigma² = 2e/3, regularised where e or eps vanish.
double tParticleStep::lagrangianTimeScale(const tFieldSample& aSample,
                                          double aSubgridFraction) const {
  const double reg = fParameters.regulariser;
  return (4.0 * aSample.e + reg) / (3.0 * aSubgridFraction * fParameters.C0 * aSample.eps + reg);
}

// A fraction of the time scale, at most the whole interval and at most what remains of it. The
// shortest regular sub-step also serves as the floor of the last one, so a call always ends in a
// sub-step of the remaining time instead of shrinking toward a time scale close to 0.
double tParticleStep::subStepLength(double aFraction, double aTimeScale, double dt_3d,
                                    double aRemaining) const {
  const double minimum = fParameters.minimumSubStep;
  double dt = aFraction * aTimeScale;
  if (dt > dt_3d) dt = dt_3d;
  if (!(aRemaining > dt)) dt = aRemaining;
  if (dt < minimum) dt = aRemaining > minimum ? minimum : aRemaining;
  return dt;
}

// Three deviates per sub-step, drawn again as a triple until all lie within the bound.
void tParticleStep::drawDeviates(tParticle& aParticle) const {
  const auto bound = static_cast<float>(fParameters.deviateBound);
  const auto within = [bound](float aDeviate) { return aDeviate > -bound && aDeviate < bound; };
  do {
    aParticle.fRG_u = static_cast<float>(tNormalDeviates::draw(aParticle.fRandom));
    aParticle.fRG_v = static_cast<float>(tNormalDeviates::draw(aParticle.fRandom));
    aParticle.fRG_w = static_cast<float>(tNormalDeviates::draw(aParticle.fRandom));
  } while (!(within(aParticle.fRG_u) && within(aParticle.fRG_v) && within(aParticle.fRG_w)));
}

// Each component c of the subgrid velocity, with g its gradient of sigma² = 2e/3 and xi its
// deviate, over the sub-step dt:
//
//   c <- c - A c dt / (4e/3) + 1/2 (c (de/dt) / e + s g) dt + sqrt(A) xi sqrt(dt),
//   A = fs C0 eps,
//
// the relaxation toward the local turbulence, the drift that keeps particles well mixed where the
// energy changes along the path and in space, and the random forcing; s = +1 forward in time and
// -1 backward, the sign the well-mixed condition gives the gradient term when time runs back.
double tParticleStep::langevin(double c, double g, double xi, const tLangevinFactors& aFactors,
                               double aGradientSign) {
  return c + aFactors.relaxation * c +
         0.5 * (aFactors.energyRate * c + aGradientSign * g) * aFactors.dt + aFactors.forcing * xi;
}

namespace {

// Over a sub-step of r = dt / T_L, the exact Ornstein-Uhlenbeck update adds a random part of
// variance sigma² (1 - exp(-2r)) = A dt (1 - exp(-2r)) / (2r): this share of the explicit
// forcing sqrt(A dt).
double exactForcingShare(double r) {
  return std::sqrt(-std::expm1(-2.0 * r) / (2.0 * r));
}

}  // namespace

// A sub-step is one long chain of dependent arithmetic, and the chain's length sets the step's
// speed. The rates divide by the energy before the sub-step's length is known, so those divisions
// run beside the time scale's instead of after it; only the rare limit of the energy rate divides
// by dt. The energy may fall at most to 0 within the sub-step.
//
// Where the sub-step is longer than the time scale (only the shortest sub-step can be, in
// turbulence whose T_L lies below it), the explicit relaxation -dt/T_L would overshoot: below -2
// every sub-step multiplies the velocity by more than 1. There the relaxation becomes the exact
// decay exp(-dt/T_L) - 1 and the forcing the exact random part, which keeps the velocity's
// variance at sigma². Up to dt = T_L the explicit form stays, so every sub-step of a regular
// length is computed as before.
tLangevinFactors tParticleStep::langevinFactors(double dt, double A, double e, double dedt,
                                                double aRegulariser) {
  const double energy = e > aRegulariser ? e : aRegulariser;
  const double relaxationRate = -A / ((4.0 / 3.0) * energy + aRegulariser);
  // e / energy, which is exactly 1 unless the energy was regularised.
  const double lowestChange = e > aRegulariser ? -1.0 : -(e / energy);
  double energyRate = dedt / energy;
  if (energyRate * dt < lowestChange) energyRate = lowestChange / dt;
  const double relaxation = relaxationRate * dt;
  const double forcing = std::sqrt(std::max(A, aRegulariser)) * std::sqrt(dt);
  if (relaxation >= -1.0) return {relaxation, energyRate, forcing, dt, energy};
  return {std::expm1(relaxation), energyRate, forcing * exactForcingShare(-relaxation), dt, energy};
}

// The first sub-step only draws a start velocity: aStartPerturbation times the local sigma.
// Later ones apply the Langevin update. Returns the energy the next sub-step compares against.
double tParticleStep::updateSubgridVelocity(tParticle& aParticle, const tFieldSample& aSample,
                                            double aSubgridFraction, double aStartPerturbation,
                                            double aGradientSign) const {
  const double reg = fParameters.regulariser;
  const double e = aSample.e;
  if (aParticle.fAge < 0.0) {
    aParticle.fAge = 0.0;
    const double scale = std::sqrt((2.0 / 3.0) * e + reg) * aStartPerturbation;
    aParticle.frVar1 = scale * aParticle.fRG_u;
    aParticle.frVar2 = scale * aParticle.fRG_v;
    aParticle.frVar3 = scale * aParticle.fRG_w;
    return e;
  }
  // The growth limit: at most twice the previous sub-step, also across calls.
  const double previous = aParticle.fAge - aParticle.fAge_m;
  if (aParticle.fdt > fParameters.growthLimit * previous) {
    aParticle.fdt = fParameters.growthLimit * previous;
  }
  const tLangevinFactors factors =
      langevinFactors(aParticle.fdt, aSubgridFraction * fParameters.C0 * aSample.eps, e,
                      (e - aParticle.fe_m) / previous, reg);
  aParticle.frVar1 =
      langevin(aParticle.frVar1, aSample.gx, aParticle.fRG_u, factors, aGradientSign);
  aParticle.frVar2 =
      langevin(aParticle.frVar2, aSample.gy, aParticle.fRG_v, factors, aGradientSign);
  aParticle.frVar3 =
      langevin(aParticle.frVar3, aSample.gz, aParticle.fRG_w, factors, aGradientSign);
  return factors.energy;
}

// Backwards in time: against the resolved wind plus the subgrid velocity.
void tParticleStep::advect(tParticle& aParticle, const tFieldSample& aSample) const {
  tPosMeter& position = aParticle.fPosMeter;
  const double dt = aParticle.fdt;
  position.x -= (aSample.u + aParticle.frVar1) * dt;
  position.y -= (aSample.v + aParticle.frVar2) * dt;
  position.z -= (aSample.w + aParticle.frVar3) * dt;
}

void tParticleStep::keepBooks(tParticle& aParticle, double aEnergy) const {
  const double dt = aParticle.fdt;
  aParticle.fdt_sum += dt;
  aParticle.fAge_m = aParticle.fAge;
  aParticle.fAge += dt;
  aParticle.fe_m = aEnergy;
}

double tParticleStep::subgridFraction(std::int32_t k, double z) const {
  return fSubgridFraction.at(k, z);
}

}  // namespace drovelin
