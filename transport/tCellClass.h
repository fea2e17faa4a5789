#pragma once

#include <cstdint>

namespace drovelin {

// What a cell is to a particle. The object codes come from the model's values file; the class
// codes are what the step and the cell tests report.

// Object codes of the values file, after rounding: 0 is free air, 1 (and 2, which the loader
// turns into 1) an obstacle; codes above 10 mark surfaces that can emit.
inline constexpr std::int64_t kFreeAirCode = 0;
inline constexpr std::int64_t kObstacleCode = 1;
inline constexpr std::int64_t kSecondObstacleCode = 2;
inline constexpr std::int64_t kLowestEmitterCode = 11;

// Class codes of a cell for the particle's target test.
inline constexpr std::uint8_t kCellObstacle = 1;
inline constexpr std::uint8_t kCellFreeAir = 2;
inline constexpr std::uint8_t kCellEmitter = 3;
inline constexpr std::uint8_t kCellInDetector = 4;
inline constexpr std::uint8_t kCellOther = 255;

// The class of a cell from its object code and its emitter value (non-zero in emitter cells).
constexpr std::uint8_t classOfCell(std::int64_t aObjectCode, double aEmitterValue) {
  if (aObjectCode == kObstacleCode) return kCellObstacle;
  if (aObjectCode == kFreeAirCode) return kCellFreeAir;
  return aEmitterValue != 0.0 ? kCellEmitter : kCellOther;
}

}  // namespace drovelin
