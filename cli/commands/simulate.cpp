// quenlor simulate: run the model once, write the host's unit-rate
// response, the model's own test (injection, then the marched fall-off)
// and the fall-off beside the one a host superposes, as CSV; draw the
// plots; print a summary.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "commands/commands.h"
#include "commands/options.h"
#include "commands/planning.h"
#include "curves/falloff.h"
#include "curves/marched.h"
#include "curves/response.h"
#include "errors.h"
#include "host/data_check.h"
#include "host/data_directory.h"
#include "host/model_source.h"
#include "inputs/units.h"
#include "output/output_folder.h"
#include "output/plots.h"
#include "output/text.h"

namespace quenlor {

namespace {

using Clock = std::chrono::steady_clock;

struct SimulateOptions {
    std::string library;
    std::string data;
    InputOptions inputs;
    OutputOptions output;
    SamplingOptions sampling;
    TestOptions test;
    bool superposedPlots = false;
    GAlpha gAlpha = GAlpha::linear;
};

// Every file simulate may write, checked before the run.
std::vector<std::string> simulateFiles(const SimulateOptions& o) {
    std::vector<std::string> files = {"response.csv", "response.gp",  "response.png", "test.csv",
                                      "test.gp",      "test.png",     "falloff.csv",  "falloff.gp",
                                      "falloff.png",  "gfunction.gp", "gfunction.png"};
    if (o.superposedPlots)
        for (const char* name :
             {"falloff-superposed.gp", "falloff-superposed.png", "gfunction-superposed.gp", "gfunction-superposed.png"})
            files.push_back(name);
    return files;
}

// What the summary and the tables state about the run.
struct Simulated {
    std::string title;     // the model's name
    std::string preamble;  // comment lines every table starts with
    ResponseCurve curve;
    std::optional<MarchedTest> marched;  // the model's own test, when the controls allow one
    double shutInHours = 0.0;
    double closureHours = 0.0;
    double injectionHours = 0.0;  // of the superposed fall-off
};

std::vector<Marker> markersWithin(std::initializer_list<Marker> list, double low, double high) {
    std::vector<Marker> out;
    for (const Marker& m : list)
        if (m.x >= low && m.x <= high) out.push_back(m);
    return out;
}

// The injection of the superposed fall-off: the model's own, or with a
// control file the one asked for, which must leave some fall-off within
// the simulated span.
double injectionHoursOf(const SimulateOptions& o, const RunControls& controls, const ResponseCurve& curve,
                        double shutInHours) {
    const double first = curve.hours.front();
    const double last = curve.hours.back();
    const double hours = controls.planned ? shutInHours : o.test.injectionHours.value_or(shutInHours);
    if (!(hours >= first) || !(hours < last - first))
        throw InputError(
            fmt::format("the injection time {} h leaves no fall-off within the simulated {} to {} h; give "
                        "--injection-hours from {} to below {}",
                        hours, brief(first), brief(last), brief(first), brief(last - first)));
    return hours;
}

void writeResponse(OutputFolder& out, const Simulated& s, const RunSpan& span, const UnitConversions& units,
                   double smoothing) {
    const ResponseCurve& c = s.curve;
    const double psiPerPd = units.psi(1.0);
    std::string csv = s.preamble;
    csv += "# the host's view: the response to a constant rate qB, the fracture's storage following closure\n";
    csv += fmt::format("# shut-in at tD(Xf) = {} (t = {} h); closure at t(close) = {} h\n", span.shutInTime,
                       s.shutInHours, s.closureHours);
    csv += fmt::format("# dp_dlnt_psi: Bourdet derivative d dp / d ln t, window L = {} log cycle\n", smoothing);
    csv += "tD,pD,t_hours,dp_psi,dp_dlnt_psi,dpD_dlntD\n";
    for (std::size_t i = 0; i < c.hostTime.size(); ++i)
        csv += fmt::format("{},{},{},{},{},{}\n", c.hostTime[i], c.hostPressure[i], c.hours[i], c.psi[i],
                           c.derivativePsi[i], c.derivativePsi[i] / psiPerPd);
    out.write("response.csv", csv);
    const ResponsePlot plot{
        "response.csv",
        "response.png",
        s.title + ": unit-rate response (host's view) and Bourdet derivative",
        smoothing,
        units.hostTime(1.0),
        1.0 / psiPerPd,
        markersWithin({{s.shutInHours, "shut-in"}, {s.closureHours, "closure"}}, c.hours.front(), c.hours.back())};
    out.plot("response.gp", responsePlotScript(plot), "response.png");
}

// The model's own test, every row: the pressure rise of the injection and
// the fall-off, and its plot.
void writeTest(OutputFolder& out, const Simulated& s, const MarchedTest& t) {
    std::string csv = s.preamble;
    csv += fmt::format(
        "# the model's own test: injection at qB for {} h, then shut-in; the pressure marched through "
        "it, the fracture's storage following closure\n",
        t.shutInHours);
    csv += "t_hours,p_psi\n";
    for (std::size_t i = 0; i < t.hours.size(); ++i) csv += fmt::format("{},{}\n", t.hours[i], t.psi[i]);
    out.write("test.csv", csv);
    const TestPlot plot{
        "test.csv", "test.png", s.title + ": the test, injection and fall-off",
        markersWithin({{s.shutInHours, "shut-in"}, {s.closureHours, "closure"}}, t.hours.front(), t.hours.back())};
    out.plot("test.gp", testPlotScript(plot), "test.png");
}

std::string fallOffHeader(const Simulated& s, const FallOffView& main, const FallOffView& superposed, double smoothing,
                          GAlpha alpha) {
    std::string csv = s.preamble;
    if (s.marched)
        csv += fmt::format(
            "# dp_psi: the model's marched fall-off after injection at qB for tp = {} h, p(tp) - p(tp + "
            "dt); the *_superposed_psi columns: the host's view, injection at unit rate for {} h, "
            "p(tp) - p(tp + dt) + p(dt), p the unit-rate response in psi (not the test's fall-off after "
            "closure)\n",
            main.injectionHours, superposed.injectionHours);
    else
        csv += fmt::format(
            "# injection at unit rate for tp = {} h, then shut-in: dp(dt) = p(tp) - p(tp + dt) + p(dt), "
            "p the response in psi (these controls allow no marched test)\n",
            main.injectionHours);
    csv += fmt::format(
        "# te = tp dt / (tp + dt), equivalent time; dp_dlnte_psi: Bourdet derivative over ln te, window "
        "L = {} log cycle\n",
        smoothing);
    csv += fmt::format(
        "# G = (4/pi) (g(dtD) - g(0)), dtD = dt / tp, Nolte's G-function with alpha = {}; dp/dG = (dp/d "
        "ln dt) / (dtD dG/ddtD), with the same window\n",
        alphaText(alpha));
    csv += "dt_hours,te_hours,dtD,dp_psi,dp_dlnte_psi,dt_over_tp,G,dp_dG_psi,G_dp_dG_psi";
    csv +=
        s.marched ? ",dp_superposed_psi,dp_dlnte_superposed_psi,dp_dG_superposed_psi,G_dp_dG_superposed_psi\n" : "\n";
    return csv;
}

std::string fallOffTable(const Simulated& s, const FallOffView& v, const FallOffView& superposed,
                         const UnitConversions& units, double smoothing, GAlpha alpha) {
    std::string csv = fallOffHeader(s, v, superposed, smoothing, alpha);
    for (std::size_t i = 0; i < v.points.size(); ++i) {
        const FallOffPoint& f = v.points[i];
        csv += fmt::format("{},{},{},{},{},{},{},{},{}", f.shutInTime, f.equivalentTime, units.hostTime(f.shutInTime),
                           f.pressureChange, v.derivativeOverLnTe[i], f.shutInTime / v.injectionHours, v.g[i],
                           v.derivativeOverG[i], v.g[i] * v.derivativeOverG[i]);
        if (s.marched)
            csv += fmt::format(",{},{},{},{}", superposed.points[i].pressureChange, superposed.derivativeOverLnTe[i],
                               superposed.derivativeOverG[i], superposed.g[i] * superposed.derivativeOverG[i]);
        csv += "\n";
    }
    return csv;
}

// The log-log and G-function plots of one view of falloff.csv.
void plotFallOff(OutputFolder& out, const Simulated& s, const FallOffView& v, const FallOffColumns& columns,
                 const std::string& suffix, const std::string& what, GAlpha alpha) {
    const double tp = v.injectionHours;
    const double closureShutIn = s.closureHours - tp;
    const double first = v.points.front().shutInTime, last = v.points.back().shutInTime;
    const std::string key = suffix.empty() ? fmt::format("p(tp) - p(tp + {{/Symbol D}}t), tp = {:.4g} h", tp) : "";
    const FallOffPlot fp{"falloff.csv",
                         "falloff" + suffix + ".png",
                         s.title + ": " + what,
                         tp,
                         markersWithin({{closureShutIn, "closure"}}, first, last),
                         columns,
                         s.marched ? key : "",
                         FallOffDerivative::gTimesDpdG};
    out.plot("falloff" + suffix + ".gp", fallOffPlotScript(fp), "falloff" + suffix + ".png");
    GFunctionPlot gp{"falloff.csv",
                     "gfunction" + suffix + ".png",
                     s.title + fmt::format(": G-function plot of the {} (Nolte, alpha = {})", what, alphaText(alpha)),
                     {},
                     columns};
    if (closureShutIn > 0.0) {
        const double gc = nolteG(closureShutIn / tp, alpha);
        if (gc <= v.g.back()) gp.markers.push_back({gc, "closure"});
    }
    out.plot("gfunction" + suffix + ".gp", gFunctionPlotScript(gp), "gfunction" + suffix + ".png");
}

// The superposed view is not the test's fall-off once the fracture has
// closed (docs/model.md, Validity): say so where it is drawn past closure.
void warnSuperposedAfterClosure(const Simulated& s, const FallOffView& superposed) {
    const double closureShutIn = s.closureHours - superposed.injectionHours;
    if (closureShutIn < superposed.points.back().shutInTime)
        warning(
            fmt::format("the superposed fall-off (the host's view) is drawn past closure (from dt = {} h): a "
                        "closing fracture's storage is not linear, so there it is not the test's fall-off; the "
                        "marched fall-off is",
                        brief(std::max(closureShutIn, 0.0))));
}

// The fall-off: the marched one (when the controls allow the model's own
// test) with the superposed one beside it, its table and plots.
std::size_t writeFallOff(OutputFolder& out, const Simulated& s, ModelSource& source, const UnitConversions& units,
                         const SimulateOptions& o) {
    const double tp = s.injectionHours;
    double lastDt = s.curve.hours.back() - tp;
    if (s.marched) lastDt = std::min(lastDt, s.marched->fallOffHours.back());
    const std::vector<double> dts = logSpacedTimes(s.curve.hours.front(), lastDt, o.sampling.perDecade);
    const auto response = [&](double hours) { return units.psi(source.solution(units.hostTime(hours))); };
    const FallOffView superposed = fallOffView(response, tp, dts, o.sampling.smoothing, o.gAlpha);
    if (!s.marched) {
        out.write("falloff.csv", fallOffTable(s, superposed, superposed, units, o.sampling.smoothing, o.gAlpha));
        plotFallOff(out, s, superposed, {}, "", "fall-off after injection (superposed response)", o.gAlpha);
        warnSuperposedAfterClosure(s, superposed);
        return superposed.points.size();
    }
    const FallOffView marched =
        fallOffView(s.marched->shutInHours, dts, marchedFallOff(*s.marched, dts), o.sampling.smoothing, o.gAlpha);
    out.write("falloff.csv", fallOffTable(s, marched, superposed, units, o.sampling.smoothing, o.gAlpha));
    plotFallOff(out, s, marched, {}, "", "fall-off after injection (marched)", o.gAlpha);
    if (o.superposedPlots) {
        plotFallOff(out, s, superposed, {10, 11, 12, 13}, "-superposed", "host's superposed fall-off", o.gAlpha);
        warnSuperposedAfterClosure(s, superposed);
    }
    return marched.points.size();
}

// The model's own test with the run's controls, when they allow one (a
// single pass of equal steps); the model object runs it, with a library
// too, which offers only the host's view.
std::optional<MarchedTest> runMarchedTest(const RunControls& controls, const ModelInputs& inputs) {
    Model model;
    model.printProblems(false);
    model.setRunMode(RunMode::marchedShutIn);
    if (controls.planned) model.holdControls(controls.controls);
    model.setDataDirectory(controls.dataDirectory);
    if (model.setActiveLayer(inputs.parameters.data(), inputs.layer.data()) != RunResult::ran ||
        !model.summary().fullResponse) {
        warning(
            "these controls allow no marched test (it needs one pass of equal steps): the fall-off is the "
            "host's superposed view only");
        return std::nullopt;
    }
    MarchedTest test = marchedTest(model, inputs);
    if (test.fallOffHours.size() < 3) return std::nullopt;
    return test;
}

void printSummary(const Simulated& s, const ModelSource& source, const RunControls& controls, const ModelInputs& inputs,
                  std::size_t fallOffSamples, double runSeconds, Clock::time_point start) {
    const ResponseCurve& c = s.curve;
    std::printf("quenlor simulate: model %s %s, data %s\n", s.title.c_str(),
                source.libraryPath().empty() ? "(built in)" : ("from " + source.origin()).c_str(),
                controls.dataDirectory.c_str());
    std::printf("  controls       %s\n", controlsDescription(controls, inputs).c_str());
    std::printf("  rows           %zu response samples, t = %s to %s h (tD %s to %s); %zu fall-off samples\n",
                c.hostTime.size(), brief(c.hours.front()).c_str(), brief(c.hours.back()).c_str(),
                brief(c.hostTime.front()).c_str(), brief(c.hostTime.back()).c_str(), fallOffSamples);
    std::printf("  shut-in        %s h (model, tD(Xf) = %s)\n", brief(s.shutInHours).c_str(),
                brief(controls.span.shutInTime).c_str());
    std::printf("  closure        %s h (t(close))%s\n", brief(s.closureHours).c_str(),
                s.closureHours < s.shutInHours ? ", during the injection" : "");
    if (s.marched) {
        const MarchedTest& t = *s.marched;
        std::printf("  test           %s psi at shut-in, %s psi at %s h (the marched fall-off)\n",
                    brief(t.psi[t.shutInRow]).c_str(), brief(t.psi.back()).c_str(), brief(t.hours.back()).c_str());
    } else {
        const std::size_t peak = c.peak();
        std::printf("  peak pressure  %s psi (pD %s) at %s h (unit-rate response)\n", brief(c.psi[peak]).c_str(),
                    brief(c.hostPressure[peak]).c_str(), brief(c.hours[peak]).c_str());
    }
    std::printf("  run time       simulation %.3f s, total %.3f s\n", runSeconds,
                std::chrono::duration<double>(Clock::now() - start).count());
}

void runSimulate(const SimulateOptions& o) {
    const auto start = Clock::now();
    const std::unique_ptr<ModelSource> source = openModelSource(o.library);
    const Catalogue catalogue = source->catalogue();
    const CaseFile caseFile = readCaseFile(o.inputs.caseFile, catalogue, CaseSections::inputsAndInjection);
    const ModelInputs inputs = gatherInputs(catalogue, caseFile, o.inputs);
    const RunControls controls = runControlsFor(o.data, source->libraryPath(), inputs, o.test, caseFile);
    const UnitConversions units(inputs);

    OutputFolder out(
        outputRequest(o.output, simulateFiles(o), modelInputFiles(controls.dataDirectory, o.inputs.caseFile)));
    const double runSeconds = timedRun(*source, controls.dataDirectory, inputs, controls.held());
    Simulated s;
    s.curve = sampleResponse(*source, units, controls.span, o.sampling.perDecade, o.sampling.smoothing);
    if (!s.curve.hasResponse())
        throw RunFailed("the model returned no response for these inputs (its own message, if any, is above)");
    s.marched = runMarchedTest(controls, inputs);
    s.title = source->modelName();
    s.shutInHours = s.marched ? s.marched->shutInHours : units.hoursFromModelTime(controls.span.shutInTime);
    s.closureHours = inputs.parameters[kClosureTimeIndex];
    s.injectionHours = injectionHoursOf(o, controls, s.curve, s.shutInHours);
    s.preamble = fmt::format("# quenlor simulate: model {} ({}), data {}\n# controls: {}\n", s.title, source->origin(),
                             controls.dataDirectory, controlsDescription(controls, inputs)) +
                 inputsComment(catalogue, inputs) + kGroupDefinitions;

    writeResponse(out, s, controls.span, units, o.sampling.smoothing);
    if (s.marched) writeTest(out, s, *s.marched);
    const std::size_t fallOffSamples = writeFallOff(out, s, *source, units, o);
    printSummary(s, *source, controls, inputs, fallOffSamples, runSeconds, start);
    out.printWritten();
}

}  // namespace

Command addSimulateCommand(CLI::App& program) {
    auto o = std::make_shared<SimulateOptions>();
    CLI::App* app = program.add_subcommand(
        "simulate", "run the model and write the response, the test's marched fall-off and their plots");
    addLibraryOption(*app, o->library);
    addDataOption(*app, o->data);
    addInputOptions(*app, o->inputs);
    addTestOptions(*app, o->test,
                   "the injection's duration, hours (default: the default case's 5 minutes); with a control file "
                   "(--data), the injection time of the superposed fall-off");
    addOutputOptions(*app, o->output);
    addSamplingOptions(*app, o->sampling);
    app->add_flag("--superposed-plots", o->superposedPlots,
                  "also draw the host's superposed fall-off (falloff-superposed.png, gfunction-superposed.png)");
    addGAlphaOption(*app, o->gAlpha);
    return {app, [o] { runSimulate(*o); }};
}

}  // namespace quenlor
