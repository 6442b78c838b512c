// quenlor: run, plot and check the model without its host.
//
//   quenlor simulate      run the model, write the response and a fall-off
//                         as CSV, draw the plots
//   quenlor catalogue     the parameter catalogue as the host shows it
//   quenlor check DIR     read a data directory as the model does, report
//                         every problem with file, line and columns
//   quenlor sensitivity P overlay the responses for several values of one
//                         parameter
//   quenlor fit DATA      match the model's fall-off to a measured one
//   quenlor plan          plan the run of a test given in hours and barrels,
//                         write its control file
//   quenlor analyze DATA  the DFIT analysis of a gauge file
//
// The subcommands live in commands/, one file each; the exit status of
// each kind of error is set in errors.cpp.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <string>

#include "commands/commands.h"
#include "errors.h"

#ifndef QUENLOR_VERSION
#define QUENLOR_VERSION "unknown"
#endif

namespace {

using namespace quenlor;

int runProgram(int argc, char** argv) {
    CLI::App app{"quenlor " QUENLOR_VERSION ": run, plot and check the fractured-well fall-off model"};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string(QUENLOR_VERSION));
    const std::vector<Command> commands = {addSimulateCommand(app),    addCatalogueCommand(app), addCheckCommand(app),
                                           addSensitivityCommand(app), addFitCommand(app),       addPlanCommand(app),
                                           addAnalyzeCommand(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return runCommand([&] { throw InputError(std::string(e.what()) + " (see quenlor --help)"); });
    }
    for (const Command& command : commands)
        if (command.app->parsed()) return runCommand(command.run);
    return runCommand([] {
        throw InputError(
            "a command is required: simulate, catalogue, check, sensitivity, fit, plan or analyze (see quenlor "
            "--help)");
    });
}

}  // namespace

// Nothing escapes: an error while the command line is being set up is
// reported like any other.
int main(int argc, char** argv) {
    // A write past the file-size limit then fails with a message and exit
    // status 3, as on a full disk, instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = kExitOk;
    const int failed = runCommand([&] { status = runProgram(argc, argv); });
    return failed != kExitOk ? failed : status;
}
