/*
 * Builds an axis from its widths: running sums give the upper borders and mid-points. A table of
 * as many evenly spaced buckets as cells then records, for each bucket's lower end, the first cell
 * whose upper border reaches it, capped at the last cell.
 */
#include "transport/tGridAxis.h"

#include <algorithm>

namespace drovelin {

tGridAxis::tGridAxis(const std::vector<float>& aWidths)
    : fWidths(aWidths.begin(), aWidths.end()),
      fUpperBorders(aWidths.size()),
      fMidPoints(aWidths.size()) {
  double border = 0.0;
  for (std::size_t n = 0; n < fWidths.size(); ++n) {
    border += fWidths[n];
    fUpperBorders[n] = border;
    fMidPoints[n] = border - 0.5 * fWidths[n];
  }
  if (fUpperBorders.empty()) return;
  const std::size_t buckets = fUpperBorders.size();
  // Buckets are extent / cells wide: 20 cells over 40 m give 0.5 buckets per metre.
  fBucketsPerMetre = static_cast<double>(buckets) / extent();
  fBucketStart.resize(buckets);
  for (std::size_t b = 0; b < buckets; ++b) {
    const double start = static_cast<double>(b) / fBucketsPerMetre;
    const auto found = std::lower_bound(fUpperBorders.begin(), fUpperBorders.end(), start);
    fBucketStart[b] = static_cast<std::int32_t>(
        std::min<std::ptrdiff_t>(found - fUpperBorders.begin(), cells() - 1));
  }
}

}  // namespace drovelin
