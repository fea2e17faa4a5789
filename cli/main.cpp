#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"drovelin-cli: source-area footprints in a modelled urban microclimate"};
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
