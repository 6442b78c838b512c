// The model's fall-off at measured shut-in times, computed in this
// process on a model object of its own, so that several can run at once
// on separate threads (one evaluator per thread).
//
// One evaluation is one full run of the simulation for the given inputs,
// then one of two fall-offs, in psi (the host's groups converted with the
// layer values):
//
// - marched (the default of `quenlor fit`): the model's own test, marched
//   through injection and shut-in (curves/marched.h), read at each shut-in
//   time counted from the model's own shut-in:
//     dp(dt) = p(T) - p(T + dt);
// - superposed (the host's view): the unit-rate response p(t) superposed
//   over an injection of tp hours followed by shut-in,
//     dp(dt) = p(tp) - p(tp + dt) + p(dt),
//   which is not the test's fall-off once the fracture closes.
//
// and, when asked, its Bourdet derivative over ln te, te = tp dt/(tp + dt),
// with the window in log cycles (as `quenlor simulate` computes it). The
// runs use the controls they are given (host/test_plan.h): a plan fixed in
// hours, converted to each trial's model time, or a data directory's
// control file. Times past the simulation's last row are evaluated at that
// row (the model itself would repeat its previous answer); the result
// says how many were.
#pragma once

#include <string>
#include <vector>

#include "host/test_plan.h"
#include "inputs/model_inputs.h"
#include "model/model.h"

namespace quenlor {

enum class FallOffKind { marched, superposed };

struct ModelFallOff {
    std::vector<double> pressureChange;  // psi
    std::vector<double> derivative;      // psi, empty unless asked for
    bool ran = false;                    // the run made enough rows to answer
    int pastLastRow = 0;                 // times beyond the simulation's end
    double firstRowHours = 0.0;          // the simulation's first and last rows, hours
    double lastRowHours = 0.0;
    double shutInHours = 0.0;  // the model's own shut-in, hours
    // Where the equal steps of the fall-off end and the geometric tail,
    // with rows far apart, begins (hours; the last row for a run of
    // several passes).
    double tailStartHours = 0.0;
    // The model closes the fracture in steps: the unit-rate run at the
    // first of its rows past the closure time, the marched one for each
    // interval whose midpoint lies past it. The set of closed steps is the
    // same for every t(close) within a stair, from one row time (marched:
    // interval midpoint) to the next; the stair that holds t(close), hours
    // from the start of injection, and its width (all 0 when the closure
    // lies beyond the last row).
    double closureStairLowHours = 0.0, closureStairHighHours = 0.0;
    double closureStepHours = 0.0;
};

// The closure stair a run with these controls and inputs will have, from
// the controls' step layout alone (without running): hours from the start
// of injection, both 0 when the closure lies outside the run's rows. Close
// to the run's own (rounding of the row times aside).
struct ClosureStair {
    double lowHours = 0.0, highHours = 0.0;
    double width() const { return highHours - lowHours; }
};
ClosureStair expectedClosureStair(const ControlRecord& controls, const ModelInputs& inputs, FallOffKind kind);

class FallOffEvaluator {
public:
    // The data directory's control file (the model's text, ending with
    // '/'), the host's superposed view.
    explicit FallOffEvaluator(std::string dataDirectory);
    // These controls (a plan: fixed in hours for every trial), this view.
    FallOffEvaluator(const RunControls& controls, FallOffKind kind);

    ModelFallOff evaluate(const ModelInputs& inputs, double injectionHours, const std::vector<double>& shutInHours,
                          bool derivative, double smoothingCycles);

private:
    RunControls controls_;
    FallOffKind kind_ = FallOffKind::superposed;
    Model model_;
};

}  // namespace quenlor
