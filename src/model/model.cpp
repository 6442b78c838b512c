#include "model/model.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "datafiles/control_file.h"
#include "datafiles/control_layout.h"
#include "datafiles/control_lint.h"
#include "datafiles/lookup_grid.h"
#include "datafiles/problems.h"
#include "simulation/intake.h"
#include "simulation/march_layout.h"
#include "simulation/response_table.h"
#include "simulation/run_requirements.h"
#include "simulation/run_simulation.h"
#include "simulation/setup.h"
#include "simulation/shut_in_march.h"
#include "state/model_state.h"

namespace quenlor {

namespace {

ModelProblem toModelProblem(const FileProblem& p) {
    ModelProblem out{};
    std::snprintf(out.file, sizeof out.file, "%s", p.path ? p.path : "");
    out.line = p.line;
    out.firstColumn = p.firstColumn;
    out.lastColumn = p.lastColumn;
    std::snprintf(out.message, sizeof out.message, "%s", p.message);
    out.warning = p.warning;
    return out;
}

// Keeps the first problem of a run; allocates nothing.
class KeepFirst final : public ProblemSink {
public:
    void report(const FileProblem& problem) override {
        if (kept_) return;
        first_ = toModelProblem(problem);
        kept_ = true;
    }
    bool kept() const { return kept_; }
    const ModelProblem& first() const { return first_; }

private:
    ModelProblem first_{};
    bool kept_ = false;
};

// Collects every problem of a data check.
class CollectAll final : public ProblemSink {
public:
    explicit CollectAll(std::vector<ModelProblem>& out) : out_(out) {}
    void report(const FileProblem& problem) override { out_.push_back(toModelProblem(problem)); }

private:
    std::vector<ModelProblem>& out_;
};

RunResult toRunResult(RunStatus status) {
    switch (status) {
        case RunStatus::ran: return RunResult::ran;
        case RunStatus::dataFilesMissing: return RunResult::dataFilesMissing;
        case RunStatus::dataRejected: return RunResult::dataRejected;
        case RunStatus::controlsRejected: return RunResult::controlsRejected;
    }
    return RunResult::dataRejected;
}

// Settings a run accepts but that leave the host an empty curve.
void reportEmptyCurve(const ControlRecord& c, const char* controlPath, ProblemSink& sink) {
    const auto report = [&](std::int32_t ControlRecord::*field, std::int32_t value, const char* why) {
        const int record = controlRecordOf(field);
        FileProblem p{controlPath, record, controlValueFirstColumn(), controlValueLastColumn(record), {}, false};
        std::snprintf(p.message, sizeof p.message, "%s is %d: %s", controlField(record).name, value, why);
        sink.report(p);
    };
    if (c.passCount < 1)
        report(&ControlRecord::passCount, c.passCount, "no pass runs and the response stays empty");
    else if (!usesEqualSteps(c))
        report(&ControlRecord::timeSpacingMode, c.timeSpacingMode,
               "only mode 5 goes on past the first sweep; the response stays empty");
}

// The checks of a run after its data are in the state: the requirements of
// the method and of the run mode, and settings that leave an empty curve.
void checkSetUpRun(ModelState& s, const char* controlPath, const char* gridPath, std::vector<ModelProblem>& out) {
    CollectAll sink(out);
    orderContrastsAndHeights(s.parameters);
    setUpSimulation(s);
    const std::size_t before = out.size();
    const bool accepted = checkRunRequirements(s, controlPath, sink);
    if (accepted && s.marchedShutIn && usesEqualSteps(s.control)) checkShutInRequirements(s, controlPath, sink);
    // The requirement checks name the grid by its file name only.
    for (std::size_t i = before; i < out.size(); ++i)
        if (std::strcmp(out[i].file, kGridFileName) == 0)
            std::snprintf(out[i].file, sizeof out[i].file, "%s", gridPath);
    reportEmptyCurve(s.control, controlPath, sink);
}

}  // namespace

static_assert(kControlFileRecords == kControlRecordCount);
static_assert(kGridPointsPerSide == kGridSize);

RunSpan runSpan(const ControlRecord& c) {
    const MarchLayout layout = marchLayout(c);
    RunSpan span{};
    span.appendedRows = layout.appendedRows;
    span.fullResponse = layout.fullResponse;
    if (layout.appendedRows == 0) return span;
    span.firstRowTime = c.injectionDuration / c.stepsPerInjection;
    span.shutInTime = c.injectionDuration;
    span.lastRowTime = layout.fullResponse ? c.simulationEndTime : c.injectionDuration;
    return span;
}

std::string describeProblem(const ModelProblem& p) {
    std::string s = "quenlor: ";
    if (p.warning) s += "warning: ";
    s += p.file;
    if (p.line > 0) s += " line " + std::to_string(p.line);
    if (p.firstColumn > 0) {
        if (p.lastColumn > p.firstColumn)
            s += ", columns " + std::to_string(p.firstColumn) + "-" + std::to_string(p.lastColumn);
        else
            s += ", column " + std::to_string(p.firstColumn);
    }
    return s + ": " + p.message;
}

std::string controlFileContents(const ControlRecord& controls) {
    std::string text;
    if (writeControlFileText(controls, text) != 0) text.clear();
    return text;
}

Model::Model() : state_(std::make_unique<ModelState>()) {}
Model::~Model() = default;
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;

void Model::setDataDirectory(const char* text, int length) { quenlor::setDataDirectory(*state_, text, length); }

void Model::setDataDirectory(std::string_view directory) {
    const int length =
        directory.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(directory.size());
    setDataDirectory(directory.data(), length);
}

void Model::setInputs(const double* parameters, const double* layer) { storeParameters(*state_, parameters, layer); }

RunResult Model::run() {
    KeepFirst problems;
    lastMode_ = runMode();
    lastResult_ = toRunResult(runWhenDataFilesExist(*state_, problems));
    if (problems.kept()) {
        lastProblem_ = problems.first();
        // One line, written without allocating: this runs inside a host's call.
        if (printProblems_) {
            const ModelProblem& p = lastProblem_;
            FileProblem printed{p.file, p.line, p.firstColumn, p.lastColumn, {}, p.warning};
            std::snprintf(printed.message, sizeof printed.message, "%s", p.message);
            printProblem(stderr, printed);
        }
    }
    return lastResult_;
}

RunResult Model::setActiveLayer(const double* parameters, const double* layer) {
    setInputs(parameters, layer);
    return run();
}

double Model::solve(double hostTime) { return lookupResponse(*state_, hostTime); }

void Model::holdControls(const ControlRecord& controls) {
    state_->heldControls = controls;
    state_->controlsHeld = true;
}

void Model::releaseControls() { state_->controlsHeld = false; }

std::optional<ControlRecord> Model::fileControls() const {
    auto scratch = std::make_unique<ModelState>();
    scratch->dllPath = state_->dllPath;
    updateWorkingPath(*scratch);
    char path[kFilePathLength + 1];
    buildDataFilePath(*scratch, kControlFileName, path);
    FirstProblem ignored;
    ControlRecord c{};
    if (!readControlFile(path, c, ignored)) return std::nullopt;
    return c;
}

ControlRecord Model::controls() const { return state_->control; }

RunSummary Model::summary() const {
    const ModelState& s = *state_;
    const ResponseTable& t = s.table;
    const ControlRecord& c = s.control;
    const MarchLayout layout = marchLayout(c);
    RunSummary r{};
    r.result = lastResult_;
    r.rows = t.count;
    r.fullResponse = layout.fullResponse && t.count == layout.tableRows;
    r.firstRowTime = t.count >= 2 ? t.time[2] : 0.0;
    r.lastRowTime = t.count >= 2 ? t.time[t.count] : 0.0;
    r.shutInTime = c.injectionDuration;
    r.tailStartTime = r.fullResponse ? t.time[layout.firstTailRow - 1] : r.lastRowTime;
    r.firstTailRow = r.fullResponse ? static_cast<int>(layout.firstTailRow) : 0;
    r.closureTime = s.derived.dimensionlessClosureTime;
    for (int i = 2; i <= t.count; ++i) {
        if (t.time[i] > r.closureTime) {
            r.closureRow = i;
            break;
        }
    }
    r.closureModel = closureModelOf(c);
    const double xf = s.parameters.halfLength;
    const double rw = s.layer.wellRadius;
    r.hostTimePerModelTime = (xf * xf) / (rw * rw);
    r.mode = lastMode_;
    return r;
}

std::span<const double> Model::rowTimes() const {
    const ResponseTable& t = state_->table;
    return {t.time + 1, static_cast<std::size_t>(t.count > 0 ? t.count : 0)};
}

std::span<const double> Model::rowValues() const {
    const ResponseTable& t = state_->table;
    return {t.value + 1, static_cast<std::size_t>(t.count > 0 ? t.count : 0)};
}

const ModelProblem& Model::lastProblem() const { return lastProblem_; }

void Model::printProblems(bool enabled) { printProblems_ = enabled; }

void Model::setReuse(bool enabled) { state_->reuseDisabled = !enabled; }

void Model::setEvaluationProbe(EvaluationProbe* probe) { state_->probe = probe; }

void Model::setRunMode(RunMode mode) { state_->marchedShutIn = mode == RunMode::marchedShutIn; }

RunMode Model::runMode() const { return state_->marchedShutIn ? RunMode::marchedShutIn : RunMode::unitRate; }

std::unique_ptr<ModelState> Model::checkingState() const {
    auto scratch = std::make_unique<ModelState>();
    ModelState& s = *scratch;
    s.dllPath = state_->dllPath;
    s.parameters = state_->parameters;
    s.layer = state_->layer;
    s.effectiveCompressibility = state_->effectiveCompressibility;
    s.marchedShutIn = state_->marchedShutIn;
    updateWorkingPath(s);
    return scratch;
}

std::vector<ModelProblem> Model::checkControls(const ControlRecord& controls) const {
    std::vector<ModelProblem> out;
    CollectAll sink(out);
    auto scratch = checkingState();
    ModelState& s = *scratch;
    char controlPath[kFilePathLength + 1];
    char gridPath[kFilePathLength + 1];
    buildDataFilePath(s, kControlFileName, controlPath);
    buildDataFilePath(s, kGridFileName, gridPath);
    s.control = controls;
    if (!readLookupGrid(gridPath, s.grid, sink)) return out;
    checkSetUpRun(s, controlPath, gridPath, out);
    return out;
}

std::vector<ModelProblem> Model::checkDataFiles() const {
    std::vector<ModelProblem> out;
    CollectAll sink(out);
    auto scratch = checkingState();
    ModelState& s = *scratch;
    const int n = s.dllPath.trimmedLength();
    if (n > kWorkingPathLength) {
        const std::string directory(s.dllPath.chars, static_cast<std::size_t>(n));
        FileProblem p{directory.c_str(), 0, 0, 0, {}, false};
        std::snprintf(p.message, sizeof p.message,
                      "the directory text is %d characters long; the model keeps only %d and would not find its files",
                      n, kWorkingPathLength);
        sink.report(p);
    }

    char controlPath[kFilePathLength + 1];
    char gridPath[kFilePathLength + 1];
    buildDataFilePath(s, kControlFileName, controlPath);
    buildDataFilePath(s, kGridFileName, gridPath);
    const bool controlRead = readControlFile(controlPath, s.control, sink);
    if (controlRead) lintControlFile(controlPath, sink);
    const bool gridRead = readLookupGrid(gridPath, s.grid, sink);
    if (!controlRead || !gridRead) return out;
    checkSetUpRun(s, controlPath, gridPath, out);
    return out;
}

}  // namespace quenlor
