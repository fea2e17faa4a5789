/*
 * Builds each axis's upper cell borders once from the header's widths and answers position-to-cell
 * queries by binary search over them. contains() gates both searches, so the searches only see a
 * coordinate in [0, last border] on a non-empty axis. locateNear narrows the search range around a
 * known cell and returns the same index as locate.
 */
#include "transport/tGridLocator.h"

#include <algorithm>

#include "modeldata/u_ZDXFile.h"

namespace drovelin {

namespace {

// Border n is the sum of widths 0 to n, accumulated in double: widths 2, 3 and 5 give borders 2, 5
// and 10.
std::vector<double> runningSums(const std::vector<float>& aWidths) {
  std::vector<double> borders(aWidths.size());
  double sum = 0.0;
  for (std::size_t n = 0; n < aWidths.size(); ++n) {
    sum += static_cast<double>(aWidths[n]);
    borders[n] = sum;
  }
  return borders;
}

double upperEnd(const std::vector<double>& aBorders) {
  return aBorders.empty() ? 0.0 : aBorders.back();
}

// Written so that a coordinate that is not a number fails the test.
bool withinAxis(double aCoordinate, const std::vector<double>& aBorders) {
  return !aBorders.empty() && aCoordinate >= 0.0 && aCoordinate <= aBorders.back();
}

// Maps lower_bound's end, which it gives only when every border lies below the coordinate, to the
// last cell.
std::int32_t lastIndexIfNone(std::vector<double>::const_iterator aFound,
                             const std::vector<double>& aBorders) {
  const auto count = static_cast<std::int32_t>(aBorders.size());
  return aFound == aBorders.end() ? count - 1
                                  : static_cast<std::int32_t>(aFound - aBorders.begin());
}

// With borders 2, 5 and 10, coordinate 5 gives index 1 (a face goes to the lower cell), 5.1 gives
// 2 and 0 gives 0.
std::int32_t firstIndexReaching(double aCoordinate, const std::vector<double>& aBorders) {
  return lastIndexIfNone(std::lower_bound(aBorders.begin(), aBorders.end(), aCoordinate), aBorders);
}

// The same result as firstIndexReaching: the borders rise, so the answer lies below aNear
// when aNear's border reaches the coordinate and above it otherwise.
std::int32_t firstIndexReachingNear(double aCoordinate, const std::vector<double>& aBorders,
                                    std::int32_t aNear) {
  auto first = aBorders.begin();
  auto last = aBorders.end();
  // aNear indexes aBorders unchecked, so it must lie in [0, count). With borders 2, 5 and 10,
  // aNear 1 and coordinate 4, border 5 reaches 4 and border 2 does not, so 1 comes back without a
  // search.
  if (aBorders[aNear] >= aCoordinate) {
    if (aNear == 0 || aBorders[aNear - 1] < aCoordinate) return aNear;
    // A lower border already reaches the coordinate, so the answer lies in [0, aNear).
    last = first + aNear;
  } else {
    // Border aNear lies below the coordinate, so the answer lies above it.
    first += aNear + 1;
  }
  return lastIndexIfNone(std::lower_bound(first, last, aCoordinate), aBorders);
}

}  // namespace

tGridLocator::tGridLocator(const TZDXFile& aZDXFile)
    : fBordersX(runningSums(aZDXFile.sizedx)),
      fBordersY(runningSums(aZDXFile.sizedy)),
      fBordersZ(runningSums(aZDXFile.sizedz)) {}

tPosMeter tGridLocator::extent() const {
  return {upperEnd(fBordersX), upperEnd(fBordersY), upperEnd(fBordersZ)};
}

bool tGridLocator::contains(const tPosMeter& aPosition) const {
  return withinAxis(aPosition.x, fBordersX) && withinAxis(aPosition.y, fBordersY) &&
         withinAxis(aPosition.z, fBordersZ);
}

tPosGrid tGridLocator::locate(const tPosMeter& aPosition) const {
  // The searches need a non-empty axis and a coordinate no greater than its last border, which
  // contains() ensures.
  if (!contains(aPosition)) return kOutsideDomain;
  return {firstIndexReaching(aPosition.x, fBordersX), firstIndexReaching(aPosition.y, fBordersY),
          firstIndexReaching(aPosition.z, fBordersZ)};
}

tPosGrid tGridLocator::locateNear(const tPosMeter& aPosition, const tPosGrid& aNearCell) const {
  if (!contains(aPosition)) return kOutsideDomain;
  return {firstIndexReachingNear(aPosition.x, fBordersX, aNearCell.i),
          firstIndexReachingNear(aPosition.y, fBordersY, aNearCell.j),
          firstIndexReachingNear(aPosition.z, fBordersZ, aNearCell.k)};
}

}  // namespace drovelin
