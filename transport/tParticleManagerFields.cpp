// The resolved-scale fields of a run: loading from the values file and the quantities the
// particle step derives from them.
#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/Numbers.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

// Factor applied to every TKE difference in computeTKEGradients, so each gradient is two thirds of
// the plain central difference.
constexpr double kTwoThirds = 0.6666666666666666;

// Variables of the values file the fields come from.
constexpr std::int32_t kObjectVariable = 0;
// Indices of the variables read from the values file, passed to TZDTFile::ReadVariable.
constexpr std::int32_t kWindUVariable = 1;
constexpr std::int32_t kWindVVariable = 2;
constexpr std::int32_t kWindWVariable = 3;
constexpr std::int32_t kTKEVariable = 13;
constexpr std::int32_t kDissipationVariable = 14;
constexpr std::int32_t kEmitterVariable = 22;

// After reading, object codes 1 and 2 both become this value, so an obstacle test only has to
// compare against 1.
constexpr std::int64_t kObstacleCode = 1;

[[noreturn]] void rejectGrid(const std::string& aReason) {
  throw std::invalid_argument("Cannot trace particles on this model grid: " + aReason);
}

struct AxisName {
  const char* cell;   // "column"
  const char* cells;  // "columns"
};

// Rejects an axis that is too short, whose width list does not match its cell count, or that has a
// width that is not positive or not finite.
void checkAxis(const std::vector<float>& aWidths, std::int32_t aCount, std::int32_t aMinimum,
               AxisName aName, const char* aWhyMinimum) {
  if (aCount < aMinimum) {
    rejectGrid(fmt::format("it has {} {}, at least {} are needed ({})", aCount, aName.cells,
                           aMinimum, aWhyMinimum));
  }
  if (aWidths.size() != static_cast<std::size_t>(aCount)) {
    rejectGrid(fmt::format("the header lists {} widths for its {} {}", aWidths.size(), aCount,
                           aName.cells));
  }
  for (std::size_t n = 0; n < aWidths.size(); ++n) {
    // Written as !(w > 0) so that a NaN width fails too; std::isfinite adds positive infinity.
    if (!(aWidths[n] > 0.0f) || !std::isfinite(aWidths[n])) {
      rejectGrid(fmt::format("{} {} is {} m wide, cell widths must be positive", aName.cell, n,
                             aWidths[n]));
    }
  }
}

// Mid-points as the true centres of the cells, from the running sums of the widths.
void fillMidPoints(const std::vector<float>& aWidths, std::vector<double>& aMidPoints,
                   std::vector<double>& aTopBorders) {
  // The running sum gives each cell's upper border, and the mid-point lies half a width below it;
  // for widths 2 and 4 the borders are 2 and 6 and the mid-points are 1 and 4.
  double top = 0.0;
  for (std::size_t n = 0; n < aWidths.size(); ++n) {
    const double width = aWidths[n];
    top += width;
    aTopBorders[n] = top;
    aMidPoints[n] = top - 0.5 * width;
  }
}

template <typename T>
void sizeGridArrays(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK,
                    std::initializer_list<t3DArray<T>*> aArrays) {
  for (t3DArray<T>* array : aArrays) array->setLength(aGridsI, aGridsJ, aGridsK);
}

void sizeLists(std::size_t aLength, std::initializer_list<std::vector<double>*> aLists) {
  // assign both resizes and zero-fills, so values left from an earlier grid never survive.
  for (std::vector<double>* list : aLists) list->assign(aLength, 0.0);
}

double meanOver(double aSum, double aCount) {
  // A zero count gives 0 instead of a division by zero, for example on a level made only of
  // obstacle cells.
  return aCount > 0.0 ? aSum / aCount : 0.0;
}

}  // namespace

// Called on every load, before any array is indexed, because the gradient stencils and the layer-1
// case read neighbours that exist only under these minimum counts.
void tParticleManager::checkGridTraceable(const TZDXFile& aZDXFile) {
  checkAxis(aZDXFile.sizedx, aZDXFile.GridsI, 3, {"column", "columns"},
            "the horizontal gradients need an interior column");
  checkAxis(aZDXFile.sizedy, aZDXFile.GridsJ, 3, {"row", "rows"},
            "the horizontal gradients need an interior row");
  checkAxis(aZDXFile.sizedz, aZDXFile.GridsK, 4, {"layer", "layers"},
            "the vertical gradient of layer 1 is taken from layers 2 and 3");
  // The log profile divides by ln((sizedz[0] / 2) / 0.01); for 0.02 m this is ln(1) = 0. Only a
  // width that is exactly 0.02f is caught here.
  if (aZDXFile.sizedz[0] == 0.02f) {
    rejectGrid(
        "its lowest layer is 0.02 m thick, so the logarithmic wind profile would take its "
        "reference height at the roughness length of 0.01 m, where it is undefined");
  }
}

void tParticleManager::sizeFieldArrays() {
  const std::int32_t gridsI = fCurrZDXFile.GridsI;
  const std::int32_t gridsJ = fCurrZDXFile.GridsJ;
  const std::int32_t gridsK = fCurrZDXFile.GridsK;
  sizeGridArrays<std::int64_t>(gridsI, gridsJ, gridsK, {&fObject_Ar});
  sizeGridArrays<double>(gridsI, gridsJ, gridsK,
                         {&fuvwX_Ar, &fuvwY_Ar, &fuvwZ_Ar, &fTKE_Ar, &fVaporFlx_Ar,
                          &fDissipation_Ar, &fde_dx_Ar, &fde_dy_Ar, &fde_dz_Ar});
  sizeLists(static_cast<std::size_t>(gridsK),
            {&fVerticalMeanU_Ar, &fVerticalMeanV_Ar, &fVerticalMeanW_Ar, &fVerticalMeanU2_Ar,
             &fVerticalMeanV2_Ar, &fVerticalMeanW2_Ar, &fVerticalMeanTKE_Ar, &fZMidPoint_Ar,
             &fZTopBorder_Ar});
  sizeLists(static_cast<std::size_t>(gridsI), {&fXMidPoint_Ar});
  sizeLists(static_cast<std::size_t>(gridsJ), {&fYMidPoint_Ar});
  // Any resize invalidates the flattened step fields, so moving particles has to wait until
  // prepareStepFields sets the flag again.
  fStepFieldsReady = false;
}

void tParticleManager::loadResolvedFields() {
  checkGridTraceable(fCurrZDXFile);
  const std::size_t cells =
      static_cast<std::size_t>(fCurrZDXFile.GridsI) * fCurrZDXFile.GridsJ * fCurrZDXFile.GridsK;
  // The arrays are resized only when the grid's cell count or column count has changed; otherwise
  // they are reused and overwritten.
  if (fObject_Ar.size() != cells || fXMidPoint_Ar.size() != fCurrZDXFile.sizedx.size()) {
    sizeFieldArrays();
  }
  // The order matters: the gradients need the mid-points and the TKE, the statistics need the
  // object codes and the wind, and prepareStepFields flattens everything computed before it.
  computeMidPoints();
  readFieldVariables();
  computeLevelStatistics();
  computeTKEGradients();
  prepareStepFields();
}

void tParticleManager::computeMidPoints() {
  // Only the vertical top borders are kept, for subgridFraction; the column and row borders are
  // scratch space.
  std::vector<double> columnBorders(fXMidPoint_Ar.size());
  std::vector<double> rowBorders(fYMidPoint_Ar.size());
  fillMidPoints(fCurrZDXFile.sizedx, fXMidPoint_Ar, columnBorders);
  fillMidPoints(fCurrZDXFile.sizedy, fYMidPoint_Ar, rowBorders);
  fillMidPoints(fCurrZDXFile.sizedz, fZMidPoint_Ar, fZTopBorder_Ar);
}

void tParticleManager::readFieldVariables() {
  const std::int32_t gridsI = fCurrZDXFile.GridsI;
  const std::int32_t gridsJ = fCurrZDXFile.GridsJ;
  const std::int32_t gridsK = fCurrZDXFile.GridsK;
  // Calls aStore(i, j, k, value) for every value of the variable, in file order.
  const auto readInto = [&](std::int32_t aVariable, auto aStore) {
    const std::vector<float> values = TZDTFile::ReadVariable(fCurrZDXFile, aVariable);
    std::size_t n = 0;
    for (std::int32_t k = 0; k < gridsK; ++k) {
      for (std::int32_t j = 0; j < gridsJ; ++j) {
        // In the file's layout i varies fastest and k slowest.
        for (std::int32_t i = 0; i < gridsI; ++i) aStore(i, j, k, values[n++]);
      }
    }
  };
  const auto storeIn = [](t3DArrayDouble& aArray) {
    return [&aArray](std::int32_t i, std::int32_t j, std::int32_t k, float aValue) {
      aArray[i][j][k] = aValue;
    };
  };

  // Object codes have to be read before the emitter pass, because that pass classifies cells by
  // fObject_Ar.
  readInto(kObjectVariable, [&](std::int32_t i, std::int32_t j, std::int32_t k, float aValue) {
    // Codes 1 and 2 of the file are both obstacles to a particle.
    const std::int64_t code = platform::roundHalfEven(aValue);
    // Rounding half to even maps 1.5 and 2.5 both to 2, and 2 is stored as an obstacle.
    fObject_Ar[i][j][k] = code == 2 ? kObstacleCode : code;
  });
  readInto(kWindUVariable, storeIn(fuvwX_Ar));
  readInto(kWindVVariable, storeIn(fuvwY_Ar));
  readInto(kWindWVariable, storeIn(fuvwZ_Ar));
  readInto(kTKEVariable, storeIn(fTKE_Ar));
  readInto(kDissipationVariable, storeIn(fDissipation_Ar));
  // The file's emitter values only have to be present: emitters are the interior cells below
  // the top layer whose object code is above 10.
  readInto(kEmitterVariable, [&](std::int32_t i, std::int32_t j, std::int32_t k, float) {
    // Emitters are excluded from the lateral border and the top layer but allowed in the ground
    // layer k = 0.
    const bool interior = i > 0 && i < gridsI - 1 && j > 0 && j < gridsJ - 1 && k < gridsK - 1;
    fVaporFlx_Ar[i][j][k] = interior && fObject_Ar[i][j][k] > 10 ? 1.0 : 0.0;
  });
}

void tParticleManager::computeLevelStatistics() {
  const std::int32_t gridsI = fCurrZDXFile.GridsI;
  const std::int32_t gridsJ = fCurrZDXFile.GridsJ;
  const std::int32_t gridsK = fCurrZDXFile.GridsK;
  // Calls aAdd(i, j, k) for every open cell, level by level.
  const auto forOpenCells = [&](auto aAdd) {
    for (std::int32_t i = 0; i < gridsI; ++i) {
      for (std::int32_t j = 0; j < gridsJ; ++j) {
        for (std::int32_t k = 0; k < gridsK; ++k) {
          // Cells with file code 2 were already stored as 1 at read time, so obstacles of both
          // codes are skipped here.
          if (fObject_Ar[i][j][k] != kObstacleCode) aAdd(i, j, k);
        }
      }
    }
  };

  std::vector<double> count(gridsK, 0.0);
  std::vector<double> sumU(gridsK, 0.0), sumV(gridsK, 0.0), sumW(gridsK, 0.0);
  // The means must be complete before the second pass, because the u and v variances are taken
  // about them.
  forOpenCells([&](std::int32_t i, std::int32_t j, std::int32_t k) {
    sumU[k] += fuvwX_Ar[i][j][k];
    sumV[k] += fuvwY_Ar[i][j][k];
    sumW[k] += fuvwZ_Ar[i][j][k];
    count[k] += 1.0;
  });
  // A level of obstacles only has no open cell to average; its means and variances are 0.
  for (std::int32_t k = 0; k < gridsK; ++k) {
    fVerticalMeanU_Ar[k] = meanOver(sumU[k], count[k]);
    fVerticalMeanV_Ar[k] = meanOver(sumV[k], count[k]);
    fVerticalMeanW_Ar[k] = meanOver(sumW[k], count[k]);
  }

  std::vector<double> sumTKE(gridsK, 0.0), sumU2(gridsK, 0.0), sumV2(gridsK, 0.0),
      sumW2(gridsK, 0.0);
  forOpenCells([&](std::int32_t i, std::int32_t j, std::int32_t k) {
    const double du = fuvwX_Ar[i][j][k] - fVerticalMeanU_Ar[k];
    const double dv = fuvwY_Ar[i][j][k] - fVerticalMeanV_Ar[k];
    // The spread of w is measured about zero, not about the level mean of w.
    const double w = fuvwZ_Ar[i][j][k];
    sumTKE[k] += fTKE_Ar[i][j][k];
    sumU2[k] += du * du;
    sumV2[k] += dv * dv;
    sumW2[k] += w * w;
  });
  for (std::int32_t k = 0; k < gridsK; ++k) {
    fVerticalMeanTKE_Ar[k] = meanOver(sumTKE[k], count[k]);
    fVerticalMeanU2_Ar[k] = meanOver(sumU2[k], count[k]);
    fVerticalMeanV2_Ar[k] = meanOver(sumV2[k], count[k]);
    fVerticalMeanW2_Ar[k] = meanOver(sumW2[k], count[k]);
  }
}

void tParticleManager::computeTKEGradients() {
  const std::int32_t gridsI = fCurrZDXFile.GridsI;
  const std::int32_t gridsJ = fCurrZDXFile.GridsJ;
  const std::int32_t gridsK = fCurrZDXFile.GridsK;
  const t3DArrayDouble& e = fTKE_Ar;
  const std::vector<double>& xm = fXMidPoint_Ar;
  const std::vector<double>& ym = fYMidPoint_Ar;
  const std::vector<double>& zm = fZMidPoint_Ar;
  // The lateral border keeps 0 in all three gradients.
  fde_dx_Ar.fill(0.0);
  fde_dy_Ar.fill(0.0);
  fde_dz_Ar.fill(0.0);
  // With at least three columns and rows, i - 1 and i + 1 always exist in this loop.
  for (std::int32_t i = 1; i < gridsI - 1; ++i) {
    for (std::int32_t j = 1; j < gridsJ - 1; ++j) {
      for (std::int32_t k = 0; k < gridsK; ++k) {
        // For example, TKE of 1.0 and 1.6 at neighbouring mid-points 5 m and 15 m gives 0.6 × 2/3
        // / 10 = 0.04.
        fde_dx_Ar[i][j][k] =
            (e[i + 1][j][k] - e[i - 1][j][k]) * kTwoThirds / (xm[i + 1] - xm[i - 1]);
        fde_dy_Ar[i][j][k] =
            (e[i][j + 1][k] - e[i][j - 1][k]) * kTwoThirds / (ym[j + 1] - ym[j - 1]);
        // Level 1 takes its difference from the two levels above it; the top level and the
        // ground level have none.
        if (k == 0 || k == gridsK - 1) {
          fde_dz_Ar[i][j][k] = 0.0;
        } else if (k == 1) {
          // Reads layers 2 and 3, which exist only because checkGridTraceable requires at least
          // four layers.
          fde_dz_Ar[i][j][k] = (e[i][j][3] - e[i][j][2]) * kTwoThirds / (zm[3] - zm[2]);
        } else {
          fde_dz_Ar[i][j][k] =
              (e[i][j][k + 1] - e[i][j][k - 1]) * kTwoThirds / (zm[k + 1] - zm[k - 1]);
        }
      }
    }
  }
}

}  // namespace drovelin
