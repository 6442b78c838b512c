#include "fit/falloff_problem.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "curves/falloff.h"
#include "fit/parallel.h"

namespace quenlor {

namespace {

// Forward-difference step: in ln v for log scale, relative to the larger
// of |v| and the unit for linear scale. The model's curve moves by rows of
// its table; a step of this size sees the trend, not the row structure.
constexpr double kJacobianStep = 1e-4;
// A failed run's residuals, relative to the largest measured change.
constexpr double kFailedResidualScale = 1e6;
// Jacobian points run together with a trial point's residuals: with the
// trial's own run, enough to keep two cores busy; a rejected trial wastes
// no more than one run. Fixed, not the threads', so that the runs and so
// every number of a fit are the same on any number of threads.
constexpr std::size_t kSpeculativePoints = 1;

}  // namespace

// ln of the factor that places t(close) on the model's rows, as far as
// fitted parameters change it: a plan keeps its rows at fixed hours, so
// none; a control file fixes them in model time, tcD = 0.0002637 k
// t(close) / (phi mu ce Xf^2), so 1/(Xf^2 ce).
double FallOffProblem::closureTimeScale(const ModelInputs& in) const {
    if (controls_.planned) return 0.0;
    const double xf = in.parameters[kHalfLengthIndex];
    return -2.0 * std::log(xf) - std::log(effectiveCompressibility(in));
}

// The runs of one Jacobian and how to read them: for each column but the
// closure time's, one point (forward) or two (central) with the closure
// held on the model's rows, then the closure's secant.
struct FallOffProblem::JacobianPlan {
    bool central = false;
    bool stairs = false;     // the closure acts in steps (it lies within the run)
    int closureColumn = -1;  // the closure time's column, when fitted
    double tc = 0.0;         // t(close) at y, hours
    double hc = 0.0;         // the secant's step in ln t(close)
    double closureStepHours = 0.0;
    std::vector<ModelInputs> points;
    std::vector<double> h;        // each column's step in y
    std::vector<double> lnScale;  // the change of the closure's ln place at each column's points (two per column)
    std::size_t closureAt = 0;    // the secant's first point
};

FallOffProblem::FallOffProblem(const FitSetup& setup) : setup_(setup), controls_(setup.controls) {
    if (!controls_.planned) {
        // The control file's layout, for the closure's stairs.
        controls_.dataDirectory = setup_.dataDirectory;
        Model reader;
        reader.setDataDirectory(setup_.dataDirectory);
        controls_.controls = reader.fileControls().value_or(ControlRecord{});
    }
    for (const FitParameter& p : setup_.parameters) transforms_.push_back(fitTransform(p));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int asked = setup_.settings.threads > 0 ? setup_.settings.threads : static_cast<int>(cores);
    threads_ = std::max(1, std::min({asked, static_cast<int>(cores), 2 * parameterCount() + 1}));
    for (int i = 0; i < threads_; ++i)
        evaluators_.push_back(std::make_unique<FallOffEvaluator>(controls_, setup_.kind));
    if (setup_.settings.derivativeWeight > 0.0)
        dataDerivative_ = fallOffDerivative(setup_.injectionHours, setup_.shutInHours, setup_.pressureChange,
                                            setup_.settings.smoothingCycles);
    double scale = 1.0;
    for (double v : setup_.pressureChange) scale = std::max(scale, std::fabs(v));
    failedResidual_ = kFailedResidualScale * scale;
}

int FallOffProblem::residualCount() const { return pointCount() * (setup_.settings.derivativeWeight > 0.0 ? 2 : 1); }

std::vector<double> FallOffProblem::startY() const {
    std::vector<double> y(setup_.parameters.size());
    for (std::size_t j = 0; j < y.size(); ++j) y[j] = transforms_[j].toY(setup_.parameters[j].start);
    return y;
}

ModelInputs FallOffProblem::inputsAt(const std::vector<double>& y) const {
    ModelInputs in = setup_.start;
    for (int j = 0; j < parameterCount(); ++j) in.parameters[setup_.parameters[j].index] = transforms_[j].toValue(y[j]);
    return in;
}

ModelFallOff FallOffProblem::run(const ModelInputs& inputs, int worker, bool derivative) {
    ++runs_;
    return evaluators_[worker]->evaluate(inputs, setup_.injectionHours, setup_.shutInHours, derivative,
                                         setup_.settings.smoothingCycles);
}

ModelFallOff FallOffProblem::evaluate(const std::vector<double>& y, bool derivative) {
    return run(inputsAt(y), 0, derivative);
}

std::vector<double> FallOffProblem::residualsOf(const ModelFallOff& m) const {
    std::vector<double> r(residualCount(), failedResidual_);
    if (!m.ran) return r;
    const int n = pointCount();
    const bool withDerivative = setup_.settings.derivativeWeight > 0.0;
    const double w = std::sqrt(setup_.settings.derivativeWeight);
    for (int i = 0; i < n; ++i) {
        r[i] = m.pressureChange[i] - setup_.pressureChange[i];
        if (withDerivative) r[n + i] = w * (m.derivative[i] - dataDerivative_[i]);
    }
    for (double& v : r)
        if (!std::isfinite(v)) v = failedResidual_;
    return r;
}

std::vector<double> FallOffProblem::residuals(const std::vector<double>& y) {
    if (!lastY_.empty() && y == lastY_) return lastResiduals_;
    std::vector<ModelInputs> points{inputsAt(y)};
    if (speculate_) {
        const JacobianPlan plan = planJacobian(y, false);
        const std::size_t ahead = std::min(kSpeculativePoints, plan.points.size());
        points.insert(points.end(), plan.points.begin(), plan.points.begin() + static_cast<std::ptrdiff_t>(ahead));
    }
    std::vector<std::vector<double>> r = residualsAt(points);
    lastY_ = y;
    lastResiduals_ = std::move(r[0]);
    speculated_ = speculate_;
    speculative_.assign(std::make_move_iterator(r.begin() + 1), std::make_move_iterator(r.end()));
    return lastResiduals_;
}

std::vector<std::vector<double>> FallOffProblem::residualsAt(const std::vector<ModelInputs>& points) {
    std::vector<std::vector<double>> out(points.size());
    const bool withDerivative = setup_.settings.derivativeWeight > 0.0;
    forEachInParallel(points.size(), threads_,
                      [&](std::size_t k, int worker) { out[k] = residualsOf(run(points[k], worker, withDerivative)); });
    return out;
}

ClosureStair FallOffProblem::closureStairAt(const std::vector<double>& y) const {
    const ModelInputs at = inputsAt(y);
    return expectedClosureStair(controls_.controlsFor(at), at, setup_.kind);
}

double FallOffProblem::step(int j, double y) const {
    const FitTransform& t = transforms_[j];
    return t.scale == FitScale::log ? kJacobianStep : kJacobianStep * std::max(std::fabs(y), t.unit);
}

// The model closes the fracture at its steps past the closure time on its
// own rows, so its curve moves with the closure's place among the rows in
// stairs one step wide (closureStepHours), and a small difference would
// see either nothing or one stair's jump. The closure's part is therefore
// taken apart: each column is differenced with the closure held on the
// rows, and the closure's effect, dr/d ln tc on the rows, is a secant
// across two stairs, added through the column's change of that place. The
// closure time's own column is that secant. A plan keeps its rows at fixed
// hours, so holding t(close) holds the closure on them; a control file's
// rows are fixed in model time, where the closure lies at
// tcD = 0.0002637 k t(close) / (phi mu ce Xf^2), so there tcD is held
// (t(close) moved against the change of Xf^2 ce) and the secant added
// through the column's change of ln tcD (closureTimeScale).
FallOffProblem::JacobianPlan FallOffProblem::planJacobian(const std::vector<double>& y, bool central) const {
    const int p = parameterCount();
    JacobianPlan plan;
    plan.central = central;
    const ModelInputs at = inputsAt(y);
    // The stair from the controls' layout: known before any run at y.
    const double closureStepHours = closureStairAt(y).width();
    plan.closureStepHours = closureStepHours;
    plan.tc = at.parameters[kClosureTimeIndex];
    plan.stairs = closureStepHours > 0.0 && plan.tc >= 0.0;
    for (int j = 0; j < p; ++j)
        if (setup_.parameters[j].index == kClosureTimeIndex) plan.closureColumn = j;
    plan.h.assign(p, 0.0);
    plan.lnScale.assign(2 * static_cast<std::size_t>(p), 0.0);
    const double baseScale = closureTimeScale(at);
    for (int j = 0; j < p; ++j) {
        if (j == plan.closureColumn) continue;
        plan.h[j] = step(j, y[j]);
        if (!central && y[j] + plan.h[j] > transforms_[j].upper) plan.h[j] = -plan.h[j];
        for (int side = 0; side < (central ? 2 : 1); ++side) {
            std::vector<double> a = y;
            a[j] += side == 0 ? plan.h[j] : -plan.h[j];
            ModelInputs in = inputsAt(a);
            double& lnScale = plan.lnScale[2 * j + side];
            lnScale = closureTimeScale(in) - baseScale;
            if (plan.stairs) in.parameters[kClosureTimeIndex] = plan.tc * std::exp(-lnScale);
            plan.points.push_back(in);
        }
    }
    // The closure's secant: in ln t(close), or in t(close) from 0.
    plan.closureAt = plan.points.size();
    if (!plan.stairs) return plan;
    const double tc = plan.tc;
    if (tc > 0.0) {
        plan.hc = std::max(kJacobianStep, std::log1p(2.0 * closureStepHours / tc));
        const int c = plan.closureColumn;
        if (c >= 0 && !central && y[c] + plan.hc > transforms_[c].upper && transforms_[c].scale == FitScale::log)
            plan.hc = -plan.hc;
    }
    for (int side = 0; side < (central && tc > 0.0 ? 2 : 1); ++side) {
        ModelInputs in = at;
        in.parameters[kClosureTimeIndex] =
            tc > 0.0 ? tc * std::exp(side == 0 ? plan.hc : -plan.hc) : 2.0 * closureStepHours;
        plan.points.push_back(in);
    }
    return plan;
}

// dr/d ln tcD (dr/d t(close) when t(close) is 0); zero without stairs.
std::vector<double> FallOffProblem::closureDerivative(const JacobianPlan& plan,
                                                      const std::vector<std::vector<double>>& r,
                                                      const std::vector<double>& base) const {
    const int m = residualCount();
    std::vector<double> closure(m, 0.0);
    if (!plan.stairs) return closure;
    const std::vector<double>& plus = r[plan.closureAt];
    for (int i = 0; i < m; ++i) {
        if (plan.tc == 0.0)
            closure[i] = (plus[i] - base[i]) / (2.0 * plan.closureStepHours);
        else if (plan.central)
            closure[i] = (plus[i] - r[plan.closureAt + 1][i]) / (2.0 * plan.hc);
        else
            closure[i] = (plus[i] - base[i]) / plan.hc;
    }
    return closure;
}

std::vector<double> FallOffProblem::assembleJacobian(const JacobianPlan& plan,
                                                     const std::vector<std::vector<double>>& r,
                                                     const std::vector<double>& base) const {
    const int p = parameterCount();
    const int m = residualCount();
    const std::vector<double> closure = closureDerivative(plan, r, base);
    std::vector<double> J(static_cast<std::size_t>(m) * p);
    const auto at = [&](int i, int j) -> double& { return J[static_cast<std::size_t>(i) * p + j]; };
    std::size_t k = 0;
    for (int j = 0; j < p; ++j) {
        if (j == plan.closureColumn) {
            const bool logScale = transforms_[j].scale == FitScale::log;
            for (int i = 0; i < m; ++i) at(i, j) = plan.tc > 0.0 && !logScale ? closure[i] / plan.tc : closure[i];
            continue;
        }
        const std::vector<double>& plus = r[k];
        const std::vector<double>* minus = plan.central ? &r[k + 1] : nullptr;
        k += plan.central ? 2 : 1;
        const double h = plan.h[j];
        const std::size_t at2j = 2 * static_cast<std::size_t>(j);
        const double dLnScale =
            plan.central ? (plan.lnScale[at2j] - plan.lnScale[at2j + 1]) / (2.0 * h) : plan.lnScale[at2j] / h;
        const double through = plan.stairs && plan.tc > 0.0 ? dLnScale : 0.0;
        for (int i = 0; i < m; ++i) {
            const double held = plan.central ? (plus[i] - (*minus)[i]) / (2.0 * h) : (plus[i] - base[i]) / h;
            at(i, j) = held + closure[i] * through;
        }
    }
    return J;
}

std::vector<double> FallOffProblem::jacobian(const std::vector<double>& y, const std::vector<double>& base,
                                             bool central) {
    const JacobianPlan plan = planJacobian(y, central);
    if (central || !speculated_ || y != lastY_) return assembleJacobian(plan, residualsAt(plan.points), base);
    // The points run with the residuals at y, and the rest.
    std::vector<std::vector<double>> r = speculative_;
    const std::vector<ModelInputs> rest(plan.points.begin() + static_cast<std::ptrdiff_t>(r.size()), plan.points.end());
    for (std::vector<double>& v : residualsAt(rest)) r.push_back(std::move(v));
    return assembleJacobian(plan, r, base);
}

}  // namespace quenlor
