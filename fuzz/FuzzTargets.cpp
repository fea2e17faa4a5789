/*
 * Holds the fixed table of fuzz targets, the lookup by name, and requireThat, which turns a failed
 * check into a FuzzFinding.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <array>

namespace drovelin::fuzz {

namespace {

// fuzzTargets reports targets in this order. Names must be unique, because the lookup returns the
// first match.
constexpr std::array<FuzzTarget, 8> kTargets = {{
    {"container", fuzzContainerReader},
    {"model_header", fuzzModelHeader},
    {"legacy_header", fuzzLegacyHeader},
    {"values_file", fuzzValuesFile},
    {"text_output", fuzzTextOutput},
    {"project_file", fuzzProjectFile},
    {"jobs_file", fuzzJobsFile},
    {"footprint_pair", fuzzFootprintPair},
}};

}  // namespace

void requireThat(bool condition, const std::string& message) {
  if (!condition) throw FuzzFinding(message);
}

std::span<const FuzzTarget> fuzzTargets() {
  return kTargets;
}

const FuzzTarget& fuzzTarget(std::string_view name) {
  const auto found = std::find_if(kTargets.begin(), kTargets.end(),
                                  [name](const FuzzTarget& target) { return target.name == name; });
  if (found == kTargets.end()) {
    throw std::invalid_argument("there is no fuzz target \"" + std::string(name) + "\"");
  }
  return *found;
}

}  // namespace drovelin::fuzz
