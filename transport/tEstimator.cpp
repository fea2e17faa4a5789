#include "transport/tEstimator.h"

#include "platform/AsciiCase.h"

namespace drovelin {

std::string_view nameOf(tEstimator aEstimator) {
  return aEstimator == tEstimator::Reflecting ? "reflecting" : "specified";
}

std::optional<tEstimator> estimatorNamed(std::string_view aName) {
  for (const tEstimator estimator : {tEstimator::Specified, tEstimator::Reflecting}) {
    if (platform::equalsIgnoreCase(aName, nameOf(estimator))) return estimator;
  }
  return std::nullopt;
}

}  // namespace drovelin
