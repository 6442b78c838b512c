// Numerical constants of the model: unit factors and the floors that
// guard its divisions, logarithms and powers. The widened single-precision
// tolerances are in numerics/widened_constants.h.
#pragma once

#include "numerics/widened_constants.h"

namespace quenlor {

// Plain double constants.
inline constexpr double kDarcyTimeFactor = 0.0002637;  // tD = 0.0002637 k t / (phi mu ce L^2), t in hours
inline constexpr double kCubicFeetPerBarrel = 5.614583;
inline constexpr double kLogFloor = 1e-30;  // floor of sweep outputs before ln, and of square roots
inline constexpr double kDivisionFloor = 1e-20;
inline constexpr double kArgumentFloor = 1e-15;
inline constexpr double kGridSpacing = 0.025;

}  // namespace quenlor
