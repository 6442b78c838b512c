// The subcommands of the quenlor program. Each file of this folder adds
// one subcommand with its own options to the program's command line and
// returns its body; the body reports failure by throwing a CommandError
// (errors.h), which main turns into the exit status.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

namespace quenlor {

struct Command {
    CLI::App* app;              // the subcommand, to tell whether it was given
    std::function<void()> run;  // its body, run after the command line is parsed
};

Command addSimulateCommand(CLI::App& program);
Command addCatalogueCommand(CLI::App& program);
Command addCheckCommand(CLI::App& program);
Command addSensitivityCommand(CLI::App& program);
Command addFitCommand(CLI::App& program);
Command addPlanCommand(CLI::App& program);
Command addAnalyzeCommand(CLI::App& program);

}  // namespace quenlor
