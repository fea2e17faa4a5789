#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "new MODEL.ZDX -o NAME [options]": writes the project "Create New Project" and "Save Project"
// would write for the model, with the box, particle count, interval and duration optionally set.
void addNewProjectCommand(CLI::App& app);

}  // namespace drovelin::cli
