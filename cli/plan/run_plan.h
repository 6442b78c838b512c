// Run plans: every control value of a run chosen from the test it models,
// described in physical units.
//
// The model counts time as tD on the fracture half length with the
// effective compressibility,
//   tD(Xf) = 0.0002637 k t / (phi mu ce Xf^2),  t in hours,
//   ce = ct + 3 (1 - 2 nu) / (E phi),
// so the injection's duration, the sweeps and the end time of a control
// file hold for one test and one half length only. A plan takes the test
// (injection hours and rate, the fall-off's hours, the layer and the twelve
// parameters) and chooses:
//
// - injectionDuration: the injection's hours in model time;
// - stepsPerInjection S (8 unless asked otherwise: the shipped data's
//   choice, the smallest tail error among the step counts compared there);
// - falloffPeriods F: the equal steps after shut-in, F injection lengths,
//   at least kMinFallOffPeriods (the early fall-off changes fastest) and
//   enough that (a) the geometric tail's S steps from there to the end grow
//   by at most kTailRatio per step, and (b) a closure inside the test lies
//   inside the equal steps, which reach kClosureReach times its time; at most
//   what the table's 10000 rows, the step records and the run-time budget
//   allow, and short of the end;
// - simulationEndTime: the end of the fall-off (rounded up, never short of
//   it), which is also the interval beyond which the marches would invert
//   (none is longer, so every history interval takes the fits);
// - the sweeps: the first from one step to the injection's length (the
//   injection march's intervals), the second from one step to the end (the
//   fall-off's and tail's), 40 steps each;
// - the inversion thresholds 0: every step's own time is inverted (one
//   inversion a step), the fits only serve the history intervals.
//
// The model settings (closure model, storage factors, the closed-fracture
// compliance, Stehfest terms, fracture diffusivity, E1 correction) are
// taken as given, by default those of the shipped control file. Every real
// is rounded to 12 significant digits, so that a control file written from
// the plan reads back to the plan's very doubles.
//
// Accuracy targets, as tools/quenlor_measure_response measures them
// (docs/run-plans.md has what plans achieve):
// - marched shut-in: every tail row within 1 % in pressure and 2 % in
//   derivative of the same run with the equal steps continued;
// - both views: the largest derivative step away from shut-in, closure and
//   the tail's start within 2 %.
// The unit-rate view's tail scales one earlier interval per step; its
// error against continued equal steps (about 5 % in pressure at its first
// row on the tests measured, up to about 20 % further on) is the method's
// and no choice of steps within the table removes it.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "model/model.h"
#include "state/control_record.h"
#include "state/host_values.h"

namespace quenlor::plan {

// Largest ratio of one tail step's time to the previous one's.
inline constexpr double kTailRatio = 1.5;
// The equal steps reach at least this multiple of the closure time: the
// storage keeps changing for a while after closure, and a tail that starts
// inside that change is its least accurate part (on the fit example's
// test, 8 steps per injection, against a run of 32 steps per injection and
// equal steps to 16 times the closure: 0.77 psi of a 290 psi fall-off with
// the equal steps to twice the closure time, 0.24 psi to four times, 0.04
// psi to six).
inline constexpr double kClosureReach = 4.0;
// Largest table rows (the model's table holds 10000, the origin included).
inline constexpr int kMaxRows = 10000;
// The step records hold entries 0..15000.
inline constexpr int kMaxRecordEntries = 15000;
// The fewest equal fall-off periods, where the test is long enough.
inline constexpr int kMinFallOffPeriods = 4;

// The test: an injection at a constant rate, then a fall-off.
struct TestDescription {
    double injectionHours = 0.0;
    double rate = 0.0;                                 // bbl/day, times the formation volume factor
    double fallOffHours = 0.0;                         // after shut-in
    std::array<double, kParameterCount> parameters{};  // catalogue order
    std::array<double, kLayerValueCount> layer{};      // the host's order; value 9 becomes rate

    // The host's nine layer values with the rate in place.
    std::array<double, kLayerValueCount> hostLayer() const;
};

struct PlanOptions {
    // Model settings kept as they are; the plan sets the timing and the
    // numerics. Default: the shipped control file's settings.
    ControlRecord model = shippedModelSettings();
    int stepsPerInjection = 8;
    // Largest ratio of successive tail step times.
    double tailRatio = kTailRatio;
    // The unit-rate run may take about this long on the development machine
    // (the equal steps are cut to fit; a longer run is refused only by the
    // table's rows).
    double runTimeBudgetSeconds = 0.5;

    static ControlRecord shippedModelSettings();
};

// A flow period of the model's flow solution, in model time.
struct FlowPeriod {
    std::string name;
    double from;  // model time; 0 from the start
    double to;    // model time; infinity for the last
};

struct RunPlan {
    ControlRecord controls{};
    double effectiveCompressibility = 0.0;  // 1/psi
    double modelTimePerHour = 0.0;          // tD(Xf) per hour
    int rows = 0;                           // the table's rows, the origin included
    double firstRowHours = 0.0;             // one step after the start of injection
    double shutInHours = 0.0;
    double equalStepsEndHours = 0.0;
    double endHours = 0.0;
    double tailRatio = 0.0;          // ratio of successive tail step times
    double closureHours = 0.0;       // the parameter t(close)
    bool closureInsideTest = false;  // the closure falls within the planned span
    double expectedUnitRateSeconds = 0.0;
    double expectedMarchedSeconds = 0.0;
    std::vector<FlowPeriod> periodsReached;  // the flow solution's periods the span reaches
    std::vector<std::string> warnings;
};

// Throws std::invalid_argument when the test leaves the model's time base
// undefined (a non-positive duration, rate, layer value, half length or
// Young's modulus, or a non-positive effective compressibility).
RunPlan planRun(const TestDescription& test, const PlanOptions& options = {});

// The plan's controls for the same test with other parameters or layer
// values: the plan's steps (stepsPerInjection, falloffPeriods) and the
// test's hours kept, every time in the model's time base of these inputs.
// So a fit's trials and a sensitivity's variants inject for the test's
// hours and have their rows at the same hours, whatever half length,
// permeability or compressibility they try; the step structure does not
// move with them, so neither does the curve in jumps. Only when rounding
// would leave no room for the tail (the end within a rounding of the
// equal steps' end) is a fall-off period given up. Throws as planRun.
ControlRecord controlsInHours(const RunPlan& plan, const TestDescription& test);

// The flow periods of the model's flow solution for a conductivity FcD,
// in model time: bilinear flow, formation linear flow (FcD above about 2)
// and the late quarter-power period that stands where a fractured well
// reaches pseudo-radial flow.
std::vector<FlowPeriod> flowPeriods(double conductivity);

// The warning for a span that ends at endTime (model time; perHour tD(Xf)
// per hour) at or past tD(Xf) = 1, where the flow solution leaves what a
// fractured well does (docs/model.md, Validity); empty before.
std::string latePeriodWarning(double endTime, double perHour);

// The plan in a few lines: rows, span in hours, where the steps change,
// expected run times, the flow periods reached, and the warnings.
std::string describePlan(const RunPlan& plan);

// Writes the plan's control file at path: to a temporary file in the same
// folder, renamed into place. Refuses (std::runtime_error) a path that is
// a symbolic link or a folder.
void writeControlFile(const RunPlan& plan, const std::filesystem::path& path);
// The same for control values of any origin (controlsInHours).
void writeControlFile(const ControlRecord& controls, const std::filesystem::path& path);

// The model's own checks of the plan's controls for the test, with the
// grid of dataDirectory, for the unit-rate run and for the marched
// shut-in; empty when both accept them.
std::vector<ModelProblem> checkPlan(const RunPlan& plan, const TestDescription& test, const std::string& dataDirectory);

}  // namespace quenlor::plan
