#pragma once

#include <vector>

#include "fuzz/FuzzTargets.h"

namespace drovelin::fuzz {

// The seed inputs of every target: small files made by the project's own writers (the legacy
// header, which nothing here writes, laid out from a written header), in the input form of
// each target's body. Made anew on every call, so they always match the writers.
std::vector<CorpusInput> seedInputs();

}  // namespace drovelin::fuzz
