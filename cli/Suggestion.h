#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// For a command line the parser did not take: "did you mean --particles?" for the first
// argument it did not expect that lies close to an option of the chosen command, or, before a
// command is chosen, to a command's name. Empty when nothing lies close.
std::string suggestionFor(const CLI::App& app);

}  // namespace drovelin::cli
