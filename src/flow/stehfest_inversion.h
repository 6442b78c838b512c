// The Stehfest inversion of the wellbore solution, as every inversion of
// the simulation makes it (numerics/stehfest.h has the method).
#pragma once

#include <cstdint>

#include "flow/laplace_solution.h"
#include "numerics/stehfest.h"
#include "state/model_state.h"

namespace quenlor {

InversionResult invertLaplace(const LaplaceSolutionParameters& parameters, int terms, double t, double storage,
                              StehfestTable& table, std::int32_t& claimedTerms);

}  // namespace quenlor
