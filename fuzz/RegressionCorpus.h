#pragma once

#include <filesystem>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace drovelin::fuzz {

// The inputs that once made a target fail, kept in the repository so that the ordinary tests
// replay them: one folder per target under regressionFolder(), named after the target.
std::filesystem::path regressionFolder();
// Every regression input, target by target and in name order.
std::vector<CorpusInput> regressionInputs();

}  // namespace drovelin::fuzz
