#include "cli/Suggestion.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace drovelin::cli {

namespace {

// The fewest single-character insertions, deletions and substitutions that turn one word into
// the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The names a mistyped argument may have meant: the options of the chosen command, or the
// commands themselves before one is chosen.
std::vector<std::string> namesMeant(const CLI::App& app, bool aOption) {
  std::vector<std::string> names;
  const std::vector<const CLI::App*> chosen =
      app.get_subcommands([](const CLI::App* aCommand) { return aCommand->parsed(); });
  if (aOption) {
    for (const CLI::App* command : {chosen.empty() ? &app : chosen.front()}) {
      for (const CLI::Option* option : command->get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      }
    }
  } else if (chosen.empty()) {
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  }
  return names;
}

}  // namespace

std::string suggestionFor(const CLI::App& app) {
  for (const std::string& argument : app.remaining(true)) {
    const bool option = argument.starts_with("-");
    // Only the name of an option given as --name=value.
    const std::string typed = argument.substr(0, argument.find('='));
    std::string best;
    std::size_t bestDistance = std::max<std::size_t>(2, typed.size() / 3) + 1;
    for (const std::string& name : namesMeant(app, option)) {
      const std::size_t distance = editDistance(typed, name);
      if (distance < bestDistance) {
        best = name;
        bestDistance = distance;
      }
    }
    if (!best.empty()) return "did you mean " + best + "?";
  }
  return {};
}

}  // namespace drovelin::cli
