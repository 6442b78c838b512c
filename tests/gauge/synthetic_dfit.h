// Synthetic fracture-injection tests with known answers, written as the
// gauge export a field crew would send (1-second samples, a rate column,
// gauge noise).
//
// Before closure the fall-off is Nolte's decline for alpha = 1 (or 1/2),
//   p = ISIP - m G(dt/tp),
// whose G dp/dG is the straight line m G through the origin. At closure
// (tc after the start of injection) the decline rate drops by the factor
// kappa, and after it the pressure follows a closed form whose late limit
// is one after-closure flow, with its next-order term chosen to vanish
// against Nolte's time function (so that his straight lines are exact to
// second order):
//   linear: p = p_r + (p_c - p_r) sqrt((tc + d)/(t + d)), d = -tc/3
//           (F_L = (2/pi)(tc/t)^1/2 (1 + tc/(6t) + ...));
//   radial: p = p_r + A/(t + d), d = (8/pi^2 - 1) tc
//           (F_R = (chi/4)(tc/t)(1 + (1 - chi/2) tc/t + ...)),
//   with A = 70.6 x 1440 V/(kh/mu) psi min, the line-source impulse.
// p_r (linear) or m (radial) follows from kappa and the continuity of the
// pressure at closure.
#pragma once

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

#include "welltest/diagnostics.h"

namespace quenlor::gauge::testing {

struct SyntheticDfit {
    enum class After { linear, radial };
    After after = After::linear;
    double pumpStart = 600.0;         // s after the first sample
    double injection = 600.0;         // tp, s
    double rate = 5.0;                // bbl/min
    double isip = 6000.0;             // psi
    double slope = 80.0;              // m, psi per unit G (linear case; derived in the radial case)
    double closureDt = 3000.0;        // s after shut-in
    double kappa = 1.6;               // fall of the decline rate at closure
    double khOverMu = 800.0;          // md ft/cp (radial case)
    double duration = 30.0 * 3600.0;  // s of record after shut-in
    double noise = 0.5;               // psi, standard deviation
    double friction = 250.0;          // psi lost at shut-in
    bool compliance = false;          // dp/dG falls to a minimum at closure and rises after it
    GAlpha alpha = GAlpha::linear;    // of the decline before closure
    unsigned seed = 7;
    int every = 1;  // s between samples

    double volume() const { return rate * injection / 60.0; }
    double tc() const { return injection + closureDt; }
    double closureG() const { return nolteG(closureDt / injection, alpha); }
    double delta() const {
        return after == After::linear ? -tc() / 3.0 : (8.0 / (std::numbers::pi * std::numbers::pi) - 1.0) * tc();
    }
    double impulse() const { return 70.6 * 1440.0 * volume() / khOverMu * 60.0; }                       // A in psi s
    double gradientAtClosure() const { return nolteGSlope(closureDt / injection, alpha) / injection; }  // dG/dt
    double m() const {
        if (after == After::radial)
            return kappa * impulse() / ((tc() + delta()) * (tc() + delta()) * gradientAtClosure());
        return slope;
    }
    double closurePressure() const {
        if (compliance) return isip - m() * (closureG() - 0.15 * closureG());
        return isip - m() * closureG();
    }
    double porePressure() const {
        const double before = m() * gradientAtClosure();  // -dp/dt just before closure
        if (after == After::radial) return closurePressure() - impulse() / (tc() + delta());
        return closurePressure() - 2.0 * (tc() + delta()) * before / kappa;
    }

    // Pressure at dt after shut-in, without noise.
    double fallOff(double dt) const {
        const double g = nolteG(dt / injection, alpha);
        const double gc = closureG();
        if (compliance) {
            // dp/dG = m (1 - 0.3 G/Gc) down to 0.7 m at closure, then
            // m (0.7 + 2 (G - Gc)/Gc): a minimum at closure.
            if (dt <= closureDt) return isip - m() * (g - 0.15 * g * g / gc);
            const double x = g - gc;
            return closurePressure() - m() * (0.7 * x + x * x / gc);
        }
        if (dt <= closureDt) return isip - m() * g;
        const double t = injection + dt, d = delta(), pr = porePressure(), pc = closurePressure();
        if (after == After::linear) return pr + (pc - pr) * std::sqrt((tc() + d) / (t + d));
        return pr + impulse() / (t + d);
    }

    // The export: "Date Time,Pressure (psi),Rate (bbl/min)" every `every`
    // seconds (1 by default). The pump runs from second pumpStart - 0.5 to
    // pumpStart + injection - 0.5: at 1 s the true start and stop are half
    // a sample before the first and after the last pumping sample.
    std::string csv(bool withRate = true) const {
        std::mt19937 random(seed);
        std::normal_distribution<double> gauge(0.0, noise);
        const double start = pumpStart - 0.5, stop = pumpStart + injection - 0.5;
        const double end = stop + duration;
        std::string out = withRate ? "Date Time,Pressure (psi),Rate (bbl/min)\n" : "Date Time,Pressure (psi)\n";
        out.reserve(static_cast<std::size_t>(end) * 48);
        const double initial = porePressure();
        char line[96];
        for (long i = 0; i <= static_cast<long>(end); i += every) {
            const double t = static_cast<double>(i);
            double p = 0.0, q = 0.0;
            if (t < start)
                p = initial;
            else if (t < stop) {
                // Rising to the treating pressure (ISIP plus friction).
                p = initial + (isip + friction - initial) * (1.0 - std::exp(-(t - start) / 60.0));
                q = rate;
            } else {
                p = fallOff(t - stop);
            }
            p += gauge(random);
            const long s = 36000 + i;  // 10:00:00 on 2024-03-05
            const long day = 5 + s / 86400, sod = s % 86400;
            if (withRate)
                std::snprintf(line, sizeof line, "2024-03-%02ldT%02ld:%02ld:%02ld,%.2f,%.3f\n", day, sod / 3600,
                              sod / 60 % 60, sod % 60, p, q);
            else
                std::snprintf(line, sizeof line, "2024-03-%02ldT%02ld:%02ld:%02ld,%.2f\n", day, sod / 3600,
                              sod / 60 % 60, sod % 60, p);
            out += line;
        }
        return out;
    }
};

}  // namespace quenlor::gauge::testing
