#include "fit/evaluator.h"

#include <algorithm>
#include <cmath>

#include "curves/falloff.h"
#include "curves/marched.h"
#include "inputs/units.h"
#include "welltest/diagnostics.h"

namespace quenlor {

namespace {

// The response lookup interpolates over three rows after the origin.
constexpr int kRowsToAnswer = 4;
// Asked times stay this far (relative) inside the last row: the model
// reaches it by repeated multiplication, and the lookup must not see a
// time beyond it.
constexpr double kEndMargin = 1e-9;

struct Stair {
    double low = 0.0, high = 0.0;  // model time
};

// The stair of the closure time tc among row times t (t[0] the origin,
// 0): between the rows (unit rate) or the intervals' midpoints (marched)
// around it; an empty stair when tc lies past the last one.
Stair closureStair(const double* t, std::size_t count, double tc, FallOffKind kind) {
    double previous = 0.0;
    for (std::size_t i = 1; i < count; ++i) {
        const double edge = kind == FallOffKind::marched ? 0.5 * (t[i - 1] + t[i]) : t[i];
        if (edge > tc) return {previous, edge};
        previous = edge;
    }
    return {};
}

// The row times of a single pass of equal steps and its tail, as the
// marches lay them out (steps multiplied rather than added: close enough
// to find a stair).
std::vector<double> rowTimesOf(const ControlRecord& c) {
    std::vector<double> t{0.0};
    const int steps = c.stepsPerInjection;
    if (c.passCount != 1 || c.timeSpacingMode != kEqualStepsCode || steps < 1 || c.falloffPeriods < 0) return t;
    const double h = c.injectionDuration / steps;
    const long equal = static_cast<long>(steps) * (1 + c.falloffPeriods);
    for (long n = 1; n <= equal; ++n) t.push_back(static_cast<double>(n) * h);
    const double equalEnd = t.back();
    if (!(c.simulationEndTime > equalEnd)) return t;
    const double ratio = std::pow(c.simulationEndTime / equalEnd, 1.0 / steps);
    for (int k = 1; k <= steps; ++k) t.push_back(equalEnd * std::pow(ratio, k));
    return t;
}

}  // namespace

ClosureStair expectedClosureStair(const ControlRecord& controls, const ModelInputs& inputs, FallOffKind kind) {
    if (controls.closureModel != kClosureByPressureCode) return {};
    const UnitConversions units(inputs);
    const double hoursPerModelTime = units.hoursFromModelTime(1.0);
    const double tc = inputs.parameters[kClosureTimeIndex] / hoursPerModelTime;
    const std::vector<double> t = rowTimesOf(controls);
    const Stair s = closureStair(t.data(), t.size(), tc, kind);
    return {s.low * hoursPerModelTime, s.high * hoursPerModelTime};
}

FallOffEvaluator::FallOffEvaluator(std::string dataDirectory) { controls_.dataDirectory = std::move(dataDirectory); }

FallOffEvaluator::FallOffEvaluator(const RunControls& controls, FallOffKind kind) : controls_(controls), kind_(kind) {}

ModelFallOff FallOffEvaluator::evaluate(const ModelInputs& inputs, double injectionHours,
                                        const std::vector<double>& shutInHours, bool derivative,
                                        double smoothingCycles) {
    const std::vector<double>& dts = shutInHours;
    const bool marched = kind_ == FallOffKind::marched;
    if (controls_.planned) model_.holdControls(controls_.controlsFor(inputs));
    model_.setRunMode(marched ? RunMode::marchedShutIn : RunMode::unitRate);
    model_.setDataDirectory(controls_.dataDirectory);
    const RunResult result = model_.setActiveLayer(inputs.parameters.data(), inputs.layer.data());
    const RunSummary run = model_.summary();
    ModelFallOff out;
    out.ran = result == RunResult::ran && run.rows >= kRowsToAnswer;
    if (!out.ran) return out;
    const UnitConversions units(inputs);
    out.firstRowHours = units.hoursFromModelTime(run.firstRowTime);
    out.lastRowHours = units.hoursFromModelTime(run.lastRowTime);
    out.tailStartHours = units.hoursFromModelTime(run.tailStartTime);
    out.shutInHours = units.hoursFromModelTime(run.shutInTime);
    if (run.closureRow > 0) {
        const std::span<const double> rows = model_.rowTimes();  // rows[0] is the origin
        const Stair s = closureStair(rows.data(), rows.size(), run.closureTime, kind_);
        out.closureStairLowHours = units.hoursFromModelTime(s.low);
        out.closureStairHighHours = units.hoursFromModelTime(s.high);
        out.closureStepHours = out.closureStairHighHours - out.closureStairLowHours;
    }
    double tp = injectionHours;
    if (marched) {
        const MarchedTest test = marchedTest(model_, inputs);
        out.ran = test.fallOffHours.size() >= 3;
        if (!out.ran) return out;
        tp = test.shutInHours;
        out.shutInHours = tp;
        out.pressureChange = marchedFallOff(test, dts, &out.pastLastRow);
    } else {
        const double lastAsked = out.lastRowHours * (1.0 - kEndMargin);
        const auto response = [&](double hours) {
            if (hours > lastAsked) {
                ++out.pastLastRow;
                hours = lastAsked;
            }
            return units.psi(model_.solve(units.hostTime(hours)));
        };
        const std::vector<FallOffPoint> points = superposeFallOff(response, tp, dts);
        out.pressureChange.reserve(points.size());
        for (const FallOffPoint& p : points) out.pressureChange.push_back(p.pressureChange);
    }
    if (derivative) out.derivative = fallOffDerivative(tp, dts, out.pressureChange, smoothingCycles);
    return out;
}

}  // namespace quenlor
