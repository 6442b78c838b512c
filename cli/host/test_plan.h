// The test a command models, and the control values of its runs.
//
// A control file holds for one test and one half length: its times are in
// the model's own time base. So unless the user names a data directory
// (--data DIR, or the QUENLOR_DATA environment variable), whose control
// file is then used as it is, as a host installation uses it, a command
// plans its runs from the test in physical units (cli/plan/run_plan.h):
// the injection's hours, the rate (the layer's qB) and the fall-off's
// hours, with the run's parameters and layer. The grid is read from the
// default data directory either way.
//
// A plan is fixed in hours: other inputs (a fit's trials, a sensitivity's
// variants) get the same steps at the same hours (controlsFor).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inputs/model_inputs.h"
#include "model/model.h"
#include "plan/run_plan.h"

namespace quenlor {

struct TestHours {
    double injectionHours = 0.0;
    double fallOffHours = 0.0;
};

// The default case's test (model/default_case.h): 5 minutes of injection,
// 96 hours of fall-off.
TestHours defaultTestHours();

// The test with these inputs' parameters and layer; the rate is the
// layer's qB.
plan::TestDescription describeTest(const ModelInputs& inputs, const TestHours& hours);

// Whether the user named a data directory, whose control file then serves
// instead of a plan: the --data option's value, or QUENLOR_DATA.
bool controlFileNamed(const std::string& dataOption);

struct RunControls {
    std::string dataDirectory;  // the model's text, ending with '/'
    bool planned = false;
    plan::RunPlan plan;            // when planned
    TestHours hours;               // when planned
    ControlRecord controls{};      // the plan's, or the control file's as a run reads it
    RunSpan span{};                // what a run with the controls appends
    double planningSeconds = 0.0;  // the plan's own time, without the model's checks

    // The controls to hold in the model: the plan's, or none (the file).
    const ControlRecord* held() const { return planned ? &controls : nullptr; }
    // The controls of a run with other inputs: the plan in hours
    // (plan::controlsInHours), or the file's.
    ControlRecord controlsFor(const ModelInputs& inputs) const;
};

// Plans the runs from the test, and checks the plan with the model's own
// checks for these inputs: each problem is printed (standard error) and
// DataRejected thrown when the model would refuse it. Throws InputError
// when the test leaves the model's time base undefined.
RunControls plannedControls(const std::string& dataDirectory, const ModelInputs& inputs, const TestHours& hours,
                            int stepsPerInjection);

// The data directory's control file, checked as a run reads it
// (requireRunnableData).
RunControls fileControls(const std::string& dataDirectory, const ModelInputs& inputs);

// The controls of a run with other inputs (RunControls::controlsFor),
// checked by the model for them (each problem printed, DataRejected thrown
// when it would not run), and what such a run appends.
struct CheckedControls {
    ControlRecord controls;
    RunSpan span;
};
CheckedControls requireRunnableControls(const RunControls& controls, const ModelInputs& inputs);

// The plan's warnings (among them a span that reaches tD(Xf) of about 1,
// where the flow solution has no pseudo-radial period), or that one for a
// control file's span, each as warning() prints it.
void warnAboutPlan(const RunControls& controls, const ModelInputs& inputs);

}  // namespace quenlor
