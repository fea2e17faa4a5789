#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "info FILE [--json]": the header of a ZDX or legacy ZDI file, readable or as JSON.
void addInfoCommand(CLI::App& app);

}  // namespace drovelin::cli
