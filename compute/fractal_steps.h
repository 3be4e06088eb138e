// The fourteen formulas as templates over the working type T: the start
// value, one step, and the escape count. This is the definition every faster
// engine is tested against bit for bit, so each expression keeps the order
// of operations exactly as written (no reassociation, no fused operations).
#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "compute/band_job.h"
#include "compute/cpu_complex.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "extended precision needs the x87 80-bit type with a 64-bit mantissa");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "float and double must be IEEE types");

namespace formulas {

// Sine and cosine of one argument together, in the working precision.
inline void sinCos(float a, float& s, float& c) { ::sincosf(a, &s, &c); }
inline void sinCos(double a, double& s, double& c) { ::sincos(a, &s, &c); }
inline void sinCos(long double a, long double& s, long double& c) { ::sincosl(a, &s, &c); }

// Hyperbolic sine and cosine always in double, whatever the working type.
template <typename T>
inline T sinhInDouble(T v) { return static_cast<T>(std::sinh(static_cast<double>(v))); }
template <typename T>
inline T coshInDouble(T v) { return static_cast<T>(std::cosh(static_cast<double>(v))); }

// sin z = (sin re * cosh im, cos re * sinh im)
template <typename T>
inline cpuComplex<T> complexSin(cpuComplex<T> z)
{
    T s, c;
    sinCos(z.re, s, c);
    return {s * coshInDouble(z.im), c * sinhInDouble(z.im)};
}

// cos z = (cos re * cosh im, -sin re * sinh im)
template <typename T>
inline cpuComplex<T> complexCos(cpuComplex<T> z)
{
    T s, c;
    sinCos(z.re, s, c);
    return {c * coshInDouble(z.im), -s * sinhInDouble(z.im)};
}

// sinh z = (sinh re * cos im, cosh re * sin im)
template <typename T>
inline cpuComplex<T> complexSinh(cpuComplex<T> z)
{
    T s, c;
    sinCos(z.im, s, c);
    return {sinhInDouble(z.re) * c, coshInDouble(z.re) * s};
}

// cosh z = (cosh re * cos im, sinh re * sin im)
template <typename T>
inline cpuComplex<T> complexCosh(cpuComplex<T> z)
{
    T s, c;
    sinCos(z.im, s, c);
    return {coshInDouble(z.re) * c, sinhInDouble(z.re) * s};
}

// Adds or subtracts a real constant on the real part only.
template <typename T>
inline cpuComplex<T> plusReal(cpuComplex<T> a, T r) { return {a.re + r, a.im}; }
template <typename T>
inline cpuComplex<T> minusReal(cpuComplex<T> a, T r) { return {a.re - r, a.im}; }

// Pixel to plane: lo + (index / size) * (hi - lo), in that order.
template <typename T>
inline T planeCoord(T lo, T hi, T index, T size) { return lo + (index / size) * (hi - lo); }

// z0 of each type: 0 for Mandelbrot and the four trigonometric maps, p else.
template <int Type, typename T>
inline cpuComplex<T> start(cpuComplex<T> p)
{
    if constexpr (Type == 0 || (Type >= 2 && Type <= 5))
        return {T(0), T(0)};
    else
        return p;
}

// One step z := F(z). reSq and imSq are z.re*z.re and z.im*z.im of the
// current z, already computed by the escape test.
template <int Type, typename T>
inline cpuComplex<T> step(cpuComplex<T> z, T reSq, T imSq, cpuComplex<T> p, cpuComplex<T> k)
{
    using C = cpuComplex<T>;
    if constexpr (Type == 0) {         // Mandelbrot: z^2 + p
        return squareFrom(z, reSq, imSq) + p;
    } else if constexpr (Type == 1) {  // Julia: z^2 + k
        return squareFrom(z, reSq, imSq) + k;
    } else if constexpr (Type == 2) {  // Sine: sin z + p
        return complexSin(z) + p;
    } else if constexpr (Type == 3) {  // Cosine: cos z + p
        return complexCos(z) + p;
    } else if constexpr (Type == 4) {  // Hyperbolic sine: sinh z + p
        return complexSinh(z) + p;
    } else if constexpr (Type == 5) {  // Hyperbolic cosine: cosh z + p
        return complexCosh(z) + p;
    } else if constexpr (Type == 6) {  // Barnsley 1: k*z -/+ k by the sign of re
        const C w = k * z;
        return z.re >= T(0) ? w - k : w + k;
    } else if constexpr (Type == 7) {  // Barnsley 2: k*z -/+ k by the sign of (k*z).im
        const C w = k * z;
        return w.im >= T(0) ? w - k : w + k;
    } else if constexpr (Type == 8) {  // Barnsley 3: (z^2 - 1) + cx*re on the real part
        return {((reSq - imSq) - T(1)) + k.re * z.re, z.re * z.im + z.re * z.im};
    } else if constexpr (Type == 9) {  // Barnsley-Sierpinski
        const T u = z.re, v = z.im;
        if (v > T(0.5))
            return {T(2) * u, T(2) * v - T(1)};
        if (u > T(0.5))
            return {T(2) * u - T(1), T(2) * v};
        return {T(2) * u, T(2) * v};
    } else if constexpr (Type == 10) {  // Dragon: (k*z) * (1 - z)
        return (k * z) * C{T(1) - z.re, T(0) - z.im};
    } else if constexpr (Type == 11) {  // Chebyshev T5: ((16z^5 - 20z^3) + 5z) + p
        const C z2 = squareFrom(z, reSq, imSq);
        const C z3 = z2 * z;
        const C z4 = z3 * z;
        const C z5 = z4 * z;
        return ((scaled(T(16), z5) - scaled(T(20), z3)) + scaled(T(5), z)) + p;
    } else if constexpr (Type == 12) {  // Hermite H4: ((16z^4 - 48z^2) + 12) + p
        const C z2 = squareFrom(z, reSq, imSq);
        const C z3 = z2 * z;
        const C z4 = z3 * z;
        return plusReal(scaled(T(16), z4) - scaled(T(48), z2), T(12)) + p;
    } else {                            // Legendre P3: ((20z^3 - 30z^2) + 12z) - 1
        static_assert(Type == 13, "fractal types are 0..13");
        const C z2 = squareFrom(z, reSq, imSq);
        const C z3 = z2 * z;
        return minusReal((scaled(T(20), z3) - scaled(T(30), z2)) + scaled(T(12), z), T(1));
    }
}

// True when no |z|^2 can exceed the bound: an infinite or NaN bound is
// never exceeded, so every pixel of such a frame stores 0 whatever its orbit.
template <typename T>
inline bool boundCannotBeExceeded(T maxSizeSquared)
{
    return !(maxSizeSquared < std::numeric_limits<T>::infinity());
}

// count() that gives up when `abandon` is found set (looked at every
// stepsBetweenStopChecks steps); the result of a pixel cut short is
// meaningless. A pixel that runs to its end gets exactly count()'s value.
//
// An orbit whose |z|^2 is NaN stops at once with 0, the count it would end
// with: |z|^2 is NaN exactly when re or im is NaN (both squares are >= 0 or
// +inf), and every step keeps a NaN part, so no later |z|^2 exceeds the
// bound and the loop would run to maxIters. Why each step keeps it:
// - 0, 1, 8, 11-13: the real part of z^2 is re*re - im*im, NaN when either
//   part is; z^2 with a NaN part makes both parts of every later power NaN.
// - 6, 7, 10: both parts of k*z take both parts of z (NaN * 0 is NaN),
//   whichever branch the NaN comparison picks in 6 and 7.
// - 9: each new part is 2u, 2u - 1, 2v or 2v - 1 of its own old part.
// - 2-5: sin, cos, sinh and cosh of NaN are NaN, and each new part is a
//   product of a function of re and one of im.
// Infinite parts are not settled: an infinite |z|^2 escapes any finite bound.
template <int Type, typename T>
inline std::uint16_t countUnlessAbandoned(cpuComplex<T> p, cpuComplex<T> k, int maxIters,
                                          T maxSizeSquared, const std::atomic<bool>& abandon)
{
    if (boundCannotBeExceeded(maxSizeSquared))
        return 0;
    cpuComplex<T> z = start<Type>(p);
    T reSq = z.re * z.re;
    T imSq = z.im * z.im;
    int n = 0;
    while (n < maxIters) {
        const int end = maxIters - n > stepsBetweenStopChecks ? n + stepsBetweenStopChecks
                                                               : maxIters;
        for (; n < end; ++n) {
            z = step<Type>(z, reSq, imSq, p, k);
            reSq = z.re * z.re;
            imSq = z.im * z.im;
            const T magnitude = reSq + imSq;
            // One unordered comparison in the loop: escaped, or NaN.
            if (!(magnitude <= maxSizeSquared))
                return magnitude > maxSizeSquared ? static_cast<std::uint16_t>(n) : 0;
        }
        if (abandon.load(std::memory_order_relaxed))
            return 0;
    }
    return 0;
}

// A flag nobody sets, for counts that are never abandoned.
inline const std::atomic<bool> neverAbandoned{false};

// The stored count: the number of steps whose result stayed within the bound
// before the first that exceeded it (strictly), modulo 65536; 0 when no step
// escapes within maxIters. NaN never escapes (the comparison is false),
// infinity does. z0 itself is never tested. Settled orbits (NaN, or a bound
// nothing exceeds) end early with that same value.
template <int Type, typename T>
inline std::uint16_t count(cpuComplex<T> p, cpuComplex<T> k, int maxIters, T maxSizeSquared)
{
    return countUnlessAbandoned<Type>(p, k, maxIters, maxSizeSquared, neverAbandoned);
}

// Calls `body` with std::integral_constant<int, Type> for a type 0..13, so
// each type runs its own instantiation of a loop, and `unknown()` for any
// other type. Both must give the same result type.
template <typename Body, typename Unknown>
inline auto withType(int type, Body&& body, Unknown&& unknown)
{
    switch (type) {
    case 0: return body(std::integral_constant<int, 0>{});
    case 1: return body(std::integral_constant<int, 1>{});
    case 2: return body(std::integral_constant<int, 2>{});
    case 3: return body(std::integral_constant<int, 3>{});
    case 4: return body(std::integral_constant<int, 4>{});
    case 5: return body(std::integral_constant<int, 5>{});
    case 6: return body(std::integral_constant<int, 6>{});
    case 7: return body(std::integral_constant<int, 7>{});
    case 8: return body(std::integral_constant<int, 8>{});
    case 9: return body(std::integral_constant<int, 9>{});
    case 10: return body(std::integral_constant<int, 10>{});
    case 11: return body(std::integral_constant<int, 11>{});
    case 12: return body(std::integral_constant<int, 12>{});
    case 13: return body(std::integral_constant<int, 13>{});
    default: return unknown();
    }
}

}  // namespace formulas
