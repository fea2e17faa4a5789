#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "run/tRunSettings.h"

namespace drovelin::cli {

// --estimator, --age-limit and --sub-step-fraction, shared by the commands that write and run
// projects.
struct EstimatorOptions {
  std::optional<std::string> estimator;
  std::optional<std::int32_t> ageLimit;
  std::optional<double> subStepFraction;

  void addTo(CLI::App& aCommand);
  // Lets what was given override the settings of a new project or a run.
  void applyTo(tRunSettings& aSettings) const;
};

}  // namespace drovelin::cli
