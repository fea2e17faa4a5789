/*
 * Registers the estimator options as optionals, so applyTo can tell an option left out from one
 * given. Only given values overwrite a tRunSettings, leaving the project's or the default's value
 * otherwise. Values are checked when the command line is parsed, not in applyTo.
 */
#include "cli/EstimatorOptions.h"

#include <string>
#include "cli/NumberForms.h"

#include "transport/tEstimator.h"

namespace drovelin::cli {

void EstimatorOptions::addTo(CLI::App& aCommand) {
  aCommand
      .add_option("--estimator", estimator,
                  "how particles make the footprint: reflecting, " +
                      std::string(descriptionOf(tEstimator::Reflecting)) + "; or specified, " +
                      std::string(descriptionOf(tEstimator::Specified)) +
                      ". Default: reflecting for a new project, the project's own for a run "
                      "(a project that names none is specified)")
      ->check(CLI::IsMember({"specified", "reflecting"}, CLI::ignore_case));
  // Limits the age limit to whole seconds from 1 to tRunSettings::kMaxSeconds; anything outside is
  // a parse error.
  wholeNumber(aCommand.add_option(
                  "--age-limit", ageLimit,
                  "reflecting estimator: the longest time a particle is traced, s (default 3600)"),
              1, tRunSettings::kMaxSeconds);
  // The bounds are the finest and coarsest fractions tRunSettings allows, so applyTo never sets
  // one outside them.
  decimalNumber(
      aCommand.add_option("--sub-step-fraction", subStepFraction,
                          "reflecting estimator: the sub-step as a fraction of the Lagrangian time "
                          "scale (default 0.01; a finer one costs more sub-steps and helps just "
                          "above calm air under a strong wind shear)"),
      tRunSettings::kFinestSubStepFraction, tRunSettings::kCoarsestSubStepFraction);
}

void EstimatorOptions::applyTo(tRunSettings& aSettings) const {
  // The IsMember check at parse time has already limited the name to specified or reflecting, in
  // any letter case.
  if (estimator) aSettings.estimator = *estimatorNamed(*estimator);
  if (ageLimit) aSettings.ageLimit = *ageLimit;
  if (subStepFraction) aSettings.subStepFraction = *subStepFraction;
}

}  // namespace drovelin::cli
