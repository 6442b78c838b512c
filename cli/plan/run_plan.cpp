#include "plan/run_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace quenlor::plan {

namespace {

constexpr double kDarcyTime = 0.0002637;  // tD = 0.0002637 k t / (phi mu ce L^2), t in hours
constexpr int kSweepSteps = 40;

// Host positions (0-based) of the layer values and catalogue indices of
// the parameters the plan reads.
constexpr int kPermeability = 0, kViscosity = 5, kTotalCompressibility = 6, kPorosity = 7, kRateFactor = 8;
constexpr int kHalfLength = 2, kConductivity = 5, kClosureTime = 8, kYoungModulus = 10, kPoissonRatio = 11;

// Run-time model of the development machine (2.6 GHz, one core): the
// run reads the grid and sets up; the unit-rate marches cost a history term per earlier interval at every
// equal step (N^2/2 in all) and an inversion and a closure storage per
// step; the marched shut-in a storage and an inversion per step, an
// inversion per earlier interval at each tail step, and a multiply-add per
// earlier changed interval at every step. Fitted to the CPU time of planned
// DFIT-scale tests with N = 1384 to 9984 equal steps (the fastest of five
// runs while other jobs ran, scaled by 0.78, the ratio of the shipped
// default run's quiet benchmark to its time then); within 25 % of those
// runs and of the default run. The marched terms were set again after
// its storage took its section areas from a grid (fracture/area_grid.h) and
// its inversions their flow solutions as a batch: 2e-7 s per step (an
// inversion and an interpolation), per tail inversion and, 1e-9 s, per
// pair (a history term), from those parts' measured costs. Against the
// fastest of 27 runs (three processes of nine, while other jobs ran) of
// planned DFIT-scale tests of N = 1352 to 6520 equal steps the marched
// model is within 15 % from N = 4048 on; below, the fixed part, which runs
// no longer spend (the grid is parsed only when its bytes change), makes
// it high (6.4 ms against 3.2 ms at N = 1352).
constexpr double kRunFixedSeconds = 3e-3;  // reading the 201 x 201 grid, the set-up
constexpr double kUnitRatePerIntervalPair = 2.3e-8;
constexpr double kUnitRatePerStep = 1.2e-6;
constexpr double kMarchedPerStep = 2e-7;
constexpr double kMarchedPerTailInversion = 2e-7;
constexpr double kMarchedPerIntervalPair = 1.0e-9;

// Flow periods of the flow solution (fracture diffusivity large): with
// p(s) = pi / (FcD s a tanh a), a^2 = 2 u / FcD, u = sqrt(s + sqrt(s)), the
// asymptotes are bilinear flow 2.4509 tD^(1/4) / sqrt(FcD) (a large, s
// large), formation linear flow sqrt(pi tD) (a small, s large) and the late
// quarter power (pi/2) tD^(1/4) / Gamma(5/4) = 1.7330 tD^(1/4) (s small).
// Neighbouring asymptotes cross at 3.656 / FcD^2 and at 0.9139; linear
// flow exists where the first crossing comes before the second (FcD above
// 2.0).
constexpr double kBilinearLinearCrossing = 3.656;
constexpr double kLinearLateCrossing = 0.9139;
// Where the span reaches the late period the pressures lie above a
// fractured well's pseudo-radial ones (docs/model.md, Validity).
constexpr double kLatePeriodWarning = 1.0;

double roundTo12Digits(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.11e", x);
    return std::strtod(text, nullptr);
}

// Rounded to 12 significant digits, never below x.
double roundUpTo12Digits(double x) {
    double r = roundTo12Digits(x);
    if (r < x) r = roundTo12Digits(x * (1.0 + 1e-11));
    return r;
}

double positive(double v, const char* what) {
    if (!(v > 0.0) || !std::isfinite(v))
        throw std::invalid_argument(std::string(what) + " must be positive and finite (" + std::to_string(v) + ")");
    return v;
}

double expectedUnitRateSeconds(double equalSteps, int tailSteps) {
    const double n = equalSteps + tailSteps;
    return kRunFixedSeconds + kUnitRatePerIntervalPair * 0.5 * equalSteps * equalSteps + kUnitRatePerStep * n;
}

double expectedMarchedSeconds(double equalSteps, int tailSteps) {
    return kRunFixedSeconds + kMarchedPerStep * (equalSteps + tailSteps) +
           kMarchedPerTailInversion * tailSteps * equalSteps + kMarchedPerIntervalPair * 0.5 * equalSteps * equalSteps;
}

// The simulation clock after the equal steps, added up as the marches add it.
double equalStepsEnd(const ControlRecord& c) {
    const double step = c.injectionDuration / c.stepsPerInjection;
    const long steps = static_cast<long>(c.stepsPerInjection) * (1 + c.falloffPeriods);
    double clock = 0.0;
    for (long i = 0; i < steps; ++i) clock += step;
    return clock;
}

// The equal fall-off periods: enough for the tail ratio and the closure,
// at most what the rows, the records, the budget and the end allow.
int chooseFallOffPeriods(const ControlRecord& c, double closureTime, const PlanOptions& options,
                         std::vector<std::string>& warnings) {
    const int steps = c.stepsPerInjection;
    const double duration = c.injectionDuration;
    const double end = c.simulationEndTime;
    const double lengths = end / duration;  // the test in injection lengths
    double needed = std::ceil(lengths / std::pow(options.tailRatio, steps)) - 1.0;
    if (closureTime > duration && closureTime < end)
        needed = std::max(needed, std::ceil(kClosureReach * closureTime / duration) - 1.0);

    const double byRows = std::floor((kMaxRows - 1.0) / steps) - 2.0;
    const double byRecords = std::floor(static_cast<double>(kMaxRecordEntries) / steps) - 2.0;
    double byBudget = byRows;
    for (int periods = 0; periods <= static_cast<int>(byRows); ++periods) {
        const double f = periods;
        if (expectedUnitRateSeconds(steps * (1.0 + f), steps) > options.runTimeBudgetSeconds) {
            byBudget = std::max(f - 1.0, 0.0);
            break;
        }
    }
    const double byEnd = std::ceil(lengths) - 2.0;  // the tail needs the end beyond the equal steps
    const double allowed = std::max(std::min({byRows, byRecords, byBudget, byEnd}), 0.0);
    if (needed > allowed) {
        const char* why = allowed == byEnd      ? "the end of the test"
                          : allowed == byRows   ? "the table's rows"
                          : allowed == byBudget ? "the run-time budget"
                                                : "the step records";
        warnings.push_back("the equal steps stop at " + std::to_string(static_cast<long>(allowed)) +
                           " fall-off periods (" + why + "); " + std::to_string(static_cast<long>(needed)) +
                           " would keep the tail's ratio and cover the closure");
    }
    return static_cast<int>(std::min(std::max(needed, static_cast<double>(kMinFallOffPeriods)), allowed));
}

std::string hours(double h) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g h", h);
    return text;
}

}  // namespace

std::array<double, kLayerValueCount> TestDescription::hostLayer() const {
    std::array<double, kLayerValueCount> l = layer;
    l[kRateFactor] = rate;
    return l;
}

ControlRecord PlanOptions::shippedModelSettings() {
    ControlRecord c{};
    c.fractureDiffusivity = 1e5;
    c.e1CorrectionWeight = 0.0;
    c.storageProductFactor = 1.0;
    c.fractureStorageFactor = 1.0;
    c.closedFractureCompliance = -20.0;
    c.closureWidthFraction = 1.0;
    c.closureReferencePressure = 0.0;
    c.stehfestTerms = 12;
    c.stehfestTermsCached = 0;
    c.passCount = 1;
    c.timeStepCount = kSweepSteps;
    c.timeSpacingMode = kEqualStepsCode;
    c.quadratureSwitch = 0;
    c.closureModel = kClosureByPressureCode;
    return c;
}

std::vector<FlowPeriod> flowPeriods(double conductivity) {
    const double inf = std::numeric_limits<double>::infinity();
    const double bilinearEnd = kBilinearLinearCrossing / (conductivity * conductivity);
    std::vector<FlowPeriod> periods;
    if (bilinearEnd < kLinearLateCrossing) {
        periods.push_back({"bilinear flow (slope 1/4)", 0.0, bilinearEnd});
        periods.push_back({"formation linear flow (slope 1/2)", bilinearEnd, kLinearLateCrossing});
    } else {
        periods.push_back({"bilinear flow (slope 1/4)", 0.0, kLinearLateCrossing});
    }
    periods.push_back(
        {"late quarter-power period, where a fractured well reaches pseudo-radial flow", kLinearLateCrossing, inf});
    return periods;
}

namespace {

// The time base of the test: the effective compressibility and model time
// per hour, after checking that they are defined.
void setTimeBase(const TestDescription& test, const PlanOptions& options, RunPlan& plan) {
    const auto& p = test.parameters;
    const auto layer = test.hostLayer();
    positive(test.injectionHours, "the injection's hours");
    positive(test.rate, "the rate");
    positive(test.fallOffHours, "the fall-off's hours");
    if (options.stepsPerInjection < 4 || options.stepsPerInjection > 1000)
        throw std::invalid_argument("steps per injection must be 4 to 1000");
    const double k = positive(layer[kPermeability], "the permeability");
    const double mu = positive(layer[kViscosity], "the viscosity");
    const double phi = positive(layer[kPorosity], "the porosity");
    positive(layer[kTotalCompressibility], "the total compressibility");
    const double xf = positive(p[kHalfLength], "the half length");
    const double e = positive(p[kYoungModulus], "Young's modulus");
    plan.effectiveCompressibility =
        positive(layer[kTotalCompressibility] + 3.0 * (1.0 - 2.0 * p[kPoissonRatio]) / (e * phi),
                 "the effective compressibility");
    plan.modelTimePerHour = kDarcyTime * k / (phi * mu * plan.effectiveCompressibility * xf * xf);
}

// The times of the controls in model time (perHour tD(Xf) per hour): the
// injection, the end, the sweeps and the inversion thresholds.
void setTimes(ControlRecord& c, const TestDescription& test, double perHour) {
    c.injectionDuration = roundTo12Digits(perHour * test.injectionHours);
    c.simulationEndTime = roundUpTo12Digits(perHour * (test.injectionHours + test.fallOffHours));
    c.minInjectionInversionTime = 0.0;
    c.minShutInInversionTime = 0.0;
    const double step = roundTo12Digits(c.injectionDuration / c.stepsPerInjection);
    c.firstPassStartTime = step;
    c.firstPassEndTime = c.injectionDuration;
    c.linearPassStartTime = step;
    c.linearPassEndTime = c.simulationEndTime;
    c.timeStepCount = kSweepSteps;
    c.passCount = 1;
    c.timeSpacingMode = kEqualStepsCode;
}

// Every control value of the plan (the time base set).
ControlRecord planControls(const TestDescription& test, const PlanOptions& options, RunPlan& plan) {
    const double perHour = plan.modelTimePerHour;
    ControlRecord c = options.model;
    c.stepsPerInjection = options.stepsPerInjection;
    setTimes(c, test, perHour);
    const double closureTime = perHour * test.parameters[kClosureTime];
    c.falloffPeriods = chooseFallOffPeriods(c, closureTime, options, plan.warnings);
    // The tail needs the end beyond the equal steps as the marches add them up.
    while (c.falloffPeriods > 0 && !(c.simulationEndTime > equalStepsEnd(c))) --c.falloffPeriods;
    return c;
}

// The plan's figures in hours, its expected run times, the flow periods
// it reaches and its warnings.
void summarise(const TestDescription& test, const PlanOptions& options, RunPlan& plan) {
    const ControlRecord& c = plan.controls;
    const double perHour = plan.modelTimePerHour;
    const int steps = c.stepsPerInjection;
    const double equalSteps = static_cast<double>(steps) * (1 + c.falloffPeriods);
    const double equalEnd = equalStepsEnd(c);
    plan.rows = 1 + steps * (2 + c.falloffPeriods);
    plan.firstRowHours = c.injectionDuration / steps / perHour;
    plan.shutInHours = c.injectionDuration / perHour;
    plan.equalStepsEndHours = equalEnd / perHour;
    plan.endHours = c.simulationEndTime / perHour;
    plan.tailRatio = std::pow(c.simulationEndTime / equalEnd, 1.0 / steps);
    plan.closureHours = test.parameters[kClosureTime];
    const double closureTime = perHour * plan.closureHours;
    plan.closureInsideTest = closureTime < c.simulationEndTime;
    plan.expectedUnitRateSeconds = expectedUnitRateSeconds(equalSteps, steps);
    plan.expectedMarchedSeconds = expectedMarchedSeconds(equalSteps, steps);

    if (plan.closureInsideTest && closureTime > c.injectionDuration && closureTime > equalEnd)
        plan.warnings.push_back("the closure at " + hours(plan.closureHours) +
                                " falls in the geometric tail, whose steps grow by " + std::to_string(plan.tailRatio) +
                                " each");
    if (plan.tailRatio > options.tailRatio * (1.0 + 1e-9))
        plan.warnings.push_back("the tail's steps grow by " + std::to_string(plan.tailRatio) + " each, more than the " +
                                std::to_string(options.tailRatio) + " planned for");
    const double firstRow = c.injectionDuration / steps;
    for (const FlowPeriod& f : flowPeriods(test.parameters[kConductivity]))
        if (f.to > firstRow && f.from < c.simulationEndTime) plan.periodsReached.push_back(f);
    if (std::string w = latePeriodWarning(c.simulationEndTime, perHour); !w.empty())
        plan.warnings.push_back(std::move(w));
}

}  // namespace

RunPlan planRun(const TestDescription& test, const PlanOptions& options) {
    RunPlan plan;
    setTimeBase(test, options, plan);
    plan.controls = planControls(test, options, plan);
    summarise(test, options, plan);
    return plan;
}

ControlRecord controlsInHours(const RunPlan& plan, const TestDescription& test) {
    RunPlan base;
    PlanOptions options;
    options.stepsPerInjection = plan.controls.stepsPerInjection;
    setTimeBase(test, options, base);
    ControlRecord c = plan.controls;
    setTimes(c, test, base.modelTimePerHour);
    while (c.falloffPeriods > 0 && !(c.simulationEndTime > equalStepsEnd(c))) --c.falloffPeriods;
    return c;
}

std::string latePeriodWarning(double endTime, double perHour) {
    if (!(endTime >= kLatePeriodWarning)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", endTime);
    return std::string("the test reaches tD(Xf) = ") + text + " at " + hours(endTime / perHour) +
           "; from tD(Xf) of about 1 (" + hours(kLatePeriodWarning / perHour) +
           ") the flow solution has no pseudo-radial period and lies above a fractured well's pressures "
           "(about +20 % at 10, +50 % at 100)";
}

std::string describePlan(const RunPlan& plan) {
    const ControlRecord& c = plan.controls;
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "rows: %d (%d steps per injection, %d equal fall-off periods, %d tail steps)\n",
                  plan.rows, c.stepsPerInjection, c.falloffPeriods, c.stepsPerInjection);
    out += line;
    std::snprintf(line, sizeof line,
                  "span: %.4g h to %.4g h; shut-in at %.4g h, equal steps to %.4g h, "
                  "then tail steps growing by %.3f\n",
                  plan.firstRowHours, plan.endHours, plan.shutInHours, plan.equalStepsEndHours, plan.tailRatio);
    out += line;
    std::snprintf(line, sizeof line, "model time: tD(Xf) = %.6g per hour (ce = %.6g 1/psi); injection %.6g, end %.6g\n",
                  plan.modelTimePerHour, plan.effectiveCompressibility, c.injectionDuration, c.simulationEndTime);
    out += line;
    if (plan.closureInsideTest)
        std::snprintf(line, sizeof line, "closure: %.4g h, %s\n", plan.closureHours,
                      plan.closureHours <= plan.shutInHours          ? "during the injection"
                      : plan.closureHours <= plan.equalStepsEndHours ? "inside the equal steps"
                                                                     : "in the tail");
    else
        std::snprintf(line, sizeof line, "closure: %.4g h, after the end of the test\n", plan.closureHours);
    out += line;
    std::snprintf(line, sizeof line, "expected run time: %.0f ms (unit rate), %.0f ms (marched shut-in)\n",
                  1e3 * plan.expectedUnitRateSeconds, 1e3 * plan.expectedMarchedSeconds);
    out += line;
    out += "flow periods reached:\n";
    for (const FlowPeriod& f : plan.periodsReached) {
        const double from = std::max(f.from, c.injectionDuration / c.stepsPerInjection) / plan.modelTimePerHour;
        const double to = std::min(f.to, c.simulationEndTime) / plan.modelTimePerHour;
        std::snprintf(line, sizeof line, "  %s: %.4g h to %.4g h\n", f.name.c_str(), from, to);
        out += line;
    }
    for (const std::string& w : plan.warnings) out += "warning: " + w + "\n";
    return out;
}

void writeControlFile(const RunPlan& plan, const std::filesystem::path& path) { writeControlFile(plan.controls, path); }

void writeControlFile(const ControlRecord& controls, const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const std::string text = controlFileContents(controls);
    if (text.empty()) throw std::runtime_error("the plan holds a value that a control file cannot hold exactly");
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) throw std::runtime_error(path.string() + " is a symbolic link; not written through it");
    if (fs::is_directory(status)) throw std::runtime_error(path.string() + " is a folder");
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot rename into " + path.string());
    }
}

std::vector<ModelProblem> checkPlan(const RunPlan& plan, const TestDescription& test,
                                    const std::string& dataDirectory) {
    Model model;
    model.setDataDirectory(dataDirectory);
    const auto layer = test.hostLayer();
    model.setInputs(test.parameters.data(), layer.data());
    std::vector<ModelProblem> problems = model.checkControls(plan.controls);
    if (!problems.empty()) return problems;
    model.setRunMode(RunMode::marchedShutIn);
    return model.checkControls(plan.controls);
}

}  // namespace quenlor::plan
