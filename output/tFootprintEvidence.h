#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/u_tTraOutFile.h"
#include "transport/tEstimator.h"
#include "transport/tFootprintSums.h"

namespace drovelin {

// A footprint per column, indexed [i][j], as the estimate of all particles and the estimates
// of the groups of particles it was summed from (each group's own footprint, normalised by its
// own particles), from whose spread the error bars follow.
struct tGroupedField {
  t2dAr whole;
  std::vector<t2dAr> groups;
  std::vector<std::int64_t> groupParticles;

  // Groups that hold particles; the spread needs at least two.
  std::vector<std::size_t> populatedGroups() const;
  // The estimate of every particle but those of group aGroup: (N F - N_g F_g) / (N - N_g).
  t2dAr without(std::size_t aGroup) const;
  // The standard error of each column's value, from the spread of the groups (the
  // delete-a-group jackknife, which for a sum is the error of the batch means); zeros when
  // fewer than two groups hold particles.
  t2dAr standardErrors() const;
};

// What the figures of a footprint rest on: the flux footprint with its groups, for an estimator
// that sees every surface the footprint of all surfaces (whose total is the share of the whole
// footprint inside the model), and how many arrivals made the flux footprint.
struct tFootprintEvidence {
  tGroupedField flux;
  std::optional<tGroupedField> surface;
  std::int64_t arrivals = 0;
  std::int64_t particlesReleased = 0;
  std::string estimator;  // its name; empty when unknown

  // The evidence of the sums of a run with aEstimator after aParticlesReleased particles; the
  // surface footprint only for an estimator that records every surface.
  static tFootprintEvidence ofSums(const tFootprintSums& aSums, std::int64_t aParticlesReleased,
                                   std::int64_t aArrivals, tEstimator aEstimator);
  // The evidence of aFluxField, the flux footprint of the text output aOutput read from
  // aTextOutput: its groups, surface footprint, arrivals and estimator from the NetCDF file of
  // the same interval beside it when there is one; otherwise the field alone, with the
  // arrivals its source locations count and the estimator the run log names.
  static tFootprintEvidence ofTextOutput(const std::filesystem::path& aTextOutput,
                                         const tTraOutFile& aOutput, const tOut2D& aFluxField);
};

}  // namespace drovelin
