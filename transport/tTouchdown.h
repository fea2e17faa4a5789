#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/DateTime.h"
#include "transport/tPosition.h"

namespace drovelin {

// A particle's arrival at a surface, the one event a footprint is made of: the specified
// estimator's one arrival in an emitter cell, or each of the reflecting estimator's downward
// crossings of a floor or roof, emitting or not. The estimator that records it also weighs it,
// so what it adds to the sums needs nothing else.
struct tTouchdown {
  std::int64_t particle = -1;          // the particle's position in the list
  tPosGrid cell{};                     // the emitter cell above the surface
  tPosMeter point{};                   // where the particle met the surface (m)
  double wTakeOff = 0.0;               // total vertical velocity before the reflection (m/s)
  double travelDistance = 0.0;         // path length up to the surface (m)
  platform::TDateTime timeUntilHit{};  // model time of the crossing
  double fluxRatio = 0.0;              // what it adds to the flux sum, wDetector / |wTakeOff|
  double inverseTakeOff = 0.0;         // what it adds to the concentration sum, 1 / |wTakeOff|
  std::int64_t release = 0;            // the particle's release number, which sets its group
  // On an emitting surface: it counts as an arrival, adds to the emitter footprints and has a
  // row in the particle list.
  bool onEmitter = true;
  // On any horizontal solid surface: it adds to the footprint of every surface, whose total is
  // the share of the whole footprint the model holds.
  bool onSurface = false;
};

// What a step call leaves beside the particle: its touchdowns, in the order they happened, and
// whether it reached the age limit.
struct tStepRecords {
  std::vector<tTouchdown> touchdowns;
  std::int64_t agedOut = 0;
};

// Where the tracing hands the touchdowns of its particles, a group of particles at a time, in the
// order of the particles in the list and, for each particle, in the order they happened: the
// same order whatever the number of threads.
class tTouchdownSink {
 public:
  virtual ~tTouchdownSink() = default;
  virtual void touchdowns(std::span<const tTouchdown> aTouchdowns) = 0;
};

}  // namespace drovelin
