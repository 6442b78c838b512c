// The documented default case: a diagnostic fracture injection test
// (DFIT) at the scale an engineer runs one, 20 bbl of water pumped in 5
// minutes into a tight sand, then four days of fall-off. The layer is what
// the host passes (the nine layer values, the fourth and fifth unused);
// the twelve parameters are the fracture of that test; the test itself is
// the injection's hours and rate and the fall-off's hours, from which the
// command plans its run and of which the shipped control file is the
// plan. docs/default-data.md says why each value was chosen.
//
// The parameters differ from the catalogue's defaults (model/catalogue.h),
// which are what the exported functions report to a host and stay as they
// are; the command starts from this case and says so.
//
// Beside it, the small run: control values that make a whole response
// (injection, equal-step fall-off and tail) in a few milliseconds, for the
// tests, the fuzzers and the benchmarks that need many runs.
#pragma once

#include "state/control_record.h"
#include "state/host_values.h"

namespace quenlor {

struct DefaultLayer {
    static constexpr double permeability = 0.05;          // md
    static constexpr double thickness = 50.0;             // ft
    static constexpr double wellRadius = 0.3;             // ft
    static constexpr double viscosity = 1.0;              // cp
    static constexpr double totalCompressibility = 1e-5;  // 1/psi
    static constexpr double porosity = 0.08;              // fraction
    static constexpr double rateFactor = 5760.0;          // bbl/day (rate x formation volume factor): 4 bbl/min
};

// The host's nine layer values in order.
inline constexpr double kDefaultLayerValues[kLayerValueCount] = {DefaultLayer::permeability,
                                                                 DefaultLayer::thickness,
                                                                 DefaultLayer::wellRadius,
                                                                 0.0,
                                                                 0.0,
                                                                 DefaultLayer::viscosity,
                                                                 DefaultLayer::totalCompressibility,
                                                                 DefaultLayer::porosity,
                                                                 DefaultLayer::rateFactor};

// The fracture of the default case, in catalogue order.
inline constexpr double kDefaultCaseParameters[kParameterCount] = {
    230.0,  // Vw, bbl: 10,000 ft of 5-1/2 in. casing
    0.0,    // face skin
    100.0,  // Xf, ft
    30.0,   // hf1, ft: 5 ft into the upper barrier of the 50 ft sand
    30.0,   // hf2, ft: and 5 ft into the lower
    50.0,   // FcD: an unpropped fracture in a tight rock
    400.0,  // S1, psi
    400.0,  // S2, psi
    1.0,    // t(close), hours from the start of injection
    0.001,  // shrinkage delay: the smallest the model resolves
    4.0e6,  // Young's modulus, psi
    0.25,   // Poisson's ratio
};

// The test of the default case: 20 bbl in 5 minutes, then 96 hours shut in.
struct DefaultTest {
    static constexpr double injectionHours = 5.0 / 60.0;
    static constexpr double rate = DefaultLayer::rateFactor;  // bbl/day
    static constexpr double fallOffHours = 96.0;
};

// The small run: closure by pressure, 20 calibration steps, 12 injection
// steps, 2 fall-off periods and 12 tail steps, 1 + 12 (2 + 2) = 49 rows; the
// injection lasts 0.01 and the run ends at 1 (model time).
inline ControlRecord smallRunControls() {
    ControlRecord c{};
    c.firstPassStartTime = 1e-4;
    c.firstPassEndTime = 0.1;
    c.fractureDiffusivity = 1000.0;
    c.e1CorrectionWeight = 0.0;
    c.injectionDuration = 0.01;
    c.linearPassStartTime = 1e-4;
    c.linearPassEndTime = 0.1;
    c.storageProductFactor = 1.0;
    c.fractureStorageFactor = 1.0;
    c.closedFractureCompliance = -20.0;
    c.closureWidthFraction = 0.5;
    c.simulationEndTime = 1.0;
    c.stehfestTerms = 12;
    c.passCount = 1;
    c.timeStepCount = 20;
    c.timeSpacingMode = kEqualStepsCode;
    c.falloffPeriods = 2;
    c.stepsPerInjection = 12;
    c.closureModel = kClosureByPressureCode;
    return c;
}

}  // namespace quenlor
