#include "fit/parameters.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "errors.h"

namespace quenlor {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string formatValue(double v) { return fmt::format("{}", v); }

}  // namespace

FitParameter makeFitParameter(const Catalogue& catalogue, const std::string& name, const ModelInputs& start,
                              std::optional<double> lower, std::optional<double> upper, std::optional<FitScale> scale) {
    const int index = requireParameter(catalogue, name);
    const CatalogueInfo& e = catalogue[index];
    FitParameter p;
    p.index = index;
    p.name = e.shortName;
    p.start = start.parameters[index];
    const auto bound = [](double v, double none) { return std::fabs(v) >= kNoBound ? none : v; };
    p.lower = lower ? *lower : bound(e.minimum, -kInfinity);
    p.upper = upper ? *upper : bound(e.maximum, kInfinity);
    if (!(p.lower < p.upper))
        throw InputError(fmt::format("the bounds of {} are {} to {}; the lower must be below the upper", p.name,
                                     formatValue(p.lower), formatValue(p.upper)));
    if (p.start < p.lower || p.start > p.upper)
        throw InputError(
            fmt::format("the start value of {}, {}, lies outside its bounds {} to {} (set the start "
                        "with -p {}=VALUE or widen the bounds with --bounds {}=LOW:HIGH)",
                        p.name, formatValue(p.start), formatValue(p.lower), formatValue(p.upper), p.name, p.name));
    if (scale) {
        p.scale = *scale;
    } else {
        const bool spansDecades = p.lower >= 0.0 && (p.lower == 0.0 || p.upper >= 100.0 * p.lower);
        p.scale = spansDecades && p.start > 0.0 ? FitScale::log : FitScale::linear;
    }
    if (p.scale == FitScale::log && !(p.start > 0.0 && p.lower >= 0.0))
        throw InputError(
            fmt::format("{} cannot be fitted on a log scale from {} with bounds {} to {}: the start and "
                        "the bounds must not be negative, the start above 0 (use --scale {}=linear)",
                        p.name, formatValue(p.start), formatValue(p.lower), formatValue(p.upper), p.name));
    return p;
}

FitTransform fitTransform(const FitParameter& p) {
    FitTransform t{};
    t.scale = p.scale;
    if (p.scale == FitScale::log) {
        t.lower = p.lower > 0.0 ? std::log(p.lower) : -kInfinity;
        t.upper = std::isfinite(p.upper) ? std::log(p.upper) : kInfinity;
        t.unit = 1.0;
    } else {
        t.lower = p.lower;
        t.upper = p.upper;
        t.unit = p.start != 0.0 ? std::fabs(p.start) : 1.0;
    }
    return t;
}

double FitTransform::toY(double value) const { return scale == FitScale::log ? std::log(value) : value; }
double FitTransform::toValue(double y) const { return scale == FitScale::log ? std::exp(y) : y; }
double FitTransform::clamp(double y) const { return std::min(std::max(y, lower), upper); }

double FitTransform::yFromZ(double z) const {
    const bool lo = std::isfinite(lower), hi = std::isfinite(upper);
    if (lo && hi) return lower + (upper - lower) * 0.5 * (1.0 + std::sin(z));
    if (lo) return lower + unit * (std::sqrt(1.0 + z * z) - 1.0);
    if (hi) return upper - unit * (std::sqrt(1.0 + z * z) - 1.0);
    return unit * z;
}

double FitTransform::zFromY(double y) const {
    const bool lo = std::isfinite(lower), hi = std::isfinite(upper);
    if (lo && hi) return std::asin(std::clamp(2.0 * (y - lower) / (upper - lower) - 1.0, -1.0, 1.0));
    if (lo || hi) {
        const double a = (lo ? y - lower : upper - y) / unit + 1.0;
        return std::sqrt(std::max(a * a - 1.0, 0.0));
    }
    return y / unit;
}

double FitTransform::dYdZ(double z) const {
    const bool lo = std::isfinite(lower), hi = std::isfinite(upper);
    if (lo && hi) return (upper - lower) * 0.5 * std::cos(z);
    if (lo) return unit * z / std::sqrt(1.0 + z * z);
    if (hi) return -unit * z / std::sqrt(1.0 + z * z);
    return unit;
}

}  // namespace quenlor
