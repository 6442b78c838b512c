// The exact floor of a run: what any run that gives the same bits must
// spend, however much it keeps.
//
// A run is made once with an evaluation probe (state/evaluation_probe.h)
// that records every section area, inversion and power the run evaluates
// and the length of every history sum it adds. Values the run takes from
// what it kept are not reported, but they are equal to values it did
// evaluate, so the distinct arguments of the recording are the distinct
// evaluations of the plain run (the test KeptValues.ReusedAndPlainRuns...
// checks this on a small run). The floor is then, each distinct value in
// the order the run first met it (sorted arguments would flatter it:
// neighbouring section areas and powers take the same branches):
//   - each distinct section area evaluated once (fractureSectionArea);
//   - each distinct inversion evaluated once (invertLaplace);
//   - each distinct power evaluated once (portablePow);
//   - every history sum added in its fixed order from kept parts: per term
//     the difference of two kept powers, scaled, divided by the interval
//     and multiplied by the interval's kept storage-weighted pressure
//     change (closure models 1 to 5), or the kept power scaled and
//     multiplied by the kept change (constant storage), then added;
//   - both data files read (a run must read them; parsing is not counted).
// Not in it: the rest of a run's arithmetic (the shrinkage ramp, the
// calibration fits, the convolution integrands' logarithms and quadrature
// with constant storage, the parsing of the files), which is small beside
// these for the closure model 5 cases.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "presets.h"
#include "state/control_record.h"
#include "state/model_state.h"

namespace quenlor::bench {

// Evaluations a run made (with multiplicity) and the distinct ones.
struct EvaluationCounts {
    long sectionAreas = 0;
    long inversions = 0;
    long powers = 0;
    long historyTerms = 0;
};

class RunFloor {
public:
    // Runs the case once in dataDirectory (with held controls when given)
    // and records it.
    RunFloor(const RunCase& runCase, const std::string& dataDirectory,
             const std::optional<ControlRecord>& controls = std::nullopt);
    ~RunFloor();

    EvaluationCounts evaluated() const { return evaluated_; }  // by the run, reuse on
    EvaluationCounts distinct() const;
    int rows() const { return rows_; }

    // The parts of the floor; each returns a value to keep the work alive.
    double evaluateSectionAreas();
    double evaluateInversions();
    double evaluatePowers() const;
    double addHistorySums();
    double readDataFiles() const;

private:
    class Recorder;
    std::unique_ptr<Recorder> recorder_;
    EvaluationCounts evaluated_;
    int rows_ = 0;
    std::string dataDirectory_;
    std::vector<double> areas_;                      // distinct net pressures
    std::vector<double> inversions_;                 // distinct times
    std::vector<std::pair<double, double>> powers_;  // distinct (x, exponent)
    std::vector<int> sums_;                          // history sum lengths in run order
    bool sumsDivide_ = true;                         // closure models 1 to 5
    std::unique_ptr<ModelState> areaState_;          // contrast ratio and E1 of the run
    LaplaceSolutionParameters laplace_{};
    int terms_ = 0;
    double storage_ = 0.0;
    StehfestTable stehfest_{};
    std::int32_t stehfestClaimed_ = 0;
    // Kept parts the history sums are added from (values of a plausible
    // size; the floor times the arithmetic, not these numbers).
    std::vector<double> lagPowers_, weightedChanges_, intervals_;
};

}  // namespace quenlor::bench
