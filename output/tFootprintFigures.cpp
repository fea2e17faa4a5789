#include "output/tFootprintFigures.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

namespace drovelin {

namespace {

// A relative error of the total above this, or fewer arrivals than kFewArrivals, and the figures
// are more noise than footprint.
constexpr double kLargeRelativeError = 0.10;
constexpr std::int64_t kFewArrivals = 1000;
// The precision the particle count's advice aims at.
constexpr double kTargetRelativeError = 0.02;

double total(const t2dAr& aField) {
  double sum = 0.0;
  for (const auto& column : aField) {
    for (double value : column) {
      if (std::isfinite(value)) sum += value;
    }
  }
  return sum;
}

// The delete-a-group jackknife's standard error of the figures aFigure picks from each
// complement's statistics; nothing when a complement lacks the figure or fewer than two groups
// hold particles.
std::optional<double> jackknifeError(const std::vector<std::optional<double>>& aComplementFigures) {
  const auto groups = static_cast<double>(aComplementFigures.size());
  if (aComplementFigures.size() < 2) return std::nullopt;
  double mean = 0.0;
  for (const std::optional<double>& figure : aComplementFigures) {
    if (!figure) return std::nullopt;
    mean += *figure;
  }
  mean /= groups;
  double squares = 0.0;
  for (const std::optional<double>& figure : aComplementFigures) {
    squares += (*figure - mean) * (*figure - mean);
  }
  return std::sqrt((groups - 1.0) / groups * squares);
}

// The figure aPick gives for each complement, in the order of aComplements.
template <typename Complement, typename Pick>
std::optional<double> errorOf(const std::vector<Complement>& aComplements, Pick aPick) {
  std::vector<std::optional<double>> figures;
  for (const Complement& complement : aComplements) figures.push_back(aPick(complement));
  return jackknifeError(figures);
}

// The standard error of a level's distance d, through the share the profile holds up to d: the
// first crossing of a level by a noisy cumulative jumps from bump to bump, so the groups' own
// distances would spread far wider than the estimate errs (a quantile's jackknife does not
// converge). The share within d varies smoothly with the particles; its error, divided by the
// footprint's smoothed density at d, is the distance's error (the delta method for quantiles).
template <typename Complement>
std::optional<double> distanceError(const tFootprintStatistics& aWhole, const tFetch& aFetch,
                                    const std::vector<Complement>& aComplements) {
  if (!aFetch.distance) return std::nullopt;
  const double density = aWhole.smoothedDensityAt(*aFetch.distance);
  if (!(density > 0.0)) return std::nullopt;
  const std::optional<double> shareError =
      errorOf(aComplements, [&](const Complement& c) -> std::optional<double> {
        if (c.statistics.profile.empty()) return std::nullopt;
        return c.statistics.shareWithin(*aFetch.distance);
      });
  if (!shareError) return std::nullopt;
  return *shareError / density;
}

std::string percentText(double aShare, int aDecimals = 0) {
  return fmt::format("{:.{}f} %", 100.0 * aShare, aDecimals);
}

}  // namespace

std::optional<double> tFootprintFigures::particlesForTwoPercentAt80() const {
  // The 80 % level's place among tFootprintStatistics::kFetchLevels.
  constexpr std::size_t kEighty = 4;
  if (statistics.fetches.size() <= kEighty || fetchErrors.size() <= kEighty) return std::nullopt;
  const std::optional<double> distance = statistics.fetches[kEighty].distance;
  const std::optional<double> error = fetchErrors[kEighty];
  if (!distance || !error || *distance <= 0.0 || particlesReleased <= 0) return std::nullopt;
  const double relative = *error / *distance;
  return static_cast<double>(particlesReleased) * (relative / kTargetRelativeError) *
         (relative / kTargetRelativeError);
}

std::optional<double> tFootprintFigures::relativeTotalError() const {
  if (!totalError || !(statistics.total > 0.0)) return std::nullopt;
  return *totalError / statistics.total;
}

tFootprintFigures footprintFigures(const tHorizontalGrid& aGrid,
                                   const tFootprintEvidence& aEvidence, const tDetector& aDetector,
                                   std::optional<double> aRotation) {
  tFootprintFigures figures;
  figures.arrivals = aEvidence.arrivals;
  figures.particlesReleased = aEvidence.particlesReleased;
  figures.estimator = aEvidence.estimator;
  if (aEvidence.surface) figures.capturedShare = total(aEvidence.surface->whole);
  figures.statistics =
      footprintStatistics(aGrid, aEvidence.flux.whole, aDetector, aRotation, figures.capturedShare);

  struct tComplement {
    double total;
    std::optional<double> capturedShare;
    tFootprintStatistics statistics;
  };
  std::vector<tComplement> complements;
  for (std::size_t g : aEvidence.flux.populatedGroups()) {
    const t2dAr flux = aEvidence.flux.without(g);
    std::optional<double> share;
    if (aEvidence.surface) share = total(aEvidence.surface->without(g));
    complements.push_back(
        {total(flux), share, footprintStatistics(aGrid, flux, aDetector, aRotation, share)});
  }
  figures.totalError = errorOf(complements, [](const tComplement& c) { return c.total; });
  if (figures.capturedShare) {
    figures.capturedShareError =
        errorOf(complements, [](const tComplement& c) { return c.capturedShare; });
  }
  figures.peakError =
      errorOf(complements, [](const tComplement& c) { return c.statistics.peakDistance; });
  for (const tFetch& fetch : figures.statistics.fetches) {
    figures.fetchErrors.push_back(distanceError(figures.statistics, fetch, complements));
  }
  for (std::size_t n = 0; n < figures.statistics.sourceAreas.size(); ++n) {
    figures.areaErrors.push_back(
        errorOf(complements, [n](const tComplement& c) -> std::optional<double> {
          const tSourceAreas::tLevel& level = c.statistics.sourceAreas[n];
          if (!level.reached) return std::nullopt;
          return level.area;
        }));
  }
  return figures;
}

std::vector<std::string> trustStatements(const tFootprintFigures& aFigures) {
  std::vector<std::string> statements;
  if (aFigures.capturedShare) {
    const double share = *aFigures.capturedShare;
    const std::string error =
        aFigures.capturedShareError ? " ± " + percentText(*aFigures.capturedShareError, 1) : "";
    if (share < 0.995) {
      statements.push_back(fmt::format(
          "The model holds {}{} of the footprint; the rest lies beyond it, and every level above "
          "{} is beyond the model. For the whole footprint use a larger model, more fetch "
          "upwind, or a lower sensor.",
          percentText(share, 1), error, percentText(share, 1)));
    } else {
      statements.push_back(
          fmt::format("The model holds the whole footprint ({}{}).", percentText(share, 1), error));
    }
  } else {
    statements.push_back(
        "Whether the model holds the whole footprint cannot be judged with the " +
        (aFigures.estimator.empty() ? std::string("estimator of this run")
                                    : "\"" + aFigures.estimator + "\" estimator") +
        ": the figures are shares of the footprint inside the model. The reflecting estimator "
        "measures the share that lies beyond it.");
  }
  const bool specified = aFigures.estimator == "specified";
  const std::string better = specified ? "; the reflecting estimator uses every particle's "
                                         "whole path and needs far fewer"
                                       : "";
  if (aFigures.arrivals < kFewArrivals) {
    statements.push_back(fmt::format(
        "Warning: only {} arrival{} made this footprint, too few for its figures to be more "
        "than noise; run more particles{}.",
        aFigures.arrivals, aFigures.arrivals == 1 ? "" : "s", better));
  }
  const std::optional<double> relative = aFigures.relativeTotalError();
  if (relative && *relative > kLargeRelativeError) {
    statements.push_back(fmt::format(
        "Warning: the footprint's total has a standard error of {:.0f} % of itself, so its figures "
        "are uncertain; run more particles{}.",
        100.0 * *relative, better));
  }
  return statements;
}

}  // namespace drovelin
