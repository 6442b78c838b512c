// quenlor check DIR: read a data directory as the model does and report
// every problem with its file, line and columns.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>

#include "commands/commands.h"
#include "commands/options.h"
#include "errors.h"
#include "host/data_check.h"
#include "host/data_directory.h"
#include "output/text.h"

namespace quenlor {

namespace {

struct CheckOptions {
    std::string directory;
    InputOptions inputs;
};

std::string plural(int n, const char* word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

// What a run with the file's controls appends.
std::string runDescription(const ControlRecord& c) {
    const RunSpan span = runSpan(c);
    return fmt::format("a run appends {} rows from tD(Xf) {} to {}, shut-in at {}, closure model {}", span.appendedRows,
                       number(span.firstRowTime), number(span.lastRowTime), number(span.shutInTime), c.closureModel);
}

void runCheck(const CheckOptions& o) {
    namespace fs = std::filesystem;
    std::error_code e;
    if (o.directory.empty())
        throw DirectoryError("the data directory is named by an empty text; name it (for example: quenlor check data)");
    if (!fs::is_directory(o.directory, e))
        throw DirectoryError("the data directory " + o.directory +
                             (fs::exists(o.directory, e) ? " is not a directory" : " does not exist"));
    const std::string dir = withSeparator(o.directory);
    // The model keeps 100 characters of the text it is handed, so it could
    // not tell how long a longer one was.
    if (dir.size() > static_cast<std::size_t>(kDllPathLength))
        throw ProblemsFound(fmt::format("{}: the directory text is {} characters long; the model keeps only {} and "
                                        "would not find its files",
                                        dir, dir.size(), kModelDirectoryLimit),
                            "quenlor check");
    const Catalogue catalogue = builtInCatalogue();
    const ModelInputs inputs =
        gatherInputs(catalogue, readCaseFile(o.inputs.caseFile, catalogue, CaseSections::inputs), o.inputs);
    const DataCheck check = checkDataDirectory(dir, inputs);
    for (const ModelProblem& p : check.problems) std::fprintf(stderr, "%s\n", describeProblem(p).c_str());
    if (check.errors > 0 || !check.controls)
        throw ProblemsFound(fmt::format("{}: {}, {}; the model would not run", dir, plural(check.errors, "problem"),
                                        plural(check.warnings, "warning")),
                            "quenlor check");
    std::printf("quenlor check: %s: control file (%d records) and grid (%d x %d values) read, %s; %s\n", dir.c_str(),
                kControlFileRecords, kGridPointsPerSide, kGridPointsPerSide, plural(check.warnings, "warning").c_str(),
                runDescription(*check.controls).c_str());
}

}  // namespace

Command addCheckCommand(CLI::App& program) {
    auto o = std::make_shared<CheckOptions>();
    CLI::App* app = program.add_subcommand("check", "read a data directory as the model does and report every problem");
    app->add_option("DIR", o->directory, "the data directory")->required();
    addInputOptions(*app, o->inputs);
    return {app, [o] { runCheck(*o); }};
}

}  // namespace quenlor
