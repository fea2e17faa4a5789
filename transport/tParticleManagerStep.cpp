// The Lagrangian stochastic particle step, the cell classification and the parallel tracing.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

#include "modeldata/u_ZDXFile.h"
#include "platform/Numbers.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

constexpr double kC0 = 3.0;                // Lagrangian structure-function constant
constexpr double kRoughnessLength = 0.01;  // m, of the logarithmic profile in the lowest layer
constexpr double kTimeStepFraction = 0.025;
constexpr double kGrowthLimit = 2.0;
constexpr double kStartPerturbation = 0.1;
constexpr double kDeviateBound = 5.0;
constexpr double kVerticalVelocityThreshold = 0.001;  // m/s
constexpr double kDistanceFloor = 1e-5;               // m
constexpr double kEndTolerance = 1e-8;                // s
constexpr double kRegulariser = 1e-20;

constexpr std::int64_t kObstacleCode = 1;
constexpr std::int64_t kFreeAirCode = 0;

// Chunks of particles handed to a thread at a time: large enough to keep the scheduling cost
// out of sight, small enough to balance particles that stop early.
constexpr int kParticlesPerChunk = 64;

std::uint8_t classOfCell(std::int64_t aObjectCode, double aEmitterValue) {
  if (aObjectCode == kObstacleCode) return kCellObstacle;
  if (aObjectCode == kFreeAirCode) return kCellFreeAir;
  return aEmitterValue != 0.0 ? kCellEmitter : kCellOther;
}

// Written without a branch so that loops over it vectorise: x + 0.0 is x for any distance.
double distanceFromSquare(double aSquaredDistance) {
  return std::sqrt(aSquaredDistance) + (aSquaredDistance == 0.0 ? kDistanceFloor : 0.0);
}

// Rounds to single precision for certain. GCC 12 at -O2 and above drops a double-to-float-to-
// double round trip when it vectorises neighbouring statements (the cast is lost, so the value
// keeps double precision); handing the float through an SSE register as an opaque value keeps
// the rounding.
float roundedToSingle(double aValue) {
  float rounded = static_cast<float>(aValue);
  asm("" : "+x"(rounded));
  return rounded;
}

// One standard normal deviate by the polar method, carried in single precision as a deviate
// of mean 1. A draw that ends on s = 0 gives a value that is not a number, which fails the
// bound test of the caller and is drawn again.
double polarDeviate(tRandomStream& aRandom) {
  float a = 0.0f;
  float s = 1.0f;
  while (!(s < 1.0f)) {
    a = roundedToSingle(2.0 * aRandom.nextDouble() - 1.0);
    const double b = 2.0 * aRandom.nextDouble() - 1.0;
    s = roundedToSingle(static_cast<double>(a) * a + b * b);
  }
  const double s64 = s;
  const float deviate = roundedToSingle(a * std::sqrt(-2.0 * std::log(s64) / s64) + 1.0);
  return static_cast<double>(deviate) - 1.0;
}

bool withinDeviateBound(double aDeviate) {
  return aDeviate > -kDeviateBound && aDeviate < kDeviateBound;
}

void drawDeviates(tParticle& aParticle) {
  do {
    aParticle.fRG_u = polarDeviate(aParticle.fRandom);
    aParticle.fRG_v = polarDeviate(aParticle.fRandom);
    aParticle.fRG_w = polarDeviate(aParticle.fRandom);
  } while (!(withinDeviateBound(aParticle.fRG_u) && withinDeviateBound(aParticle.fRG_v) &&
             withinDeviateBound(aParticle.fRG_w)));
}

// Sub-step length from the Lagrangian time scale, before the growth limit. The shortest
// regular sub-step also serves as the floor of the last one, so a call always ends in a sub-step
// of the remaining time instead of shrinking toward a time scale close to 0.
double subStepLength(double aTimeScale, double dt_3d, double aRemaining, double aMinimum) {
  double dt = kTimeStepFraction * aTimeScale;
  if (dt > dt_3d) dt = dt_3d;
  if (!(aRemaining > dt)) dt = aRemaining;
  if (dt < aMinimum) dt = aRemaining > aMinimum ? aMinimum : aRemaining;
  return dt;
}

double squared(double aValue) {
  return aValue * aValue;
}

// A stencil's cells padded to a whole number of four-wide vectors.
constexpr int kStencilPadded = 28;

// The stencil's square roots and divisions keep the divider busier than anything else in a
// run, so these two loops are written for the compiler to do them two or four at a time (four
// on processors with AVX2); each lane rounds exactly as a single operation would, so every
// processor computes the same weights. Nothing reads errno after a mathematical function in the
// step, which lets the square roots vectorise.
//
// Turns the squared distances of aCount participating cells (padded with ones) into their
// inverse distances divided by the sum of those, in place; a squared distance of exactly 0
// takes the distance floor.
__attribute__((target_clones("avx2", "default"))) void normaliseInverseDistances(double* aValues,
                                                                                 int aCount) {
  for (int n = 0; n < kStencilPadded; ++n) aValues[n] = 1.0 / distanceFromSquare(aValues[n]);
  double sum = 0.0;
  for (int n = 0; n < aCount; ++n) sum += aValues[n];
  for (int n = 0; n < kStencilPadded; ++n) aValues[n] /= sum;
}

// Four doubles that the compiler keeps in the widest registers the clone allows.
using tDouble4 = double __attribute__((vector_size(32)));

// The weighted sum of the cells' samples, in the order of the cells. Each lane carries one
// quantity, so every quantity is summed in that order exactly as a scalar sum would be.
__attribute__((target_clones("avx2", "default"))) tCellSample weightedSum(
    const double* aWeights, const tCellSample* const* aCells, int aCount) {
  tDouble4 windAndEnergy{};            // u, v, w, e
  tDouble4 dissipationAndGradients{};  // eps, gx, gy, gz
  for (int n = 0; n < aCount; ++n) {
    const double w = aWeights[n];
    const tDouble4 weight{w, w, w, w};
    const tCellSample& cell = *aCells[n];
    windAndEnergy += weight * tDouble4{cell.u, cell.v, cell.w, cell.e};
    dissipationAndGradients += weight * tDouble4{cell.eps, cell.gx, cell.gy, cell.gz};
  }
  return {windAndEnergy[0],           windAndEnergy[1],           windAndEnergy[2],
          windAndEnergy[3],           dissipationAndGradients[0], dissipationAndGradients[1],
          dissipationAndGradients[2], dissipationAndGradients[3]};
}

}  // namespace

void tParticleManager::prepareStepFields() {
  checkGridTraceable(fCurrZDXFile);
  const std::size_t cells =
      static_cast<std::size_t>(fCurrZDXFile.GridsI) * fCurrZDXFile.GridsJ * fCurrZDXFile.GridsK;
  if (fObject_Ar.size() != cells ||
      fZTopBorder_Ar.size() != static_cast<std::size_t>(fCurrZDXFile.GridsK)) {
    throw std::logic_error("The field arrays are not sized for the model grid");
  }
  fCellSamples.resize(cells);
  fCellClass.resize(cells);
  for (std::size_t n = 0; n < cells; ++n) {
    fCellSamples[n] = {fuvwX_Ar.data()[n],  fuvwY_Ar.data()[n],        fuvwZ_Ar.data()[n],
                       fTKE_Ar.data()[n],   fDissipation_Ar.data()[n], fde_dx_Ar.data()[n],
                       fde_dy_Ar.data()[n], fde_dz_Ar.data()[n]};
    fCellClass[n] = classOfCell(fObject_Ar.data()[n], fVaporFlx_Ar.data()[n]);
  }
  fLogLawDenominator =
      std::log((static_cast<double>(fCurrZDXFile.sizedz[0]) / 2.0) / kRoughnessLength);
  fStepFieldsReady = true;
}

void tParticleManager::requireStepFields() const {
  if (!fStepFieldsReady) {
    throw std::logic_error("The resolved-scale fields must be loaded before particles move");
  }
}

void tParticleManager::moveParticlesParallel(std::int64_t aParticleIdx, double dt_3d,
                                             bool inBatch) {
  requireStepFields();
  moveParticle(fParticleList.at(static_cast<std::size_t>(aParticleIdx)), dt_3d, inBatch);
}

std::int64_t tParticleManager::traceParticlesParallel(std::int64_t aFirstIdx, std::int64_t aEndIdx,
                                                      double dt_3d, bool inBatch) {
  requireStepFields();
  const auto count = static_cast<std::int64_t>(fParticleList.size());
  if (aFirstIdx < 0 || aEndIdx > count || aFirstIdx > aEndIdx) {
    throw std::out_of_range("Particles " + std::to_string(aFirstIdx) + " to " +
                            std::to_string(aEndIdx) + " are not all in a list of " +
                            std::to_string(count));
  }
  const int threads = fThreadCount > 0 ? fThreadCount : omp_get_max_threads();
  std::int64_t subSteps = 0;
#pragma omp parallel for num_threads(threads) schedule(dynamic, kParticlesPerChunk) \
    reduction(+ : subSteps)
  for (std::int64_t n = aFirstIdx; n < aEndIdx; ++n) {
    subSteps += moveParticle(fParticleList[static_cast<std::size_t>(n)], dt_3d, inBatch);
  }
  return subSteps;
}

std::int64_t tParticleManager::moveParticle(tParticle& aParticle, double dt_3d, bool inBatch) {
  if (inBatch && aParticle.fLoopIdx != fBatchLoopIdx) return 0;
  aParticle.fdt_sum = 0.0;
  // A particle whose cell lies outside the grid cannot be sampled; it has left the domain.
  if (aParticle.fInModel && !isInGrid(aParticle.fPosGrid)) {
    aParticle.fPosGrid = kOutsideDomain;
    aParticle.fInModel = false;
  }
  std::int64_t subSteps = 0;
  // The time counted back is applied once per call: whole milliseconds add up exactly.
  std::int64_t millisecondsBack = 0;
  while (aParticle.fInModel && dt_3d - aParticle.fdt_sum > kEndTolerance) {
    subStep(aParticle, dt_3d, millisecondsBack);
    ++subSteps;
  }
  if (millisecondsBack != 0) {
    aParticle.fTimeUntilHit = platform::incMilliSecond(aParticle.fTimeUntilHit, -millisecondsBack);
  }
  return subSteps;
}

void tParticleManager::subStep(tParticle& aParticle, double dt_3d,
                               std::int64_t& aMillisecondsBack) {
  tPosMeter& position = aParticle.fPosMeter;
  // A start on the ground would put the logarithmic profile at ln(0).
  if (position.z <= 0.0) position.z = fMinHeight;

  const tCellSample sample = sampleFields(aParticle.fPosGrid, position);
  const double fs = subgridFraction(aParticle.fPosGrid.k, position.z);
  const double timeScale =
      (4.0 * sample.e + kRegulariser) / (3.0 * fs * kC0 * sample.eps + kRegulariser);
  aParticle.fdt = subStepLength(timeScale, dt_3d, dt_3d - aParticle.fdt_sum, fdt_min_part);

  drawDeviates(aParticle);

  double e = sample.e;
  if (aParticle.fAge < 0.0) {
    aParticle.fAge = 0.0;
    const double scale = std::sqrt((2.0 / 3.0) * e + kRegulariser);
    aParticle.frVar1 = scale * aParticle.fRG_u * kStartPerturbation;
    aParticle.frVar2 = scale * aParticle.fRG_v * kStartPerturbation;
    aParticle.frVar3 = scale * aParticle.fRG_w * kStartPerturbation;
  } else {
    const double previous = aParticle.fAge - aParticle.fAge_m;
    if (aParticle.fdt > kGrowthLimit * previous) aParticle.fdt = kGrowthLimit * previous;
    const double dt = aParticle.fdt;
    double dedt = (e - aParticle.fe_m) / previous;
    if (dedt < -e / dt) dedt = -e / dt;
    if (!(e > kRegulariser)) e = kRegulariser;
    const double a = fs * kC0 * sample.eps;
    const double forcing = std::sqrt(std::max(a, kRegulariser));
    const double rootDt = std::sqrt(dt);
    const auto langevin = [&](double c, double g, double xi) {
      return c + (-a * c * dt / ((4.0 / 3.0) * e + kRegulariser)) +
             (0.5 * (dedt * c / e + g) * dt) + (forcing * xi * rootDt);
    };
    aParticle.frVar1 = langevin(aParticle.frVar1, sample.gx, aParticle.fRG_u);
    aParticle.frVar2 = langevin(aParticle.frVar2, sample.gy, aParticle.fRG_v);
    aParticle.frVar3 = langevin(aParticle.frVar3, sample.gz, aParticle.fRG_w);
  }
  const double dt = aParticle.fdt;

  const tPosMeter start = position;
  position.x -= (sample.u + aParticle.frVar1) * dt;
  position.y -= (sample.v + aParticle.frVar2) * dt;
  position.z -= (sample.w + aParticle.frVar3) * dt;
  if (position.z < 0.0) position.z = fMinHeight;
  aParticle.fPosGrid = fLocator.locateNear(position, aParticle.fPosGrid);
  if (aParticle.fPosGrid == kOutsideDomain) aParticle.fInModel = false;
  aParticle.fTravelDistance +=
      std::sqrt(squared(position.x - start.x) + squared(position.y - start.y) +
                squared(position.z - start.z));

  const double wTotal = sample.w + aParticle.frVar3;
  const bool verticalEnough = std::abs(wTotal) > kVerticalVelocityThreshold;
  if (isUnset(aParticle.fWDetector) && verticalEnough) aParticle.fWDetector = wTotal;
  if (aParticle.fInModel && !aParticle.fMetTarget) {
    const std::uint8_t reached = cellClass(aParticle.fPosGrid);
    if (reached == kCellEmitter && verticalEnough) {
      aParticle.fWEmitter = wTotal;
      aParticle.fTargetPosMeter = position;
      aParticle.fTargetPosGrid = aParticle.fPosGrid;
      aParticle.fPosGrid = kStoppedInDomain;
      aParticle.fInModel = false;
      std::atomic_ref<std::int64_t>(fTotalParticlesInTarget)
          .fetch_add(1, std::memory_order_relaxed);
      aParticle.fMetTarget = true;
    } else if (reached == kCellObstacle) {
      aParticle.fPosGrid = kStoppedInDomain;
      aParticle.fInModel = false;
    } else {
      aMillisecondsBack += platform::roundHalfEven(dt * 1000.0);
    }
  }

  aParticle.fdt_sum += dt;
  aParticle.fAge_m = aParticle.fAge;
  aParticle.fAge += dt;
  aParticle.fe_m = e;
  aParticle.fRG_u_old = aParticle.fRG_u;
  aParticle.fRG_v_old = aParticle.fRG_v;
  aParticle.fRG_w_old = aParticle.fRG_w;
}

tCellSample tParticleManager::sampleFields(const tPosGrid& aCell,
                                           const tPosMeter& aPosition) const {
  const TZDXFile& grid = fCurrZDXFile;
  const bool border = aCell.i == 0 || aCell.i == grid.GridsI - 1 || aCell.j == 0 ||
                      aCell.j == grid.GridsJ - 1 || aCell.k == grid.GridsK - 1;
  if (border) return fCellSamples[fObject_Ar.offset(aCell.i, aCell.j, aCell.k)];
  if (aCell.k >= 1) return stencilMean(aCell, aPosition, -1, 1);
  if (aPosition.z >= static_cast<double>(grid.sizedz[0]) / 2.0) {
    return stencilMean(aCell, aPosition, 0, 1);
  }
  // Below the lowest mid-point the wind follows the logarithmic profile of the own cell.
  tCellSample sample = stencilMean(aCell, aPosition, 0, 0);
  const tCellSample& own = fCellSamples[fObject_Ar.offset(aCell.i, aCell.j, aCell.k)];
  const double logHeight = std::log(aPosition.z / kRoughnessLength);
  sample.u = own.u * logHeight / fLogLawDenominator;
  sample.v = own.v * logHeight / fLogLawDenominator;
  sample.w = own.w * logHeight / fLogLawDenominator;
  return sample;
}

tCellSample tParticleManager::stencilMean(const tPosGrid& aCell, const tPosMeter& aPosition,
                                          std::int32_t aLowestLayerOffset,
                                          std::int32_t aHighestLayerOffset) const {
  // The squared distances along each axis, shared by the cells of the stencil.
  double dx2[3], dy2[3], dz2[3];
  for (std::int32_t d = -1; d <= 1; ++d) {
    dx2[d + 1] = squared(aPosition.x - fXMidPoint_Ar[aCell.i + d]);
    dy2[d + 1] = squared(aPosition.y - fYMidPoint_Ar[aCell.j + d]);
  }
  for (std::int32_t d = aLowestLayerOffset; d <= aHighestLayerOffset; ++d) {
    dz2[d + 1] = squared(aPosition.z - fZMidPoint_Ar[aCell.k + d]);
  }

  const std::size_t own = fObject_Ar.offset(aCell.i, aCell.j, aCell.k);
  const auto columnStride = static_cast<std::ptrdiff_t>(fCurrZDXFile.GridsJ) * fCurrZDXFile.GridsK;
  const auto rowStride = static_cast<std::ptrdiff_t>(fCurrZDXFile.GridsK);
  // Squared distances of the participating cells first, turned into weights in place.
  alignas(32) double weights[kStencilPadded];
  const tCellSample* cells[27];
  int participants = 0;
  for (std::int32_t dk = aLowestLayerOffset; dk <= aHighestLayerOffset; ++dk) {
    for (std::int32_t di = -1; di <= 1; ++di) {
      for (std::int32_t dj = -1; dj <= 1; ++dj) {
        const std::size_t cell = own + di * columnStride + dj * rowStride + dk;
        if (cell != own && fCellClass[cell] == kCellObstacle) continue;
        weights[participants] = dx2[di + 1] + dy2[dj + 1] + dz2[dk + 1];
        cells[participants] = &fCellSamples[cell];
        ++participants;
      }
    }
  }
  std::fill(weights + participants, weights + kStencilPadded, 1.0);
  normaliseInverseDistances(weights, participants);
  return weightedSum(weights, cells, participants);
}

double tParticleManager::subgridFraction(std::int32_t k, double z) const {
  const std::vector<double>& zm = fZMidPoint_Ar;
  const std::vector<double>& zt = fZTopBorder_Ar;
  const std::vector<double>& tke = fVerticalMeanTKE_Ar;
  const std::vector<double>& u2 = fVerticalMeanU2_Ar;
  const std::vector<double>& v2 = fVerticalMeanV2_Ar;
  const std::vector<double>& w2 = fVerticalMeanW2_Ar;
  const std::int32_t top = fCurrZDXFile.GridsK - 1;

  double meanTKE, varianceU, varianceV, varianceW;
  if (k == 0) {
    // From 0 at the ground: u and v toward the values of layer 1, w toward those of the top
    // face of layer 0.
    meanTKE = tke[0];
    varianceU = u2[1] * z / ((zm[1] - zm[0]) * 0.5);
    varianceV = v2[1] * z / ((zm[1] - zm[0]) * 0.5);
    varianceW = w2[0] * z / zt[0];
  } else {
    if (k < top) {
      // The line through this layer's mid-point and the next one serves the whole layer.
      meanTKE = tke[k] + (tke[k + 1] - tke[k]) / (zm[k + 1] - zm[k]) * (z - zm[k]);
      const double f = (z - zm[k]) / (zm[k + 1] - zm[k]);
      varianceU = u2[k] + (u2[k + 1] - u2[k]) * f;
      varianceV = v2[k] + (v2[k + 1] - v2[k]) * f;
    } else {
      // Nothing lies above the top layer: its profiles hold the layer's own values.
      meanTKE = tke[top];
      varianceU = u2[top];
      varianceV = v2[top];
    }
    // The w variances belong to the layer tops.
    varianceW = w2[k - 1] + (w2[k] - w2[k - 1]) * (z - zt[k - 1]) / (zt[k] - zt[k - 1]);
  }
  const double resolved = (varianceU + varianceV + varianceW) * (1.0 / 3.0);
  const double subgrid = meanTKE * (2.0 / 3.0);
  return resolved + subgrid == 0.0 ? 1.0 : subgrid / (resolved + subgrid);
}

bool tParticleManager::isInGrid(const tPosGrid& aCell) const {
  return aCell.i >= 0 && aCell.i < fCurrZDXFile.GridsI && aCell.j >= 0 &&
         aCell.j < fCurrZDXFile.GridsJ && aCell.k >= 0 && aCell.k < fCurrZDXFile.GridsK;
}

std::uint8_t tParticleManager::cellClass(const tPosGrid& aCell) const {
  return fCellClass[fObject_Ar.offset(aCell.i, aCell.j, aCell.k)];
}

std::uint8_t tParticleManager::CheckEmitter(const tParticle& aParticle) const {
  const tPosGrid& cell = aParticle.fPosGrid;
  return classOfCell(fObject_Ar(cell.i, cell.j, cell.k), fVaporFlx_Ar(cell.i, cell.j, cell.k));
}

std::uint8_t tParticleManager::checkDetector(const tParticle& aParticle) const {
  const tPosMeter& p = aParticle.fPosMeter;
  const tDetector& box = fDetector;
  const bool inBox = p.x >= box.xMin && p.x <= box.xMax && p.y >= box.yMin && p.y <= box.yMax &&
                     p.z >= box.zMin && p.z <= box.zMax;
  if (inBox && !aParticle.fMetTarget) return kCellInDetector;
  const tPosGrid& cell = aParticle.fPosGrid;
  const std::int64_t code = fObject_Ar(cell.i, cell.j, cell.k);
  if (code == kObstacleCode) return kCellObstacle;
  return code == kFreeAirCode ? kCellFreeAir : kCellOther;
}

bool tParticleManager::CheckObstacle(tParticle& aParticle) const {
  aParticle.calcGridFromMeters(fLocator);
  const tPosGrid& cell = aParticle.fPosGrid;
  aParticle.fInObstacle = aParticle.fInModel && fObject_Ar(cell.i, cell.j, cell.k) == kObstacleCode;
  return aParticle.fInObstacle;
}

double tParticleManager::calc_Distance(const tPosMeter& posMeter, std::int32_t iGrid,
                                       std::int32_t jGrid, std::int32_t kGrid) const {
  return distanceFromSquare(squared(posMeter.x - fXMidPoint_Ar[iGrid]) +
                            squared(posMeter.y - fYMidPoint_Ar[jGrid]) +
                            squared(posMeter.z - fZMidPoint_Ar[kGrid]));
}

double tParticleManager::randGauss(double aUpperLimit, tRandomStream& aRandom) {
  constexpr std::uint64_t kSteps = 100000000;
  const auto uniform = [&aRandom] { return static_cast<double>(aRandom.nextBelow(kSteps)) / 1e8; };
  double result = 1.0;
  do {
    double u2 = 0.0;
    double s = 0.0;
    while (!(s > 0.0 && s < 1.0)) {
      const double u1 = 2.0 * uniform() - 1.0;
      u2 = 2.0 * uniform() - 1.0;
      s = u1 * u1 + u2 * u2;
    }
    result = 1.0 + u2 * std::sqrt(-2.0 * std::log(s) / s);
  } while (std::abs(result - 1.0) > aUpperLimit);
  return result;
}

}  // namespace drovelin
