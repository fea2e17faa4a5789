#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "project/u_tTRAFile.h"
#include "run/tRunSettings.h"

namespace drovelin::cli {

// --estimator, --age-limit and --sub-step-fraction, shared by the commands that write and run
// projects.
struct EstimatorOptions {
  std::optional<std::string> estimator;
  std::optional<std::int32_t> ageLimit;
  std::optional<double> subStepFraction;

  void addTo(CLI::App& aCommand);
  // Writes what was given into a project (new).
  void applyTo(tTRAFile& aProject) const;
  // Lets what was given override a project's settings (run).
  void applyTo(tRunSettings& aSettings) const;
};

}  // namespace drovelin::cli
