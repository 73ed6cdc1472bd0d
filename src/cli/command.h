// Subcommands of `startline` register themselves here, one file each.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace startline::cli {

// Called with the top-level app; adds a subcommand and its callback. The
// callback sets the process's exit code through `exit_code`.
using CommandSetup = std::function<void(CLI::App& app, int& exit_code)>;

struct CommandRegistrar {
  CommandRegistrar(std::string name, CommandSetup setup);
};

std::vector<std::pair<std::string, CommandSetup>>& registered_commands();

}  // namespace startline::cli
