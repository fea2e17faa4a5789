#pragma once

#include <cstdint>

namespace drovelin {

// Plain records, trivial to construct so that millions of particles holding them can be laid out
// without being written; {} gives zeros.

// A cell of the model grid: column, row and layer, counted from 0.
struct tPosGrid {
  std::int32_t i;
  std::int32_t j;
  std::int32_t k;

  friend bool operator==(const tPosGrid&, const tPosGrid&) = default;
};

// The cell of a position outside the model domain.
inline constexpr tPosGrid kOutsideDomain{-999, -999, -999};
// The cell of a particle that stopped inside the domain, and of a target not yet reached.
inline constexpr tPosGrid kStoppedInDomain{-1, -1, -1};

// A position in metres: x along the columns, y along the rows, z upward from the ground.
struct tPosMeter {
  double x;
  double y;
  double z;

  friend bool operator==(const tPosMeter&, const tPosMeter&) = default;
};

}  // namespace drovelin
