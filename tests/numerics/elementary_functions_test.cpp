#include "numerics/elementary_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "numerics/processor_features.h"

namespace quenlor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// SplitMix64 with a fixed seed: the same points on every platform.
class PointSource {
public:
    explicit PointSource(std::uint64_t seed) : state_(seed) {}
    std::uint64_t bits() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(bits() >> 11) * 0x1p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // A double with a uniformly drawn binary exponent in [lo, hi) and mantissa.
    double binade(int lo, int hi) {
        const int exponent = lo + static_cast<int>(bits() % static_cast<std::uint64_t>(hi - lo)) + 1023;
        const auto e = static_cast<std::uint64_t>(exponent);
        return std::bit_cast<double>((e << 52) | (bits() >> 12));
    }
    double sign() { return (bits() >> 63) ? -1.0 : 1.0; }

private:
    std::uint64_t state_;
};

// |got - exact| in units of the last place of the double nearest exact.
long double ulpsOff(double got, long double exact) {
    if (std::isnan(exact)) return std::isnan(got) ? 0.0L : 1e30L;
    if (std::isinf(static_cast<double>(exact)) || std::isinf(got)) {
        return got == static_cast<double>(exact) ? 0.0L : 1e30L;
    }
    const long double magnitude = std::fabs(exact);
    long double ulp = 0x1p-1074L;
    if (magnitude >= 0x1p-1022L) {
        int e = 0;
        std::frexp(magnitude, &e);  // magnitude = f 2^e, f in [1/2, 1)
        ulp = std::ldexp(1.0L, e - 53);
    }
    return std::fabs(static_cast<long double>(got) - exact) / ulp;
}

constexpr int kPointsPerRange = 100000;

struct Range {
    const char* what;
    double (*function)(double);
    long double (*reference)(long double);
    double (*draw)(PointSource&);
    double maxUlps;
};

void expectWithin(const Range& range) {
    PointSource points(0x5EED);
    long double worst = 0.0L;
    double worstAt = 0.0;
    for (int i = 0; i < kPointsPerRange; ++i) {
        const double x = range.draw(points);
        const long double e = ulpsOff(range.function(x), range.reference(x));
        if (e > worst) {
            worst = e;
            worstAt = x;
        }
    }
    EXPECT_LE(worst, range.maxUlps) << range.what << ": worst at x = " << std::hexfloat << worstAt;
}

long double expL(long double v) { return std::exp(v); }
long double logL(long double v) { return std::log(v); }
long double tanhL(long double v) { return std::tanh(v); }
long double atanL(long double v) { return std::atan(v); }
long double acosL(long double v) { return std::acos(v); }
long double sinL(long double v) { return std::sin(v); }
long double cosL(long double v) { return std::cos(v); }

// Within 1e-6 of k pi/2 for k < 60000.
double nextToQuarterTurn(PointSource& p) {
    return static_cast<double>(p.bits() % 60000) * 1.5707963267948966 + p.uniform(-1e-6, 1e-6);
}

// Bounds: the maxima measured on 4 million points per range (see
// elementary_functions.h) plus a little; results in the subnormal range are
// rounded twice and are held to 1 ulp.
TEST(PortableElementaryFunctions, ExpLogTanhAtanStayWithinTheirBoundsOfLongDoubleReferences) {
    const Range ranges[] = {
        {"exp, normal results", portableExp, expL, [](PointSource& p) { return p.uniform(-708.39, 709.78); }, 0.55},
        {"exp near 0", portableExp, expL, [](PointSource& p) { return p.uniform(-1.0, 1.0); }, 0.55},
        {"exp, subnormal results", portableExp, expL, [](PointSource& p) { return p.uniform(-745.13, -708.4); }, 1.0},
        {"log, any positive double", portableLog, logL, [](PointSource& p) { return p.binade(-1074, 1024); }, 0.55},
        {"log, subnormals", portableLog, logL,
         [](PointSource& p) { return std::bit_cast<double>((p.bits() >> 12) | 1); }, 0.55},
        {"log on [1/2, 2]", portableLog, logL, [](PointSource& p) { return p.uniform(0.5, 2.0); }, 0.55},
        {"log near 1", portableLog, logL, [](PointSource& p) { return 1.0 + p.uniform(-0x1p-20, 0x1p-20); }, 0.55},
        {"tanh on [-20, 20]", portableTanh, tanhL, [](PointSource& p) { return p.uniform(-20.0, 20.0); }, 0.6},
        {"tanh on [-0.08, 0.08]", portableTanh, tanhL, [](PointSource& p) { return p.uniform(-0.08, 0.08); }, 0.6},
        {"atan on [-1, 1]", portableAtan, atanL, [](PointSource& p) { return p.uniform(-1.0, 1.0); }, 0.55},
        {"atan, |x| in [2^-30, 2^70)", portableAtan, atanL, [](PointSource& p) { return p.sign() * p.binade(-30, 70); },
         0.55},
    };
    for (const Range& r : ranges) expectWithin(r);
}

// MinGW's long double acosl, sinl and cosl (x87 instructions with a short pi
// in the argument reduction) and powl are off by up to millions of ulps on
// some of these points, so they cannot serve as references there; the
// Linux runs check these ranges.
#if defined(__MINGW32__)
#define SKIP_WITHOUT_TRUSTED_LONG_DOUBLE() \
    GTEST_SKIP() << "MinGW's long double acos, sin, cos and pow are not accurate enough to be references"
#else
#define SKIP_WITHOUT_TRUSTED_LONG_DOUBLE() static_cast<void>(0)
#endif

TEST(PortableElementaryFunctions, AcosSinCosStayWithinTheirBoundsOfLongDoubleReferences) {
    SKIP_WITHOUT_TRUSTED_LONG_DOUBLE();
    const Range ranges[] = {
        {"acos on [-1, 1]", portableAcos, acosL, [](PointSource& p) { return p.uniform(-1.0, 1.0); }, 0.75},
        {"acos near +-1", portableAcos, acosL,
         [](PointSource& p) { return p.sign() * (1.0 - std::ldexp(p.unit(), -static_cast<int>(p.bits() % 50))); },
         0.75},
        {"sin on [-pi, pi]", portableSin, sinL, [](PointSource& p) { return p.uniform(-3.2, 3.2); }, 0.9},
        {"cos on [-pi, pi]", portableCos, cosL, [](PointSource& p) { return p.uniform(-3.2, 3.2); }, 0.9},
        {"sin on [-1e5, 1e5]", portableSin, sinL, [](PointSource& p) { return p.uniform(-1e5, 1e5); }, 0.9},
        {"cos on [-1e5, 1e5]", portableCos, cosL, [](PointSource& p) { return p.uniform(-1e5, 1e5); }, 0.9},
        {"sin next to multiples of pi/2", portableSin, sinL, nextToQuarterTurn, 0.9},
        {"cos next to multiples of pi/2", portableCos, cosL, nextToQuarterTurn, 0.9},
        {"sin, |x| in [2^17, 2^1024)", portableSin, sinL, [](PointSource& p) { return p.sign() * p.binade(17, 1024); },
         0.9},
        {"cos, |x| in [2^17, 2^1024)", portableCos, cosL, [](PointSource& p) { return p.sign() * p.binade(17, 1024); },
         0.9},
    };
    for (const Range& r : ranges) expectWithin(r);
}

struct PowRange {
    const char* what;
    void (*draw)(PointSource&, double& x, double& y);
    double maxUlps;
};

TEST(PortableElementaryFunctions, PowStaysWithinItsBoundOfLongDoubleReferences) {
    SKIP_WITHOUT_TRUSTED_LONG_DOUBLE();
    const PowRange ranges[] = {
        {"|y ln x| up to 700",
         [](PointSource& p, double& x, double& y) {
             x = p.binade(-1000, 1000);
             y = static_cast<double>(p.uniform(-700.0, 700.0) / std::log(static_cast<long double>(x)));
         },
         0.55},
        {"x in [1e-6, 1e6], y in [-3, 3]",
         [](PointSource& p, double& x, double& y) {
             x = p.binade(-20, 20);
             y = p.uniform(-3.0, 3.0);
         },
         0.55},
        {"x next to 1, |y ln x| up to 700",
         [](PointSource& p, double& x, double& y) {
             x = 1.0 + p.uniform(-1e-6, 1e-6);
             y = static_cast<double>(p.uniform(-700.0, 700.0) / std::log(static_cast<long double>(x)));
         },
         0.55},
        {"negative x, integer y",
         [](PointSource& p, double& x, double& y) {
             x = -p.uniform(0.01, 100.0);
             y = static_cast<double>(static_cast<int>(p.bits() % 301) - 150);
         },
         0.55},
        {"subnormal results",
         [](PointSource& p, double& x, double& y) {
             x = p.binade(-10, 10);
             y = static_cast<double>(p.uniform(-745.0, -708.5) / std::log(static_cast<long double>(x)));
         },
         1.0},
    };
    for (const PowRange& r : ranges) {
        PointSource points(0xB0B);
        long double worst = 0.0L;
        double worstX = 0.0;
        double worstY = 0.0;
        for (int i = 0; i < kPointsPerRange; ++i) {
            double x = 0.0;
            double y = 0.0;
            r.draw(points, x, y);
            if (x == 1.0) continue;
            const long double exact = std::pow(static_cast<long double>(x), static_cast<long double>(y));
            const long double e = ulpsOff(portablePow(x, y), exact);
            if (e > worst) {
                worst = e;
                worstX = x;
                worstY = y;
            }
        }
        EXPECT_LE(worst, r.maxUlps) << r.what << ": worst at x = " << std::hexfloat << worstX << ", y = " << worstY;
    }
}

bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);  // tells -0 from +0
}

// Exact results (bit for bit, the sign of zero included) where the value is
// a representable number, a threshold of the format or a rounding of a
// known constant.
TEST(PortableElementaryFunctions, SpecialAndExactValues) {
    const double pi = std::bit_cast<double>(0x400921FB54442D18ull);      // nearest pi
    const double halfPi = std::bit_cast<double>(0x3FF921FB54442D18ull);  // nearest pi/2
    struct Case {
        const char* what;
        double got;
        double expected;
    };
    const Case cases[] = {
        {"exp(0)", portableExp(0.0), 1.0},
        {"exp(-0)", portableExp(-0.0), 1.0},
        {"exp(1)", portableExp(1.0), 2.718281828459045},  // nearest e
        {"exp(NaN)", portableExp(kNaN), kNaN},
        {"exp(+inf)", portableExp(kInf), kInf},
        {"exp(-inf)", portableExp(-kInf), 0.0},
        {"exp(709.79) overflows", portableExp(709.79), kInf},
        {"exp(ln 2^-1074 - 0.56) rounds up to 2^-1074", portableExp(-745.0), kTiny},
        {"exp(ln 2^-1074 - 1.06) rounds to 0", portableExp(-745.5), 0.0},
        {"exp(1e-300)", portableExp(1e-300), 1.0},
        {"log(1)", portableLog(1.0), 0.0},
        {"log(2)", portableLog(2.0), 0.6931471805599453},  // nearest ln 2
        {"log(+0)", portableLog(0.0), -kInf},
        {"log(-0)", portableLog(-0.0), -kInf},
        {"log(-1)", portableLog(-1.0), kNaN},
        {"log(-inf)", portableLog(-kInf), kNaN},
        {"log(+inf)", portableLog(kInf), kInf},
        {"log(NaN)", portableLog(kNaN), kNaN},
        {"log(2^-1074)", portableLog(kTiny), -744.44007192138126},  // -1074 ln 2, nearest
        {"log(DBL_MAX)", portableLog(std::numeric_limits<double>::max()), 709.78271289338397},
        {"pow(2, 10)", portablePow(2.0, 10.0), 1024.0},
        {"pow(-2, 3)", portablePow(-2.0, 3.0), -8.0},
        {"pow(3, 20)", portablePow(3.0, 20.0), 3486784401.0},
        {"pow(0.5, -3)", portablePow(0.5, -3.0), 8.0},
        {"pow(9, 0.5)", portablePow(9.0, 0.5), 3.0},
        {"pow(-8, 1/3)", portablePow(-8.0, 1.0 / 3.0), kNaN},
        {"pow(-2, 0.5)", portablePow(-2.0, 0.5), kNaN},
        {"pow(-inf, 0.5)", portablePow(-kInf, 0.5), kInf},
        {"pow(NaN, 0)", portablePow(kNaN, 0.0), 1.0},
        {"pow(NaN, -0)", portablePow(kNaN, -0.0), 1.0},
        {"pow(1, NaN)", portablePow(1.0, kNaN), 1.0},
        {"pow(NaN, 1)", portablePow(kNaN, 1.0), kNaN},
        {"pow(2, NaN)", portablePow(2.0, kNaN), kNaN},
        {"pow(-1, +inf)", portablePow(-1.0, kInf), 1.0},
        {"pow(-1, -inf)", portablePow(-1.0, -kInf), 1.0},
        {"pow(-1, 2^53 - 1)", portablePow(-1.0, 9007199254740991.0), -1.0},
        {"pow(-1, 2^60)", portablePow(-1.0, 0x1p60), 1.0},
        {"pow(+0, -1)", portablePow(0.0, -1.0), kInf},
        {"pow(-0, -1)", portablePow(-0.0, -1.0), -kInf},
        {"pow(-0, -2)", portablePow(-0.0, -2.0), kInf},
        {"pow(-0, -0.5)", portablePow(-0.0, -0.5), kInf},
        {"pow(-0, 3)", portablePow(-0.0, 3.0), -0.0},
        {"pow(-0, 2)", portablePow(-0.0, 2.0), 0.0},
        {"pow(+0, -inf)", portablePow(0.0, -kInf), kInf},
        {"pow(0.5, +inf)", portablePow(0.5, kInf), 0.0},
        {"pow(0.5, -inf)", portablePow(0.5, -kInf), kInf},
        {"pow(-2, +inf)", portablePow(-2.0, kInf), kInf},
        {"pow(2, -inf)", portablePow(2.0, -kInf), 0.0},
        {"pow(-inf, 3)", portablePow(-kInf, 3.0), -kInf},
        {"pow(-inf, -3)", portablePow(-kInf, -3.0), -0.0},
        {"pow(-inf, 2)", portablePow(-kInf, 2.0), kInf},
        {"pow(+inf, -1)", portablePow(kInf, -1.0), 0.0},
        {"pow(2, 1023)", portablePow(2.0, 1023.0), 0x1p1023},
        {"pow(2, 1024) overflows", portablePow(2.0, 1024.0), kInf},
        {"pow(-2, 1025) overflows", portablePow(-2.0, 1025.0), -kInf},
        {"pow(2, -1074)", portablePow(2.0, -1074.0), kTiny},
        {"pow(2, -1075) ties to even", portablePow(2.0, -1075.0), 0.0},
        {"pow(1 + 2^-52, 2^70) overflows", portablePow(1.0 + 0x1p-52, 0x1p70), kInf},
        {"pow(1 - 2^-53, 2^70) underflows", portablePow(1.0 - 0x1p-53, 0x1p70), 0.0},
        {"tanh(+0)", portableTanh(0.0), 0.0},
        {"tanh(-0)", portableTanh(-0.0), -0.0},
        {"tanh(2^-1074)", portableTanh(kTiny), kTiny},
        {"tanh(+inf)", portableTanh(kInf), 1.0},
        {"tanh(-inf)", portableTanh(-kInf), -1.0},
        {"tanh(20)", portableTanh(20.0), 1.0},
        {"tanh(-19.5)", portableTanh(-19.5), -1.0},  // 1 - tanh 19.5 < 2^-54
        {"tanh(NaN)", portableTanh(kNaN), kNaN},
        {"acos(-1)", portableAcos(-1.0), pi},
        {"acos(1)", portableAcos(1.0), 0.0},
        {"acos(0)", portableAcos(0.0), halfPi},
        {"acos(-0)", portableAcos(-0.0), halfPi},
        {"acos(1 + 2^-52)", portableAcos(1.0 + 0x1p-52), kNaN},
        {"acos(-2)", portableAcos(-2.0), kNaN},
        {"acos(inf)", portableAcos(kInf), kNaN},
        {"acos(NaN)", portableAcos(kNaN), kNaN},
        {"sin(+0)", portableSin(0.0), 0.0},
        {"sin(-0)", portableSin(-0.0), -0.0},
        {"sin(-2^-1074)", portableSin(-kTiny), -kTiny},
        {"sin(nearest pi) = pi - nearest pi", portableSin(pi), 1.2246467991473532e-16},
        {"sin(1e22)", portableSin(1e22), -0.8522008497671888},  // sin 1e22 = -0.85220084976718880177...
        // The doubles below 2^17 nearest a multiple of pi/2 (k = 29 and 58), found
        // and evaluated in 400-bit arithmetic: x - k pi/2 is about 2^-60.5.
        {"cos(0x1.6c6cbc45dc8dep+5)", portableCos(0x1.6c6cbc45dc8dep+5), -6.189806365883577e-19},
        {"sin(0x1.6c6cbc45dc8dep+6)", portableSin(0x1.6c6cbc45dc8dep+6), -1.2379612731767154e-18},
        {"sin(inf)", portableSin(kInf), kNaN},
        {"sin(NaN)", portableSin(kNaN), kNaN},
        {"cos(+0)", portableCos(0.0), 1.0},
        {"cos(-0)", portableCos(-0.0), 1.0},
        {"cos(nearest pi)", portableCos(pi), -1.0},
        {"cos(-inf)", portableCos(-kInf), kNaN},
        {"cos(NaN)", portableCos(kNaN), kNaN},
        {"4 atan(1)", 4.0 * portableAtan(1.0), pi},
        {"atan(+inf)", portableAtan(kInf), halfPi},
        {"atan(-inf)", portableAtan(-kInf), -halfPi},
        {"atan(1e300)", portableAtan(1e300), halfPi},
        {"atan(-0)", portableAtan(-0.0), -0.0},
        {"atan(2^-1074)", portableAtan(kTiny), kTiny},
        {"atan(NaN)", portableAtan(kNaN), kNaN},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameDouble(c.got, c.expected))
            << c.what << ": got " << std::hexfloat << c.got << ", expected " << c.expected;
    }
}

// The batch form of a function against the single one, bit for bit, on
// the four-lane path and the plain one, over all of x and over counts that
// leave every remainder of four.
void expectBatchGivesTheSingleBits(const std::vector<double>& x, void (*batchForm)(const double*, double*, int),
                                   double (*single)(double)) {
    for (bool wide : {true, false}) {
        useWidePaths(wide);
        for (std::size_t count :
             {x.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7}}) {
            std::vector<double> batch(count);
            batchForm(x.data(), batch.data(), static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[i]), std::bit_cast<std::uint64_t>(single(x[i])))
                    << "at " << std::hexfloat << x[i] << (processorHasAvx2() ? " (four lanes)" : " (plain)");
            }
        }
    }
    useWidePaths(true);
}

TEST(PortableElementaryFunctions, TheBatchLogarithmGivesTheBitsOfTheSingleOne) {
    // Normal arguments over the whole range and close to 1, the kernel's
    // arguments (at least 1, often just above it), and every special kind
    // mixed into groups of four, with lengths that leave every remainder.
    PointSource points(0xBA7C4);
    std::vector<double> x;
    for (int i = 0; i < 40000; ++i) x.push_back(points.binade(-1022, 1024));
    for (int i = 0; i < 20000; ++i) x.push_back(1.0 + points.uniform(-0.01, 0.01));
    for (int i = 0; i < 20000; ++i) x.push_back(1.0 + points.binade(-60, 8));
    const double special[] = {
        0.0, -0.0, -1.0, kInf, -kInf, kNaN, kTiny, 0x1p-1030, 1.0, 0x1p-1022, 0x1.fffffffffffffp1023};
    for (int i = 0; i < 2000; ++i) x.insert(x.begin() + (points.bits() % x.size()), special[i % std::size(special)]);
    expectBatchGivesTheSingleBits(x, portableLogBatch, portableLog);
}

TEST(PortableElementaryFunctions, TheBatchTangentGivesTheBitsOfTheSingleOne) {
    // Both signs over the main range 1/16 <= |x| < 20, the flow solution's
    // arguments (from 1e-4 to 1e3), the edges of each branch, and every
    // special kind mixed into groups of four, with every remainder.
    PointSource points(0x7A4B);
    std::vector<double> x;
    for (int i = 0; i < 40000; ++i) x.push_back(points.uniform(-20.0, 20.0));
    for (int i = 0; i < 20000; ++i) x.push_back(points.binade(-14, 10));
    for (int i = 0; i < 20000; ++i) x.push_back(-points.binade(-40, 12));
    const double special[] = {0.0,     -0.0,
                              kInf,    -kInf,
                              kNaN,    kTiny,
                              0x1p-28, 0x1.fffffffffffffp-29,
                              0.0625,  0x1.fffffffffffffp-5,
                              20.0,    0x1.3ffffffffffffp4,
                              -0.0625, -20.0,
                              1e300};
    for (int i = 0; i < 2000; ++i) x.insert(x.begin() + (points.bits() % x.size()), special[i % std::size(special)]);
    expectBatchGivesTheSingleBits(x, portableTanhBatch, portableTanh);
}

}  // namespace
}  // namespace quenlor
