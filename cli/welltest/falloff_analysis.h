// The standard reading of a fracture-injection fall-off, before any model
// is matched: ISIP, closure, net pressure, fluid efficiency and, when the
// data reach them, the after-closure flow periods.
//
// Input: the fall-off after a known injection, thinned to log-spaced
// points (thinFallOff: the mean time and pressure of the raw samples in
// each bin, which averages the gauge's noise in linear time).
//
// Derivatives. Every derivative is the Bourdet derivative (Bourdet, Ayoub
// and Pirard 1989) of the pressure against ln dt, window `smoothingCycles`,
// carried to the other variables by the chain rule: with
// dp' = d(dp)/d ln dt, where dp = ISIP - p(dt),
//   dp/dG        = dp' / (dtD G'(dtD))   (dtD = dt/tp; Nolte 1979, 1986),
//   G dp/dG,
//   d dp/d sqrt(dt) = 2 dp' / sqrt(dt).
// None depends on the ISIP.
//
// The picks use only points past the first derivative window whose
// derivative the gauge's noise blurs by less than kDerivativeNoise: the
// noise of one sample, sigma, is estimated from the raw samples' second
// differences (1.4826 times their median absolute value over sqrt(6), for
// white noise on a smooth curve), and that of a point's derivative as
// sigma / sqrt(samples in it) / (the window in ln dt).
//
// Closure, tangent method (Nolte 1979; the line through the origin on the
// G dp/dG plot, as in Barree, Barree and Craig, "Holistic Fracture
// Diagnostics", SPE 107877, 2007): under normal leak-off G dp/dG is a
// straight line through the origin, so dp/dG is flat. The tangent point is
// the last point where dp/dG is flat (its log slope against ln G within
// kFlatSlope) and no later point lies above the line through the origin
// and it. The line's slope m is the mean dp/dG of the flat stretch ending
// there (the points within `departure` of it; the line's m is then fitted
// to their pressures, as for the ISIP). G dp/dG leaves the line
// where dp/dG, after the tangent point, first falls below (1 - departure) m;
// but the derivative's window smears a departure over a window either side
// (a closure 15 % of dt early was measured on a sharp one), so the
// departure is then located on the pressure itself, from the tangent point
// to two windows past that fall: closure is at the first of two points in
// a row at which the pressure lies above the line
// p = ISIP - m G by more than kNoiseMultiple times the larger of a
// point's noise and the stretch's own scatter about the line; the excess
// of the first two points off it, extrapolated back to zero, places the
// start of the departure.
//
// Closure, compliance method (McClure, Jung, Cramer and Sharma, "The
// Fracture-Compliance Method for Picking Closure Pressure From
// Diagnostic Fracture-Injection Tests", SPE Journal 21(4), 2016): the
// fracture's walls come into contact and the system stiffens, so dp/dG
// stops falling and rises. Its signature is an interior minimum of dp/dG
// followed by a rise of at least kComplianceRise; closure is at the
// minimum, placed by the derivative between adjacent points (half the
// window's reach: the window pulls a kinked minimum towards its gentler
// side) within four points of the smoothed one. Where the signature shows, this pick is the one used (a
// stiffening fracture bends G dp/dG upwards and the tangent has nothing to
// leave); otherwise the tangent pick is. A closure time given by the
// engineer overrides both.
//
// ISIP: the pressure at G = 0 of the straight line p = ISIP - m G drawn by
// the normal-leak-off stretch of the tangent method (fitted by least
// squares to its pressures; m is that line's slope): the early samples, disturbed by the pump's stop and friction,
// do not enter. Without such a stretch: the straight line of p against G
// over the first half log cycle of usable points (G is linear in dt early,
// as the fall-off of a fracture that leaks off is; a line against sqrt(dt)
// would bend there and overshoot), extrapolated to G = 0.
//
// Fluid efficiency (Nolte 1979): with the leak-off after shut-in
// proportional to (pi/4) G and during injection to g0 (4/3 for alpha = 1,
// pi/2 for alpha = 1/2), the fracture volume at shut-in leaks off by
// closure, so  eff = Gc / (Gc + 4 g0 / pi)  (= Gc / (Gc + 2) for alpha = 1/2).
//
// After closure, with t the time since the start of injection and tc that
// of closure:
// - Nolte's linear and radial time functions (Nolte, "Background for
//   After-Closure Analysis of Fracture Calibration Tests", SPE 39407, 1997;
//   Nolte, Maniere and Owens, "After-Closure Analysis of Fracture
//   Calibration Tests", SPE 38676, 1997):
//     F_L = (2/pi) asin(sqrt(tc/t)),   p = p_r + m_L F_L  (linear flow),
//     F_R = (1/4) ln(1 + chi tc/(t - tc)), chi = 16/pi^2,
//                                     p = p_r + m_R F_R  (radial flow),
//   kh/mu = Vi / (pi chi m_R tc) in consistent units, from the line
//   source's impulse response dp = Vi mu / (4 pi k h t) matched to
//   m_R F_R ~ m_R (chi/4) tc/t; in field units (bbl, psi, min; md ft/cp)
//   70.6 x 1440 x (pi^2/4) = 250 800, which Nolte et al. publish rounded
//   as 251 000. The check: on log-log axes F_L dp/dF_L against F_L^2 has
//   slope 1/2 in linear and 1 in radial flow.
// - Soliman's (Soliman, Craig, Bartko, Rahim and Adams, "After-Closure
//   Analysis to Determine Formation Permeability, Reservoir Pressure, and
//   Residual Fracture Properties", SPE 93419, 2005): the impulse limits
//   p = p_r + m / sqrt(t) (linear) and p = p_r + m / t (radial), with
//   kh/mu = 70.6 x 24 Vi / m = 1694.4 Vi / m (bbl, psi h); the check: the
//   log-log slope of t dp/dt against t is -1/2 and -1.
// A flow period is reported only where its check holds (the local slope
// within kSlopeTolerance of the flow's) over at least kMinimumSpan log
// cycles and kMinimumPoints points; then its line is fitted by least
// squares over exactly those points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "welltest/diagnostics.h"

namespace quenlor {

inline constexpr double kFlatSlope = 0.1;       // |d ln(dp/dG) / d ln G| of a straight G dp/dG
inline constexpr double kComplianceRise = 0.1;  // rise of dp/dG after its minimum, fraction
inline constexpr double kSlopeTolerance = 0.1;  // after-closure check slopes
inline constexpr double kMinimumSpan = 0.2;     // log cycles of a flow period
inline constexpr int kMinimumPoints = 5;
inline constexpr double kDerivativeNoise = 0.02;  // picks start where noise blurs the derivative by less
inline constexpr double kNoiseMultiple = 3.0;     // a departure from a line must exceed this many noises

// Field-unit constants derived above.
inline constexpr double kLineSourcePsi = 70.6;  // q mu / (4 pi k h) for q in bbl/day, mu cp, kh md ft
double nolteRadialConstant();                   // kh/mu = c Vi / (m_R tc): bbl, psi, minutes
double solimanRadialConstant();                 // kh/mu = c Vi / m: bbl, psi hours

double nolteLinearTime(double t, double tc);  // F_L
double nolteRadialTime(double t, double tc);  // F_R
double fluidEfficiency(double closureG, GAlpha alpha);

// Raw fall-off samples averaged in log-spaced bins of shut-in time.
struct ThinnedFallOff {
    std::vector<double> dt;            // s since shut-in, increasing
    std::vector<double> p;             // psi
    std::vector<std::size_t> samples;  // raw samples averaged into each point
    double noise = 0.0;                // psi, of one raw sample (from second differences)
};
// dt > 0 increasing; bins start at dt[0] and hold perDecade per decade.
ThinnedFallOff thinFallOff(const std::vector<double>& dt, const std::vector<double>& p, int perDecade);

struct FallOffAnalysisOptions {
    GAlpha alpha = GAlpha::linear;
    double smoothingCycles = 0.1;          // Bourdet window, log cycles of dt
    double departure = 0.05;               // tangent method: fall of dp/dG below the line
    std::optional<double> closureSeconds;  // the engineer's pick, dt since shut-in
};

struct ClosurePick {
    bool found = false;
    double dt = 0.0;  // s since shut-in
    double G = 0.0;
    double p = 0.0;    // psi
    std::string note;  // how it was found, or why not
};

struct TangentLine {
    bool found = false;
    double slope = 0.0;               // m, psi per unit G
    std::size_t first = 0, last = 0;  // the flat stretch (indices of the points)
    double isip = 0.0;                // the line's pressure at G = 0
};

struct FlowPeriod {
    bool reached = false;
    std::string check;                // what was looked for and what was seen
    double fromDt = 0.0, toDt = 0.0;  // s since shut-in
    std::size_t points = 0;
    double checkSlope = 0.0;         // the mean local slope over the period
    double porePressure = 0.0;       // psi, the line's intercept
    double slope = 0.0;              // psi per unit of the time function
    std::optional<double> khOverMu;  // md ft / cp (radial, with a known volume)
};

struct FallOffAnalysis {
    // Per thinned point.
    std::vector<double> dt, p, dp, derivative;           // dp = ISIP - p; derivative = d dp / d ln dt
    std::vector<double> g1, g05;                         // G for alpha = 1 and 1/2
    std::vector<double> dpdG1, dpdG05;                   // d dp / dG
    std::vector<double> sqrtDerivative;                  // d dp / d sqrt(dt), psi/sqrt(s)
    std::vector<double> flowTimeLinear, flowTimeRadial;  // F_L, F_R after closure, else 0
    std::vector<std::size_t> samples;
    double injectionSeconds = 0.0;
    GAlpha alpha = GAlpha::linear;
    double smoothingCycles = 0.1;
    std::size_t firstUsable = 0;  // first point whose derivative the picks trust
    double noise = 0.0;           // psi, of one raw sample

    double isip = 0.0;
    std::string isipMethod;
    TangentLine tangent;
    ClosurePick tangentClosure, complianceClosure, closure;  // closure: the one used
    std::string closureChoice;
    std::optional<double> netPressure;  // ISIP - closure pressure
    std::optional<double> efficiency;
    FlowPeriod nolteLinear, nolteRadial, solimanLinear, solimanRadial;
    std::vector<std::string> warnings;

    // Whether the gauge's noise blurs the derivative at point i by more than
    // kDerivativeNoise, for a window of windowFraction of the smoothing.
    bool blurred(std::size_t i, double windowFraction) const;
    const std::vector<double>& g() const { return alpha == GAlpha::linear ? g1 : g05; }
    const std::vector<double>& dpdG() const { return alpha == GAlpha::linear ? dpdG1 : dpdG05; }
};

// volumeBbl, when known, gives kh/mu from the radial-flow lines.
FallOffAnalysis analyseFallOff(const ThinnedFallOff& fallOff, double injectionSeconds, std::optional<double> volumeBbl,
                               const FallOffAnalysisOptions& options);

}  // namespace quenlor
