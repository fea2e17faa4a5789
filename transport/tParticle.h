#pragma once

#include <cstdint>

#include "platform/DateTime.h"
#include "transport/tDetector.h"
#include "transport/tGridLocator.h"
#include "transport/tPosition.h"
#include "transport/tRandomStream.h"

namespace drovelin {

class TZDXFile;

// Marks a particle double that is not yet set; tested as any value below kUnsetBelow.
inline constexpr double kUnsetValue = -99999999.0;
inline constexpr double kUnsetBelow = -99999990.0;
inline bool isUnset(double aValue) {
  return aValue < kUnsetBelow;
}

// One virtual air parcel traced backwards in time from the detector box. The header passed to
// the constructors and operations is only read; the particle keeps no reference to it.
class tParticle {
 public:
  // Released in the detector box: at its centre when midPoint is true, otherwise on the 1 mm
  // lattice inside it, the upper bounds excluded. A start outside the domain leaves fPosGrid
  // at kOutsideDomain with fInModel still true; the creating loop clears it.
  tParticle(const tDetector& aDetector, bool midPoint, const TZDXFile& aZDXFile,
            platform::TDateTime aDateTime, const tRandomStream& aRandom);
  // Released in cell (i, j, k), which must lie in the grid: at its centre when midPoint is
  // true, otherwise on the 1 mm lattice inside it.
  tParticle(std::int32_t i, std::int32_t j, std::int32_t k, bool midPoint, const TZDXFile& aZDXFile,
            platform::TDateTime aDateTime, const tRandomStream& aRandom);

  // Sets fPosGrid from fPosMeter; outside the domain fPosGrid becomes kOutsideDomain and
  // fInModel false.
  void calcGridFromMeters(const TZDXFile& aZDXFile);
  void calcGridFromMeters(const tGridLocator& aLocator);
  // Sets fPosMeter to the centre of the cell fPosGrid, which must lie in the grid.
  void calcMeterFromGrid(const TZDXFile& aZDXFile);
  // Path length over the whole seconds between fStartTime and fTimeUntilHit; 0 below a second.
  double getMeanVelocity() const;

  // Field by field, doubles compared exactly: two runs agree only when bit-identical.
  friend bool operator==(const tParticle&, const tParticle&) = default;

  platform::TDateTime fStartTime = 0.0;
  tPosMeter fTargetPosMeter{-1.0, -1.0, -1.0};
  tPosGrid fTargetPosGrid = kStoppedInDomain;
  tPosGrid fOriginPosGrid;
  tPosMeter fOriginPosMeter;
  tPosGrid fPosGrid;
  tPosMeter fPosMeter;
  bool fInModel = true;
  bool fInObstacle = false;
  platform::TDateTime fTimeUntilHit = 0.0;
  double fTravelDistance = 0.0;
  bool fMetTarget = false;
  double fWEmitter = kUnsetValue;
  double fWDetector = kUnsetValue;
  double fdt = -1.0;
  double fdt_sum = 0.0;
  double fAge = kUnsetValue;
  double fAge_m = 0.0;
  double frVar1 = kUnsetValue;
  double frVar2 = kUnsetValue;
  double frVar3 = kUnsetValue;
  double fRG_u = kUnsetValue;
  double fRG_v = kUnsetValue;
  double fRG_w = kUnsetValue;
  double fRG_u_old = 0.0;
  double fRG_v_old = 0.0;
  double fRG_w_old = 0.0;
  double fe_m = kUnsetValue;
  std::int64_t fLoopIdx = 0;
  // The particle's own random numbers: its start position and every deviate of its steps.
  tRandomStream fRandom;
};

}  // namespace drovelin
