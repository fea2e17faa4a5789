#pragma once

#include <string>

#include "modeldata/u_ZDXFile.h"

namespace drovelin::cli {

// The header in readable form: one labelled line per subject, then the variables with units.
std::string headerSummary(const TZDXFile& header);

}  // namespace drovelin::cli
