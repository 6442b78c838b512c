#include "fit/fit.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "curves/falloff.h"
#include "errors.h"
#include "fit/falloff_problem.h"
#include "fit/solver.h"
#include "inputs/units.h"
#include "plan/run_plan.h"

namespace quenlor {

namespace {

// Neighbouring closure stairs tried after the first solution, at most.
constexpr int kClosureStairMoves = 4;
// A restart must lower the misfit by more than rounding to be taken.
constexpr double kRestartGain = 1e-12;
// Two restart times closer than this part of a step start from one stair.
constexpr double kSameStair = 0.25;
// A value this close (relative to its range) to a bound is at the bound.
constexpr double kAtBound = 1e-9;
// The model's injection and the test's agree to this (relative): a plan
// rounds its times to 12 digits.
constexpr double kSameInjection = 1e-6;

std::string formatValue(double v) { return fmt::format("{}", v); }

std::string plural(std::size_t n, const char* word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

void requireEnoughPoints(const FitSetup& setup) {
    const std::size_t p = setup.parameters.size();
    const std::size_t n = setup.shutInHours.size();
    if (p < 1) throw InputError("no parameter to fit: name one or more with --fit");
    if (n <= p)
        throw InputError(fmt::format("the data have {} after shut-in for {}; a fit needs more points than parameters",
                                     plural(n, "point"), plural(p, "parameter")));
}

// A warning when measured times reach the model's geometric tail, whose
// rows are far apart: there the curve is interpolated over long steps and
// the misfit moves in jumps as the parameters shift the times.
std::string tailWarning(const FitSetup& s, const ModelFallOff& m, const char* where) {
    int count = 0;
    double first = 0.0;
    for (double dt : s.shutInHours) {
        if (s.injectionHours + dt > m.tailStartHours) {
            if (count++ == 0) first = dt;
        }
    }
    if (count == 0) return {};
    return fmt::format(
        "{} measured point{} from dt = {:.4g} h lie{} past the end of the model's equal steps at {:.4g} h "
        "after the start of injection (at the {} values), in its tail of long steps; a control file "
        "with more fall-off periods keeps the data in the equal steps",
        count, count == 1 ? "" : "s", first, count == 1 ? "s" : "", m.tailStartHours, where);
}

// Whether the model's tail, past its equal steps, is one the data should
// be kept out of: a plan meets its accuracy targets there for the marched
// fall-off (docs/run-plans.md), the host's superposed tail does not.
bool tailMatters(const FitSetup& setup) { return !(setup.controls.planned && setup.kind == FallOffKind::marched); }

// The model at the start values: it must answer over the data's span.
void checkStart(FallOffProblem& problem, const FitSetup& setup, FitResult& result) {
    const ModelFallOff first = problem.evaluate(problem.startY(), false);
    if (!first.ran)
        throw InputError(
            "the model gives no response for the start values (quenlor check on the data directory "
            "lists problems with the data files)");
    if (first.pastLastRow > 0)
        throw InputError(fmt::format(
            "the data reach {} h after the start of injection, but the model's simulation "
            "ends at {} h for the start values; use a control file with a later end time",
            formatValue(setup.injectionHours + setup.shutInHours.back()), fmt::format("{:.4g}", first.lastRowHours)));
    if (setup.kind == FallOffKind::marched &&
        std::fabs(first.shutInHours - setup.injectionHours) > kSameInjection * setup.injectionHours)
        result.warnings.push_back(
            fmt::format("the control file's injection lasts {:.4g} h at the start values, the "
                        "test's {} h: the marched fall-off is counted from the model's own "
                        "shut-in (a planned run, without --data, injects for the test's hours)",
                        first.shutInHours, formatValue(setup.injectionHours)));
    if (tailMatters(setup))
        if (const std::string w = tailWarning(setup, first, "start"); !w.empty()) result.warnings.push_back(w);
    // The marched fall-off starts at shut-in (dp = 0), so its first rows
    // take early times in; the superposition asks for p(dt) itself.
    if (setup.kind == FallOffKind::superposed && setup.shutInHours.front() < first.firstRowHours)
        result.warnings.push_back(
            fmt::format("the first measured time, {} h, comes before the model's first row at "
                        "{:.4g} h; the model's value there is extrapolated",
                        formatValue(setup.shutInHours.front()), first.firstRowHours));
}

// Restarts the solver from the stairs of t(close) next to the solution's,
// while one of them lowers the misfit.
void moveAcrossClosureStairs(FallOffProblem& problem, const FitSetup& setup, SolveOutcome& outcome, FitResult& result) {
    const auto closure = std::find_if(setup.parameters.begin(), setup.parameters.end(),
                                      [](const FitParameter& q) { return q.index == kClosureTimeIndex; });
    if (closure == setup.parameters.end() || !outcome.converged) return;
    const int jc = static_cast<int>(closure - setup.parameters.begin());
    const FitTransform& t = problem.transforms()[jc];
    const SolverSettings solver{setup.settings.maxIterations, setup.settings.trace, {}};
    int cameFrom = 0;  // +1: from the stair above, -1: from below
    // The stairs restarted from: a solve that comes back to its own stair
    // would otherwise send the next move to a stair already tried, from
    // nearly the same point, to the same end.
    std::vector<double> tried;
    for (int move = 0; move < kClosureStairMoves; ++move) {
        const ModelFallOff m = problem.evaluate(outcome.y, false);
        if (!(m.closureStepHours > 0.0)) return;
        // A restart that steps back into the stair of the solution it left
        // is heading for that solution again: it is abandoned there.
        const ClosureStair solved = problem.closureStairAt(outcome.y);
        SolverSettings restart = solver;
        restart.abandon = [&](const std::vector<double>& y) {
            const ClosureStair s = problem.closureStairAt(y);
            return solved.width() > 0.0 && std::fabs(s.lowHours - solved.lowHours) < kSameStair * solved.width();
        };
        bool improved = false;
        for (int side : {1, -1}) {
            if (side == cameFrom) continue;
            const double tc = side > 0 ? m.closureStairHighHours + 0.5 * m.closureStepHours
                                       : m.closureStairLowHours - 0.5 * m.closureStepHours;
            if (!(tc > 0.0) || t.toY(tc) <= t.lower || t.toY(tc) >= t.upper) continue;
            // The same stair, read off runs at slightly different values.
            const auto same = [&](double earlier) { return std::fabs(earlier - tc) < kSameStair * m.closureStepHours; };
            if (std::any_of(tried.begin(), tried.end(), same)) continue;
            tried.push_back(tc);
            std::vector<double> y1 = outcome.y;
            y1[jc] = t.toY(tc);
            SolveOutcome next = solveLeastSquares(problem, y1, restart);
            ++result.closureStairsTried;
            if (next.converged && next.cost < outcome.cost * (1.0 - kRestartGain)) {
                next.iterations += outcome.iterations;
                next.startCost = outcome.startCost;
                outcome = next;
                cameFrom = -side;
                improved = true;
                break;
            }
            outcome.iterations += next.iterations;
        }
        if (!improved) return;
    }
}

// The fitted parameter j as reported, with its warnings.
FittedParameter describeParameter(const FitParameter& par, const FitTransform& t, const ParameterEstimate& e,
                                  const ModelFallOff& model, const FitSetup& setup,
                                  std::vector<std::string>& warnings) {
    const double confidence = setup.settings.confidence;
    FittedParameter f;
    f.value = e.value;
    f.determined = e.determined;
    f.standardError = e.standardError;
    f.low = e.low;
    f.high = e.high;
    const double span = std::isfinite(t.upper - t.lower) ? t.upper - t.lower : std::max(std::fabs(e.y), t.unit);
    f.atBound = std::fabs(e.y - t.lower) <= kAtBound * span || std::fabs(t.upper - e.y) <= kAtBound * span;
    if (f.determined) {
        const bool wide =
            t.scale == FitScale::log ? e.halfWidth > std::numbers::ln2 : e.halfWidth > std::max(std::fabs(e.y), 1e-300);
        if (wide)
            warnings.push_back(
                fmt::format("{} is poorly determined by the data: its {:g} % interval runs from {:.4g} "
                            "to {:.4g}",
                            par.name, 100.0 * confidence, f.low, f.high));
    } else {
        warnings.push_back(
            fmt::format("{} is not determined by the data: the fitted curve does not change with it "
                        "(or only together with another fitted parameter); its value {:.6g} is not a "
                        "result",
                        par.name, f.value));
    }
    if (par.index == kClosureTimeIndex && f.determined && model.closureStepHours > 0.0) {
        f.low = std::min(f.low, model.closureStairLowHours);
        f.high = std::max(f.high, model.closureStairHighHours);
        f.note = setup.kind == FallOffKind::marched
                     ? fmt::format(
                           "the model closes the steps whose midpoints lie past t(close): every t(close) from "
                           "{:.6g} to {:.6g} h closes the same steps, and the interval holds them",
                           model.closureStairLowHours, model.closureStairHighHours)
                     : fmt::format(
                           "the model closes at its first step past t(close): every t(close) from {:.6g} to "
                           "{:.6g} h gives the same curve, and the interval holds that step",
                           model.closureStairLowHours, model.closureStairHighHours);
    }
    if (f.atBound)
        warnings.push_back(fmt::format("{} = {:.6g} is at a bound of its range {} to {}", par.name, f.value,
                                       formatValue(par.lower), formatValue(par.upper)));
    return f;
}

// Where the model's limits bite at the fitted values: measured times that
// reach tD(Xf) of about 1, where the flow solution has no pseudo-radial
// period, and a superposed fall-off matched past closure, where it is not
// the test's (docs/model.md, Validity).
void limitWarnings(const FitSetup& setup, FitResult& result) {
    const UnitConversions units(result.best);
    const double hoursPerModelTime = units.hoursFromModelTime(1.0);
    const double lastHours = setup.injectionHours + setup.shutInHours.back();
    if (const std::string w = plan::latePeriodWarning(lastHours / hoursPerModelTime, 1.0 / hoursPerModelTime);
        !w.empty())
        result.warnings.push_back("at the fitted values the data reach the late period: " + w);
    const double closureShutIn = result.best.parameters[kClosureTimeIndex] - setup.injectionHours;
    if (setup.kind == FallOffKind::superposed && closureShutIn < setup.shutInHours.back())
        result.warnings.push_back(
            fmt::format("the superposed fall-off (the host's view) is matched past closure (from "
                        "dt = {:.4g} h): a closing fracture's storage is not linear, so there "
                        "it is not the test's fall-off; the marched fall-off (the default) is",
                        std::max(closureShutIn, 0.0)));
}

// The statistics at the solution y and the warnings about the result.
void describeSolution(FallOffProblem& problem, const FitSetup& setup, const std::vector<double>& y, FitResult& result) {
    const SolutionStatistics s = solutionStatistics(problem, y, setup.settings.confidence);
    result.cost = 0.5 * s.sumOfSquares;
    result.degreesOfFreedom = s.degreesOfFreedom;
    result.standardError = s.standardError;
    result.studentT = s.studentT;
    result.correlation = s.correlation;
    result.best = problem.inputsAt(y);
    result.model = problem.evaluate(y, true);
    for (std::size_t j = 0; j < setup.parameters.size(); ++j)
        result.parameters.push_back(describeParameter(setup.parameters[j], problem.transforms()[j], s.parameters[j],
                                                      result.model, setup, result.warnings));
    const int n = problem.pointCount();
    result.pressure = residualStatistics(s.residuals, 0, n, 1.0, setup.shutInHours);
    if (setup.settings.derivativeWeight > 0.0)
        result.derivative =
            residualStatistics(s.residuals, n, n, std::sqrt(setup.settings.derivativeWeight), setup.shutInHours);
    result.dataDerivative = fallOffDerivative(setup.injectionHours, setup.shutInHours, setup.pressureChange,
                                              setup.settings.smoothingCycles);
    if (tailMatters(setup))
        if (const std::string w = tailWarning(setup, result.model, "fitted"); !w.empty()) result.warnings.push_back(w);
    if (const std::string w = runsTestWarning(s.residuals, n); !w.empty()) result.warnings.push_back(w);
    limitWarnings(setup, result);
    if (result.model.pastLastRow > 0)
        result.warnings.push_back(
            fmt::format("at the fitted values the model's simulation ends at {:.4g} h, before "
                        "the last measured time; the model was held at its last row there",
                        result.model.lastRowHours));
}

}  // namespace

FitResult fitFallOff(const FitSetup& setup) {
    const auto started = std::chrono::steady_clock::now();
    requireEnoughPoints(setup);
    FallOffProblem problem(setup);
    FitResult result;
    result.threads = problem.threads();
    checkStart(problem, setup, result);

    problem.setSpeculation(true);
    SolveOutcome outcome =
        solveLeastSquares(problem, problem.startY(), {setup.settings.maxIterations, setup.settings.trace, {}});
    result.startCost = outcome.startCost;
    moveAcrossClosureStairs(problem, setup, outcome, result);
    problem.setSpeculation(false);
    result.iterations = outcome.iterations;
    result.converged = outcome.converged;
    result.stopReason = outcome.stopReason;
    std::vector<double> y = outcome.y;
    for (std::size_t j = 0; j < y.size(); ++j) y[j] = problem.transforms()[j].clamp(y[j]);

    describeSolution(problem, setup, y, result);
    result.modelRuns = problem.evaluations();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace quenlor
