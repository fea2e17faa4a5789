#include "transport/tSubgridFractionProfile.h"

namespace drovelin {

tSubgridFractionProfile::tSubgridFractionProfile(const tLevelStatistics& aLevels,
                                                 const tGridGeometry& aGeometry) {
  const std::vector<double>& zm = aGeometry.z().midPoints();
  const std::vector<double>& zt = aGeometry.z().upperBorders();
  const std::int32_t top = aGeometry.gridsK() - 1;
  fLayers.resize(static_cast<std::size_t>(top) + 1);
  for (std::int32_t k = 0; k <= top; ++k) {
    tLayer& layer = fLayers[static_cast<std::size_t>(k)];
    const auto n = static_cast<std::size_t>(k);
    if (k == 0) {
      // From 0 at the ground: u and v toward the values of layer 1 at half the distance between
      // the two mid-points, w toward those of the top face of layer 0.
      layer.midHeight = layer.floorHeight = 0.0;
      layer.u2 = through(0.0, 0.0, (zm[1] - zm[0]) * 0.5, aLevels.meanU2[1]);
      layer.v2 = through(0.0, 0.0, (zm[1] - zm[0]) * 0.5, aLevels.meanV2[1]);
      layer.w2 = through(0.0, 0.0, zt[0], aLevels.meanW2[0]);
      layer.tke = {aLevels.meanTKE[0], 0.0};
      continue;
    }
    layer.midHeight = zm[n];
    layer.floorHeight = zt[n - 1];
    if (k < top) {
      // The line through this layer's mid-point and the next one serves the whole layer.
      layer.u2 = through(zm[n], aLevels.meanU2[n], zm[n + 1], aLevels.meanU2[n + 1]);
      layer.v2 = through(zm[n], aLevels.meanV2[n], zm[n + 1], aLevels.meanV2[n + 1]);
      layer.tke = through(zm[n], aLevels.meanTKE[n], zm[n + 1], aLevels.meanTKE[n + 1]);
    } else {
      // Nothing lies above the top layer: its profiles hold the layer's own values.
      layer.u2 = {aLevels.meanU2[n], 0.0};
      layer.v2 = {aLevels.meanV2[n], 0.0};
      layer.tke = {aLevels.meanTKE[n], 0.0};
    }
    // The w variances belong to the layer tops.
    layer.w2 = through(zt[n - 1], aLevels.meanW2[n - 1], zt[n], aLevels.meanW2[n]);
  }
}

}  // namespace drovelin
