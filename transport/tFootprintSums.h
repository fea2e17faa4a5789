#pragma once

#include <array>
#include <cstdint>

#include "transport/t3DArray.h"
#include "transport/tParticleList.h"
#include "transport/tTouchdown.h"

namespace drovelin {

// The per-column and per-cell sums over the particles that reached the emitter zone, and the
// footprints made of them at the end of an output interval. The arrays named ...IJ have the
// grid's full size but hold their column values at level 0 only. Beside them, per column, the
// sums over the touchdowns on every horizontal surface, emitting or not, and the flux sums of
// each group of particles, from whose spread the error bars follow.
//
// The sums are those of the backward estimator (Flesch, Wilson and Yee 1995, J. Appl. Meteorol.
// 34, 1320-1332): a flux footprint is 2 / Ne times the sum of wDetector / |wTakeOff| over the
// touchdowns in a cell, a concentration footprint 2 / Ne times the sum of 1 / |wTakeOff|, with
// Ne the particles released. Each touchdown carries what it adds, as its estimator weighs it.
struct tFootprintSums {
  // What one touchdown adds to the sums of its cell and column, as its estimator weighed it.
  // Taken apart from the touchdown so that a process can send its touchdowns' share and
  // another, which holds the sums, add them in release order: the same bits as adding them
  // where they happened.
  struct tContribution {
    tPosGrid cell{};
    double fluxRatio = 0.0;
    double inverseTakeOff = 0.0;
    std::int64_t release = 0;
    bool onEmitter = true;
    bool onSurface = false;
  };
  static tContribution contributionOf(const tTouchdown& aTouchdown) {
    return {aTouchdown.cell,    aTouchdown.fluxRatio, aTouchdown.inverseTakeOff,
            aTouchdown.release, aTouchdown.onEmitter, aTouchdown.onSurface};
  }

  // The particles fall into groups by release number, every kGroups-th particle into the same
  // group, so that each group is a run of its own in miniature whatever the order, the threads
  // or the processes that traced it.
  static constexpr int kGroups = 20;
  static int groupOf(std::int64_t aReleaseNumber) {
    return static_cast<int>(aReleaseNumber % kGroups);
  }
  // The particles of group aGroup among the first aParticlesReleased.
  static std::int64_t particlesInGroup(int aGroup, std::int64_t aParticlesReleased);

  tFootprintSums() = default;
  tFootprintSums(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK);

  // Every array back to zeros.
  void clear();
  void add(const tContribution& aContribution);
  void add(const tTouchdown& aTouchdown) { add(contributionOf(aTouchdown)); }
  // The footprints from the sums, with Ne = aParticlesReleased; the current positions start
  // again from 0. With no particle released nothing changes.
  void normalise(std::int64_t aParticlesReleased);
  // Adds the particles of aParticles that are still in the model to the current positions.
  void countPositions(const tParticleList& aParticles);

  t3DArrayDouble CurrPosIJK;
  t3DArrayDouble SourceStrengthIJ;
  t3DArrayDouble SourceStrengthIJK;
  t3DArrayDouble ratioDetEmitterIJ;
  t3DArrayDouble ratioDetEmitterIJK;
  t3DArrayDouble ddw_EmitterIJ;
  t3DArrayDouble ddw_EmitterIJK;
  t3DArrayDouble FlxFootprintIJ;
  t3DArrayDouble FlxFootprintIJK;
  t3DArrayDouble ConFootprintIJ;
  t3DArrayDouble ConFootprintIJK;

  // Per column, one layer each: over the touchdowns on every horizontal surface the count, the
  // sum of wDetector / |wTakeOff| and the footprint made of it.
  t3DArrayDouble SurfaceSourceIJ;
  t3DArrayDouble surfaceRatioIJ;
  t3DArrayDouble SurfaceFlxFootprintIJ;
  // Per group and column, indexed (group, i, j): the sums of wDetector / |wTakeOff| of the
  // emitter flux footprint and of the surface footprint. Single precision: they only give the
  // spread, and take half the memory.
  t3DArray<float> groupRatioIJ;
  t3DArray<float> groupSurfaceRatioIJ;

 private:
  std::array<t3DArrayDouble*, 11> gridArrays();
  std::array<t3DArrayDouble*, 3> columnArrays();
};

}  // namespace drovelin
