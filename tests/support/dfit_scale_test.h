// The diagnostic fracture injection test that tests and benchmarks share:
// 20 bbl pumped in 5 minutes (5760 bbl/day) into a 50 ft layer of 0.01 md,
// a fracture in rock of E = 4 Mpsi that closes after about an hour, and
// 100 hours of fall-off; and a test in physical units with the controls
// made from it as a plan would.
#pragma once

#include <algorithm>
#include <array>

#include "model/default_case.h"
#include "state/control_record.h"
#include "state/host_values.h"

namespace quenlor::testing_support {

inline constexpr std::array<double, kParameterCount> kDfitScaleParameters = {300.0,  0.0,    100.0, 30.0, 30.0, 50.0,
                                                                             1000.0, 1000.0, 1.0,   2.0,  4e6,  0.25};
// k, h, rw, two values the model does not use, mu, ct, phi, qB.
inline constexpr std::array<double, kLayerValueCount> kDfitScaleLayer = {0.01, 50.0, 0.3,  0.0,   0.0,
                                                                         1.0,  1e-5, 0.08, 5760.0};
inline constexpr double kDfitScaleInjectionHours = 5.0 / 60.0;
inline constexpr double kDfitScaleFallOffHours = 100.0;

// A test in physical units: the layer, the parameters, and injection then
// fall-off hours; the controls are made from them as a plan would.
struct PhysicalTest {
    double parameters[kParameterCount];
    double layer[kLayerValueCount];
    double injectionHours;
    double fallOffHours;

    double effectiveCompressibility() const {
        return layer[6] + 3.0 * (1.0 - 2.0 * parameters[11]) / (parameters[10] * layer[7]);
    }
    // Model time (tD on the half length) per hour.
    double modelTimePerHour() const {
        const double xf = parameters[2];
        return 0.0002637 * layer[0] / (layer[7] * layer[5] * effectiveCompressibility() * xf * xf);
    }
    ControlRecord controls(int stepsPerInjection, int closureModel) const {
        const double duration = modelTimePerHour() * injectionHours;
        const double end = modelTimePerHour() * (injectionHours + fallOffHours);
        ControlRecord c = smallRunControls();
        c.injectionDuration = duration;
        c.firstPassStartTime = duration / stepsPerInjection;
        c.firstPassEndTime = duration;
        c.linearPassStartTime = duration / stepsPerInjection;
        c.linearPassEndTime = end;
        c.simulationEndTime = end;
        c.fractureDiffusivity = 1e5;
        c.closureWidthFraction = 1.0;
        c.stepsPerInjection = stepsPerInjection;
        // Equal steps over about the first tenth of the fall-off, at most
        // 150 injection lengths; the tail takes the rest.
        c.falloffPeriods = std::clamp(static_cast<int>(0.1 * fallOffHours / injectionHours), 4, 150);
        c.closureModel = closureModel;
        return c;
    }
};

inline PhysicalTest dfitScaleTest() {
    PhysicalTest t{};
    std::copy(kDfitScaleParameters.begin(), kDfitScaleParameters.end(), t.parameters);
    std::copy(kDfitScaleLayer.begin(), kDfitScaleLayer.end(), t.layer);
    t.injectionHours = kDfitScaleInjectionHours;
    t.fallOffHours = kDfitScaleFallOffHours;
    return t;
}

}  // namespace quenlor::testing_support
