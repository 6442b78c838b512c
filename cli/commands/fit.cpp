// quenlor fit DATA: match the model's fall-off, marched or (on request) the
// host's superposed view, to a measured one (fit/fit.h, docs/fit.md). The
// runs are planned from the test and the data's span and keep that plan in
// hours, unless a data directory's control file is named. The fit runs on
// the model object, one per thread, never through a loaded library: the
// library's one process-wide state allows one run at a time.
#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>

#include "commands/commands.h"
#include "commands/options.h"
#include "commands/planning.h"
#include "curves/falloff.h"
#include "errors.h"
#include "fit/fit.h"
#include "fit/measured.h"
#include "fit/report.h"
#include "host/data_check.h"
#include "host/data_directory.h"
#include "inputs/input_file.h"
#include "output/output_folder.h"
#include "output/plots.h"
#include "output/text.h"

namespace quenlor {

namespace {

struct FitOptions {
    std::string dataFile;
    std::string data;  // the model's data directory; empty: the default
    InputOptions inputs;
    std::vector<std::string> fit;     // parameter names
    std::vector<std::string> bounds;  // NAME=LOW:HIGH, either side may be empty
    std::vector<std::string> scales;  // NAME=log or NAME=linear
    std::optional<double> injectionHours;
    std::optional<double> rate;   // bbl/day: the layer's qB
    bool pressureChange = false;  // the pressure column is the change since shut-in
    MeasuredOptions measured;     // how the data file is read and thinned
    bool superposed = false;      // match the host's superposed view
    int stepsPerInjection = 0;    // of the planned runs; 0: the default of the view
    FitSettings settings;
    OutputOptions output;
    GAlpha gAlpha = GAlpha::linear;
};

const std::vector<std::string> kFitFiles = {
    "fit.csv",        "fit-samples.csv", "fit-report.txt",   "fit-parameters.csv",
    "fit-falloff.gp", "fit-falloff.png", "fit-gfunction.gp", "fit-gfunction.png"};

// Whether the user set qB anywhere: then the analysis's rate is not used.
bool rateGiven(const FitOptions& o, const CaseFile& caseFile) {
    if (o.rate || caseFile.injectionRate) return true;
    for (const CaseFile::Value& v : caseFile.values)
        if (v.layer == kRateFactor) return true;
    for (const auto* list : {&o.inputs.layerAssignments, &o.inputs.assignments})
        for (const std::string& a : *list)
            if (findLayerValue(a.substr(0, a.find('='))) == kRateFactor) return true;
    return false;
}

using Bounds = std::pair<std::optional<double>, std::optional<double>>;

// The planned fall-off runs this far (relative) past the last measurement.
constexpr double kSpanMargin = 1e-6;
// Steps per injection of the planned runs. A fit runs the model a hundred
// times or more, and the marched fall-off with 4 steps is within 0.1 psi of
// one with 32 on the README's example (a 290 psi fall-off); the host's
// unit-rate view needs 8 to keep its derivative's step at shut-in near 3 %
// (6.6 % with 4; docs/run-plans.md).
constexpr int kMarchedSteps = 4;
constexpr int kSuperposedSteps = 8;

// "NAME=LOW:HIGH" (either side may be empty) or "NAME=log|linear".
std::pair<std::string, std::string> splitAssignment(const std::string& text, const char* what) {
    const std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0) throw InputError("'" + text + "' is not of the form " + what);
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// The inputs: the case file's, with the injection rate (--rate or the
// case file's [injection]) as the layer's qB.
ModelInputs startInputs(const FitOptions& o, const Catalogue& catalogue, const CaseFile& caseFile,
                        MeasuredFallOff& measured) {
    InputOptions inputs = o.inputs;
    // The analysis's mean pumping rate (formation volume factor 1), when
    // the user gave none.
    if (measured.rateBblPerDay && !rateGiven(o, caseFile)) {
        inputs.layerAssignments.insert(inputs.layerAssignments.begin(), "qB=" + number(*measured.rateBblPerDay));
        measured.description.push_back(
            fmt::format("qB = {:.6g} bbl/day: the analysis's mean pumping rate with a "
                        "formation volume factor of 1 (--rate or qB sets another)",
                        *measured.rateBblPerDay));
    }
    if (o.rate) {
        for (const auto* list : {&o.inputs.layerAssignments, &o.inputs.assignments})
            for (const std::string& a : *list)
                if (findLayerValue(a.substr(0, a.find('='))) == kRateFactor)
                    throw InputError("the injection rate is given twice: --rate and " + a.substr(0, a.find('=')) +
                                     " both set qB");
        inputs.layerAssignments.push_back("qB=" + number(*o.rate));
    }
    return gatherInputs(catalogue, caseFile, inputs);
}

std::vector<int> fittedIndices(const FitOptions& o, const Catalogue& catalogue) {
    std::vector<int> indices;
    for (const std::string& name : o.fit) {
        const int index = requireParameter(catalogue, name, "--fit: ");
        if (std::find(indices.begin(), indices.end(), index) != indices.end())
            throw InputError("--fit names " + catalogue[index].shortName + " twice");
        indices.push_back(index);
    }
    if (indices.empty()) throw InputError("no parameter to fit: name one or more with --fit (e.g. --fit Xf,FcD)");
    return indices;
}

std::map<int, Bounds> boundsOf(const FitOptions& o, const Catalogue& catalogue, const std::vector<int>& indices) {
    std::map<int, Bounds> bounds;
    for (const std::string& text : o.bounds) {
        const auto [name, range] = splitAssignment(text, "NAME=LOW:HIGH");
        const int index = requireParameter(catalogue, name, "--bounds: ");
        if (std::find(indices.begin(), indices.end(), index) == indices.end())
            throw InputError("--bounds " + text + ": " + catalogue[index].shortName + " is not fitted (--fit)");
        const std::size_t colon = range.find(':');
        if (colon == std::string::npos)
            throw InputError("--bounds " + text + ": the range must be LOW:HIGH (either may be left empty)");
        auto& [lower, upper] = bounds[index];
        for (int side = 0; side < 2; ++side) {
            const std::string part = side == 0 ? range.substr(0, colon) : range.substr(colon + 1);
            if (part.empty()) continue;
            double v = 0.0;
            if (!parseNumber(part, v))
                throw InputError(
                    fmt::format("--bounds {}: '{}' is not a number; write decimal numbers such as "
                                "Xf=50:500",
                                text, part));
            if (const std::string problem = physicalProblem(catalogue, index, -1, v); !problem.empty())
                throw InputError(fmt::format("--bounds {}: the {} bound {}", text, side == 0 ? "lower" : "upper",
                                             problem.substr(problem.find(" is ") + 1)));
            (side == 0 ? lower : upper) = v;
        }
    }
    return bounds;
}

std::map<int, FitScale> scalesOf(const FitOptions& o, const Catalogue& catalogue, const std::vector<int>& indices) {
    std::map<int, FitScale> scales;
    for (const std::string& text : o.scales) {
        const auto [name, kind] = splitAssignment(text, "NAME=log or NAME=linear");
        const int index = requireParameter(catalogue, name, "--scale: ");
        if (std::find(indices.begin(), indices.end(), index) == indices.end())
            throw InputError("--scale " + text + ": " + catalogue[index].shortName + " is not fitted (--fit)");
        if (kind != "log" && kind != "linear") throw InputError("--scale " + text + ": the scale is log or linear");
        scales[index] = kind == "log" ? FitScale::log : FitScale::linear;
    }
    return scales;
}

std::vector<FitParameter> fitParameters(const FitOptions& o, const Catalogue& catalogue, const ModelInputs& start) {
    const std::vector<int> indices = fittedIndices(o, catalogue);
    const std::map<int, Bounds> bounds = boundsOf(o, catalogue, indices);
    const std::map<int, FitScale> scales = scalesOf(o, catalogue, indices);
    std::vector<FitParameter> parameters;
    for (int index : indices) {
        const auto b = bounds.find(index);
        const auto sc = scales.find(index);
        parameters.push_back(makeFitParameter(catalogue, catalogue[index].shortName, start,
                                              b != bounds.end() ? b->second.first : std::nullopt,
                                              b != bounds.end() ? b->second.second : std::nullopt,
                                              sc != scales.end() ? std::optional<FitScale>(sc->second) : std::nullopt));
    }
    return parameters;
}

// The measured data, read and thinned: a file of the whole test or of
// the fall-off alone.
MeasuredFallOff measuredData(const FitOptions& o) {
    if (o.pressureChange && o.measured.shutInPressure)
        throw InputError(
            "--shut-in-pressure applies to gauge pressures; with --pressure-change the data are already "
            "the change since shut-in");
    MeasuredOptions m = o.measured;
    m.column = o.pressureChange ? PressureColumn::change : PressureColumn::gauge;
    const auto started = std::chrono::steady_clock::now();
    const bool large = fileSize(o.dataFile) > kProgressBytes;
    if (large) {
        progress("reading " + o.dataFile + " (" + sizeText(fileSize(o.dataFile)) + ")");
        m.read.progress = readingProgress();
    }
    MeasuredFallOff measured = readMeasuredFallOff(o.dataFile, m);
    if (large)
        progress(fmt::format("read {} samples in {:.2f} s; fitting {} points", measured.rawHours.size(),
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                             measured.shutInHours.size()));
    return measured;
}

// Everything the fit needs, checked before anything runs or is written.
FitSetup fitSetup(const FitOptions& o, const Catalogue& catalogue, MeasuredFallOff& measured) {
    const CaseFile caseFile = readCaseFile(o.inputs.caseFile, catalogue, CaseSections::inputsAndInjection);
    measured = measuredData(o);
    FitSetup setup;
    setup.start = startInputs(o, catalogue, caseFile, measured);
    const std::optional<double> hours = o.injectionHours          ? o.injectionHours
                                        : caseFile.injectionHours ? caseFile.injectionHours
                                                                  : measured.injectionHours;
    if (!hours)
        throw InputError(
            "the injection's duration is needed: give --injection-hours, 'hours' in the case file's "
            "[injection] section, or --whole-test with a gauge file of the whole test");
    setup.parameters = fitParameters(o, catalogue, setup.start);
    setup.dataDirectory = dataDirectoryFor(o.data, "");
    setup.kind = o.superposed ? FallOffKind::superposed : FallOffKind::marched;
    setup.injectionHours = *hours;
    setup.shutInHours = measured.shutInHours;
    setup.pressureChange = measured.pressureChange;
    setup.settings = o.settings;
    const std::size_t n = setup.shutInHours.size(), p = setup.parameters.size();
    if (n <= p)
        throw InputFileError(
            fmt::format("{} has {} point{} after shut-in for {} parameter{}; a fit needs more points "
                        "than parameters",
                        o.dataFile, n, n == 1 ? "" : "s", p, p == 1 ? "" : "s"));
    return setup;
}

std::string matchedCurvesPreamble(const FitOptions& o, const Catalogue& catalogue, const FitSetup& setup,
                                  const FitResult& result) {
    std::string s =
        fmt::format("# quenlor fit of {}: {}, data directory {}\n", o.dataFile,
                    result.converged ? "converged" : "NOT CONVERGED (best point reached)", setup.dataDirectory);
    s += "# the model's inputs at the fitted values:\n";
    s += inputsComment(catalogue, result.best);
    s += kGroupDefinitions;
    if (setup.kind == FallOffKind::marched)
        s += fmt::format(
            "# injection at qB for tp = {} h, then shut-in: dp(dt) = p(tp) - p(tp + dt), p the model's "
            "marched test in psi\n",
            setup.injectionHours);
    else
        s += fmt::format(
            "# injection at qB for tp = {} h, then shut-in: dp(dt) = p(tp) - p(tp + dt) + p(dt), p the "
            "model's unit-rate response in psi (the host's superposed view)\n",
            setup.injectionHours);
    s += fmt::format(
        "# te = tp dt / (tp + dt); derivatives over ln te, window L = {} log cycle; G with alpha = {}, G "
        "dp/dG from dp/d ln dt with the same window\n",
        o.settings.smoothingCycles, alphaText(o.gAlpha));
    return s;
}

// fit-samples.csv: every measured sample after shut-in and the point it
// was averaged into.
std::string samplesTable(const MeasuredFallOff& m) {
    std::string csv =
        "# quenlor fit: every sample of " + m.path + " after shut-in, as read (psi, hours since shut-in)\n";
    if (m.shutInPressure)
        csv += fmt::format("# shut-in pressure {} psi, from {}; dp_psi = shut-in pressure - pressure\n",
                           *m.shutInPressure, m.shutInPressureSource);
    csv += "# point: the fitted point of fit.csv (1 = its first row) the sample was averaged into\n";
    csv += "line,dt_hours,pressure_psi,dp_psi,point\n";
    std::size_t point = 0, left = m.samples.empty() ? 0 : m.samples[0];
    for (std::size_t i = 0; i < m.rawHours.size(); ++i) {
        while (left == 0 && point + 1 < m.samples.size()) left = m.samples[++point];
        --left;
        csv +=
            fmt::format("{},{},{},{},{}\n", m.rawLines[i], m.rawHours[i], m.rawPressure[i], m.rawChange[i], point + 1);
    }
    return csv;
}

void writeFitOutputs(OutputFolder& out, const FitOptions& o, const Catalogue& catalogue, const FitSetup& setup,
                     const FitResult& result, const std::string& report, const MeasuredFallOff& measured) {
    out.write("fit.csv",
              matchedCurvesTable(matchedCurvesPreamble(o, catalogue, setup, result), setup, result, o.gAlpha));
    out.write("fit-samples.csv", samplesTable(measured));
    std::string text = report;
    for (const std::string& w : result.warnings) text += "warning: " + w + "\n";
    out.write("fit-report.txt", text);
    out.write("fit-parameters.csv", fittedParametersTable(o.dataFile, setup, result));

    const double closureShutIn = result.best.parameters[kClosureTimeIndex] - setup.injectionHours;
    FitPlot loglog{"fit.csv", "fit-falloff.png", "Quenlor fit: measured and model fall-off", {}};
    FitPlot gplot{"fit.csv",
                  "fit-gfunction.png",
                  fmt::format("Quenlor fit: G-function plot (Nolte, alpha = {})", alphaText(o.gAlpha)),
                  {}};
    if (closureShutIn >= setup.shutInHours.front() && closureShutIn <= setup.shutInHours.back()) {
        loglog.markers.push_back({closureShutIn, "closure (fitted t(close))"});
        gplot.markers.push_back({nolteG(closureShutIn / setup.injectionHours, o.gAlpha), "closure"});
    }
    out.plot("fit-falloff.gp", fitFallOffPlotScript(loglog), "fit-falloff.png");
    out.plot("fit-gfunction.gp", fitGFunctionPlotScript(gplot), "fit-gfunction.png");
    std::printf("%s", report.c_str());
    out.printWritten();
}

// The runs' controls: a plan from the test and the data's span, at the
// start values, kept in hours for every trial; or the named data
// directory's control file.
void setControls(const FitOptions& o, FitSetup& setup) {
    if (controlFileNamed(o.data)) {
        requireRunnableData(setup.dataDirectory, setup.start);
        return;
    }
    // A hair past the last measurement: the model's last row, reached by
    // multiplying its tail steps, may fall a few ulps short of the end.
    const TestHours hours{setup.injectionHours, setup.shutInHours.back() * (1.0 + kSpanMargin)};
    const int steps = o.stepsPerInjection > 0 ? o.stepsPerInjection : o.superposed ? kSuperposedSteps : kMarchedSteps;
    setup.controls = plannedControls(setup.dataDirectory, setup.start, hours, steps);
    warnAboutPlan(setup.controls, setup.start);
}

void runFit(const FitOptions& o) {
    const Catalogue catalogue = builtInCatalogue();
    MeasuredFallOff measured;
    FitSetup setup = fitSetup(o, catalogue, measured);
    std::vector<std::string> inputs = modelInputFiles(setup.dataDirectory, o.inputs.caseFile);
    inputs.push_back(o.dataFile);
    OutputFolder out(outputRequest(o.output, kFitFiles, inputs));
    setControls(o, setup);

    const FitResult result = fitFallOff(setup);
    for (const std::string& w : result.warnings) warning(w);
    FitDescription description{o.dataFile, setup.dataDirectory, result.best.layer[kRateFactor], {}};
    description.data = measured.description;
    if (measured.shutInPressure)
        description.data.push_back(fmt::format("shut-in pressure {:.6g} psi, from {}", *measured.shutInPressure,
                                               measured.shutInPressureSource));
    writeFitOutputs(out, o, catalogue, setup, result, fitReport(description, setup, result), measured);
    if (!result.converged)
        throw RunFailed("the fit did not converge (" + result.stopReason + "); the best point reached is reported");
}

void addFitOptions(CLI::App& app, FitOptions& o) {
    addListOption(app, "--fit", o.fit, "the parameters to fit (catalogue short or long names), e.g. --fit Xf,FcD")
        ->type_name("NAME,...");
    app.add_option("--bounds", o.bounds, "bounds of a fitted parameter (default: the catalogue's range)")
        ->type_name("NAME=LOW:HIGH");
    app.add_option("--scale", o.scales,
                   "solve for ln v (log) or v (linear) (default: log when the range spans decades)")
        ->type_name("NAME=log|linear");
    addNumberOption(
        app, "--injection-hours", [&o](double h) { o.injectionHours = h; },
        "duration of the injection before shut-in, hours (or 'hours' in the case file's [injection], or "
        "from the analysis with --whole-test)",
        kInjectionHoursRange)
        ->type_name("HOURS");
    addNumberOption(
        app, "--rate", [&o](double q) { o.rate = q; },
        "injection rate times formation volume factor, bbl/day: the layer's qB (or 'rate' in "
        "[injection], or the mean rate of the analysis with --whole-test)",
        layerRange(kRateFactor))
        ->type_name("BBL/DAY");
    app.add_flag("--pressure-change", o.pressureChange,
                 "the pressure column is the pressure change since shut-in, not the gauge pressure");
    addNumberOption(app, "--shut-in-pressure", [&o](double p) { o.measured.shutInPressure = p; },
                    "gauge pressure at shut-in, psi (default: the row at time 0, or the ISIP with --whole-test)",
                    {0.0, gauge::kLargestPressurePsi, false, true, "psi", ""})
        ->type_name("PSI");
    app.add_flag("--superposed", o.superposed,
                 "match the host's superposed fall-off p(tp) - p(tp + dt) + p(dt) instead of the marched one");
    addCountOption(app, "--steps-per-injection", o.stepsPerInjection,
                   "steps of the planned runs per injection length (default: 4 for the marched fall-off, 8 with "
                   "--superposed)",
                   4, 1000);
    app.add_flag("--whole-test", o.measured.wholeTest,
                 "DATA is the gauge file of the whole test: take the injection, its rate, the shut-in and the ISIP "
                 "from its analysis (as quenlor analyze makes it)");
    addCountOption(app, "--points-per-decade", o.measured.pointsPerDecade,
                   "the fall-off is fitted as the means of its samples in log-spaced bins, this many per decade", 2,
                   1000)
        ->default_str("40");
    addGaugeReadOptions(app, o.measured.read);
}

void addSolverOptions(CLI::App& app, FitSettings& s) {
    addNumberOption(app, "--derivative-weight", [&s](double w) { s.derivativeWeight = w; },
                    "weight of the squared Bourdet-derivative differences (0: pressure change only)",
                    {0.0, 1e6, true, true, "", ""})
        ->default_str("0");
    addSmoothingOption(app, s.smoothingCycles);
    addNumberOption(app, "--confidence", [&s](double c) { s.confidence = c; }, "confidence level of the intervals",
                    {0.5, 0.9999, true, true, "", "a fraction, 0.95 for 95 %"})
        ->default_str("0.95");
    addCountOption(app, "--max-iterations", s.maxIterations, "iterations of the solver", 1, 10000)->default_str("100");
    addCountOption(app, "--threads", s.threads, "threads for the Jacobian (default: the machine's cores)", 1, 1024);
    app.add_flag("--trace", s.trace, "print the misfit and the values at every iteration");
}

}  // namespace

Command addFitCommand(CLI::App& program) {
    auto o = std::make_shared<FitOptions>();
    CLI::App* app =
        program.add_subcommand("fit", "match the model's fall-off to a measured one (nonlinear least squares)");
    app->add_option("DATA", o->dataFile,
                    "gauge file: the fall-off (time since shut-in and pressure; without units, hours and psi) or, with "
                    "--whole-test, the whole test")
        ->required();
    addFitOptions(*app, *o);
    addSolverOptions(*app, o->settings);
    addDataOption(*app, o->data);
    addInputOptions(*app, o->inputs);
    addOutputOptions(*app, o->output);
    addGAlphaOption(*app, o->gAlpha);
    return {app, [o] { runFit(*o); }};
}

}  // namespace quenlor
