#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "transport/t3DArray.h"
#include "transport/tCellClass.h"
#include "transport/tGridGeometry.h"

namespace drovelin {

class TZDXFile;

// What the step samples from one cell, in the single precision of the values file: two cells to
// a cache line, and one vector register holds a whole cell.
struct alignas(32) tCellRecord {
  float u = 0.0f;    // resolved wind along x (m/s)
  float v = 0.0f;    // resolved wind along y (m/s)
  float w = 0.0f;    // resolved vertical wind (m/s)
  float e = 0.0f;    // turbulent kinetic energy (m²/s²)
  float eps = 0.0f;  // its dissipation rate (m²/s³)
  float gx = 0.0f;   // gradients of two thirds of the TKE along x, y and z
  float gy = 0.0f;
  float gz = 0.0f;

  friend bool operator==(const tCellRecord&, const tCellRecord&) = default;
};

// The values of the model's fields the run uses, each in the values file's order (i fastest,
// then j, then k), as single-precision numbers.
struct tFieldValues {
  std::vector<float> objects;
  std::vector<float> u;
  std::vector<float> v;
  std::vector<float> w;
  std::vector<float> tke;
  std::vector<float> dissipation;
};

// Field values no run can use: values that are not finite numbers. Names the variable of the
// values file they come from, how many cells hold such values and the first of them in the
// file's order.
class tNonFiniteFieldValues : public std::invalid_argument {
 public:
  tNonFiniteFieldValues(std::int32_t aVariable, std::size_t aCount, const tPosGrid& aFirstCell);
  std::int32_t variable() const { return fVariable; }
  std::size_t count() const { return fCount; }
  const tPosGrid& firstCell() const { return fFirstCell; }
  // "holds N values that are not a finite number, the first in cell (i, j, k)".
  std::string detail() const;

 private:
  std::int32_t fVariable;
  std::size_t fCount;
  tPosGrid fFirstCell;
};

// Values of free-air cells that the store raised to a floor: a TKE below 0 or a dissipation of 0
// or below makes the Lagrangian time scale negative or infinite, and a particle in such a cell
// would take the shortest sub-step for ever or stand still. Names the variable of the values
// file, the floor, how many cells were raised and the first of them in the file's order.
struct tRaisedFieldValues {
  std::int32_t variable = 0;
  double floor = 0.0;
  std::size_t count = 0;
  tPosGrid firstCell;
};

// "variable 13 "TKE" was below 0 in 3 free-air cells, the first in cell (1, 2, 3); raised to
// 0.0001 m2 s-2", the variable named from aVariableNames when it lists it. The units are plain
// ASCII: the line also goes into the run log, whose encoding is not UTF-8.
std::string describeRaised(const tRaisedFieldValues& aRaised,
                           const std::vector<std::string>& aVariableNames);

// Horizontal means and variances per level over the open (non-obstacle) cells; a level without
// an open cell has 0 in all of them.
struct tLevelStatistics {
  std::vector<double> meanU;
  std::vector<double> meanV;
  std::vector<double> meanW;
  std::vector<double> meanU2;  // mean of (u - level mean of u)²
  std::vector<double> meanV2;  // mean of (v - level mean of v)²
  std::vector<double> meanW2;  // mean of w² (w itself, not its deviation)
  std::vector<double> meanTKE;
};

// The one store of a run's resolved-scale fields: a record per cell in the layout the step reads
// ([i][j][k], the layer fastest, like every grid array), the object codes, and the per-level
// statistics. Everything derived (the TKE gradients, the statistics, which cells emit) is
// computed when the store is built, and the store does not change afterwards.
class tResolvedFields {
 public:
  // Empty: no cells.
  tResolvedFields() = default;
  // Derives the store from the values on aGeometry's grid. Object codes are rounded to the
  // nearest integer (halves to even) and code 2 becomes 1, an obstacle. Throws
  // std::invalid_argument when a list does not hold one value per cell, and
  // tNonFiniteFieldValues when a value is not a finite number: the step relies on every value
  // of the store being finite.
  tResolvedFields(const tGridGeometry& aGeometry, const tFieldValues& aValues);
  // Reads the fields from the values file the header names (variables 0 to 3, 13 and 14, and 22,
  // which must be present). Errors of the file, and values that are not finite numbers, pass as
  // platform::IoError naming the file (and the variable and the cell).
  static tResolvedFields load(const TZDXFile& aZDXFile, const tGridGeometry& aGeometry);
  // Only the object codes, as the store holds them, from the values file the header names:
  // enough to see where obstacles and emitters lie before a run. Errors of the file pass as
  // platform::IoError naming it.
  static t3DArrayInt64 loadObjectCodes(const TZDXFile& aZDXFile, const tGridGeometry& aGeometry);

  // The object code of a stored value: rounded to the nearest integer, halves to even, and code
  // 2 taken as 1, an obstacle.
  static std::int64_t objectCodeOf(float aStored);
  // Emitter cells are the interior cells below the top layer (the ground layer included) whose
  // object code is above 10.
  static bool isEmitterCell(const t3DArrayInt64& aObjectCodes, std::int32_t i, std::int32_t j,
                            std::int32_t k) {
    const bool interior = i > 0 && i < aObjectCodes.gridsI() - 1 && j > 0 &&
                          j < aObjectCodes.gridsJ() - 1 && k < aObjectCodes.gridsK() - 1;
    return interior && aObjectCodes(i, j, k) >= kLowestEmitterCode;
  }

  bool empty() const { return fObjects.empty(); }
  std::int32_t gridsI() const { return fObjects.gridsI(); }
  std::int32_t gridsJ() const { return fObjects.gridsJ(); }
  std::int32_t gridsK() const { return fObjects.gridsK(); }
  std::size_t offset(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return fObjects.offset(i, j, k);
  }
  // Distances in the store between neighbouring columns and rows (neighbouring layers are 1).
  std::ptrdiff_t columnStride() const { return static_cast<std::ptrdiff_t>(gridsJ()) * gridsK(); }
  std::ptrdiff_t rowStride() const { return gridsK(); }

  const tCellRecord& record(std::size_t aOffset) const { return fRecords[kGuardRecords + aOffset]; }
  const tCellRecord& record(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return record(offset(i, j, k));
  }
  const t3DArrayInt64& objectCodes() const { return fObjects; }
  bool isObstacle(std::size_t aOffset) const { return fCellClasses[aOffset] == kCellObstacle; }
  bool isEmitter(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return cellClass(i, j, k) == kCellEmitter;
  }
  // The class code of a cell for the target test (tCellClass.h).
  std::uint8_t cellClass(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return fCellClasses[offset(i, j, k)];
  }
  const tLevelStatistics& levels() const { return fLevels; }

  // The floors for damaged free-air values: a TKE of 1e-4 m²/s² (sigma of 8 mm/s, near calm) and
  // a dissipation of 1e-7 m²/s³ (a time scale of the order of an hour at that TKE).
  static constexpr float kTKEFloor = 1e-4f;
  static constexpr float kDissipationFloor = 1e-7f;
  // What was raised to those floors, one entry per variable that had such values.
  const std::vector<tRaisedFieldValues>& raisedValues() const { return fRaised; }

  // The 27 cells around a cell, numbered n = 9 (dk + 1) + 3 (di + 1) + (dj + 1) for the offsets
  // di, dj, dk of -1, 0 and +1: bit n of openNeighbours is set when that cell lies in the grid
  // and is not an obstacle. The cell's own bit (13) is always set, so a stencil always has the
  // own cell.
  static constexpr int kStencilCells = 27;
  static constexpr int kOwnCell = 13;
  std::uint32_t openNeighbours(std::size_t aOffset) const { return fOpenNeighbours[aOffset]; }

 private:
  void storeValues(const tFieldValues& aValues);
  void raiseDamagedFreeAirValues();
  void classifyCells();
  void markOpenNeighbours();
  void computeLevelStatistics();
  void computeTKEGradients(const tGridGeometry& aGeometry);

  t3DArrayInt64 fObjects;
  // A record of zeros before the first cell: the stencil of cell (1, 1, 0) reaches one record
  // before cell (0, 0, 0) (the cell below the ground, which takes no part), and reads it with a
  // weight of 0 rather than testing for it.
  static constexpr std::size_t kGuardRecords = 1;
  tCellRecord& recordAt(std::size_t aOffset) { return fRecords[kGuardRecords + aOffset]; }
  std::vector<tCellRecord> fRecords;
  // A byte per cell for the tests a particle makes at every move: an eighth of the object codes'
  // memory, so over a large model they mostly stay in the caches.
  std::vector<std::uint8_t> fCellClasses;
  std::vector<std::uint32_t> fOpenNeighbours;
  tLevelStatistics fLevels;
  std::vector<tRaisedFieldValues> fRaised;
};

}  // namespace drovelin
