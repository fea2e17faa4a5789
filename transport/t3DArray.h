#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/LargeArrayAllocator.h"

namespace drovelin {

// A three-level grid array indexed [i][j][k] (column, row, layer) over one contiguous buffer,
// the layer index running fastest. A new or resized array holds zeros, in pages that cost
// nothing until they are written.
template <typename T>
class t3DArray {
 public:
  t3DArray() = default;
  t3DArray(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK) {
    setLength(aGridsI, aGridsJ, aGridsK);
  }

  void setLength(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK) {
    fGridsI = aGridsI;
    fGridsJ = aGridsJ;
    fGridsK = aGridsK;
    fValues = Values(static_cast<std::size_t>(aGridsI) * aGridsJ * aGridsK);
  }
  void fill(T aValue) { std::fill(fValues.begin(), fValues.end(), aValue); }
  // Back to zeros, without writing them: the array starts again from fresh pages.
  void clear() { fValues = Values(fValues.size()); }

  std::int32_t gridsI() const { return fGridsI; }
  std::int32_t gridsJ() const { return fGridsJ; }
  std::int32_t gridsK() const { return fGridsK; }
  std::size_t size() const { return fValues.size(); }
  bool empty() const { return fValues.empty(); }

  // Position of (i, j, k) in the buffer.
  std::size_t offset(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return (static_cast<std::size_t>(i) * fGridsJ + j) * fGridsK + k;
  }
  T& operator()(std::int32_t i, std::int32_t j, std::int32_t k) { return fValues[offset(i, j, k)]; }
  const T& operator()(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return fValues[offset(i, j, k)];
  }

  // [i] gives a column; [i][j] points at the column's layers, so [i][j][k] reads as a nested
  // array would.
  template <typename Element>
  class Column {
   public:
    Column(Element* aFirst, std::int32_t aGridsK) : fFirst(aFirst), fGridsK(aGridsK) {}
    Element* operator[](std::int32_t j) const {
      return fFirst + static_cast<std::size_t>(j) * fGridsK;
    }

   private:
    Element* fFirst;
    std::int32_t fGridsK;
  };
  Column<T> operator[](std::int32_t i) { return {fValues.data() + offset(i, 0, 0), fGridsK}; }
  Column<const T> operator[](std::int32_t i) const {
    return {fValues.data() + offset(i, 0, 0), fGridsK};
  }

  T* data() { return fValues.data(); }
  const T* data() const { return fValues.data(); }

  friend bool operator==(const t3DArray&, const t3DArray&) = default;

 private:
  std::int32_t fGridsI = 0;
  std::int32_t fGridsJ = 0;
  std::int32_t fGridsK = 0;
  // Footprint sums are touched only in the cells particles reach.
  using Values = std::vector<T, platform::LargeArrayAllocator<T, platform::tSmallPages>>;
  Values fValues;
};

using t3DArrayDouble = t3DArray<double>;
using t3DArrayInt64 = t3DArray<std::int64_t>;

}  // namespace drovelin
