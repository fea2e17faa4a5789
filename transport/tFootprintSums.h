#pragma once

#include <array>
#include <cstdint>

#include "transport/t3DArray.h"
#include "transport/tEmitterCellSums.h"
#include "transport/tParticleList.h"
#include "transport/tTouchdown.h"

namespace drovelin {

// The per-column and per-cell sums over the particles that reached the emitter zone, and the
// footprints made of them at the end of an output interval. The arrays named ...IJ hold one
// value per column (layer 0 only); the per-cell sums are held only for the emitter cells that
// touchdowns reached, and only the particles' current positions fill the whole grid. Beside
// them, per column, the sums over the touchdowns on every horizontal surface, emitting or not,
// and the flux sums of each group of particles, from whose spread the error bars follow.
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

  // Every sum and footprint back to zeros.
  void clear();
  void add(const tContribution& aContribution);
  void add(const tTouchdown& aTouchdown) { add(contributionOf(aTouchdown)); }
  // The footprints from the sums, with Ne = aParticlesReleased; the current positions start
  // again from 0. With no particle released nothing changes.
  void normalise(std::int64_t aParticlesReleased);
  // The bytes the sums hold, pages never written included.
  std::size_t bytesHeld() const;
  // Adds the particles of aParticles that are still in the model to the current positions.
  void countPositions(const tParticleList& aParticles);

  // The particles still in the model per cell: counts, which never exceed the particles of a
  // run (at most 10^9).
  t3DArray<std::int32_t> CurrPosIJK;
  // Per column: the touchdowns, their sums and the footprints made of them.
  t3DArrayDouble SourceStrengthIJ;
  t3DArrayDouble ratioDetEmitterIJ;
  t3DArrayDouble ddw_EmitterIJ;
  t3DArrayDouble FlxFootprintIJ;
  t3DArrayDouble ConFootprintIJ;
  // Per reached emitter cell: the same sums and footprints.
  tEmitterCellSums emitterCells;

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
  static constexpr std::size_t kColumnArrays = 8;
  std::array<t3DArrayDouble*, kColumnArrays> columnArrays();
};

}  // namespace drovelin
