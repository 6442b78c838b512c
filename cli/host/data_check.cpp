#include "host/data_check.h"

#include <sys/stat.h>

#include <fmt/format.h>
#include <cstdio>
#include <string_view>

#include "errors.h"
#include "inputs/input_file.h"

namespace quenlor {

namespace {

ModelProblem problem(const std::string& file, int line, const std::string& message, bool warning) {
    ModelProblem p{};
    std::snprintf(p.file, sizeof p.file, "%s", file.c_str());
    p.line = line;
    std::snprintf(p.message, sizeof p.message, "%s", message.c_str());
    p.warning = warning;
    return p;
}

// A special file under a data file's name (a FIFO, a device, a directory)
// would block or flood the model's reader: it is reported before the
// model opens anything. A missing file is the model's to report.
bool specialFiles(const std::string& directoryText, DataCheck& check) {
    bool found = false;
    for (const auto& [name, role] :
         {std::pair{kControlFileName, kControlFileRole}, std::pair{kGridFileName, kGridFileRole}}) {
        const std::string path = directoryText + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        try {
            requireInputFile(path, role);
        } catch (const InputFileError& e) {
            // The message starts with the path, which the problem's line names.
            std::string message = e.what();
            if (message.rfind(path + " is ", 0) == 0) message = "it" + message.substr(path.size());
            check.problems.push_back(problem(path, 0, message, false));
            found = true;
        }
    }
    return found;
}

bool isGridSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// The grid as the model reads it: 201 records of 201 values, each record
// ending with the rest of the line its last value stands on. The model
// ignores what follows the last record and what follows a record's last
// value on its line; both are reported, since a grid twice over, or values
// in front that shift every record, read without complaint as a wrong grid.
void gridSurplus(const std::string& path, DataCheck& check) {
    std::string text;
    try {
        text = readInputFile(path, kGridFileRole);
    } catch (const CommandError&) {
        return;
    }
    const std::string_view t = text;
    std::size_t i = 0;
    int line = 1;
    const auto skipSeparators = [&] {
        while (i < t.size() && isGridSeparator(t[i])) line += t[i++] == '\n' ? 1 : 0;
    };
    int skippedLine = 0, skippedValues = 0;
    for (int record = 1; record <= kGridPointsPerSide; ++record) {
        for (int value = 1; value <= kGridPointsPerSide; ++value) {
            skipSeparators();
            if (i >= t.size()) return;  // short: the model reports it
            while (i < t.size() && !isGridSeparator(t[i])) ++i;
        }
        // The rest of the line is skipped by the model.
        int here = 0;
        while (i < t.size() && t[i] != '\n') {
            if (!isGridSeparator(t[i]) && (i == 0 || isGridSeparator(t[i - 1]))) ++here;
            ++i;
        }
        if (here > 0 && skippedLine == 0) skippedLine = line;
        skippedValues += here;
    }
    if (skippedValues > 0)
        check.problems.push_back(problem(path, skippedLine,
                                         fmt::format("{} value{} after the last value of a record on its line (here "
                                                     "and below) are skipped by the model; each record is 201 values",
                                                     skippedValues, skippedValues == 1 ? "" : "s"),
                                         true));
    skipSeparators();
    if (i >= t.size()) return;
    const int surplusLine = line;
    std::size_t surplus = 0;
    while (i < t.size()) {
        while (i < t.size() && !isGridSeparator(t[i])) ++i;
        ++surplus;
        skipSeparators();
    }
    check.problems.push_back(
        problem(path, surplusLine,
                fmt::format("{} more values follow the grid's 201 x 201; the model would ignore them and use the first "
                            "40401, so this is not the grid it expects (a grid twice over, or values in front of it)",
                            surplus),
                false));
}

}  // namespace

DataCheck checkDataDirectory(const std::string& directoryText, const ModelInputs& inputs) {
    DataCheck check;
    if (!specialFiles(directoryText, check)) {
        Model model;
        model.printProblems(false);
        model.setDataDirectory(directoryText);
        model.setInputs(inputs.parameters.data(), inputs.layer.data());
        check.problems = model.checkDataFiles();
        check.controls = model.fileControls();
        bool gridRead = true;
        for (const ModelProblem& p : check.problems)
            if (!p.warning && std::string_view(p.file).find(kGridFileName) != std::string_view::npos) gridRead = false;
        if (gridRead) gridSurplus(directoryText + kGridFileName, check);
    }
    for (const ModelProblem& p : check.problems) ++(p.warning ? check.warnings : check.errors);
    return check;
}

RunSpan requireRunnableData(const std::string& directoryText, const ModelInputs& inputs) {
    const DataCheck check = checkDataDirectory(directoryText, inputs);
    for (const ModelProblem& p : check.problems) std::fprintf(stderr, "%s\n", describeProblem(p).c_str());
    if (check.errors > 0 || !check.controls)
        throw DataRejected("the data files in " + directoryText + " cannot be used with these inputs (quenlor check " +
                           directoryText + " lists the problems)");
    const RunSpan span = runSpan(*check.controls);
    // The response lookup interpolates over three rows after the origin.
    if (span.appendedRows < 3)
        throw DataRejected("the control file in " + directoryText + " makes " + std::to_string(span.appendedRows) +
                           " response rows; the response lookup needs at least 3");
    return span;
}

}  // namespace quenlor
