#include "flow/stehfest_inversion.h"

namespace quenlor {

InversionResult invertLaplace(const LaplaceSolutionParameters& parameters, int terms, double t, double storage,
                              StehfestTable& table, std::int32_t& claimedTerms) {
    static_assert(kMaxSolutionBatch >= kMaxStehfestTerms);
    return invertTransformBatch([&parameters](const double* s, double* out,
                                              int count) { laplaceWellboreSolutionBatch(parameters, s, out, count); },
                                terms, t, storage, table, claimedTerms);
}

}  // namespace quenlor
