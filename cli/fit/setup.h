// What a fit is asked to do: the measured fall-off, the injection, the
// parameters to fit with their start values, and the settings of the
// objective, the solver and the statistics.
#pragma once

#include <string>
#include <vector>

#include "fit/evaluator.h"
#include "fit/parameters.h"
#include "host/test_plan.h"
#include "inputs/model_inputs.h"

namespace quenlor {

// The fit's tunables, each with its default; the command line sets them
// (`quenlor fit --derivative-weight` and so on, docs/fit.md).
struct FitSettings {
    // Weight of the squared Bourdet-derivative differences in the objective
    // (0: the pressure change only).
    double derivativeWeight = 0.0;
    // Bourdet derivative window, log cycles; 0.1 follows the usual choice
    // of 0.1 to 0.5 at its sharp end, which keeps the data's shape.
    double smoothingCycles = 0.1;
    // Confidence level of the intervals.
    double confidence = 0.95;
    int maxIterations = 100;
    int threads = 0;     // for the Jacobian's columns; 0: the machine's cores
    bool trace = false;  // print the misfit and values at every iteration
};

struct FitSetup {
    std::string dataDirectory;  // the model's text, ending with '/'
    // The runs' controls: a plan from the test, fixed in hours for every
    // trial (controls.planned), or else the data directory's control file.
    RunControls controls;
    // The fall-off matched: the model's marched one, or the host's
    // superposed view (fit/evaluator.h).
    FallOffKind kind = FallOffKind::marched;
    ModelInputs start;  // every input; the fitted ones at their start
    std::vector<FitParameter> parameters;
    double injectionHours = 0.0;
    std::vector<double> shutInHours;     // measured, hours
    std::vector<double> pressureChange;  // measured, psi
    FitSettings settings;
};

}  // namespace quenlor
