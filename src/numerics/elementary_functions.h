// Elementary functions of the model, computed the same way on every
// platform: exp, log, pow, tanh, acos, sin, cos and atan of doubles.
//
// Why they exist: the model's curves pass through a Stehfest inversion
// whose weights (up to about 8e6 in magnitude for the usual N = 12)
// magnify last-bit differences between C runtimes, so the Linux library
// and the 32-bit Windows DLL, each calling its own runtime's exp, log,
// ..., disagreed by up to 1.6e-11 relative.
// These functions use only IEEE-754 double +, -, *, /, sqrt, comparisons
// and exact integer work on the bits (no runtime transcendental function,
// no fused multiply-add, no long double or x87 arithmetic, no mutable
// state, only constant tables), so compiled with SSE2 arithmetic and
// -ffp-contract=off, as the project is, they give identical bits on x86-64
// and 32-bit x86.
// They are thread-safe and do not touch errno or the floating-point flags
// on purpose (flags raised by the arithmetic are incidental).
//
// Method and accuracy. Errors are the largest measured against 80-bit long
// double references on 4 million pseudo-random points per range (ulp: one
// unit in the last place of the double result):
//   portableExp   e^x. Table of 2^(j/128) in double-double, Cody-Waite
//                 reduction with ln2/128 in two parts, Taylor polynomial.
//                 0.512 ulp for normal results; +inf above
//                 709.782712893384; results below 2^-1022 are rounded twice
//                 (0.752 ulp, under 1 ulp by construction); 0 below about
//                 -745.13.
//   portableLog   natural logarithm. x = 2^k z, invC from a table of 10-bit
//                 reciprocals, r = z invC - 1 formed exactly, minimax
//                 polynomial for log(1 + r). 0.527 ulp on (0, inf),
//                 subnormals included; log(+-0) = -inf, log(x < 0) = NaN,
//                 log(+inf) = +inf.
//   portablePow   x^y = exp(y log x), log x to about 2^-66 relative in
//                 double-double, y log x by Dekker's exact product, exp of
//                 the double-double. 0.512 ulp for |y log x| up to 700 (x
//                 near 1 with huge y included), 0.752 ulp for subnormal
//                 results. Special cases as C99 Annex F: x^+-0 = 1 and
//                 1^y = 1 even for NaN, (-1)^+-inf = 1, zeros and infinities
//                 signed by the parity of y, negative finite x with
//                 non-integer y gives NaN.
//   portableTanh  hyperbolic tangent. |x| < 1/16: odd minimax polynomial;
//                 otherwise t/(t + 2) with t = e^(2|x|) - 1 in double-double
//                 and the quotient corrected by its exact remainder; +-1 for
//                 |x| >= 20. 0.540 ulp.
//   portableAcos  arc cosine in radians on [-1, 1], NaN outside. |x| <= 1/2:
//                 pi/2 - asin x with a minimax polynomial for asin; otherwise
//                 2 asin(sqrt((1 - |x|)/2)), the square root in double-double.
//                 0.673 ulp. acos(-1) is the double nearest pi, acos(0) the
//                 double nearest pi/2, acos(1) = +0.
//   portableSin,  sine and cosine, x in radians. x - k pi/2 is formed as a
//   portableCos   double-double good to about 2^-140 absolute: for
//                 |x| < 2^17 (about 1.3e5) with pi/2 in four parts (three of
//                 36 bits, so each k pi/2 part is exact), beyond that from 192
//                 bits of 2/pi in integer arithmetic, so every finite x has
//                 the same accuracy. Minimax polynomials on |r| <= pi/4.
//                 0.845 ulp (on [-pi, pi], on [-1e5, 1e5] and for |x| up to
//                 1e300). sin(+-inf) and cos(+-inf) are NaN.
//   portableAtan  arc tangent in radians, whole line: 1/|x| in double-double
//                 for |x| > 1, then atan(i/64) from a table plus a series for
//                 atan((v - c)/(1 + v c)) formed in double-double. 0.500 ulp.
//                 atan(1) is the double nearest pi/4, so 4 * atan(1) is the
//                 double nearest pi; atan(+-inf) = +-(double nearest pi/2).
// NaN arguments give NaN. exp(0) = 1, log(1) = 0, sin(0) = 0 and
// cos(0) = 1 exactly; the odd functions keep the sign of zero.
#pragma once

namespace quenlor {

double portableExp(double x);
double portableLog(double x);
double portablePow(double x, double y);
double portableTanh(double x);
double portableAcos(double x);
double portableSin(double x);
double portableCos(double x);
double portableAtan(double x);

// out[i] = portableLog(x[i]) for i < count, bit for bit; four at a time
// with AVX2 where the processor has it (see the .cpp). x and out may be
// the same array.
void portableLogBatch(const double* x, double* out, int count);

// out[i] = portableTanh(x[i]) for i < count, bit for bit, the same way.
void portableTanhBatch(const double* x, double* out, int count);

}  // namespace quenlor
