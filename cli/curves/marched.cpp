#include "curves/marched.h"

#include <algorithm>
#include <cmath>

#include "inputs/units.h"

namespace quenlor {

namespace {

constexpr int kHeight1Index = 3;
constexpr int kHeight2Index = 4;

// The parabola through (x0, y0), (x1, y1), (x2, y2), at x.
double lagrange(double x, double x0, double x1, double x2, double y0, double y1, double y2) {
    return y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) + y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
           y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

}  // namespace

double psiPerRowValue(const ModelInputs& inputs) {
    const double fractureHeight = inputs.parameters[kHeight1Index] + inputs.parameters[kHeight2Index];
    const double h = inputs.layer[kThickness];
    const UnitConversions units(inputs);
    return units.psi(fractureHeight < h ? h / fractureHeight : 1.0);
}

MarchedTest marchedTest(const Model& model, const ModelInputs& inputs) {
    MarchedTest test;
    const RunSummary run = model.summary();
    const int steps = model.controls().stepsPerInjection;
    const std::span<const double> times = model.rowTimes();
    const std::span<const double> values = model.rowValues();
    if (run.mode != RunMode::marchedShutIn || steps < 1 || static_cast<int>(times.size()) < steps + 2) return test;
    const UnitConversions units(inputs);
    const double psiPerValue = psiPerRowValue(inputs);
    for (std::size_t i = 1; i < times.size(); ++i) {
        test.hours.push_back(units.hoursFromModelTime(times[i]));
        test.psi.push_back(values[i] * psiPerValue);
    }
    test.shutInRow = static_cast<std::size_t>(steps) - 1;
    test.shutInHours = test.hours[test.shutInRow];
    for (std::size_t i = test.shutInRow + 1; i < test.hours.size(); ++i) {
        test.fallOffHours.push_back(test.hours[i] - test.shutInHours);
        test.fallOffPsi.push_back(test.psi[test.shutInRow] - test.psi[i]);
    }
    return test;
}

std::vector<double> marchedFallOff(const MarchedTest& test, const std::vector<double>& shutInHours, int* pastLastRow) {
    const std::vector<double>& x = test.fallOffHours;
    const std::vector<double>& y = test.fallOffPsi;
    std::vector<double> out;
    out.reserve(shutInHours.size());
    if (x.size() < 3) {
        out.assign(shutInHours.size(), 0.0);
        return out;
    }
    for (double dt : shutInHours) {
        if (dt >= x.back()) {
            if (dt > x.back() && pastLastRow) ++*pastLastRow;
            out.push_back(y.back());
            continue;
        }
        if (dt <= x[1]) {
            // From shut-in, where the change is 0, linear in time.
            out.push_back(lagrange(dt, 0.0, x[0], x[1], 0.0, y[0], y[1]));
            continue;
        }
        // The nearest three rows around dt, in ln dt.
        const std::size_t j = static_cast<std::size_t>(std::lower_bound(x.begin(), x.end(), dt) - x.begin());
        std::size_t m = j;  // the middle row
        if (m + 1 >= x.size())
            m = x.size() - 2;
        else if (std::log(x[m] / dt) > std::log(dt / x[m - 1]))
            m = m - 1;
        if (m < 1) m = 1;
        out.push_back(
            lagrange(std::log(dt), std::log(x[m - 1]), std::log(x[m]), std::log(x[m + 1]), y[m - 1], y[m], y[m + 1]));
    }
    return out;
}

}  // namespace quenlor
