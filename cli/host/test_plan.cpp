#include "host/test_plan.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "errors.h"
#include "host/data_check.h"
#include "inputs/units.h"
#include "model/default_case.h"

namespace quenlor {

TestHours defaultTestHours() { return {DefaultTest::injectionHours, DefaultTest::fallOffHours}; }

plan::TestDescription describeTest(const ModelInputs& inputs, const TestHours& hours) {
    plan::TestDescription t;
    t.injectionHours = hours.injectionHours;
    t.fallOffHours = hours.fallOffHours;
    t.rate = inputs.layer[kRateFactor];
    for (std::size_t i = 0; i < t.parameters.size(); ++i) t.parameters[i] = inputs.parameters[i];
    for (std::size_t i = 0; i < t.layer.size(); ++i) t.layer[i] = inputs.layer[i];
    return t;
}

bool controlFileNamed(const std::string& dataOption) {
    const char* env = std::getenv("QUENLOR_DATA");
    return !dataOption.empty() || (env != nullptr && *env != '\0');
}

ControlRecord RunControls::controlsFor(const ModelInputs& inputs) const {
    if (!planned) return controls;
    try {
        return plan::controlsInHours(plan, describeTest(inputs, hours));
    } catch (const std::invalid_argument& e) {
        throw InputError(std::string("the test cannot be planned for these values: ") + e.what());
    }
}

RunControls plannedControls(const std::string& dataDirectory, const ModelInputs& inputs, const TestHours& hours,
                            int stepsPerInjection) {
    RunControls r;
    r.dataDirectory = dataDirectory;
    r.planned = true;
    r.hours = hours;
    const plan::TestDescription test = describeTest(inputs, hours);
    plan::PlanOptions options;
    options.stepsPerInjection = stepsPerInjection;
    try {
        const auto start = std::chrono::steady_clock::now();
        r.plan = plan::planRun(test, options);
        r.planningSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } catch (const std::invalid_argument& e) {
        throw InputError(std::string("the test cannot be planned: ") + e.what());
    }
    r.controls = r.plan.controls;
    r.span = runSpan(r.controls);
    int errors = 0;
    for (const ModelProblem& p : plan::checkPlan(r.plan, test, dataDirectory)) {
        std::fprintf(stderr, "%s\n", describeProblem(p).c_str());
        if (!p.warning) ++errors;
    }
    if (errors > 0)
        throw DataRejected(
            "the model refuses the run planned for this test (the problems above name the control "
            "values as records of a control file)");
    return r;
}

RunControls fileControls(const std::string& dataDirectory, const ModelInputs& inputs) {
    RunControls r;
    r.dataDirectory = dataDirectory;
    r.span = requireRunnableData(dataDirectory, inputs);
    const DataCheck check = checkDataDirectory(dataDirectory, inputs);
    r.controls = *check.controls;
    return r;
}

CheckedControls requireRunnableControls(const RunControls& controls, const ModelInputs& inputs) {
    if (!controls.planned) return {controls.controls, requireRunnableData(controls.dataDirectory, inputs)};
    CheckedControls checked{controls.controlsFor(inputs), {}};
    Model model;
    model.setDataDirectory(controls.dataDirectory);
    model.setInputs(inputs.parameters.data(), inputs.layer.data());
    int errors = 0;
    for (const ModelProblem& p : model.checkControls(checked.controls)) {
        std::fprintf(stderr, "%s\n", describeProblem(p).c_str());
        if (!p.warning) ++errors;
    }
    if (errors > 0) throw DataRejected("the model refuses the planned run for these values (the problems above)");
    checked.span = runSpan(checked.controls);
    return checked;
}

void warnAboutPlan(const RunControls& controls, const ModelInputs& inputs) {
    if (controls.planned) {
        for (const std::string& w : controls.plan.warnings) warning("the plan: " + w);
        return;
    }
    const UnitConversions units(inputs);
    const double perHour = 1.0 / units.hoursFromModelTime(1.0);
    if (const std::string w = plan::latePeriodWarning(controls.span.lastRowTime, perHour); !w.empty())
        warning("the control file: " + w);
}

}  // namespace quenlor
