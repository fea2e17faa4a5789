#include "transport/tResolvedFields.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

constexpr double kTwoThirds = 0.6666666666666666;

// Variables of the values file the fields come from.
constexpr std::int32_t kObjectVariable = 0;
constexpr std::int32_t kWindUVariable = 1;
constexpr std::int32_t kWindVVariable = 2;
constexpr std::int32_t kWindWVariable = 3;
constexpr std::int32_t kTKEVariable = 13;
constexpr std::int32_t kDissipationVariable = 14;
constexpr std::int32_t kEmitterVariable = 22;

double meanOver(double aSum, double aCount) {
  return aCount > 0.0 ? aSum / aCount : 0.0;
}

// The variables of the values file the fields come from, in the order of tFieldValues.
constexpr std::array<std::int32_t, 6> kFieldVariables = {kObjectVariable, kWindUVariable,
                                                         kWindVVariable,  kWindWVariable,
                                                         kTKEVariable,    kDissipationVariable};

std::array<const std::vector<float>*, 6> listsOf(const tFieldValues& aValues) {
  return {&aValues.objects, &aValues.u, &aValues.v, &aValues.w, &aValues.tke, &aValues.dissipation};
}

// What the lists are called in errors, in the order of tFieldValues.
constexpr std::array<const char*, 6> kListNames = {
    "of object codes", "u", "v", "w", "of turbulent kinetic energy", "of dissipation"};

// The cell of the n-th value in the values file's order (i fastest, then j, then k).
tPosGrid cellOfValue(std::size_t aValue, std::int32_t aGridsI, std::int32_t aGridsJ) {
  const auto layerSize = static_cast<std::size_t>(aGridsI) * aGridsJ;
  const std::size_t inLayer = aValue % layerSize;
  return {static_cast<std::int32_t>(inLayer % aGridsI),
          static_cast<std::int32_t>(inLayer / aGridsI),
          static_cast<std::int32_t>(aValue / layerSize)};
}

void requireOnePerCell(const std::vector<float>& aValues, std::size_t aCells, const char* aName) {
  if (aValues.size() != aCells) {
    throw std::invalid_argument(fmt::format("The field {} holds {} values for a grid of {} cells",
                                            aName, aValues.size(), aCells));
  }
}

using tFault = tUnusableFieldValues::tFault;

bool isNotFinite(float aValue) {
  return !std::isfinite(aValue);
}

// Object codes are rounded into 64-bit integers, which end at 2^63.
bool isBeyondObjectCodes(float aValue) {
  constexpr float kFirstBeyond = 0x1p63f;
  return std::abs(aValue) >= kFirstBeyond;
}

// Throws tUnusableFieldValues for aFault, naming the first value of variable aVariable that
// aIsFault picks.
void requireNone(std::int32_t aVariable, const std::vector<float>& aValues, bool (*aIsFault)(float),
                 tFault aFault, std::int32_t aGridsI, std::int32_t aGridsJ) {
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t n = 0; n < aValues.size(); ++n) {
    if (aIsFault(aValues[n]) && count++ == 0) first = n;
  }
  if (count > 0) {
    throw tUnusableFieldValues(aVariable, count, cellOfValue(first, aGridsI, aGridsJ), aFault);
  }
}

void requireFinite(const std::vector<float>& aValues, std::int32_t aVariable, std::int32_t aGridsI,
                   std::int32_t aGridsJ) {
  requireNone(aVariable, aValues, isNotFinite, tFault::notFinite, aGridsI, aGridsJ);
}

void requireObjectCodes(const std::vector<float>& aCodes, std::int32_t aGridsI,
                        std::int32_t aGridsJ) {
  requireNone(kObjectVariable, aCodes, isNotFinite, tFault::notFinite, aGridsI, aGridsJ);
  requireNone(kObjectVariable, aCodes, isBeyondObjectCodes, tFault::beyondObjectCodes, aGridsI,
              aGridsJ);
}

}  // namespace

namespace {

std::string unusableDetail(std::size_t aCount, const tPosGrid& aFirstCell, tFault aFault) {
  const char* what = aFault == tFault::notFinite ? "not a finite number"
                                                 : "beyond the 64-bit range of object codes";
  return fmt::format("holds {} value{} that {} {}, the first in cell ({}, {}, {})", aCount,
                     aCount == 1 ? "" : "s", aCount == 1 ? "is" : "are", what, aFirstCell.i,
                     aFirstCell.j, aFirstCell.k);
}

}  // namespace

tUnusableFieldValues::tUnusableFieldValues(std::int32_t aVariable, std::size_t aCount,
                                           const tPosGrid& aFirstCell, tFault aFault)
    : std::invalid_argument(
          fmt::format("variable {} {}", aVariable, unusableDetail(aCount, aFirstCell, aFault))),
      fVariable(aVariable),
      fCount(aCount),
      fFirstCell(aFirstCell),
      fFault(aFault) {}

std::string tUnusableFieldValues::detail() const {
  return unusableDetail(fCount, fFirstCell, fFault);
}

std::string tUnusableFieldValues::need() const {
  return fFault == tFault::notFinite ? "finite values everywhere" : "whole object codes";
}

namespace {

// "variable 13 "TKE"", or "variable 13" when aNames does not name it.
std::string variableLabel(std::int32_t aVariable, const std::vector<std::string>& aNames) {
  const auto index = static_cast<std::size_t>(aVariable);
  if (index >= aNames.size()) return fmt::format("variable {}", aVariable);
  std::string_view name = aNames[index];
  while (name.ends_with(' ')) name.remove_suffix(1);
  return fmt::format("variable {} \"{}\"", aVariable, name);
}

// The words of load and loadObjectCodes for values of aZDXFile no run can use.
std::string unusableInFile(const TZDXFile& aZDXFile, const tUnusableFieldValues& aError) {
  return fmt::format("{} {}; a run needs {}", variableLabel(aError.variable(), aZDXFile.nameVars),
                     aError.detail(), aError.need());
}

}  // namespace

std::string describeRaised(const tRaisedFieldValues& aRaised,
                           const std::vector<std::string>& aVariableNames) {
  const bool tke = aRaised.variable == kTKEVariable;
  return fmt::format(
      "{} was {} in {} free-air cell{}, the first in cell ({}, {}, {}); raised to {:g} {}",
      variableLabel(aRaised.variable, aVariableNames), tke ? "below 0" : "0 or below",
      aRaised.count, aRaised.count == 1 ? "" : "s", aRaised.firstCell.i, aRaised.firstCell.j,
      aRaised.firstCell.k, aRaised.floor, tke ? "m2 s-2" : "m2 s-3");
}

tResolvedFields::tResolvedFields(const tGridGeometry& aGeometry)
    : fObjects(aGeometry.gridsI(), aGeometry.gridsJ(), aGeometry.gridsK()),
      fRecords(kGuardRecords + fObjects.size()) {}

tResolvedFields::tResolvedFields(const tGridGeometry& aGeometry, const tFieldValues& aValues)
    : tResolvedFields(aGeometry) {
  const auto lists = listsOf(aValues);
  for (std::size_t list = 0; list < lists.size(); ++list) storeValues(list, *lists[list]);
  derive(aGeometry);
}

// The variables are read one at a time, each stored before the next is read: the run's
// process never holds the values file beside the store made of it. Every variable is checked
// for presence first, so a short file is reported before anything is read.
tResolvedFields tResolvedFields::load(const TZDXFile& aZDXFile, const tGridGeometry& aGeometry) {
  for (const std::int32_t variable : kFieldVariables) {
    TZDTFile::RequireVariable(aZDXFile, variable);
  }
  // The emitter values only have to be present: emitters follow from the object codes.
  TZDTFile::RequireVariable(aZDXFile, kEmitterVariable);
  tResolvedFields fields(aGeometry);
  try {
    for (std::size_t list = 0; list < kFieldVariables.size(); ++list) {
      fields.storeValues(list, TZDTFile::ReadVariable(aZDXFile, kFieldVariables[list]));
    }
  } catch (const tUnusableFieldValues& error) {
    throw platform::IoError(aZDXFile.DataFilename, unusableInFile(aZDXFile, error));
  }
  fields.derive(aGeometry);
  return fields;
}

std::size_t tResolvedFields::bytesHeld() const {
  return fObjects.size() * sizeof(std::int64_t) + fRecords.capacity() * sizeof(tCellRecord) +
         fCellClasses.capacity() + fOpenNeighbours.capacity() * sizeof(std::uint32_t);
}

void tResolvedFields::derive(const tGridGeometry& aGeometry) {
  classifyCells();
  raiseDamagedFreeAirValues();
  markOpenNeighbours();
  computeLevelStatistics();
  computeTKEGradients(aGeometry);
}

t3DArrayInt64 tResolvedFields::loadObjectCodes(const TZDXFile& aZDXFile,
                                               const tGridGeometry& aGeometry) {
  const std::vector<float> stored = TZDTFile::ReadVariable(aZDXFile, kObjectVariable);
  t3DArrayInt64 codes(aGeometry.gridsI(), aGeometry.gridsJ(), aGeometry.gridsK());
  if (stored.size() != codes.size()) {
    throw platform::IoError(
        aZDXFile.DataFilename,
        fmt::format("holds {} object codes for a grid of {} cells", stored.size(), codes.size()));
  }
  try {
    requireObjectCodes(stored, codes.gridsI(), codes.gridsJ());
  } catch (const tUnusableFieldValues& error) {
    // Not the file's fault but the model's: the caller refuses the model rather than the read.
    throw std::invalid_argument(aZDXFile.DataFilename + ": " + unusableInFile(aZDXFile, error));
  }
  std::size_t n = 0;
  for (std::int32_t k = 0; k < codes.gridsK(); ++k) {
    for (std::int32_t j = 0; j < codes.gridsJ(); ++j) {
      for (std::int32_t i = 0; i < codes.gridsI(); ++i, ++n)
        codes(i, j, k) = objectCodeOf(stored[n]);
    }
  }
  return codes;
}

std::int64_t tResolvedFields::objectCodeOf(float aStored) {
  const std::int64_t code = platform::roundHalfEven(aStored);
  return code == kSecondObstacleCode ? kObstacleCode : code;
}

void tResolvedFields::storeValues(std::size_t aList, const std::vector<float>& aValues) {
  requireOnePerCell(aValues, fObjects.size(), kListNames[aList]);
  requireFinite(aValues, kFieldVariables[aList], gridsI(), gridsJ());
  if (aList == 0) requireObjectCodes(aValues, gridsI(), gridsJ());
  // The records' members in the order of tFieldValues, the object codes aside.
  static constexpr std::array<float tCellRecord::*, 6> kMembers = {
      nullptr,         &tCellRecord::u, &tCellRecord::v,
      &tCellRecord::w, &tCellRecord::e, &tCellRecord::eps};
  std::size_t n = 0;
  for (std::int32_t k = 0; k < gridsK(); ++k) {
    for (std::int32_t j = 0; j < gridsJ(); ++j) {
      for (std::int32_t i = 0; i < gridsI(); ++i, ++n) {
        if (aList == 0) {
          fObjects(i, j, k) = objectCodeOf(aValues[n]);
        } else {
          recordAt(offset(i, j, k)).*kMembers[aList] = aValues[n];
        }
      }
    }
  }
}

// Cells are visited in the values file's order, so the first cell named is the file's first.
void tResolvedFields::raiseDamagedFreeAirValues() {
  tRaisedFieldValues tke{kTKEVariable, kTKEFloor, 0, {}};
  tRaisedFieldValues dissipation{kDissipationVariable, kDissipationFloor, 0, {}};
  const auto raise = [](float& aValue, bool aDamaged, tRaisedFieldValues& aRaised,
                        const tPosGrid& aCell) {
    if (!aDamaged) return;
    if (aRaised.count++ == 0) aRaised.firstCell = aCell;
    aValue = static_cast<float>(aRaised.floor);
  };
  for (std::int32_t k = 0; k < gridsK(); ++k) {
    for (std::int32_t j = 0; j < gridsJ(); ++j) {
      for (std::int32_t i = 0; i < gridsI(); ++i) {
        const std::size_t n = offset(i, j, k);
        if (isObstacle(n)) continue;
        tCellRecord& cell = recordAt(n);
        raise(cell.e, cell.e < 0.0f, tke, {i, j, k});
        raise(cell.eps, cell.eps <= 0.0f, dissipation, {i, j, k});
      }
    }
  }
  for (const tRaisedFieldValues& raised : {tke, dissipation}) {
    if (raised.count > 0) fRaised.push_back(raised);
  }
}

void tResolvedFields::classifyCells() {
  fCellClasses.resize(fObjects.size());
  for (std::int32_t i = 0; i < gridsI(); ++i) {
    for (std::int32_t j = 0; j < gridsJ(); ++j) {
      for (std::int32_t k = 0; k < gridsK(); ++k) {
        const bool emitter = isEmitterCell(fObjects, i, j, k);
        fCellClasses[offset(i, j, k)] = classOfCell(fObjects(i, j, k), emitter ? 1.0 : 0.0);
      }
    }
  }
}

// Only the cells off the lateral border and below the top layer sample a stencil; all their
// neighbours lie in the grid but for the layer below the ground.
void tResolvedFields::markOpenNeighbours() {
  fOpenNeighbours.assign(fObjects.size(), std::uint32_t{1} << kOwnCell);
  std::ptrdiff_t neighbour[kStencilCells];
  int n = 0;
  for (std::ptrdiff_t dk = -1; dk <= 1; ++dk) {
    for (std::ptrdiff_t di = -1; di <= 1; ++di) {
      for (std::ptrdiff_t dj = -1; dj <= 1; ++dj, ++n) {
        neighbour[n] = di * columnStride() + dj * rowStride() + dk;
      }
    }
  }
  const std::int64_t* codes = fObjects.data();
  for (std::int32_t i = 1; i < gridsI() - 1; ++i) {
    for (std::int32_t j = 1; j < gridsJ() - 1; ++j) {
      for (std::int32_t k = 0; k < gridsK() - 1; ++k) {
        const std::size_t own = offset(i, j, k);
        std::uint32_t open = std::uint32_t{1} << kOwnCell;
        for (int c = k == 0 ? 9 : 0; c < kStencilCells; ++c) {
          if (codes[own + neighbour[c]] != kObstacleCode) open |= std::uint32_t{1} << c;
        }
        fOpenNeighbours[own] = open;
      }
    }
  }
}

void tResolvedFields::computeLevelStatistics() {
  const std::size_t levels = static_cast<std::size_t>(gridsK());
  std::vector<double> count(levels, 0.0);
  std::vector<double> sumU(levels, 0.0), sumV(levels, 0.0), sumW(levels, 0.0);
  // Calls aAdd(k, cell) for every open cell, level by level within each column.
  const auto forOpenCells = [&](auto aAdd) {
    for (std::size_t n = 0; n < fObjects.size(); ++n) {
      if (!isObstacle(n)) aAdd(n % levels, record(n));
    }
  };
  forOpenCells([&](std::size_t k, const tCellRecord& cell) {
    sumU[k] += cell.u;
    sumV[k] += cell.v;
    sumW[k] += cell.w;
    count[k] += 1.0;
  });
  tLevelStatistics& s = fLevels;
  for (std::vector<double>* list :
       {&s.meanU, &s.meanV, &s.meanW, &s.meanU2, &s.meanV2, &s.meanW2, &s.meanTKE}) {
    list->assign(levels, 0.0);
  }
  for (std::size_t k = 0; k < levels; ++k) {
    s.meanU[k] = meanOver(sumU[k], count[k]);
    s.meanV[k] = meanOver(sumV[k], count[k]);
    s.meanW[k] = meanOver(sumW[k], count[k]);
  }

  std::vector<double> sumTKE(levels, 0.0), sumU2(levels, 0.0), sumV2(levels, 0.0),
      sumW2(levels, 0.0);
  forOpenCells([&](std::size_t k, const tCellRecord& cell) {
    const double du = cell.u - s.meanU[k];
    const double dv = cell.v - s.meanV[k];
    const double w = cell.w;
    sumTKE[k] += cell.e;
    sumU2[k] += du * du;
    sumV2[k] += dv * dv;
    sumW2[k] += w * w;
  });
  for (std::size_t k = 0; k < levels; ++k) {
    s.meanTKE[k] = meanOver(sumTKE[k], count[k]);
    s.meanU2[k] = meanOver(sumU2[k], count[k]);
    s.meanV2[k] = meanOver(sumV2[k], count[k]);
    s.meanW2[k] = meanOver(sumW2[k], count[k]);
  }
}

// Central differences of two thirds of the TKE; level 1 takes its vertical difference from the
// two levels above it, the ground and the top level have none, and the lateral border keeps 0
// in all three gradients.
void tResolvedFields::computeTKEGradients(const tGridGeometry& aGeometry) {
  const std::vector<double>& xm = aGeometry.x().midPoints();
  const std::vector<double>& ym = aGeometry.y().midPoints();
  const std::vector<double>& zm = aGeometry.z().midPoints();
  const std::int32_t top = gridsK() - 1;
  const auto e = [this](std::int32_t i, std::int32_t j, std::int32_t k) -> double {
    return record(i, j, k).e;
  };
  for (std::int32_t i = 1; i < gridsI() - 1; ++i) {
    for (std::int32_t j = 1; j < gridsJ() - 1; ++j) {
      for (std::int32_t k = 0; k <= top; ++k) {
        tCellRecord& cell = recordAt(offset(i, j, k));
        cell.gx = static_cast<float>((e(i + 1, j, k) - e(i - 1, j, k)) * kTwoThirds /
                                     (xm[i + 1] - xm[i - 1]));
        cell.gy = static_cast<float>((e(i, j + 1, k) - e(i, j - 1, k)) * kTwoThirds /
                                     (ym[j + 1] - ym[j - 1]));
        double gz = 0.0;
        if (k == 1 && top > 2) {
          gz = (e(i, j, 3) - e(i, j, 2)) * kTwoThirds / (zm[3] - zm[2]);
        } else if (k > 1 && k < top) {
          gz = (e(i, j, k + 1) - e(i, j, k - 1)) * kTwoThirds / (zm[k + 1] - zm[k - 1]);
        }
        cell.gz = static_cast<float>(gz);
      }
    }
  }
}

}  // namespace drovelin
