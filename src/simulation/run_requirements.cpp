#include "simulation/run_requirements.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "datafiles/control_layout.h"
#include "numerics/stehfest.h"
#include "simulation/march_layout.h"

namespace quenlor {

namespace {

using CR = ControlRecord;

class RequirementReporter {
public:
    RequirementReporter(const char* path, ProblemSink& sink) : path_(path), sink_(sink) {}

    template <class Field, class... Args>
    void fail(Field field, const char* format, Args... args) {
        const int record = controlRecordOf(field);
        FileProblem p{path_, record, controlValueFirstColumn(), controlValueLastColumn(record), {}, false};
        std::snprintf(p.message, sizeof p.message, format, args...);
        sink_.report(p);
        ok_ = false;
    }
    void fail(const FileProblem& problem) {
        sink_.report(problem);
        ok_ = false;
    }
    bool ok() const { return ok_; }

private:
    const char* path_;
    ProblemSink& sink_;
    bool ok_ = true;
};

bool isPositive(double v) { return v > 0.0 && std::isfinite(v); }

// What the first sweep needs, and the grid's apparent skin; every run
// that has a pass makes that sweep.
void checkFirstSweep(const ModelState& state, RequirementReporter& r) {
    const ControlRecord& c = state.control;
    if (c.timeStepCount < 1)
        r.fail(&CR::timeStepCount, "timeStepCount is %d; the sweeps need at least 1 step", c.timeStepCount);
    if (c.timeStepCount > kMaxSweepSteps)
        r.fail(&CR::timeStepCount,
               "timeStepCount is %d; a sweep of more than %d steps only costs time (a few dozen calibrate its fits)",
               c.timeStepCount, kMaxSweepSteps);
    if (!isPositive(c.firstPassStartTime))
        r.fail(&CR::firstPassStartTime, "firstPassStartTime is %g; the first sweep needs a positive start",
               c.firstPassStartTime);
    if (!(c.firstPassEndTime > c.firstPassStartTime) || !std::isfinite(c.firstPassEndTime))
        r.fail(&CR::firstPassEndTime, "firstPassEndTime is %g; it must lie beyond firstPassStartTime (%g)",
               c.firstPassEndTime, c.firstPassStartTime);
    if (!isValidStehfestTermCount(c.stehfestTerms))
        r.fail(&CR::stehfestTerms, "stehfestTerms is %d; it must be even and from 2 to 18", c.stehfestTerms);
    if (!isPositive(c.fractureDiffusivity))
        r.fail(&CR::fractureDiffusivity, "fractureDiffusivity is %g; it must be positive", c.fractureDiffusivity);
    if (!(state.derived.apparentSkin >= 0.0)) {
        FileProblem p{kGridFileName, 0, 0, 0, {}, false};
        std::snprintf(p.message, sizeof p.message,
                      "the apparent skin looked up for 2/FcD = %g and |skin| = %g is %g; it must not be negative",
                      2.0 / state.parameters.conductivity, std::fabs(state.parameters.fractureFaceSkin),
                      state.derived.apparentSkin);
        r.fail(p);
    }
}

// What the marches of an equal-step pass need.
void checkMarches(const ControlRecord& c, RequirementReporter& r) {
    if (c.stepsPerInjection < 1)
        r.fail(&CR::stepsPerInjection, "stepsPerInjection is %d; the marches need at least 1 step",
               c.stepsPerInjection);
    if (!isPositive(c.injectionDuration))
        r.fail(&CR::injectionDuration, "injectionDuration is %g; it must be positive", c.injectionDuration);
    if (closureModelOf(c) == ClosureModel::invalid)
        r.fail(&CR::closureModel, "closureModel is %d; the closure models are 0 to 5", c.closureModel);
    if (c.falloffPeriods < 0)
        r.fail(&CR::falloffPeriods, "falloffPeriods is %d; it must not be negative", c.falloffPeriods);
}

void checkRepeatedPasses(const ControlRecord& c, const MarchLayout& layout, RequirementReporter& r) {
    if (layout.tableRows > kTableCapacity)
        r.fail(&CR::passCount, "%d passes of %d steps append %lld rows; the table holds %d", c.passCount,
               c.stepsPerInjection, static_cast<long long>(layout.tableRows), kTableCapacity);
    if (layout.injectionRows > kRecordLastIndex)
        r.fail(&CR::stepsPerInjection, "stepsPerInjection is %d; the step records hold %d steps", c.stepsPerInjection,
               kRecordLastIndex);
}

// The fall-off, its second sweep and the tail of a single pass.
void checkFullResponse(const ControlRecord& c, const MarchLayout& layout, RequirementReporter& r) {
    if (layout.tableRows > kTableCapacity)
        r.fail(&CR::falloffPeriods, "stepsPerInjection %d and falloffPeriods %d make %lld rows; the table holds %d",
               c.stepsPerInjection, c.falloffPeriods, static_cast<long long>(layout.tableRows), kTableCapacity);
    if (layout.lastEntry > kRecordLastIndex)
        r.fail(&CR::falloffPeriods, "the run needs %lld step records; they hold %d",
               static_cast<long long>(layout.lastEntry), kRecordLastIndex);
    if (!isPositive(c.linearPassStartTime))
        r.fail(&CR::linearPassStartTime, "linearPassStartTime is %g; the second sweep needs a positive start",
               c.linearPassStartTime);
    if (!(c.linearPassEndTime > c.linearPassStartTime) || !std::isfinite(c.linearPassEndTime))
        r.fail(&CR::linearPassEndTime, "linearPassEndTime is %g; it must lie beyond linearPassStartTime (%g)",
               c.linearPassEndTime, c.linearPassStartTime);
    // The tail's start correction looks at the four record intervals before it.
    if (layout.firstTailEntry < 5)
        r.fail(&CR::falloffPeriods,
               "the tail needs four fall-off steps before it (stepsPerInjection %d, falloffPeriods %d give %lld)",
               c.stepsPerInjection, c.falloffPeriods, static_cast<long long>(layout.firstTailEntry - 1));
    if (!r.ok()) return;
    const double clock = equalStepsEndTime(c);
    if (!(c.simulationEndTime > clock) || !std::isfinite(c.simulationEndTime))
        r.fail(&CR::simulationEndTime, "simulationEndTime is %g; the tail needs it beyond the fall-off's end at %g",
               c.simulationEndTime, clock);
}

}  // namespace

// Every pass makes a sweep, and a single pass a second one.
void checkSweepWork(const ControlRecord& c, RequirementReporter& r) {
    if (c.timeStepCount < 1 || c.timeStepCount > kMaxSweepSteps) return;  // reported above
    const long long sweeps = static_cast<long long>(c.passCount) + (c.passCount == 1 && usesEqualSteps(c) ? 1 : 0);
    const long long inversions = sweeps * (c.timeStepCount + 1LL);
    if (inversions > kMaxSweepInversions)
        r.fail(&CR::passCount, "%d passes of %d-step sweeps make %lld inversions; more than %lld only cost time",
               c.passCount, c.timeStepCount, inversions, kMaxSweepInversions);
}

bool checkRunRequirements(const ModelState& state, const char* path, ProblemSink& problems) {
    const ControlRecord& c = state.control;
    RequirementReporter r(path, problems);
    if (c.passCount < 1) return true;  // nothing runs
    checkFirstSweep(state, r);
    if (!usesEqualSteps(c)) {  // the first sweep only
        checkSweepWork(c, r);
        return r.ok();
    }
    checkMarches(c, r);
    if (!r.ok()) return false;
    const MarchLayout layout = marchLayout(c);
    if (c.passCount >= 2)
        checkRepeatedPasses(c, layout, r);
    else
        checkFullResponse(c, layout, r);
    checkSweepWork(c, r);
    return r.ok();
}

}  // namespace quenlor
