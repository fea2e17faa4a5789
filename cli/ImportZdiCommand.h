#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "import-zdi FILE.ZDI -o OUT.ZDX": a legacy ZDI header converted to a ZDX header.
void addImportZdiCommand(CLI::App& app);

}  // namespace drovelin::cli
