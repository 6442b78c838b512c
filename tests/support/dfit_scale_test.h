// The diagnostic fracture injection test that tests and benchmarks share:
// 20 bbl pumped in 5 minutes (5760 bbl/day) into a 50 ft layer of 0.01 md,
// a fracture in rock of E = 4 Mpsi that closes after about an hour, and
// 100 hours of fall-off. Values in the catalogue's and the host's order.
#pragma once

#include <array>

namespace quenlor::testing_support {

inline constexpr std::array<double, 12> kDfitScaleParameters = {300.0,  0.0,    100.0, 30.0, 30.0, 50.0,
                                                                1000.0, 1000.0, 1.0,   2.0,  4e6,  0.25};
// k, h, rw, two values the model does not use, mu, ct, phi, qB.
inline constexpr std::array<double, 9> kDfitScaleLayer = {0.01, 50.0, 0.3, 0.0, 0.0, 1.0, 1e-5, 0.08, 5760.0};
inline constexpr double kDfitScaleInjectionHours = 5.0 / 60.0;
inline constexpr double kDfitScaleFallOffHours = 100.0;

}  // namespace quenlor::testing_support
