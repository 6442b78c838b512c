// The model object: one model state and everything a caller does with it.
//
// A Model owns one state record (the host's parameters and layer values,
// the control values and lookup grid of its run, the response table) and
// offers, as instance calls, what the exported library offers the host
// through its one process-wide state: set the data directory, set the
// inputs (which runs the simulation when both data files exist), answer
// solution requests at the host's dimensionless times. The fourteen
// exported functions are thin shims over one process-wide Model; the
// command, the tools, the benchmarks and the tests make Models of their
// own (several may run at once, one per thread).
//
// On top of the host's calls it reports what a run did (a summary of its
// rows, shut-in, closure and tail), lets the run use control values held
// in memory instead of the control file (the command's run plans), checks
// a data directory the way a run reads it, and can turn the reuse of
// earlier results off (the plain evaluation, for checking that reuse
// changes nothing).
//
// Times: the host's dimensionless time is based on the well radius, the
// model's own (row times, the summary) on the fracture half length:
// t(model) = t(host) rw^2 / Xf^2.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/control_record.h"
#include "state/host_values.h"

namespace quenlor {

struct ModelState;
class EvaluationProbe;

enum class RunResult {
    ran,               // the run went through (a control file may still ask for no rows)
    dataFilesMissing,  // a data file does not exist: nothing ran, the table is as it was
    dataRejected,      // a data file could not be read: the table is as it was
    controlsRejected,  // the controls break the method's requirements: origin row only
};

// A problem with the data, as the model reports it: the file, the line and
// columns (0 when not tied to them) and what is wrong. Fixed size, so that
// reporting allocates nothing inside a host's call.
struct ModelProblem {
    char file[kFilePathLength + 1];
    int line;
    int firstColumn;
    int lastColumn;
    char message[200];
    bool warning;
};

// "quenlor: [warning: ]FILE line L, columns A-B: MESSAGE", without a newline.
std::string describeProblem(const ModelProblem& problem);

// The text of a control file holding these values, which a run (and so the
// exported library beside the file) reads back to the same doubles; empty
// when a real value cannot be written so in its 20 columns (not finite, or
// more than 14 significant digits).
std::string controlFileContents(const ControlRecord& controls);

// What a run computes.
enum class RunMode {
    unitRate,       // the host's view, and the exported library's: the response to a
                    // constant unit rate, with the fracture's storage following closure
    marchedShutIn,  // the model's own test: injection at unit rate for the control
                    // file's injection duration, then shut-in; the rows are the real
                    // wellbore pressure, the fall-off included (simulation/shut_in_march.h)
};

struct RunSummary {
    RunResult result;      // of the last run attempt
    int rows;              // table rows, the origin row included
    bool fullResponse;     // injection, equal-step fall-off and tail
    double firstRowTime;   // the first row after the origin (model time)
    double lastRowTime;    // the last row
    double shutInTime;     // end of injection
    double tailStartTime;  // the last equal step; the geometric tail follows
    int firstTailRow;      // the tail's first row (0 without a whole response)
    double closureTime;    // the closure time in model time
    int closureRow;        // the first row past the closure time (0: none); the
                           // model closes the fracture at that row's step
    ClosureModel closureModel;
    double hostTimePerModelTime;  // Xf^2 / rw^2
    RunMode mode;                 // of the last run attempt
};

// What a run with these control values appends, and over what model
// times, known before it runs: the march layout the run itself follows.
// The times are the ones the controls name. The rows reach them by adding
// and multiplying steps and may miss them by a few ulps, so a caller that
// samples a run keeps inside them; RunSummary has the rows' own times.
struct RunSpan {
    std::int64_t appendedRows;  // rows after the origin, every pass (0: the controls make none)
    bool fullResponse;          // one pass with equal steps: injection, fall-off and tail
    double firstRowTime;        // one injection step
    double lastRowTime;         // the end time for a whole response, else the end of injection
    double shutInTime;          // end of injection
};
RunSpan runSpan(const ControlRecord& controls);

// The data files' sizes, for reports about them: the control file's
// records and the grid's points along each side.
inline constexpr int kControlFileRecords = 40;
inline constexpr int kGridPointsPerSide = 201;

class Model {
public:
    Model();
    ~Model();
    Model(Model&&) noexcept;
    Model& operator=(Model&&) noexcept;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The data directory as the host hands it: the first min(length, 100)
    // characters (none for length <= 0); the file names are appended with
    // no separator, to at most 80 characters of it.
    void setDataDirectory(const char* text, int length);
    void setDataDirectory(std::string_view directory);

    // Stores the twelve parameters (catalogue order) and the host's nine
    // layer values (values 4 and 5 are not used), without running.
    void setInputs(const double* parameters, const double* layer);

    // Runs with the stored inputs when the data files exist.
    RunResult run();

    // The host's call: setInputs, then run.
    RunResult setActiveLayer(const double* parameters, const double* layer);

    // The dimensionless pressure (on the layer thickness) at a host time.
    double solve(double hostTime);

    // Runs use these control values instead of reading the control file
    // (the grid file is still read); releaseControls goes back to the file.
    void holdControls(const ControlRecord& controls);
    void releaseControls();

    // The control file's values as a run would read them now; empty when
    // the file cannot be read (checkDataFiles says why).
    std::optional<ControlRecord> fileControls() const;

    // The control values of the last run, as it read them (the run updates
    // closureReferencePressure and stehfestTermsCached).
    ControlRecord controls() const;

    RunSummary summary() const;
    // The response table's rows 1..rows (row 1 the origin): times in model
    // time, values the dimensionless pressure on min(fracture height,
    // thickness).
    std::span<const double> rowTimes() const;
    std::span<const double> rowValues() const;

    // The first problem of the last run that was refused (dataRejected or
    // controlsRejected).
    const ModelProblem& lastProblem() const;
    // Whether a refused run prints its first problem as one line on
    // standard error, as the exported library does (the default).
    void printProblems(bool enabled);

    // Reuse of results kept from earlier evaluations (on by default).
    void setReuse(bool enabled);

    // What later runs compute (unitRate by default, as for the host). The
    // marched shut-in needs one pass of equal steps; its rows have the same
    // times as the unit-rate run of the same controls.
    void setRunMode(RunMode mode);
    RunMode runMode() const;

    // Tells probe of the costly evaluations of later runs (null: nobody,
    // the default); the speed benchmarks count and time them with it.
    void setEvaluationProbe(EvaluationProbe* probe);

    // Reads the data directory's files as a run would and reports every
    // problem: unreadable control records and the grid's first problem,
    // hand-editing slips of the control file (warnings), and, when both
    // files read, what the controls break for the stored inputs and
    // settings that leave the host an empty curve. Changes nothing.
    std::vector<ModelProblem> checkDataFiles() const;

    // The same checks for control values in memory, as a run holding them
    // would make them (the grid read from the data directory; problems name
    // the control file's records as if the values were in its file).
    // Changes nothing.
    std::vector<ModelProblem> checkControls(const ControlRecord& controls) const;

private:
    // A fresh state with this one's directory, inputs and run mode, for checks.
    std::unique_ptr<ModelState> checkingState() const;

    std::unique_ptr<ModelState> state_;
    ModelProblem lastProblem_{};
    RunResult lastResult_ = RunResult::dataFilesMissing;
    bool printProblems_ = true;
    RunMode lastMode_ = RunMode::unitRate;
};

}  // namespace quenlor
