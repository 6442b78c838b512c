#include "fit/report.h"

#include <fmt/format.h>

#include <cmath>

#include "curves/falloff.h"

namespace quenlor {

namespace {

std::string g(double v) { return fmt::format("{:.6g}", v); }

std::string bound(double v) { return std::isfinite(v) ? g(v) : "none"; }

std::string interval(const FittedParameter& f) {
    if (!f.determined) return "not determined";
    return fmt::format("{} to {}", std::isfinite(f.low) ? g(f.low) : "-inf", std::isfinite(f.high) ? g(f.high) : "inf");
}

std::string residualLine(const char* what, const ResidualStatistics& s) {
    return fmt::format("{}: {} points, RMS {} psi, mean {} psi, largest {} psi at dt = {} h", what, s.count,
                       fmt::format("{:.4g}", s.rms), fmt::format("{:.3g}", s.mean), fmt::format("{:.4g}", s.maxAbs),
                       fmt::format("{:.4g}", s.maxAtHours));
}

const char* pointReached(const FitResult& r) { return r.converged ? "solution" : "best point reached"; }

// The first lines: what was matched, how, and how it ended.
std::string summaryLines(const FitDescription& d, const FitSetup& setup, const FitResult& r) {
    const std::size_t p = setup.parameters.size();
    const FitSettings& settings = setup.settings;
    std::string s;
    s += fmt::format("quenlor fit: {} parameter{} matched to {} points of {}\n", p, p == 1 ? "" : "s",
                     setup.shutInHours.size(), d.dataFile);
    s += fmt::format("  injection      {} h at qB = {} bbl/day; data directory {}\n", g(setup.injectionHours),
                     g(d.rate), d.dataDirectory);
    const RunControls& c = setup.controls;
    s += fmt::format("  model          {}; {}\n",
                     setup.kind == FallOffKind::marched ? "the marched fall-off" : "the host's superposed fall-off",
                     c.planned ? fmt::format("runs planned from the test to dt = {} h, {} rows at the same hours for "
                                             "every trial",
                                             g(setup.shutInHours.back()), c.plan.rows)
                               : std::string("runs on the data directory's control file"));
    for (const std::string& line : d.data) s += "  data           " + line + "\n";
    s += fmt::format("  objective      sum of squared pressure-change differences{}\n",
                     settings.derivativeWeight > 0.0
                         ? fmt::format(" + {} x squared derivative differences (window {} log cycle)",
                                       g(settings.derivativeWeight), g(settings.smoothingCycles))
                         : std::string());
    const std::string restarts = r.closureStairsTried > 0
                                     ? fmt::format(" (with {} restart{} from a neighbouring closure step)",
                                                   r.closureStairsTried, r.closureStairsTried == 1 ? "" : "s")
                                     : std::string();
    s += fmt::format("  result         {} after {} iteration{}{}: {}\n", r.converged ? "converged" : "NOT CONVERGED",
                     r.iterations, r.iterations == 1 ? "" : "s", restarts, r.stopReason);
    s += fmt::format("  misfit         half the sum of squares {} at the start, {} at the {}\n",
                     fmt::format("{:.6g}", r.startCost), fmt::format("{:.6g}", r.cost), pointReached(r));
    s += fmt::format("  model runs     {} in {:.2f} s ({} thread{} for the Jacobian columns)\n", r.modelRuns, r.seconds,
                     r.threads, r.threads == 1 ? "" : "s");
    return s;
}

std::string parameterLines(const FitSetup& setup, const FitResult& r) {
    const std::string level = fmt::format("{:g} % interval", 100.0 * setup.settings.confidence);
    std::string s = fmt::format("  {:<16} {:>12} {:>12}   {:<28} {:<6} {}\n", "parameter", "start", "fitted", level,
                                "scale", "bounds");
    for (std::size_t j = 0; j < setup.parameters.size(); ++j) {
        const FitParameter& par = setup.parameters[j];
        const FittedParameter& f = r.parameters[j];
        s += fmt::format("  {:<16} {:>12} {:>12}   {:<28} {:<6} {} to {}{}\n", par.name, g(par.start), g(f.value),
                         interval(f), par.scale == FitScale::log ? "log" : "linear", bound(par.lower), bound(par.upper),
                         f.atBound ? " (at a bound)" : "");
    }
    for (std::size_t j = 0; j < setup.parameters.size(); ++j)
        if (!r.parameters[j].note.empty())
            s += fmt::format("  {}: {}\n", setup.parameters[j].name, r.parameters[j].note);
    s += fmt::format(
        "  intervals: Student t = {} with {} degrees of freedom times the standard error of the\n"
        "  transformed value (ln v on log scale, v on linear scale), from the covariance\n"
        "  s^2 (J^T J)^-1 at the {}, mapped back to the value\n",
        fmt::format("{:.4g}", r.studentT), r.degreesOfFreedom, pointReached(r));
    return s;
}

std::string correlationLines(const FitSetup& setup, const FitResult& r) {
    const std::size_t p = setup.parameters.size();
    if (p < 2) return {};
    std::string s = "\n  correlation of the transformed values\n";
    s += fmt::format("  {:<16}", "");
    for (std::size_t k = 0; k < p; ++k) s += fmt::format(" {:>9}", setup.parameters[k].name.substr(0, 9));
    s += "\n";
    for (std::size_t j = 0; j < p; ++j) {
        s += fmt::format("  {:<16}", setup.parameters[j].name);
        for (std::size_t k = 0; k < p; ++k) {
            const double c = r.correlation[j][k];
            s += std::isnan(c) ? fmt::format(" {:>9}", "-") : fmt::format(" {:>9.3f}", c);
        }
        s += "\n";
    }
    return s;
}

std::string residualLines(const FitSetup& setup, const FitResult& r) {
    const bool withDerivative = setup.settings.derivativeWeight > 0.0;
    std::string s = "\n  residuals (model - measured)\n";
    s += "    " + residualLine("pressure change", r.pressure) + "\n";
    if (withDerivative) s += "    " + residualLine("derivative     ", r.derivative) + "\n";
    s += fmt::format("    standard error of the fit s = {} psi{}, {} degrees of freedom\n",
                     fmt::format("{:.4g}", r.standardError), withDerivative ? " (derivative residuals weighted)" : "",
                     r.degreesOfFreedom);
    return s;
}

}  // namespace

std::string fitReport(const FitDescription& d, const FitSetup& setup, const FitResult& r) {
    return summaryLines(d, setup, r) + "\n" + parameterLines(setup, r) + correlationLines(setup, r) +
           residualLines(setup, r);
}

std::string matchedCurvesTable(const std::string& preamble, const FitSetup& setup, const FitResult& r, GAlpha alpha) {
    const double tp = setup.injectionHours;
    const std::vector<double>& dts = setup.shutInHours;
    const double smoothing = setup.settings.smoothingCycles;
    const std::vector<double> gData = gTimesDerivative(tp, dts, setup.pressureChange, smoothing, alpha);
    const std::vector<double> gModel = gTimesDerivative(tp, dts, r.model.pressureChange, smoothing, alpha);
    std::string out = preamble;
    out +=
        "dt_hours,te_hours,G,dp_measured_psi,dp_model_psi,residual_psi,dp_dlnte_measured_psi,dp_dlnte_model_psi,"
        "G_dp_dG_measured_psi,G_dp_dG_model_psi\n";
    for (std::size_t i = 0; i < dts.size(); ++i) {
        out += fmt::format("{},{},{},{},{},{},{},{},{},{}\n", dts[i], tp * dts[i] / (tp + dts[i]),
                           nolteG(dts[i] / tp, alpha), setup.pressureChange[i], r.model.pressureChange[i],
                           r.model.pressureChange[i] - setup.pressureChange[i], r.dataDerivative[i],
                           r.model.derivative[i], gData[i], gModel[i]);
    }
    return out;
}

std::string fittedParametersTable(const std::string& dataFile, const FitSetup& setup, const FitResult& r) {
    std::string out = "# quenlor fit of " + dataFile + (r.converged ? "" : ": NOT CONVERGED (best point reached)") +
                      "\n# index: the catalogue's (";
    for (std::size_t j = 0; j < setup.parameters.size(); ++j)
        out += fmt::format("{}{} {}", j == 0 ? "" : ", ", setup.parameters[j].index + 1, setup.parameters[j].name);
    out += fmt::format(
        "); low, high: the {:g} % interval (Student t, {} degrees of freedom); standard_error: of ln v "
        "(log scale) or v; determined 0: the data cannot see it\n",
        100.0 * setup.settings.confidence, r.degreesOfFreedom);
    out += "index,start,fitted,low,high,standard_error,log_scale,determined\n";
    for (std::size_t j = 0; j < setup.parameters.size(); ++j) {
        const FitParameter& par = setup.parameters[j];
        const FittedParameter& f = r.parameters[j];
        out += fmt::format("{},{},{},{},{},{},{},{}\n", par.index + 1, par.start, f.value, f.low, f.high,
                           f.standardError, par.scale == FitScale::log ? 1 : 0, f.determined ? 1 : 0);
    }
    return out;
}

}  // namespace quenlor
