/*
 * Gathers the evidence a footprint's error bars rest on, either from a run's footprint sums or
 * from its text output. The sums give each group's own footprint beside the whole. tGroupedField
 * derives from these groups the estimate without each one, and from the spread of those estimates
 * the standard error of every column. When only text output is at hand, the evidence is taken from
 * the NetCDF file of the same interval if that file holds it; otherwise it falls back to the flux
 * field alone.
 */
#include "output/tFootprintEvidence.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "output/RunLog.h"
#include "output/tFootprintNetCdfReader.h"
#include "output/tIntervalFiles.h"
#include "platform/AsciiCase.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace {

// Keeps only layer 0 of each column, as a t2dAr indexed [i][j].
t2dAr columnsOf(const t3DArrayDouble& aColumns) {
  t2dAr values(static_cast<std::size_t>(aColumns.gridsI()),
               std::vector<double>(static_cast<std::size_t>(aColumns.gridsJ()), 0.0));
  for (std::int32_t i = 0; i < aColumns.gridsI(); ++i) {
    for (std::int32_t j = 0; j < aColumns.gridsJ(); ++j) values[i][j] = aColumns(i, j, 0);
  }
  return values;
}

// Each group's footprint from its sums, 2 / N_g times them, as the whole is 2 / N times its own.
tGroupedField grouped(const t3DArrayDouble& aWhole, const t3DArray<float>& aGroupSums,
                      std::int64_t aParticlesReleased) {
  // The groups and their particle counts are filled below, one entry per tFootprintSums::kGroups,
  // in group order.
  tGroupedField field{columnsOf(aWhole), {}, {}};
  for (int g = 0; g < tFootprintSums::kGroups; ++g) {
    const std::int64_t particles = tFootprintSums::particlesInGroup(g, aParticlesReleased);
    // A group with no particles gets factor 0, so its values read as zero, and populatedGroups
    // later leaves it out.
    const double factor = particles > 0 ? 2.0 / static_cast<double>(particles) : 0.0;
    // Starting from a copy of the whole keeps the whole's values in any column that lies outside
    // aGroupSums' J by K extent.
    t2dAr group = field.whole;
    for (std::int32_t i = 0; i < aGroupSums.gridsJ(); ++i) {
      for (std::int32_t j = 0; j < aGroupSums.gridsK(); ++j) {
        group[i][j] = factor * aGroupSums(g, i, j);
      }
    }
    field.groups.push_back(std::move(group));
    field.groupParticles.push_back(particles);
  }
  return field;
}

}  // namespace

std::vector<std::size_t> tGroupedField::populatedGroups() const {
  std::vector<std::size_t> populated;
  for (std::size_t g = 0; g < groupParticles.size(); ++g) {
    if (groupParticles[g] > 0) populated.push_back(g);
  }
  return populated;
}

t2dAr tGroupedField::without(std::size_t aGroup) const {
  std::int64_t all = 0;
  for (std::int64_t particles : groupParticles) all += particles;
  const auto whole = static_cast<double>(all);
  const auto part = static_cast<double>(groupParticles[aGroup]);
  t2dAr rest = this->whole;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    for (std::size_t j = 0; j < rest[i].size(); ++j) {
      // Example: N = 100, N_g = 20, F = 0.5, F_g = 0.6 gives (50 - 12) / 80 = 0.475.
      // standardErrors calls this only when at least two groups are populated, so N - N_g stays
      // above 0 there.
      rest[i][j] = (whole * this->whole[i][j] - part * groups[aGroup][i][j]) / (whole - part);
    }
  }
  return rest;
}

t2dAr tGroupedField::standardErrors() const {
  t2dAr errors = whole;
  for (auto& column : errors) std::fill(column.begin(), column.end(), 0.0);
  const std::vector<std::size_t> populated = populatedGroups();
  // With one group or none there is no spread, so every error stays 0.
  if (populated.size() < 2) return errors;
  std::vector<t2dAr> complements;
  for (std::size_t g : populated) complements.push_back(without(g));
  const auto groups = static_cast<double>(populated.size());
  for (std::size_t i = 0; i < errors.size(); ++i) {
    for (std::size_t j = 0; j < errors[i].size(); ++j) {
      double mean = 0.0;
      for (const t2dAr& complement : complements) mean += complement[i][j];
      mean /= groups;
      double squares = 0.0;
      for (const t2dAr& complement : complements) {
        squares += (complement[i][j] - mean) * (complement[i][j] - mean);
      }
      // The factor (G - 1) / G is the jackknife's scale. Example: G = 2 with complements 0.4 and
      // 0.6 gives mean 0.5 and squares 0.02, so the error is sqrt(0.5 * 0.02) = 0.1.
      errors[i][j] = std::sqrt((groups - 1.0) / groups * squares);
    }
  }
  return errors;
}

tFootprintEvidence tFootprintEvidence::ofSums(const tFootprintSums& aSums,
                                              std::int64_t aParticlesReleased,
                                              std::int64_t aArrivals, tEstimator aEstimator) {
  tFootprintEvidence evidence;
  evidence.flux = grouped(aSums.FlxFootprintIJ, aSums.groupRatioIJ, aParticlesReleased);
  if (recordsEverySurface(aEstimator)) {
    evidence.surface =
        grouped(aSums.SurfaceFlxFootprintIJ, aSums.groupSurfaceRatioIJ, aParticlesReleased);
  }
  evidence.arrivals = aArrivals;
  evidence.particlesReleased = aParticlesReleased;
  evidence.estimator = std::string(nameOf(aEstimator));
  return evidence;
}

tFootprintEvidence tFootprintEvidence::ofTextOutput(const std::filesystem::path& aTextOutput,
                                                    const tTraOutFile& aOutput,
                                                    const tOut2D& aFluxField) {
  const std::optional<tIntervalFiles> interval = tIntervalFiles::ofTextOutput(aTextOutput);
  if (interval && !interval->footprintHeader.empty()) {
    std::filesystem::path netCdf = interval->footprintHeader;
    netCdf.replace_extension(".nc");
    std::error_code ignored;
    if (std::filesystem::is_regular_file(netCdf, ignored)) {
      const tFootprintNetCdfContent content = readFootprintNetCdf(netCdf);
      // Only evidence the file actually holds is used; a file without it falls through to the text
      // output below.
      if (content.evidence) return *content.evidence;
    }
  }
  // This fallback has no groups and leaves particlesReleased at 0, so standardErrors gives zeros
  // and footprintFigures finds no complements.
  tFootprintEvidence evidence;
  evidence.flux.whole = aFluxField.fData;
  for (const tOut2D& field : aOutput.fOutList) {
    if (!platform::equalsIgnoreCase(field.fName, "srcLocation")) continue;
    double arrivals = 0.0;
    for (const auto& column : field.fData) {
      for (double value : column) arrivals += value;
    }
    // Arrivals are the rounded sum of the srcLocation field; if several fields carry that name,
    // the last one counts.
    evidence.arrivals = static_cast<std::int64_t>(std::llround(arrivals));
  }
  if (interval) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(interval->runLog, ignored)) {
      // The estimator stays empty when the run log names none.
      evidence.estimator =
          runLogEstimator(platform::loadTextFile(interval->runLog).lines).value_or("");
    }
  }
  return evidence;
}

}  // namespace drovelin
