/*
 * Gathers the subcommands that static registrars add before main runs, then sets them up in name
 * order on one app. Parsing runs the chosen command's callback, which leaves its result in
 * exit_code. Parse errors and help requests leave through app.exit instead.
 */
#include <algorithm>
#include <cstdio>
#include <exception>

#include "cli/command.h"

namespace startline::cli {

std::vector<std::pair<std::string, CommandSetup>>& registered_commands() {
  // Built on first use, because registrars in other source files may run before a namespace-scope
  // vector here was constructed.
  static std::vector<std::pair<std::string, CommandSetup>> commands;
  return commands;
}

CommandRegistrar::CommandRegistrar(std::string name, CommandSetup setup) {
  registered_commands().emplace_back(std::move(name), std::move(setup));
}

}  // namespace startline::cli

int main(int argc, char** argv) {
  using namespace startline::cli;
  CLI::App app{"startline: the start-up and data layers of the game client"};
  app.require_subcommand(1);
  int exit_code = 0;
  auto& commands = registered_commands();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [name, setup] : commands) setup(app, exit_code);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startline: %s\n", e.what());
    return 1;
  }
  return exit_code;
}
