// The counting rule spelled out plainly for the tests: every orbit runs step
// after step until it escapes or maxIters steps are done, with no early end
// of any kind. The engines end settled orbits early; their pictures must
// equal these, pixel for pixel.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "compute/fractal_formulas.h"
#include "compute/fractal_steps.h"
#include "compute/precision_mode.h"
#include "platform/x87_control.h"

namespace orbit_definition {

struct Pixel {
    std::uint16_t count;
    bool wentNaN;  // |z|^2 was NaN at some step
};

template <int Type, typename T>
Pixel pixel(cpuComplex<T> p, cpuComplex<T> k, int maxIters, T bound)
{
    cpuComplex<T> z = formulas::start<Type>(p);
    bool nan = false;
    for (int n = 0; n < maxIters; ++n) {
        z = formulas::step<Type>(z, z.re * z.re, z.im * z.im, p, k);
        const T magnitude = z.re * z.re + z.im * z.im;
        if (magnitude > bound)
            return {static_cast<std::uint16_t>(n), nan};
        nan = nan || std::isnan(magnitude);
    }
    return {0, nan};
}

struct Frame {
    std::vector<std::uint16_t> counts;
    std::size_t nanPixels = 0;
};

template <typename T>
Frame frameIn(int type, const FractalRecord& r, std::uint64_t w, std::uint64_t h)
{
    Frame f;
    f.counts.assign(w * h, 0);
    if (!isKnownFractalType(type))
        return f;
    // Sizes pass through extended, as the worker pool holds them.
    const T wt = T(static_cast<long double>(w)), ht = T(static_cast<long double>(h));
    const cpuComplex<T> k{T(r.cx), T(r.cy)};
    const T bound = T(r.maxSizeSquared);
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x) {
            const cpuComplex<T> p{formulas::planeCoord(T(r.xMin), T(r.xMax), T(x), wt),
                                  formulas::planeCoord(T(r.yMin), T(r.yMax), T(y), ht)};
            const Pixel px = formulas::withType(
                type,
                [&](auto t) { return pixel<decltype(t)::value>(p, k, r.maxIters, bound); },
                [] { return Pixel{0, false}; });
            f.counts[x + y * w] = px.count;
            f.nanPixels += px.wentNaN;
        }
    return f;
}

// A whole frame in precision code 1, 2 or 3; the caller's x87 control word
// is put back afterwards.
inline Frame frame(int type, int precision, const FractalRecord& r, std::uint64_t w,
                   std::uint64_t h)
{
    const std::uint16_t saved = platform::getX87ControlWord();
    setX87ForPrecision(precision);
    Frame f = precision == 3   ? frameIn<long double>(type, r, w, h)
              : precision == 2 ? frameIn<double>(type, r, w, h)
                               : frameIn<float>(type, r, w, h);
    platform::setX87ControlWord(saved);
    return f;
}

}  // namespace orbit_definition
