#pragma once

#include <cstdint>
#include <vector>

#include "transport/tGridGeometry.h"
#include "transport/tResolvedFields.h"

namespace drovelin {

// The subgrid fraction of the turbulence as a function of height: the share of the subgrid
// energy (2/3 of the mean TKE of the level) in the whole variance (that share plus a third of the
// resolved variances of u, v and w about their level means). Every quantity is linear in z within
// a layer: u, v and the TKE between this layer's mid-point and the next one's, w between the
// layer's faces, and in the lowest layer from 0 at the ground. The lines are made once per run,
// so a sub-step spends one division on the fraction instead of four.
class tSubgridFractionProfile {
 public:
  tSubgridFractionProfile(const tLevelStatistics& aLevels, const tGridGeometry& aGeometry);

  // The fraction at height z in layer k; 1 where nothing varies.
  double at(std::int32_t k, double z) const {
    const tLayer& layer = fLayers[static_cast<std::size_t>(k)];
    const double fromMid = z - layer.midHeight;
    const double fromFloor = z - layer.floorHeight;
    const double varianceU = layer.u2.value + layer.u2.slope * fromMid;
    const double varianceV = layer.v2.value + layer.v2.slope * fromMid;
    const double varianceW = layer.w2.value + layer.w2.slope * fromFloor;
    const double resolved = (varianceU + varianceV + varianceW) * (1.0 / 3.0);
    const double subgrid = (layer.tke.value + layer.tke.slope * fromMid) * (2.0 / 3.0);
    return resolved + subgrid == 0.0 ? 1.0 : subgrid / (resolved + subgrid);
  }

 private:
  struct tLine {
    double value = 0.0;  // at the reference height
    double slope = 0.0;  // per metre
  };
  struct tLayer {
    double midHeight;    // reference of u, v and the TKE
    double floorHeight;  // reference of w
    tLine u2, v2, w2, tke;
  };
  // The line through (aFrom, aLower) and (aTo, aUpper), referred to aFrom.
  static tLine through(double aFrom, double aLower, double aTo, double aUpper) {
    return {aLower, (aUpper - aLower) / (aTo - aFrom)};
  }

  std::vector<tLayer> fLayers;
};

}  // namespace drovelin
