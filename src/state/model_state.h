// The model's whole state: one fixed-size record.
//
// Everything the model knows lives here: the host's parameters and layer
// values, the control record and lookup grid read from the data files, the
// derived dimensionless groups, the working values of the simulation, the
// response table the host's solution requests interpolate, and the few
// values that outlive a run (the Stehfest weights and the held lookup
// result). Procedures take the record explicitly; the exported layer owns
// the single process-wide instance. Nothing in it is allocated at run time.
//
// Units are oilfield units (md, ft, cp, 1/psi, psi, hours, bbl, bbl/day);
// dimensionless times of the simulation are based on the fracture half
// length, dimensionless pressures on min(fracture height, thickness).
//
// A value-initialised record (ModelState{} or make_unique<ModelState>())
// is the state at load: numbers zero, texts blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numerics/stehfest.h"
#include "state/control_record.h"
#include "state/evaluation_probe.h"
#include "state/host_values.h"

namespace quenlor {

inline constexpr int kTableCapacity = 10000;    // rows, the origin row included
inline constexpr int kRecordLastIndex = 15000;  // step records hold entries 0..15000
inline constexpr int kGridSize = 201;
inline constexpr int kKeptGridBytes = 1 << 20;  // a grid file of 201 x 201 numbers in 25 characters each fits

// A blank-padded text of fixed length, as the model keeps its texts.
template <int N>
struct BlankText {
    char chars[N];
    BlankText() { std::memset(chars, ' ', N); }
    // Length without trailing blanks.
    int trimmedLength() const {
        int n = N;
        while (n > 0 && chars[n - 1] == ' ') --n;
        return n;
    }
};

// The twelve model parameters in catalogue order.
struct ModelParameters {
    double wellboreVolume;    // bbl
    double fractureFaceSkin;  // -
    double halfLength;        // ft
    double height1;           // ft
    double height2;           // ft
    double conductivity;      // - (FcD)
    double stressContrast1;   // psi
    double stressContrast2;   // psi
    double closureTime;       // hours
    double shrinkageDelay;    // - (dimensionless pressure span)
    double youngModulus;      // psi
    double poissonRatio;      // -
};

// The used layer values of the host (values 4 and 5 are ignored).
struct LayerProperties {
    double permeability;          // md
    double thickness;             // ft
    double wellRadius;            // ft
    double viscosity;             // cp
    double totalCompressibility;  // 1/psi
    double porosity;              // fraction
    double rateFactor;            // bbl/day, rate times formation volume factor
};

// Apparent face skin on a 0.025 grid of 2/FcD (first axis) and |skin|.
struct LookupGrid {
    double values[kGridSize][kGridSize];
    // T(a, b), 1-based as the file and the formulas count.
    double& at(int a, int b) { return values[a - 1][b - 1]; }
    double at(int a, int b) const { return values[a - 1][b - 1]; }
};

// A grid file's bytes, kept so that an unchanged file need not be parsed
// again.
struct KeptGridBytes {
    unsigned char bytes[kKeptGridBytes];
    std::size_t length;
    bool parsed;
};

// The simulated response: rows 1..count, row 1 the origin (0, 0).
struct ResponseTable {
    std::int32_t count;
    double time[kTableCapacity + 1];   // index 0 unused
    double value[kTableCapacity + 1];  // index 0 unused
    // Whether rows 2..count are in strictly increasing time (kept by
    // appendRow), so that a lookup may search by bisection.
    bool timesIncreasing;
};

// Dimensionless groups of the set-up.
struct DerivedGroups {
    double stressContrastRatio;
    double dimensionlessStressContrast;
    double dimensionlessClosureTime;
    double effectiveShrinkageDelay;
    double equilibriumPressureRatio1;
    double equilibriumPressureRatio2;
    double dimensionlessFractureStorage;
    double dimensionlessWellboreStorage;
    double scaledFractureStorage;
    double apparentSkin;
};

// The five inputs of the Laplace-space wellbore solution.
struct LaplaceSolutionParameters {
    double conductivity;
    double fractureDiffusivity;
    double faceSkinFactor;
    double e1CorrectionWeight;
    double e1ArgumentScale;
};

// Power-law and straight-line fits of the calibration sweeps.
struct SweepFits {
    double pressureFitScale, pressureFitExponent;
    double storagePressureFitScale, storagePressureFitExponent;
    double pressureDerivativeFitScale, pressureDerivativeFitExponent;
    double storageDerivativeFitIntercept, storageDerivativeFitSlope;
    double fallOffPressureFitScale, fallOffPressureFitExponent;
    double fallOffDerivativeFitScale, fallOffDerivativeFitExponent;
    double lastSweepStoragePressure;
};

// Working values of the marches.
struct MarchState {
    double currentTime;
    double timeStep;
    double timeRecord[kRecordLastIndex + 1];
    double pressureRecord[kRecordLastIndex + 1];
    std::int32_t recordCount;
    double stepPressure;
    double stepStoragePressure;
    double pressureOffset;
    double stepStorage;
    double extrapolatedPressure;
    double historySum;
    double timeSinceShutIn;
    double earlyInjectionIntegral;
    double mainInjectionIntegral;
    double lateInjectionIntegral;
    double quadratureTolerance;
    double firstTermMemory;
    double tailCorrection;
};

// Working values of the marched shut-in (simulation/shut_in_march.h):
// injection at unit rate, then shut-in, with the fracture's storage
// convolved in time as its change from a reference storage.
struct ShutInMarchState {
    // Reference storages are the open storage divided by 4^level; the unit-
    // rate response with the reference storage at j times the equal step is
    // kept for the open level (slot 0) and the last other levels used.
    static constexpr int kMaxLevel = 16;
    static constexpr int kResponseSlots = 3;
    double time[kRecordLastIndex + 1];      // entry n: time of step n; entry 0 the start of injection
    double pressure[kRecordLastIndex + 1];  // the wellbore pressure of step n
    // The constant open-storage injection and shut-in at step n.
    double linearPressure[kRecordLastIndex + 1];
    // Interval k's storage (from t_{k-1} to t_k), fixed when it is marched.
    double storage[kRecordLastIndex + 1];
    double response[kResponseSlots][kRecordLastIndex + 1];
    std::int32_t responseLevel[kResponseSlots];  // -1: empty
    std::int32_t responseUse[kResponseSlots];    // step that last used the slot
    // The reference response at t_n - t_k for the current tail step n.
    double tailKernel[kRecordLastIndex + 1];
    double openStorage;                 // the open fracture's storage with the wellbore's
    double closurePressure;             // the wellbore pressure at the closure time
    std::int32_t firstChangedInterval;  // the first interval whose storage is not the open one (0: none yet)
    std::int32_t recordCount;
};

// Section areas of the closed fracture's storage on a uniform grid of net
// pressures (over S2) from the area floor to the closure-start net
// pressure, for the marched shut-in (fracture/area_grid.h): each node's
// area and the branches its evaluation took, evaluated on first need
// within a run.
struct SectionAreaGrid {
    static constexpr int kMaxPanels = 400;
    bool ready;           // laid out for this run
    std::int32_t panels;  // 0: too short a range to interpolate over
    double low, high;     // net pressures of the first and last node
    double area[kMaxPanels + 1];
    std::int32_t branches[kMaxPanels + 1];  // -1: not evaluated
};

// Parameters of the crack-opening kernel, set before each section integral.
struct KernelParameters {
    double kernelPosition;
    double kernelPositionSign;
    double kernelSideSign;
};

// Values the simulation keeps so that it need not compute them again.
// Every kept value is the very double a fresh evaluation would give: an
// entry is used only when all its inputs are equal to the ones it was
// computed from.
struct ReuseMemo {
    // Storage-weighted pressure change W_k dp_k of record interval k with
    // closure by pressure after the closure time, when W_k depends only on
    // the interval's two pressures and the closure reference pressure.
    // Entries 1..weightedChangeCount are kept, made with the reference
    // pressure weightedChangeReference; a kept entry is used while its two
    // pressures (changeLow, changeHigh) are the interval's. Later entries
    // hold the values of the step being summed (before closure and with
    // closure by time, when nothing is kept).
    double changeLow[kRecordLastIndex + 1];
    double changeHigh[kRecordLastIndex + 1];
    double changeValue[kRecordLastIndex + 1];
    int weightedChangeCount;
    double weightedChangeReference;
    // A fitted law's power x^lagExponent at each lag j between a step and
    // an earlier record entry, with its argument x: on equal steps the same
    // lag mostly gives the same argument at every step. Lag j lies at
    // entry kRecordLastIndex - j, so that the lags of a step's intervals,
    // taken in the order of the intervals, lie at increasing addresses.
    // Every entry holds the power of its argument for lagExponent (a new
    // exponent refills the table with 0 and 0^exponent); lagPowersReady
    // tells that the table has been filled once.
    double lagArgument[kRecordLastIndex + 1];
    double lagValue[kRecordLastIndex + 1];
    double lagExponent;
    bool lagPowersReady;
    // Section areas at the closure-start net pressure P0 (and P0 +- h).
    struct ClosureStartAreas {
        double p0;
        double ratio;
        double equilibrium1;
        double below, above, centre;
        bool valid;
    } closureStart;
    // The last few section areas evaluated (once the net pressure has
    // fallen to its floor, every evaluation asks for the same three).
    struct SectionArea {
        double pn;
        double ratio;
        double equilibrium1;
        double area;
        bool valid;
    };
    static constexpr int kRecentAreas = 6;
    SectionArea recentAreas[kRecentAreas];
    int nextRecentArea;
    // The grid file's bytes as last read in full and parsed without a
    // problem; while `parsed` is set, the state's gridScratch holds their
    // values (datafiles/lookup_grid.h).
    KeptGridBytes gridBytes;
};

struct ModelState {
    BlankText<kDllPathLength> dllPath;
    BlankText<kWorkingPathLength> workingPath;
    ModelParameters parameters;
    LayerProperties layer;
    double effectiveCompressibility;
    ControlRecord control;
    // Control values given in memory instead of the control file (never by
    // the host: its runs always read the file).
    ControlRecord heldControls;
    bool controlsHeld;
    LookupGrid grid;
    LookupGrid gridScratch;  // a grid being read, kept until it is complete
    ResponseTable table;
    double heldResult;
    DerivedGroups derived;
    LaplaceSolutionParameters laplace;
    StehfestTable stehfest;
    SweepFits fits;
    MarchState march;
    KernelParameters kernel;
    double pinnedTipRatio;
    bool pinnedTipRatioDerived;  // cleared at the start of every run
    ReuseMemo memo;
    // Turns every reuse of earlier results off: the plain evaluation, for
    // checking that reuse changes no result.
    bool reuseDisabled;
    // Runs march the shut-in instead of the host's unit-rate passes (never
    // set by the host: its runs give the unit-rate response).
    bool marchedShutIn;
    ShutInMarchState shutIn;
    SectionAreaGrid areaGrid;
    // The marched shut-in evaluates every section area of its storage
    // instead of interpolating them (for checking the interpolation; never
    // set by the model object).
    bool marchedAreasEvaluated;
    // Told of the run's costly evaluations when set (benchmarks only).
    EvaluationProbe* probe;
};

}  // namespace quenlor
