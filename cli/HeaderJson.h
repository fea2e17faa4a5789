#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "modeldata/u_ZDXFile.h"

namespace drovelin::cli {

// The header as one JSON object: a key per field of TZDXFile, in declaration order, plus
// "result", the return code of the reader that filled it.
nlohmann::ordered_json headerJson(const TZDXFile& header, std::int32_t result);

}  // namespace drovelin::cli
