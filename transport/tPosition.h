#pragma once

#include <cstdint>

namespace drovelin {

// A cell of the model grid: column, row and layer, counted from 0.
struct tPosGrid {
  std::int32_t i = 0;
  std::int32_t j = 0;
  std::int32_t k = 0;

  friend bool operator==(const tPosGrid&, const tPosGrid&) = default;
};

// The cell of a position outside the model domain.
inline constexpr tPosGrid kOutsideDomain{-999, -999, -999};
// The cell of a particle that stopped inside the domain, and of a target not yet reached.
inline constexpr tPosGrid kStoppedInDomain{-1, -1, -1};

// A position in metres: x along the columns, y along the rows, z upward from the ground.
struct tPosMeter {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const tPosMeter&, const tPosMeter&) = default;
};

}  // namespace drovelin
