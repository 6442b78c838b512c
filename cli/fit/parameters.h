// The fitted parameters: which, within what bounds, on what scale, and
// the smooth map that keeps the solver inside the bounds.
//
// Each fitted parameter is solved for in a transformed variable y: ln v
// for a log-scaled parameter, v itself for a linear one. The bounds hold
// by a smooth map from an unbounded solver variable z to y:
//   both bounds:  y = a + (b - a)(1 + sin z)/2
//   lower only:   y = a + u (sqrt(1 + z^2) - 1)     (upper only: mirrored)
//   neither:      y = u z
// with u = 1 for log scale and the start's magnitude (else 1) for linear.
// A catalogue bound of 1e30 or more is "no bound"; a lower bound of 0 is
// open on log scale.
#pragma once

#include <optional>
#include <string>

#include "inputs/model_inputs.h"

namespace quenlor {

enum class FitScale { linear, log };

struct FitParameter {
    int index = 0;  // catalogue index, 0-based
    std::string name;
    FitScale scale = FitScale::log;
    double lower = 0.0, upper = 0.0;  // bounds on the value; +-inf for none
    double start = 0.0;
};

// Catalogue values at or beyond this magnitude mean "no bound".
inline constexpr double kNoBound = 1e30;

// The parameter the user names, with its bounds (the catalogue's unless
// given) and scale (log when the bounds are not negative, span two decades
// or more and the start is positive; unless given). Throws InputError for
// an unknown name, bounds that are inverted or exclude the start, or a log
// scale for a value that is not positive.
FitParameter makeFitParameter(const Catalogue& catalogue, const std::string& name, const ModelInputs& start,
                              std::optional<double> lower, std::optional<double> upper, std::optional<FitScale> scale);

// The map between the solver's variable z and the transformed variable y.
struct FitTransform {
    FitScale scale;
    double lower, upper;  // bounds on y; +-inf for none
    double unit;
    double toY(double value) const;
    double toValue(double y) const;
    double yFromZ(double z) const;
    double zFromY(double y) const;
    double dYdZ(double z) const;
    double clamp(double y) const;
};
FitTransform fitTransform(const FitParameter& parameter);

}  // namespace quenlor
