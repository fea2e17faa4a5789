#pragma once

#include <cstdint>

#include "platform/DateTime.h"
#include "project/tDetector.h"
#include "transport/tGridGeometry.h"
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

// One virtual air parcel traced backwards in time from the detector box.
//
// The fields are ordered for size and for the step: what every sub-step reads and writes comes
// first, what only the outputs read comes last. The deviates are single-precision values, as
// the step draws them, and are stored as such. A default-constructed particle is left
// uninitialised (the type is trivial to construct), so that a pass can lay out a million of them
// without writing the memory twice; every constructor below sets every field.
class tParticle {
 public:
  tParticle() = default;
  // Released in the detector box: at its centre when midPoint is true, otherwise on the 1 mm
  // lattice inside it, the upper bounds excluded. A start outside the domain leaves fPosGrid
  // at kOutsideDomain with fInModel still true; the creating loop clears it.
  tParticle(const tDetector& aDetector, bool midPoint, const tGridGeometry& aGeometry,
            platform::TDateTime aDateTime, const tRandomStream& aRandom);
  // Released in cell (i, j, k), which must lie in the grid: at its centre when midPoint is
  // true, otherwise on the 1 mm lattice inside it.
  tParticle(std::int32_t i, std::int32_t j, std::int32_t k, bool midPoint,
            const tGridGeometry& aGeometry, platform::TDateTime aDateTime,
            const tRandomStream& aRandom);

  // Sets fPosGrid from fPosMeter; outside the domain fPosGrid becomes kOutsideDomain and
  // fInModel false.
  void calcGridFromMeters(const tGridGeometry& aGeometry);
  // Sets fPosMeter to the centre of the cell fPosGrid, which must lie in the grid.
  void calcMeterFromGrid(const tGridGeometry& aGeometry);
  // Path length over the whole seconds between fStartTime and fTimeUntilHit; 0 below a second.
  double getMeanVelocity() const;

  // The forms that take the model data header build the grid geometry for one call. A run
  // never calls them: it builds the geometry once and passes it.
  tParticle(const tDetector& aDetector, bool midPoint, const TZDXFile& aZDXFile,
            platform::TDateTime aDateTime, const tRandomStream& aRandom);
  tParticle(std::int32_t i, std::int32_t j, std::int32_t k, bool midPoint, const TZDXFile& aZDXFile,
            platform::TDateTime aDateTime, const tRandomStream& aRandom);
  void calcGridFromMeters(const TZDXFile& aZDXFile);
  void calcMeterFromGrid(const TZDXFile& aZDXFile);

  // Field by field, doubles compared exactly: two runs agree only when bit-identical.
  friend bool operator==(const tParticle&, const tParticle&) = default;

  // --- The state every sub-step moves ------------------------------------------------------
  tPosMeter fPosMeter;
  tPosGrid fPosGrid;
  bool fInModel;
  bool fMetTarget;
  bool fInObstacle;
  double fdt;
  double fdt_sum;
  double fAge;
  double fAge_m;
  double frVar1;  // subgrid velocity along x, y and z (m/s)
  double frVar2;
  double frVar3;
  double fe_m;
  float fRG_u;  // the sub-step's standard normal deviates
  float fRG_v;
  float fRG_w;
  // The particle's own random numbers: its start position and every deviate of its steps.
  tRandomStream fRandom;
  double fTravelDistance;
  platform::TDateTime fTimeUntilHit;
  double fWDetector;
  double fWEmitter;

  // --- What the outputs read ---------------------------------------------------------------
  platform::TDateTime fStartTime;
  tPosMeter fOriginPosMeter;
  tPosGrid fOriginPosGrid;
  tPosGrid fTargetPosGrid;
  tPosMeter fTargetPosMeter;
  std::int64_t fLoopIdx;
  // 0 for the first particle a run released: its random stream and the group of particles its
  // touchdowns belong to for the error bars follow from it.
  std::int64_t fReleaseNumber;

 private:
  // The values every constructor starts from.
  void setCreationState(platform::TDateTime aDateTime, const tRandomStream& aRandom,
                        std::int64_t aLoopIdx);
};

}  // namespace drovelin
