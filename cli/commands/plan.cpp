// quenlor plan: the run of a test described in physical units (the
// injection's hours and rate, the fall-off's hours or the span of a
// measured fall-off, the layer and the parameters), printed, checked by the
// model and written as a data directory that a host installation can use
// beside the library and `quenlor check` accepts.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/commands.h"
#include "commands/options.h"
#include "commands/planning.h"
#include "errors.h"
#include "host/data_directory.h"
#include "model/catalogue.h"
#include "output/output_folder.h"
#include "output/text.h"

namespace quenlor {

namespace {

struct PlanCommandOptions {
    std::string data;  // the grid's directory
    InputOptions inputs;
    TestOptions test;
    std::string output = "quenlor-plan";
};

// A directory text the model can read that holds the grid.
std::string gridDirectory(const std::string& given) {
    std::string text = modelDirectoryText(given);
    std::error_code e;
    if (!std::filesystem::is_regular_file(text + kGridFileName, e))
        throw DirectoryError("the data directory " + text + " has no '" + kGridFileName + "' to plan with");
    return text;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw DirectoryError("cannot read " + path);
    return text.str();
}

void runPlan(const PlanCommandOptions& o) {
    const Catalogue catalogue = builtInCatalogue();
    const CaseFile caseFile = readCaseFile(o.inputs.caseFile, catalogue, CaseSections::inputsAndInjection);
    const ModelInputs inputs = gatherInputs(catalogue, caseFile, o.inputs);
    const TestHours hours = testHoursFrom(o.test, caseFile);
    // The grid's directory: --data holds the grid (a control file there is
    // not used, nor needed), else the default one.
    const std::string directory = o.data.empty() ? dataDirectoryFor("", "") : gridDirectory(o.data);

    const auto start = std::chrono::steady_clock::now();
    const RunControls controls = plannedControls(directory, inputs, hours, o.test.stepsPerInjection);
    const double checkSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - controls.planningSeconds;
    const std::string text = controlFileContents(controls.controls);
    if (text.empty()) throw RunFailed("the plan holds a value that a control file cannot hold exactly");

    OutputFolder out(o.output, false);
    out.write(kControlFileName, text);
    out.write(kGridFileName, readBytes(directory + kGridFileName));

    std::printf("quenlor plan: %s h of injection at %s bbl/day (%s bbl), %s h of fall-off; grid from %s\n",
                brief(hours.injectionHours).c_str(), brief(inputs.layer[kRateFactor]).c_str(),
                brief(hours.injectionHours / 24.0 * inputs.layer[kRateFactor]).c_str(),
                brief(hours.fallOffHours).c_str(), directory.c_str());
    std::string lines = describePlan(controls.plan);
    std::string indented;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        at = end == std::string::npos ? lines.size() : end + 1;
        if (line.rfind("warning: ", 0) == 0)
            warning("the plan: " + line.substr(9));
        else
            indented += "  " + line + "\n";
    }
    std::printf("%s", indented.c_str());
    std::printf("  checked: the model accepts the plan for the host's run and for the marched test\n");
    std::printf("  time: planned in %.6f s, checked in %.3f s (reading the grid twice)\n", controls.planningSeconds,
                checkSeconds);
    out.printWritten();
}

}  // namespace

Command addPlanCommand(CLI::App& program) {
    auto o = std::make_shared<PlanCommandOptions>();
    CLI::App* app = program.add_subcommand(
        "plan", "plan the run of a test given in hours and barrels; write its control file and the grid");
    app->add_option("--data", o->data, "directory of the grid to plan with and copy (default: as for simulate)")
        ->type_name("DIR");
    addInputOptions(*app, o->inputs);
    addTestOptions(*app, o->test, "the injection's duration, hours (default: the default case's 5 minutes)");
    app->add_option("-o,--output", o->output,
                    "the folder to write the control file and a copy of the grid into, created when missing")
        ->capture_default_str()
        ->type_name("DIR");
    return {app, [o] { runPlan(*o); }};
}

}  // namespace quenlor
