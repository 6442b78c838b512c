#include "numerics/elementary_functions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/processor_features.h"

#if defined(QUENLOR_HAVE_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace quenlor {

namespace {

using Bits = std::uint64_t;

constexpr Bits kSignBit = 0x8000000000000000ull;
constexpr Bits kMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline Bits bitsOf(double x) { return std::bit_cast<Bits>(x); }
inline double fromBits(Bits b) { return std::bit_cast<double>(b); }

// 2^e for -1022 <= e <= 1023.
inline double powerOfTwo(int e) { return fromBits(static_cast<Bits>(e + 1023) << 52); }

// v rounded to the nearest integer (ties to even), for |v| < 2^51.
inline double nearestInteger(double v) {
    constexpr double kShift = 0x1.8p52;
    return (v + kShift) - kShift;
}

// An unevaluated sum hi + lo.
struct DoubleDouble {
    double hi;
    double lo;
};

// hi + lo == a + b exactly (Knuth).
inline DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// hi + lo == a + b exactly when a == 0 or the exponent of a is at least
// that of b (Dekker).
inline DoubleDouble fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a == hi + lo with hi and lo of at most 26 significant bits each
// (Veltkamp), for |a| < 2^995.
inline DoubleDouble split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// hi + lo == a * b exactly (Dekker), barring overflow and underflow.
inline DoubleDouble twoProduct(double a, double b) {
    const DoubleDouble as = split(a);
    const DoubleDouble bs = split(b);
    const double p = a * b;
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

// ---------------------------------------------------------------- exp

// 2^(j/128) = hi + lo, j = 0..127.
struct TwoPower {
    double hi;
    double lo;
};
// clang-format off
constexpr TwoPower kTwoPowers[128] = {
    {0x1.0000000000000p+0, 0x0.0p+0}, {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56}, {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55}, {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57}, {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54}, {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59}, {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54}, {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54}, {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55}, {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54}, {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55}, {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54}, {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55}, {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55}, {0x1.2b87fd0dad990p+0, -0x1.10adcd6381aa4p-59},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54}, {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55}, {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54}, {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54}, {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56}, {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55}, {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58}, {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59}, {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56}, {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56}, {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54}, {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55}, {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54}, {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54}, {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54}, {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54}, {0x1.6434634ccc320p+0, -0x1.c483c759d8933p-55},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54}, {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54}, {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57}, {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55}, {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54}, {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55}, {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56}, {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54}, {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54}, {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54}, {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55}, {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57}, {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54}, {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56}, {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54}, {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54}, {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54}, {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cd0p-55},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54}, {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57}, {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56}, {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55}, {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55}, {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54}, {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56}, {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54}, {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55}, {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54}, {0x1.dd321f301b460p+0, 0x1.2da5778f018c3p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54}, {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55}, {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54}, {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54}, {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54}, {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55}, {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57},
};
// clang-format on

constexpr double kInverseStep = 0x1.71547652b82fep+7;  // 128 / ln 2
// ln2/128 = kStepHi + kStepLo; kStepHi has 35 significant bits, so
// k * kStepHi is exact for |k| < 2^18.
constexpr double kStepHi = 0x1.62e42fef80000p-8;
constexpr double kStepLo = 0x1.1cf79abc9e3b4p-43;

// e^(xh + xl) = (head + tail) * 2^scale, head = 2^(j/128) >= 1, for
// |xh| <= 746 and |xl| <= 2^-40 |xh|.
struct ExpParts {
    double head;
    double tail;
    int scale;
};

inline ExpParts expParts(double xh, double xl) {
    const double kd = nearestInteger(xh * kInverseStep);
    const int k = static_cast<int>(kd);
    // xh - k kStepHi is exact (Sterbenz); |r| <= ln2/256 plus a hair.
    const double r = ((xh - kd * kStepHi) - kd * kStepLo) + xl;
    // e^r - 1 by its Taylor series to r^5 (truncation below 2^-60).
    const double r2 = r * r;
    const double p = r + r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * (1.0 / 24.0 + r * (1.0 / 120.0));
    const TwoPower& t = kTwoPowers[k & 127];
    return {t.hi, t.lo + t.hi * p, k >> 7};
}

// y * 2^m, rounded once, for y in [0.99, 2) and -1080 < m < 1030.
inline double scaleByPowerOfTwo(double y, int m) {
    if (m >= -1022 && m <= 1023) return y * powerOfTwo(m);
    if (m > 1023) return (y * powerOfTwo(1023)) * powerOfTwo(m - 1023);
    return (y * powerOfTwo(m + 1000)) * powerOfTwo(-1000);
}

// e^(xh + xl) for xh in [-746, 710], xl small.
inline double expOfSum(double xh, double xl) {
    const ExpParts e = expParts(xh, xl);
    return scaleByPowerOfTwo(e.head + e.tail, e.scale);
}

// ---------------------------------------------------------------- log

// z in [0.703125, 1.40625) falls in one of 128 intervals; invC is about the
// reciprocal of its middle, with at most 10 significant bits (exactly 1 for
// the two intervals around 1), and -log(invC) = logHi + logLo with logHi a
// multiple of 2^-42.
struct LogPoint {
    double invC;
    double logHi;
    double logLo;
};
// clang-format off
constexpr LogPoint kLogPoints[128] = {
    {0x1.6b00000000000p+0, -0x1.659b57303e000p-2, -0x1.f281db0af8efcp-46},
    {0x1.6900000000000p+0, -0x1.5ff3070a79000p-2, -0x1.e9e439f105039p-45},
    {0x1.6700000000000p+0, -0x1.5a42ab0f4d000p-2, 0x1.e63af2df7ba69p-50},
    {0x1.6500000000000p+0, -0x1.548a2c3add000p-2, -0x1.3167e63081cf7p-45},
    {0x1.6300000000000p+0, -0x1.4ec9732600000p-2, -0x1.34d7aaf04d104p-45},
    {0x1.6180000000000p+0, -0x1.4a7373ced0000p-2, 0x1.9a234ebf35449p-44},
    {0x1.5f80000000000p+0, -0x1.44a41b463c000p-2, -0x1.1ee28f37cf612p-44},
    {0x1.5d80000000000p+0, -0x1.3ecc460ef6000p-2, 0x1.6028627c1300fp-47},
    {0x1.5b80000000000p+0, -0x1.38ebdb38ed000p-2, -0x1.90582e67d4ca0p-45},
    {0x1.5a00000000000p+0, -0x1.347dd9a988000p-2, 0x1.5594dd4c58092p-45},
    {0x1.5800000000000p+0, -0x1.2e8e2bae12000p-2, 0x1.67b1e99b72bd8p-45},
    {0x1.5600000000000p+0, -0x1.2895a13de8000p-2, -0x1.a8d7ad24c13f0p-44},
    {0x1.5480000000000p+0, -0x1.241558bfd1000p-2, -0x1.00fff3228fcadp-44},
    {0x1.5280000000000p+0, -0x1.1e0d0c3371000p-2, -0x1.af8f2a9b0d4a0p-44},
    {0x1.5100000000000p+0, -0x1.1980d2dd42000p-2, -0x1.b7b3a7a361c9ap-45},
    {0x1.4f00000000000p+0, -0x1.136870293b000p-2, 0x1.d3e8499d67123p-44},
    {0x1.4d80000000000p+0, -0x1.0ed005f658000p-2, 0x1.2dc75285aa803p-45},
    {0x1.4c00000000000p+0, -0x1.0a324e2739000p-2, -0x1.c6bee7ef4030ep-47},
    {0x1.4a00000000000p+0, -0x1.0402594b4d000p-2, -0x1.036b89ef42d7fp-48},
    {0x1.4880000000000p+0, -0x1.feb0233e60000p-3, -0x1.f316e32d5e8c7p-45},
    {0x1.4700000000000p+0, -0x1.f550a564b8000p-3, 0x1.323e3a09202fep-45},
    {0x1.4500000000000p+0, -0x1.e8c0252aa6000p-3, 0x1.6805b80e8e6ffp-45},
    {0x1.4380000000000p+0, -0x1.df46c0c722000p-3, -0x1.a5e82b0b79039p-44},
    {0x1.4200000000000p+0, -0x1.d5c216b4fc000p-3, 0x1.1ba91bbca681bp-45},
    {0x1.4080000000000p+0, -0x1.cc320c0176000p-3, -0x1.409039a653794p-45},
    {0x1.3f00000000000p+0, -0x1.c2968558c2000p-3, 0x1.cfd73dee38a40p-45},
    {0x1.3d80000000000p+0, -0x1.b8ef670420000p-3, -0x1.87533321788e0p-44},
    {0x1.3c00000000000p+0, -0x1.af3c94e80c000p-3, 0x1.a4e633fcd9066p-52},
    {0x1.3a80000000000p+0, -0x1.a57df28244000p-3, -0x1.b99c8ca1d9abbp-44},
    {0x1.3900000000000p+0, -0x1.9bb362e7e0000p-3, 0x1.1f2a8a1ce0ffcp-45},
    {0x1.3780000000000p+0, -0x1.91dcc8c340000p-3, -0x1.7bc6abddeff46p-44},
    {0x1.3600000000000p+0, -0x1.87fa06520c000p-3, -0x1.22120401202fcp-44},
    {0x1.3480000000000p+0, -0x1.7e0afd630c000p-3, -0x1.39e7c1d8f1034p-46},
    {0x1.3300000000000p+0, -0x1.740f8f5404000p-3, 0x1.0b66c99018aa1p-44},
    {0x1.3180000000000p+0, -0x1.6a079d0f7a000p-3, -0x1.5a3f8448d14f5p-44},
    {0x1.3000000000000p+0, -0x1.5ff3070a7a000p-3, 0x1.8586f183bebf2p-44},
    {0x1.2e80000000000p+0, -0x1.55d1ad4232000p-3, -0x1.add94dda647e8p-44},
    {0x1.2d80000000000p+0, -0x1.4f099f4a24000p-3, 0x1.e9bf2fafeaf27p-44},
    {0x1.2c00000000000p+0, -0x1.44d2b6ccb8000p-3, 0x1.70cc16135783cp-46},
    {0x1.2a80000000000p+0, -0x1.3a8eb2d31a000p-3, -0x1.bafb77d5d503ep-46},
    {0x1.2900000000000p+0, -0x1.303d718e48000p-3, 0x1.680b5ce3ecb05p-50},
    {0x1.2800000000000p+0, -0x1.29552f8200000p-3, 0x1.5b967f4471dfcp-44},
    {0x1.2680000000000p+0, -0x1.1eed90e2dc000p-3, -0x1.615637097648fp-46},
    {0x1.2500000000000p+0, -0x1.1478584674000p-3, -0x1.563451027c750p-46},
    {0x1.2400000000000p+0, -0x1.0d77e7cd08000p-3, -0x1.cb2cd2ee2f482p-44},
    {0x1.2280000000000p+0, -0x1.02ebb42bf4000p-3, 0x1.5a8fa5ce00e5dp-46},
    {0x1.2180000000000p+0, -0x1.f7b79fec38000p-4, 0x1.10987e897ed01p-47},
    {0x1.2000000000000p+0, -0x1.e27076e2b0000p-4, 0x1.a342c2af0003cp-45},
    {0x1.1f00000000000p+0, -0x1.d4313d66cc000p-4, 0x1.9454379135713p-45},
    {0x1.1d80000000000p+0, -0x1.beba818148000p-4, 0x1.89b78b6df1f57p-44},
    {0x1.1c80000000000p+0, -0x1.b05b49bee4000p-4, -0x1.ff22c18f84a5ep-47},
    {0x1.1b00000000000p+0, -0x1.9ab4246204000p-4, 0x1.8a64826787061p-45},
    {0x1.1a00000000000p+0, -0x1.8c345d6318000p-4, -0x1.b20f5acb42a66p-44},
    {0x1.1880000000000p+0, -0x1.765bf23a6c000p-4, 0x1.ecbc035c4256ap-48},
    {0x1.1780000000000p+0, -0x1.67bb0726ec000p-4, -0x1.f724b69ef5912p-49},
    {0x1.1680000000000p+0, -0x1.590cafdf00000p-4, -0x1.c284f5722abaap-44},
    {0x1.1500000000000p+0, -0x1.42edcbea64000p-4, -0x1.bc0eeea7c9acdp-46},
    {0x1.1400000000000p+0, -0x1.341d7961bc000p-4, -0x1.1d09299837610p-44},
    {0x1.1300000000000p+0, -0x1.253f62f0a0000p-4, -0x1.416f8fb69a701p-44},
    {0x1.1180000000000p+0, -0x1.0ed839b554000p-4, 0x1.901f46d48abb4p-44},
    {0x1.1080000000000p+0, -0x1.ffae9119b8000p-5, -0x1.303374262c554p-45},
    {0x1.0f80000000000p+0, -0x1.e19070c278000p-5, 0x1.fea4664629e86p-45},
    {0x1.0e80000000000p+0, -0x1.c355dd0920000p-5, -0x1.f2ccc9abf8388p-45},
    {0x1.0d00000000000p+0, -0x1.95c830ec90000p-5, 0x1.c148297c5feb8p-45},
    {0x1.0c00000000000p+0, -0x1.77458f6330000p-5, 0x1.181dce586af09p-44},
    {0x1.0b00000000000p+0, -0x1.58a5bafc90000p-5, 0x1.b2b739570ad39p-45},
    {0x1.0a00000000000p+0, -0x1.39e87b9fe8000p-5, -0x1.eafd480ad9015p-44},
    {0x1.0900000000000p+0, -0x1.1b0d989240000p-5, 0x1.3401e9ae889bbp-44},
    {0x1.0780000000000p+0, -0x1.d91a66c540000p-6, -0x1.e61f1658cfb9ap-45},
    {0x1.0680000000000p+0, -0x1.9ace7551d0000p-6, 0x1.d75d97ec7c410p-45},
    {0x1.0580000000000p+0, -0x1.5c45a51b90000p-6, 0x1.63bb6216d87d8p-45},
    {0x1.0480000000000p+0, -0x1.1d7f7eb9f0000p-6, 0x1.4193a83fcc7a6p-46},
    {0x1.0380000000000p+0, -0x1.bcf712c740000p-7, -0x1.c25e097bd9771p-46},
    {0x1.0280000000000p+0, -0x1.3e7295d260000p-7, 0x1.609c1ff29a114p-45},
    {0x1.0180000000000p+0, -0x1.7ee11ebd80000p-8, -0x1.749d3c2d23a07p-47},
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.fa00000000000p-1, 0x1.82448a3880000p-7, 0x1.4554412c584e0p-44},
    {0x1.f600000000000p-1, 0x1.432a925980000p-6, 0x1.98139928637fep-47},
    {0x1.f280000000000p-1, 0x1.b5cc258b70000p-6, 0x1.8e611b8afbfe8p-46},
    {0x1.ee80000000000p-1, 0x1.1ce5a62bc0000p-5, 0x1.a9cc78d8df999p-44},
    {0x1.eb00000000000p-1, 0x1.5715c4c040000p-5, -0x1.8888ddfc47628p-44},
    {0x1.e780000000000p-1, 0x1.91b073efd8000p-5, -0x1.9d7c53f76ca96p-46},
    {0x1.e380000000000p-1, 0x1.d52ed64060000p-5, -0x1.3c85d2a29bbd6p-44},
    {0x1.e000000000000p-1, 0x1.08598b59e4000p-4, -0x1.7e5dd7009902cp-46},
    {0x1.dc80000000000p-1, 0x1.26536c3d8c000p-4, 0x1.b4bac097c5ba3p-47},
    {0x1.d900000000000p-1, 0x1.4485e03dbc000p-4, 0x1.fad46e8d26ab7p-44},
    {0x1.d600000000000p-1, 0x1.5e95a4d978000p-4, 0x1.1cb7ce1d17171p-44},
    {0x1.d280000000000p-1, 0x1.7d33687c28000p-4, 0x1.3c88c3e706706p-44},
    {0x1.cf00000000000p-1, 0x1.9c0c32d4d4000p-4, -0x1.ab7c09e838668p-44},
    {0x1.cc00000000000p-1, 0x1.b6ac88dad4000p-4, 0x1.b1bdff50225c7p-44},
    {0x1.c880000000000p-1, 0x1.d5f5565920000p-4, 0x1.0e239cc185469p-44},
    {0x1.c580000000000p-1, 0x1.f0f70cdd98000p-4, 0x1.2e31f6c272c1ep-44},
    {0x1.c280000000000p-1, 0x1.06135354d4000p-3, 0x1.6304628340ee9p-44},
    {0x1.bf80000000000p-1, 0x1.13c2605c3a000p-3, -0x1.cf5fdd94f6509p-45},
    {0x1.bc80000000000p-1, 0x1.2188fd9808000p-3, -0x1.b3a1e7f50c701p-44},
    {0x1.b980000000000p-1, 0x1.2f677cbbc0000p-3, 0x1.52b302160f40dp-44},
    {0x1.b680000000000p-1, 0x1.3d5e3126bc000p-3, 0x1.3fb2f85096c4bp-46},
    {0x1.b380000000000p-1, 0x1.4b6d6fefe2000p-3, 0x1.522ecf56e7952p-46},
    {0x1.b080000000000p-1, 0x1.59958ff1d6000p-3, -0x1.a1d059769ca05p-44},
    {0x1.ad80000000000p-1, 0x1.67d6e9d786000p-3, -0x1.11e8830a706d3p-44},
    {0x1.ab00000000000p-1, 0x1.73cb9074fe000p-3, -0x1.d66a90d0005a6p-44},
    {0x1.a800000000000p-1, 0x1.823c16551a000p-3, 0x1.e0ddb9a631e83p-46},
    {0x1.a580000000000p-1, 0x1.8e588ebac2000p-3, 0x1.b7d5cab2d1140p-44},
    {0x1.a300000000000p-1, 0x1.9a8778deba000p-3, 0x1.470fa3efec390p-44},
    {0x1.a000000000000p-1, 0x1.a93ed3c8ae000p-3, -0x1.8724350562169p-45},
    {0x1.9d80000000000p-1, 0x1.b5971a213a000p-3, 0x1.9b50e83aa91dfp-44},
    {0x1.9b00000000000p-1, 0x1.c2028ab180000p-3, -0x1.92e0ee55c7ac6p-45},
    {0x1.9880000000000p-1, 0x1.ce816157f2000p-3, -0x1.9e0aba2099515p-45},
    {0x1.9600000000000p-1, 0x1.db13db0d48000p-3, 0x1.2806a847527e6p-44},
    {0x1.9380000000000p-1, 0x1.e7ba35eb78000p-3, -0x1.d5eee23793649p-47},
    {0x1.9100000000000p-1, 0x1.f474b134e0000p-3, -0x1.bae49f1df7b5ep-44},
    {0x1.8e80000000000p-1, 0x1.00a1c6adda000p-2, 0x1.1cd8d688b9e18p-44},
    {0x1.8c00000000000p-1, 0x1.07138604d6000p-2, -0x1.e76324e912b17p-44},
    {0x1.8980000000000p-1, 0x1.0d8fb813eb000p-2, 0x1.ee8c88753fa35p-46},
    {0x1.8780000000000p-1, 0x1.12c77cd007000p-2, 0x1.3b2948a11f797p-46},
    {0x1.8500000000000p-1, 0x1.1956d3b9bc000p-2, 0x1.7d2f73ad1aa14p-45},
    {0x1.8280000000000p-1, 0x1.1ff0fe7cf4000p-2, 0x1.e9d5b513ff0c1p-44},
    {0x1.8080000000000p-1, 0x1.25410494e5000p-2, 0x1.b1d7ac0ef77f2p-44},
    {0x1.7e00000000000p-1, 0x1.2bef07cdc9000p-2, 0x1.a9cfa4a5004f4p-45},
    {0x1.7c00000000000p-1, 0x1.314f1e1d36000p-2, -0x1.8e27ad3213cb8p-45},
    {0x1.7980000000000p-1, 0x1.3811728565000p-2, -0x1.a71e493a0702bp-45},
    {0x1.7780000000000p-1, 0x1.3d81fb5947000p-2, -0x1.22c7c2a9d37a4p-45},
    {0x1.7580000000000p-1, 0x1.42f9f3ff62000p-2, 0x1.906440f7d3354p-44},
    {0x1.7380000000000p-1, 0x1.487970e958000p-2, 0x1.dc1b8465cf25fp-44},
    {0x1.7100000000000p-1, 0x1.4f637ebbaa000p-2, -0x1.fc158cb3124b9p-44},
    {0x1.6f00000000000p-1, 0x1.54f431b7be000p-2, 0x1.a8954c0910952p-46},
    {0x1.6d00000000000p-1, 0x1.5a8cadbbee000p-2, -0x1.7c79b0af7ecf8p-48},
};
// clang-format on

constexpr Bits kLogOffset = 0x3FE6800000000000ull;  // bits of 0.703125
// ln 2 = kLn2Hi + kLn2Lo, kLn2Hi a multiple of 2^-42, so for |k| < 2^11
// k kLn2Hi + logHi is exact.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;

// log(1 + r) = r - r^2/2 + r^3 q(r) on [-0.0043, 0.0079], q minimax:
// degree 4 (relative error of the whole below 2^-57) for log, degree 6
// (below 2^-69) for the double-double logarithm of pow.
inline double logTailShort(double r) {
    constexpr double q0 = 0x1.55555555550d6p-2, q1 = -0x1.ffffffffe73b5p-3, q2 = 0x1.99999cc88c55dp-3,
                     q3 = -0x1.555630cca0658p-3, q4 = 0x1.2243eb384da9cp-3;
    const double r2 = r * r;
    return (q0 + r * q1) + r2 * ((q2 + r * q3) + r2 * q4);
}

inline double logTailLong(double r) {
    constexpr double q0 = 0x1.5555555555555p-2, q1 = -0x1.ffffffffffff5p-3, q2 = 0x1.9999999996f74p-3,
                     q3 = -0x1.555555573b3ccp-3, q4 = 0x1.24924e24195adp-3, q5 = -0x1.ffff865cf4b7cp-4,
                     q6 = 0x1.c1f47888c916ep-4;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    return (q0 + r * q1) + r2 * (q2 + r * q3) + r4 * ((q4 + r * q5) + r2 * q6);
}

// x = 2^k z: log x = hi + lo + log(1 + rh + rl), where hi = k ln2 - log invC
// rounded (exact), lo the rest, and rh + rl = z invC - 1 exactly.
struct LogReduction {
    double hi;
    double lo;
    double rh;
    double rl;
};

// ix: the bits of a positive normal double, or of a subnormal scaled by
// 2^52 with 52 taken off the exponent field (modulo 2^64).
inline LogReduction reduceLog(Bits ix) {
    const Bits tmp = ix - kLogOffset;
    const int i = static_cast<int>((tmp >> 45) & 127);
    const int k = static_cast<int>(static_cast<std::int64_t>(tmp) >> 52);
    const Bits iz = ix - (tmp & 0xFFF0000000000000ull);
    const double z = fromBits(iz);
    const double zh = fromBits(iz & ~static_cast<Bits>(0x3FF));  // 43 significant bits
    const double zl = z - zh;                                    // exact, at most 10 bits
    const LogPoint& t = kLogPoints[i];
    // Both products are exact (43 + 10 and 10 + 10 bits), and so is the
    // subtraction (Sterbenz): z invC - 1 = (zh invC - 1) + zl invC.
    const DoubleDouble r = fastTwoSum(zh * t.invC - 1.0, zl * t.invC);
    const double kd = k;
    return {kd * kLn2Hi + t.logHi, kd * kLn2Lo + t.logLo, r.hi, r.lo};
}

// The bits to hand reduceLog for a positive finite x (normal or subnormal).
inline Bits logBits(double x) {
    if (x < 0x1p-1022) return bitsOf(x * 0x1p52) - (static_cast<Bits>(52) << 52);
    return bitsOf(x);
}

// log x as a double-double, relative error about 2^-66, x positive finite.
inline DoubleDouble logDoubleDouble(double x) {
    const LogReduction q = reduceLog(logBits(x));
    const DoubleDouble s = fastTwoSum(q.hi, q.rh);  // hi == 0 or |hi| > |rh|
    // rh^2 = ph + pl exactly.
    const DoubleDouble rs = split(q.rh);
    const double ph = q.rh * q.rh;
    const double pl = ((rs.hi * rs.hi - ph) + 2.0 * rs.hi * rs.lo) + rs.lo * rs.lo;
    const DoubleDouble t = fastTwoSum(s.hi, -0.5 * ph);
    const double small = ((s.lo + t.lo) + (q.lo + q.rl)) - (0.5 * pl + q.rh * q.rl) + ph * q.rh * logTailLong(q.rh);
    return fastTwoSum(t.hi, small);
}

// ---------------------------------------------------------------- sin, cos

constexpr double kInverseHalfPi = 0x1.45f306dc9c883p-1;  // 2/pi
// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 + kHalfPi4 to about 2^-167; the
// first three have 36 significant bits, so k times each is exact for
// |k| < 2^17.
constexpr double kHalfPi1 = 0x1.921fb54440000p+0;
constexpr double kHalfPi2 = 0x1.68c234c4c0000p-39;
constexpr double kHalfPi3 = 0x1.98a2e03700000p-77;
constexpr double kHalfPi4 = 0x1.cd129024e088ap-115;
// The doubles nearest pi/2 and pi, and what they leave.
constexpr double kHalfPiHi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;

// The bits of 2/pi after the binary point, 32 to a word, most significant
// first (1216 bits: enough for the largest double exponent).
constexpr std::uint32_t kTwoOverPiBits[38] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB,
};

// x = (4n + quadrant) pi/2 + hi + lo, |hi + lo| <= pi/4 (plus a hair).
struct QuadrantReduction {
    double hi;
    double lo;
    int quadrant;
};

// For |x| < 2^17: Cody-Waite with exact products, the differences kept
// exactly by two-sums; the result is good to about 2^-140 absolute.
inline QuadrantReduction reduceModerate(double x) {
    const double kd = nearestInteger(x * kInverseHalfPi);
    const double y = x - kd * kHalfPi1;  // exact (Sterbenz, or k == 0)
    const DoubleDouble a = twoSum(y, -(kd * kHalfPi2));
    const DoubleDouble b = twoSum(a.hi, -(kd * kHalfPi3));
    const double lo = (a.lo + b.lo) - kd * kHalfPi4;
    const DoubleDouble r = fastTwoSum(b.hi, lo);
    return {r.hi, r.lo, static_cast<int>(kd) & 3};
}

// v < 2^53 as a double, exactly, without a 64-bit integer conversion.
inline double exactDouble(Bits v) {
    return static_cast<double>(static_cast<std::uint32_t>(v >> 32)) * 0x1p32 +
           static_cast<double>(static_cast<std::uint32_t>(v));
}

// For finite |x| >= 2^17 (the limb indices below assume it): x = m 2^e
// with m a 53-bit integer; only the bits of 2/pi from position e - 1 on
// matter modulo 4, so m times 192 of them gives x 2/pi modulo 4 with 128
// fraction bits, exact but for a truncation below 2^-135. (Payne and
// Hanek's reduction, done in 32-bit limbs so that the 32-bit DLL does the
// same integer work; one function, since its limb arithmetic is one long
// carry chain that reads best unbroken.)
inline QuadrantReduction reduceLarge(double x) {
    const Bits ix = bitsOf(x) & ~kSignBit;
    const int e = static_cast<int>(ix >> 52) - 1075;
    const Bits m = (ix & kMantissaMask) | (static_cast<Bits>(1) << 52);
    const int first = e - 1 > 1 ? e - 1 : 1;  // position of the first bit used, 1-based
    const int word = (first - 1) / 32;
    const int shift = (first - 1) % 32;
    std::uint32_t window[6];  // least significant first
    for (int j = 0; j < 6; ++j) {
        const std::uint32_t high = kTwoOverPiBits[word + j];
        const std::uint32_t low = kTwoOverPiBits[word + j + 1];
        window[5 - j] = shift == 0 ? high : (high << shift) | (low >> (32 - shift));
    }
    // product = m * window, 256 bits, least significant limb first.
    std::uint32_t product[10] = {};
    const std::uint32_t mLimbs[2] = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};
    for (int a = 0; a < 2; ++a) {
        Bits carry = 0;
        for (int b = 0; b < 6; ++b) {
            const Bits t = static_cast<Bits>(window[b]) * mLimbs[a] + product[a + b] + carry;
            product[a + b] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        product[a + 6] = static_cast<std::uint32_t>(carry);
    }
    // x 2/pi = product 2^-point (mod 4).
    const int point = first + 191 - e;
    auto bitsFrom = [&product](int position) {
        const int limb = position / 32;
        const int offset = position % 32;
        const Bits low = static_cast<Bits>(product[limb]) | (static_cast<Bits>(product[limb + 1]) << 32);
        if (offset == 0) return low;
        return (low >> offset) | (static_cast<Bits>(product[limb + 2]) << (64 - offset));
    };
    int quadrant = static_cast<int>(bitsFrom(point) & 3);
    Bits f1 = bitsFrom(point - 64);  // fraction = f1 2^-64 + f2 2^-128
    Bits f2 = bitsFrom(point - 128);
    bool negative = false;
    if (f1 >> 63) {  // fraction >= 1/2: go to the next quadrant, fraction - 1
        quadrant = (quadrant + 1) & 3;
        negative = true;
        f2 = ~f2 + 1;
        f1 = ~f1 + (f2 == 0 ? 1 : 0);
    }
    int zeros = 0;
    if (f1 == 0) {  // (cannot happen for a double, kept for safety)
        f1 = f2;
        f2 = 0;
        zeros = 64;
    }
    const int lead = std::countl_zero(f1);
    if (lead > 0) {
        f1 = (f1 << lead) | (f2 >> (64 - lead));
        f2 <<= lead;
    }
    zeros += lead;
    // fraction = (fh + fl) 2^-zeros
    const double fh = exactDouble(f1 >> 11) * 0x1p-53;
    const double fl = exactDouble(f1 & 0x7FF) * 0x1p-64 + exactDouble(f2 >> 11) * 0x1p-117;
    const double scale = powerOfTwo(-zeros);
    const DoubleDouble p = twoProduct(fh, kHalfPiHi);
    const DoubleDouble r = fastTwoSum(p.hi, p.lo + (fh * kHalfPiLo + fl * kHalfPiHi));
    double hi = r.hi * scale;
    double lo = r.lo * scale;
    if (negative != (x < 0)) {
        hi = -hi;
        lo = -lo;
    }
    if (x < 0) quadrant = (4 - quadrant) & 3;
    return {hi, lo, quadrant};
}

inline QuadrantReduction reduceQuadrant(double x) { return std::fabs(x) < 0x1p17 ? reduceModerate(x) : reduceLarge(x); }

// sin(rh + rl), |rh| <= pi/4: rh + rh z s(z), z = rh^2, s minimax on
// [0, 0.62] (relative error of the whole below 2^-57).
inline double sinKernel(double rh, double rl) {
    constexpr double s0 = -0x1.5555555555555p-3, s1 = 0x1.1111111111110p-7, s2 = -0x1.a01a01a01990ap-13,
                     s3 = 0x1.71de3a545b148p-19, s4 = -0x1.ae6454093c147p-26, s5 = 0x1.61217781a8ccdp-33,
                     s6 = -0x1.ab13654fd392ap-41;
    const double z = rh * rh;
    const double z2 = z * z;
    const double s = (s0 + z * s1) + z2 * ((s2 + z * s3) + z2 * ((s4 + z * s5) + z2 * s6));
    return rh + ((rh * z) * s + rl * (1.0 - 0.5 * z));
}

// cos(rh + rl), |rh| <= pi/4: 1 - z/2 + z^2 c(z), z = rh^2 exactly as a
// double-double, c minimax on [0, 0.62] (relative error below 2^-59).
inline double cosKernel(double rh, double rl) {
    constexpr double c0 = 0x1.5555555555555p-5, c1 = -0x1.6c16c16c16955p-10, c2 = 0x1.a01a019f4a826p-16,
                     c3 = -0x1.27e4fa1272706p-22, c4 = 0x1.1eeb634b132cdp-29, c5 = -0x1.907999e6897e2p-37;
    const DoubleDouble z = twoProduct(rh, rh);
    const double halfZ = 0.5 * z.hi;
    const double w = 1.0 - halfZ;
    const double z2 = z.hi * z.hi;
    const double c = (c0 + z.hi * c1) + z2 * ((c2 + z.hi * c3) + z2 * (c4 + z.hi * c5));
    return w + ((((1.0 - w) - halfZ) - 0.5 * z.lo) + (z2 * c - rh * rl));
}

// sin(hi + lo + quadrant pi/2), |hi| <= pi/4.
inline double sinInQuadrant(double hi, double lo, int quadrant) {
    switch (quadrant & 3) {
        case 0: return sinKernel(hi, lo);
        case 1: return cosKernel(hi, lo);
        case 2: return -sinKernel(hi, lo);
        default: return -cosKernel(hi, lo);
    }
}

// ---------------------------------------------------------------- acos

// asin s = s + s z a(z), z = s^2 in [0, 1/4], a minimax (relative error of
// the whole below 2^-57).
inline double asinTail(double z) {
    constexpr double a[13] = {0x1.5555555555556p-3, 0x1.3333333332ecap-4, 0x1.6db6db6e31f13p-5, 0x1.f1c71c1db0623p-6,
                              0x1.6e8bb1c8209a2p-6, 0x1.1c4d35cf95421p-6, 0x1.c9cf07674736ap-7, 0x1.782651caa6547p-7,
                              0x1.52420b04b37bep-7, 0x1.65a9c4dfcf8b2p-8, 0x1.1d189408314eep-6, -0x1.e6aaa8a0a04ccp-7,
                              0x1.d72b2bc8155f8p-6};
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const double p0 = (a[0] + z * a[1]) + z2 * (a[2] + z * a[3]);
    const double p1 = (a[4] + z * a[5]) + z2 * (a[6] + z * a[7]);
    const double p2 = (a[8] + z * a[9]) + z2 * (a[10] + z * a[11]);
    return (p0 + z4 * p1) + z8 * (p2 + z4 * a[12]);
}

// ---------------------------------------------------------------- atan

// atan(i/64) = hi + lo, i = 0..64.
struct ArcTangentPoint {
    double hi;
    double lo;
};
// clang-format off
constexpr ArcTangentPoint kArcTangentPoints[65] = {
    {0x0.0p+0, 0x0.0p+0}, {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60}, {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60}, {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58}, {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57}, {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58}, {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61}, {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57}, {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57}, {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57}, {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57}, {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56}, {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56}, {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56}, {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56}, {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57}, {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56}, {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58}, {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56}, {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55}, {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56}, {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56}, {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55}, {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57}, {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56}, {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55}, {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56}, {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55}, {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// clang-format on

// atan(vh + vl) as a double-double, 0 <= vh <= 1, |vl| <= 2^-52 vh:
// atan(c) + atan(w), c = i/64 nearest v, w = (v - c)/(1 + v c) formed as a
// double-double by an exact product and a corrected quotient, |w| <= 1/128.
inline DoubleDouble atanReduced(double vh, double vl) {
    // vh >= 0, so truncating vh 64 + 0.5 rounds to the nearest table point.
    const int i = static_cast<int>(vh * 64.0 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    const double c = i * 0x1p-6;
    const ArcTangentPoint& t = kArcTangentPoints[i];
    const double numerator = vh - c;  // exact (Sterbenz, or c == 0)
    const DoubleDouble vs = split(vh);
    const DoubleDouble d1 = fastTwoSum(1.0, vs.hi * c);  // products with c (7 bits) are exact
    const DoubleDouble den = fastTwoSum(d1.hi, d1.lo + (vs.lo * c + vl * c));
    const double inverse = 1.0 / den.hi;
    const double wh = numerator * inverse;
    const DoubleDouble q = twoProduct(wh, den.hi);
    const double wl = ((((numerator - q.hi) - q.lo) + vl) - wh * den.lo) * inverse;
    // atan w - w by its series to w^9 (truncation below 2^-70 relative).
    const double z = wh * wh;
    const double series = (wh * z) * (-1.0 / 3.0 + z * (0.2 + z * (-1.0 / 7.0 + z * (1.0 / 9.0))));
    const DoubleDouble s = fastTwoSum(t.hi, wh);  // t.hi == 0 or t.hi > |wh|
    return fastTwoSum(s.hi, ((s.lo + t.lo) + wl) + series);
}

// ---------------------------------------------------------------- tanh

// tanh x = x + x z u(z), z = x^2 in [0, 2^-8], u minimax (relative error of
// the whole below 2^-63).
inline double tanhSmall(double x) {
    constexpr double u0 = -0x1.5555555555555p-2, u1 = 0x1.111111111059ep-3, u2 = -0x1.ba1ba1a3345cdp-5,
                     u3 = 0x1.664ec83460fb2p-6, u4 = -0x1.2148b25f508f4p-7;
    const double z = x * x;
    const double z2 = z * z;
    return x + (x * z) * ((u0 + z * u1) + z2 * ((u2 + z * u3) + z2 * u4));
}

// Whether y (finite, nonzero) is an odd integer (1), an even integer (2),
// or not an integer (0).
inline int integerKind(double y) {
    const Bits iy = bitsOf(y);
    const int e = static_cast<int>((iy >> 52) & 0x7FF) - 1023;
    if (e < 0) return 0;
    if (e > 52) return 2;
    const Bits m = (iy & kMantissaMask) | (static_cast<Bits>(1) << 52);
    const int shift = 52 - e;
    if (m & ((static_cast<Bits>(1) << shift) - 1)) return 0;
    return ((m >> shift) & 1) ? 1 : 2;
}

// x^y for x positive and finite, 0 < |y| < 2^64: exp of y log x, the
// product formed exactly from the double-double logarithm.
inline double powOfPositive(double x, double y) {
    const DoubleDouble l = logDoubleDouble(x);
    const DoubleDouble p = twoProduct(y, l.hi);
    if (!(std::fabs(p.hi) <= 708.0)) {
        if (p.hi > 710.0) return kInfinity;
        if (p.hi < -746.0) return 0.0;
    }
    return expOfSum(p.hi, p.lo + y * l.lo);
}

}  // namespace

double portableExp(double x) {
    if (!(std::fabs(x) <= 708.0)) {
        if (x != x) return x + x;
        if (x > 710.0) return kInfinity;
        if (x < -746.0) return 0.0;
    }
    return expOfSum(x, 0.0);
}

double portableLog(double x) {
    Bits ix = bitsOf(x);
    // Zero, subnormal, negative, infinite or NaN.
    if (ix - 0x0010000000000000ull >= 0x7FE0000000000000ull) {
        if (x != x) return x + x;
        if (x == 0.0) return -kInfinity;
        if (x < 0.0) return kNaN;
        if (x == kInfinity) return x;
        ix = logBits(x);
    }
    const LogReduction q = reduceLog(ix);
    const DoubleDouble s = fastTwoSum(q.hi, q.rh);  // hi == 0 or |hi| > |rh|
    const double r2 = q.rh * q.rh;
    return s.hi + ((s.lo + (q.lo + q.rl)) + (r2 * q.rh * logTailShort(q.rh) - 0.5 * r2));
}

// ---------------------------------------------------------------- log, in batches
//
// portableLog of many arguments at once. Where the processor has AVX2
// (processor_features.h; the 32-bit DLL takes the plain loop) four lanes
// run the steps of portableLog for a positive normal argument side by
// side: the same integer work on the bits, the same table entries
// (gathered), the same double operations in the same order (no fused
// multiply-add: the code is built for AVX2 without FMA, and
// -ffp-contract=off), so each lane gives the bits portableLog gives. A
// group of four with a zero, subnormal, negative, infinite or NaN argument
// goes through portableLog. The section area's kernel takes its logarithms
// this way: 2.5 ns a logarithm against 4.9 ns one at a time
// (ElementaryLogBatch and Elementary/log_portable benchmarks).

namespace {

void portableLogPlain(const double* x, double* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = portableLog(x[i]);
}

#if defined(QUENLOR_HAVE_AVX2_PATHS)
__attribute__((target("avx2"))) inline __m256d add4(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
__attribute__((target("avx2"))) inline __m256d sub4(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
__attribute__((target("avx2"))) inline __m256d mul4(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
__attribute__((target("avx2"))) inline __m256d splat(double v) { return _mm256_set1_pd(v); }

// Four positive normal arguments (the caller checks), as portableLog's
// reduceLog, fastTwoSum and logTailShort.
__attribute__((target("avx2"))) __m256d portableLog4(__m256i ix) {
    const __m256i tmp = _mm256_sub_epi64(ix, _mm256_set1_epi64x(static_cast<long long>(kLogOffset)));
    const __m256i i = _mm256_and_si256(_mm256_srli_epi64(tmp, 45), _mm256_set1_epi64x(127));
    // k = tmp >> 52 (arithmetic; AVX2 has only the logical shift): the top
    // 12 bits u, biased by 2048, set into the significand of 2^52 and
    // the bias and 2^52 taken off, all exactly.
    const __m256i u = _mm256_xor_si256(_mm256_srli_epi64(tmp, 52), _mm256_set1_epi64x(0x800));
    const __m256d kd =
        sub4(_mm256_castsi256_pd(_mm256_or_si256(u, _mm256_set1_epi64x(0x4330000000000000ll))), splat(0x1p52 + 2048.0));
    const __m256i iz =
        _mm256_sub_epi64(ix, _mm256_and_si256(tmp, _mm256_set1_epi64x(static_cast<long long>(0xFFF0000000000000ull))));
    const __m256d z = _mm256_castsi256_pd(iz);
    const __m256d zh = _mm256_castsi256_pd(_mm256_andnot_si256(_mm256_set1_epi64x(0x3FF), iz));
    const __m256d zl = sub4(z, zh);
    // Entry i of the table: three doubles at 8 (3 i + field) bytes.
    const __m256i row = _mm256_add_epi64(_mm256_slli_epi64(i, 1), i);
    const double* table = &kLogPoints[0].invC;
    static_assert(sizeof(LogPoint) == 3 * sizeof(double));
    const __m256d invC = _mm256_i64gather_pd(table, row, 8);
    const __m256d logHi = _mm256_i64gather_pd(table + 1, row, 8);
    const __m256d logLo = _mm256_i64gather_pd(table + 2, row, 8);
    // r = fastTwoSum(zh invC - 1, zl invC)
    const __m256d ra = sub4(mul4(zh, invC), splat(1.0));
    const __m256d rb = mul4(zl, invC);
    const __m256d rh = add4(ra, rb);
    const __m256d rl = sub4(rb, sub4(rh, ra));
    const __m256d hi = add4(mul4(kd, splat(kLn2Hi)), logHi);
    const __m256d lo = add4(mul4(kd, splat(kLn2Lo)), logLo);
    // s = fastTwoSum(hi, rh)
    const __m256d sh = add4(hi, rh);
    const __m256d sl = sub4(rh, sub4(sh, hi));
    const __m256d r2 = mul4(rh, rh);
    // logTailShort(rh)
    constexpr double q0 = 0x1.55555555550d6p-2, q1 = -0x1.ffffffffe73b5p-3, q2 = 0x1.99999cc88c55dp-3,
                     q3 = -0x1.555630cca0658p-3, q4 = 0x1.2243eb384da9cp-3;
    const __m256d tr2 = mul4(rh, rh);
    const __m256d tail = add4(add4(splat(q0), mul4(rh, splat(q1))),
                              mul4(tr2, add4(add4(splat(q2), mul4(rh, splat(q3))), mul4(tr2, splat(q4)))));
    const __m256d poly = sub4(mul4(mul4(r2, rh), tail), mul4(splat(0.5), r2));
    return add4(sh, add4(add4(sl, add4(lo, rl)), poly));
}

__attribute__((target("avx2"))) void portableLogAvx2(const double* x, double* out, int count) {
    const __m256i lowest = _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll);   // below: zero, subnormal or negative
    const __m256i highest = _mm256_set1_epi64x(0x7FF0000000000000ll);  // from here: infinite or NaN
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i normal = _mm256_and_si256(_mm256_cmpgt_epi64(ix, lowest), _mm256_cmpgt_epi64(highest, ix));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(normal)) == 0xF)
            _mm256_storeu_pd(out + i, portableLog4(ix));
        else
            portableLogPlain(x + i, out + i, 4);
    }
    if (i < count) {
        // The last one to three: the lanes past the end hold 1 and are not
        // stored.
        const __m256i lanes = _mm256_cmpgt_epi64(_mm256_set1_epi64x(count - i), _mm256_setr_epi64x(0, 1, 2, 3));
        const __m256d in =
            _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_maskload_pd(x + i, lanes), _mm256_castsi256_pd(lanes));
        const __m256i ix = _mm256_castpd_si256(in);
        const __m256i normal = _mm256_and_si256(_mm256_cmpgt_epi64(ix, lowest), _mm256_cmpgt_epi64(highest, ix));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(normal)) == 0xF)
            _mm256_maskstore_pd(out + i, lanes, portableLog4(ix));
        else
            portableLogPlain(x + i, out + i, count - i);
    }
}

#endif

}  // namespace

void portableLogBatch(const double* x, double* out, int count) {
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2()) {
        portableLogAvx2(x, out, count);
        return;
    }
#endif
    portableLogPlain(x, out, count);
}

// ---------------------------------------------------------------- tanh, in batches
//
// portableTanh of many arguments at once, as portableLogBatch: with AVX2
// four lanes run portableTanh's main branch (1/16 <= |x| < 20) side by
// side, the same operations in the same order, the integer k of the
// reduction taken from the bits of the sum that rounds it and the table's
// two parts gathered; a lane outside that range (or NaN) is done by
// portableTanh afterwards. The flow solution takes its tangents this way.

namespace {

void portableTanhPlain(const double* x, double* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = portableTanh(x[i]);
}

#if defined(QUENLOR_HAVE_AVX2_PATHS)
// The main branch of portableTanh for four lanes; the caller redoes lanes
// outside it.
__attribute__((target("avx2"))) __m256d portableTanh4(__m256d x) {
    const __m256d signBit = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(kSignBit)));
    const __m256d a = _mm256_andnot_pd(signBit, x);
    // expParts(2a, 0): kd = nearestInteger(2a 128/ln2); the rounded sum
    // holds k in its low bits.
    const __m256d xh = mul4(splat(2.0), a);
    const __m256d rounded = add4(mul4(xh, splat(kInverseStep)), splat(0x1.8p52));
    const __m256d kd = sub4(rounded, splat(0x1.8p52));
    const __m256i k = _mm256_sub_epi64(_mm256_castpd_si256(rounded), _mm256_castpd_si256(splat(0x1.8p52)));
    const __m256d r = add4(sub4(sub4(xh, mul4(kd, splat(kStepHi))), mul4(kd, splat(kStepLo))), splat(0.0));
    const __m256d r2 = mul4(r, r);
    const __m256d p = add4(add4(r, mul4(r2, add4(splat(0.5), mul4(r, splat(1.0 / 6.0))))),
                           mul4(mul4(r2, r2), add4(splat(1.0 / 24.0), mul4(r, splat(1.0 / 120.0)))));
    const __m256i row = _mm256_slli_epi64(_mm256_and_si256(k, _mm256_set1_epi64x(127)), 1);
    static_assert(sizeof(TwoPower) == 2 * sizeof(double));
    const double* table = &kTwoPowers[0].hi;
    const __m256d head = _mm256_i64gather_pd(table, row, 8);
    const __m256d tail = add4(_mm256_i64gather_pd(table + 1, row, 8), mul4(head, p));
    // scale = powerOfTwo(k >> 7): k >= 0 in the main branch.
    const __m256d scale =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(_mm256_srli_epi64(k, 7), _mm256_set1_epi64x(1023)), 52));
    // t = fastTwoSum(head scale - 1, tail scale)
    const __m256d ta = sub4(mul4(head, scale), splat(1.0));
    const __m256d tb = mul4(tail, scale);
    const __m256d th = add4(ta, tb);
    const __m256d tl = sub4(tb, sub4(th, ta));
    // d0 = twoSum(th, 2), d = fastTwoSum(d0.hi, d0.lo + tl)
    const __m256d d0h = add4(th, splat(2.0));
    const __m256d bb = sub4(d0h, th);
    const __m256d d0l = add4(sub4(th, sub4(d0h, bb)), sub4(splat(2.0), bb));
    const __m256d db = add4(d0l, tl);
    const __m256d dh = add4(d0h, db);
    const __m256d dl = sub4(db, sub4(dh, d0h));
    const __m256d inverse = _mm256_div_pd(splat(1.0), dh);
    const __m256d q0 = mul4(th, inverse);
    // m = twoProduct(q0, dh) by Veltkamp's split
    const __m256d splitter = splat(134217729.0);
    const __m256d cq = mul4(splitter, q0);
    const __m256d qh = sub4(cq, sub4(cq, q0));
    const __m256d ql = sub4(q0, qh);
    const __m256d cd = mul4(splitter, dh);
    const __m256d dhh = sub4(cd, sub4(cd, dh));
    const __m256d dhl = sub4(dh, dhh);
    const __m256d mh = mul4(q0, dh);
    const __m256d ml = add4(add4(add4(sub4(mul4(qh, dhh), mh), mul4(qh, dhl)), mul4(ql, dhh)), mul4(ql, dhl));
    const __m256d q = add4(q0, mul4(sub4(add4(sub4(sub4(th, mh), ml), tl), mul4(q0, dl)), inverse));
    // x < 0 ? -q : q
    return _mm256_blendv_pd(q, _mm256_xor_pd(q, signBit), _mm256_cmp_pd(x, splat(0.0), _CMP_LT_OQ));
}

__attribute__((target("avx2"))) void portableTanhAvx2(const double* x, double* out, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d v = _mm256_loadu_pd(x + i);
        _mm256_storeu_pd(out + i, portableTanh4(v));
        const __m256d a =
            _mm256_andnot_pd(_mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(kSignBit))), v);
        const __m256d inside =
            _mm256_and_pd(_mm256_cmp_pd(a, splat(0.0625), _CMP_GE_OQ), _mm256_cmp_pd(a, splat(20.0), _CMP_LT_OQ));
        const int mask = _mm256_movemask_pd(inside);
        if (mask != 0xF)
            for (int lane = 0; lane < 4; ++lane)
                if (!((mask >> lane) & 1)) out[i + lane] = portableTanh(x[i + lane]);
    }
    portableTanhPlain(x + i, out + i, count - i);
}
#endif

}  // namespace

void portableTanhBatch(const double* x, double* out, int count) {
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2()) {
        portableTanhAvx2(x, out, count);
        return;
    }
#endif
    portableTanhPlain(x, out, count);
}

double portablePow(double x, double y) {
    const Bits ix = bitsOf(x);
    const Bits iay = bitsOf(y) & ~kSignBit;
    // The common case: x positive, normal and finite, 2^-1022 <= |y| < 2^64.
    if (ix - 0x0010000000000000ull < 0x7FE0000000000000ull && iay - 0x0010000000000000ull < 0x43E0000000000000ull) {
        return powOfPositive(x, y);
    }
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ay == kInfinity) {
        if (ax == 1.0) return 1.0;
        return (ax > 1.0) == (y > 0.0) ? kInfinity : 0.0;
    }
    bool negate = false;
    if (ix & kSignBit) {
        const int kind = integerKind(y);
        if (kind == 0 && ax != 0.0 && ax != kInfinity) return kNaN;
        negate = kind == 1;
    }
    if (ax == 0.0 || ax == kInfinity) {
        const double magnitude = (ax == 0.0) == (y < 0.0) ? kInfinity : 0.0;
        return negate ? -magnitude : magnitude;
    }
    // |y log x| >= 2^64 2^-53 for every x != 1: overflow or underflow.
    const double result = ay >= 0x1p64 ? ((ax > 1.0) == (y > 0.0) ? kInfinity : 0.0) : powOfPositive(ax, y);
    return negate ? -result : result;
}

double portableTanh(double x) {
    const double a = std::fabs(x);
    if (!(a < 20.0)) {
        if (x != x) return x + x;
        return x > 0.0 ? 1.0 : -1.0;  // 1 - tanh 20 < 2^-55
    }
    if (a < 0x1p-28) return x;  // keeps -0 and subnormals
    if (a < 0.0625) return tanhSmall(x);
    // t = e^(2a) - 1 = th + tl: e^(2a) >= 1.13 and head - 1 is exact.
    const ExpParts e = expParts(2.0 * a, 0.0);
    const double scale = powerOfTwo(e.scale);
    const DoubleDouble t = fastTwoSum(e.head * scale - 1.0, e.tail * scale);
    // tanh a = t / (t + 2), the quotient corrected by its exact remainder.
    const DoubleDouble d0 = twoSum(t.hi, 2.0);
    const DoubleDouble d = fastTwoSum(d0.hi, d0.lo + t.lo);
    const double inverse = 1.0 / d.hi;
    const double q0 = t.hi * inverse;
    const DoubleDouble m = twoProduct(q0, d.hi);
    const double q = q0 + ((((t.hi - m.hi) - m.lo) + t.lo) - q0 * d.lo) * inverse;
    return x < 0.0 ? -q : q;
}

double portableAcos(double x) {
    const double a = std::fabs(x);
    if (!(a <= 1.0)) return x != x ? x + x : kNaN;
    if (a <= 0.5) {
        // pi/2 - x - x^3 a(x^2)
        const double z = x * x;
        const double tail = (x * z) * asinTail(z);
        const DoubleDouble h = fastTwoSum(kHalfPiHi, -x);
        return h.hi + ((h.lo + kHalfPiLo) - tail);
    }
    if (a == 1.0) return x > 0.0 ? 0.0 : kPiHi;
    // acos a = 2 asin s, s = sqrt((1 - a)/2) = sh + sl; w exact.
    const double w = (1.0 - a) * 0.5;
    const double sh = std::sqrt(w);
    const DoubleDouble sq = twoProduct(sh, sh);
    const double sl = ((w - sq.hi) - sq.lo) / (2.0 * sh);
    const double t = w * asinTail(w);
    const double tail = sl + (sh * t + sl * t);  // asin s = sh + tail
    if (x > 0.0) return 2.0 * (sh + tail);
    const DoubleDouble h = fastTwoSum(kPiHi, -2.0 * sh);
    return h.hi + ((h.lo + kPiLo) - 2.0 * tail);
}

double portableSin(double x) {
    const double a = std::fabs(x);
    if (a < 0x1p-26) return x;           // sin x rounds to x; keeps -0 and subnormals
    if (!(a < kInfinity)) return x - x;  // NaN for NaN and +-inf
    if (a <= 0.785) return sinKernel(x, 0.0);
    const QuadrantReduction r = reduceQuadrant(x);
    return sinInQuadrant(r.hi, r.lo, r.quadrant);
}

double portableCos(double x) {
    const double a = std::fabs(x);
    if (a < 0x1p-27) return 1.0;
    if (!(a < kInfinity)) return x - x;
    if (a <= 0.785) return cosKernel(x, 0.0);
    const QuadrantReduction r = reduceQuadrant(x);
    return sinInQuadrant(r.hi, r.lo, r.quadrant + 1);  // cos x = sin(x + pi/2)
}

double portableAtan(double x) {
    const double a = std::fabs(x);
    if (!(a <= 0x1p60)) {
        if (x != x) return x + x;
        return x > 0.0 ? kHalfPiHi : -kHalfPiHi;  // pi/2 - 1/|x| rounds to it
    }
    if (a < 0x1p-27) return x;  // atan x rounds to x; keeps -0 and subnormals
    double result;
    if (a > 1.0) {
        // pi/2 - atan(1/a), 1/a = vh + vl
        const double vh = 1.0 / a;
        const DoubleDouble p = twoProduct(vh, a);
        const double vl = ((1.0 - p.hi) - p.lo) * vh;
        const DoubleDouble t = atanReduced(vh, vl);
        const DoubleDouble h = fastTwoSum(kHalfPiHi, -t.hi);
        result = h.hi + ((h.lo + kHalfPiLo) - t.lo);
    } else {
        const DoubleDouble t = atanReduced(a, 0.0);
        result = t.hi + t.lo;
    }
    return x < 0.0 ? -result : result;
}

}  // namespace quenlor
