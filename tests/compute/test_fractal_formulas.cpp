// The fourteen formulas: one step of each checked against values worked out
// by hand, the branch edges of the Barnsley maps, and the counting rules
// (strict escape, NaN never escapes, infinity does, modulo 65536, limits)
// in every working precision.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "compute/fractal_formulas.h"
#include "compute/fractal_steps.h"
#include "platform/x87_control.h"
#include "tests/compute/orbit_definition.h"

namespace {

using D = cpuComplex<double>;

struct StepCase {
    const char* what;
    D z, p, k, want;
};

template <typename T>
cpuComplex<T> stepAs(int type, D z, D p, D k)
{
    const cpuComplex<T> zt{T(z.re), T(z.im)}, pt{T(p.re), T(p.im)}, kt{T(k.re), T(k.im)};
    const T reSq = zt.re * zt.re, imSq = zt.im * zt.im;
    switch (type) {
    case 0: return formulas::step<0>(zt, reSq, imSq, pt, kt);
    case 1: return formulas::step<1>(zt, reSq, imSq, pt, kt);
    case 2: return formulas::step<2>(zt, reSq, imSq, pt, kt);
    case 3: return formulas::step<3>(zt, reSq, imSq, pt, kt);
    case 4: return formulas::step<4>(zt, reSq, imSq, pt, kt);
    case 5: return formulas::step<5>(zt, reSq, imSq, pt, kt);
    case 6: return formulas::step<6>(zt, reSq, imSq, pt, kt);
    case 7: return formulas::step<7>(zt, reSq, imSq, pt, kt);
    case 8: return formulas::step<8>(zt, reSq, imSq, pt, kt);
    case 9: return formulas::step<9>(zt, reSq, imSq, pt, kt);
    case 10: return formulas::step<10>(zt, reSq, imSq, pt, kt);
    case 11: return formulas::step<11>(zt, reSq, imSq, pt, kt);
    case 12: return formulas::step<12>(zt, reSq, imSq, pt, kt);
    default: return formulas::step<13>(zt, reSq, imSq, pt, kt);
    }
}

// Every value here is a small dyadic number, so each precision gets it exactly.
TEST(FractalFormulas, EachStepMatchesItsFormulaInEveryPrecision)
{
    const D p{0.5, 0.25};
    const struct { int type; StepCase c; } cases[] = {
        {0, {"Mandelbrot z^2 + p", {1, 2}, p, {9, 9}, {-2.5, 4.25}}},
        {1, {"Julia z^2 + k", {1, 2}, {9, 9}, p, {-2.5, 4.25}}},
        {6, {"Barnsley 1, re >= 0: k*z - k", {1, 2}, p, {0.5, 1}, {-2, 1}}},
        {6, {"Barnsley 1, re < 0: k*z + k", {-1, 3}, p, {0.5, 1}, {-3, 1.5}}},
        {6, {"Barnsley 1, re = 0 subtracts k", {0, 2}, p, {0.5, 1}, {-2.5, 0}}},
        {6, {"Barnsley 1, re = -0 subtracts k", {-0.0, 2}, p, {0.5, 1}, {-2.5, 0}}},
        {7, {"Barnsley 2, (k*z).im >= 0: k*z - k", {1, 2}, p, {0.5, 1}, {-2, 1}}},
        {7, {"Barnsley 2, (k*z).im < 0: k*z + k", {1, -4}, p, {0.5, 1}, {5, 0}}},
        {7, {"Barnsley 2, (k*z).im = 0 subtracts k", {-1, 2}, p, {0.5, 1}, {-3, -1}}},
        {8, {"Barnsley 3, cy unused", {1, 2}, p, {0.5, 7}, {-3.5, 4}}},
        {9, {"Sierpinski v > 0.5", {0.75, 0.75}, p, {}, {1.5, 0.5}}},
        {9, {"Sierpinski u > 0.5", {0.75, 0.25}, p, {}, {0.5, 0.5}}},
        {9, {"Sierpinski u = v = 0.5 doubles", {0.5, 0.5}, p, {}, {1, 1}}},
        {10, {"Dragon (k*z)(1 - z)", {0.5, 0.5}, p, {2, 0}, {1, 0}}},
        {11, {"Chebyshev T5 at i", {0, 1}, p, {}, {0.5, 41.25}}},
        {11, {"Chebyshev T5 at 1", {1, 0}, p, {}, {1.5, 0.25}}},
        {12, {"Hermite H4 adds p", {1, 1}, p, {}, {-51.5, -95.75}}},
        {12, {"Hermite H4 at i", {0, 1}, p, {}, {76.5, 0.25}}},
        {13, {"Legendre P3 adds no p", {1, 1}, p, {}, {-29, -8}}},
    };
    for (const auto& [type, c] : cases) {
        const auto f = stepAs<float>(type, c.z, c.p, c.k);
        const auto d = stepAs<double>(type, c.z, c.p, c.k);
        platform::setX87Mode(platform::X87Precision::Extended64);
        const auto e = stepAs<long double>(type, c.z, c.p, c.k);
        EXPECT_EQ(f.re, float(c.want.re)) << c.what;
        EXPECT_EQ(f.im, float(c.want.im)) << c.what;
        EXPECT_EQ(d.re, c.want.re) << c.what;
        EXPECT_EQ(d.im, c.want.im) << c.what;
        EXPECT_EQ(e.re, (long double)c.want.re) << c.what;
        EXPECT_EQ(e.im, (long double)c.want.im) << c.what;
    }
}

// Which part takes which function; sinh and cosh come from double.
TEST(FractalFormulas, TrigonometricStepsPutEachFunctionInItsPlace)
{
    const double a = 0.5, b = 1.5;
    const D z{a, b}, p{0.25, -0.125};
    const struct { int type; D want; } cases[] = {
        {2, {std::sin(a) * std::cosh(b) + p.re, std::cos(a) * std::sinh(b) + p.im}},
        {3, {std::cos(a) * std::cosh(b) + p.re, -std::sin(a) * std::sinh(b) + p.im}},
        {4, {std::sinh(a) * std::cos(b) + p.re, std::cosh(a) * std::sin(b) + p.im}},
        {5, {std::cosh(a) * std::cos(b) + p.re, std::sinh(a) * std::sin(b) + p.im}},
    };
    for (const auto& c : cases) {
        const auto got = stepAs<double>(c.type, z, p, {});
        EXPECT_DOUBLE_EQ(got.re, c.want.re) << "type " << c.type;
        EXPECT_DOUBLE_EQ(got.im, c.want.im) << "type " << c.type;
    }
    // Extended precision still overflows sinh and cosh at the double limit.
    platform::setX87Mode(platform::X87Precision::Extended64);
    const auto e = formulas::complexSinh(cpuComplex<long double>{711.0L, 0.0L});
    EXPECT_TRUE(std::isinf(e.re));
    EXPECT_TRUE(std::isnan(e.im));  // cosh(711) * sin(0) = inf * 0
    EXPECT_TRUE(std::isfinite(std::sinh(711.0L)));
}

TEST(FractalFormulas, RealConstantScalesEachPart)
{
    const double inf = std::numeric_limits<double>::infinity();
    const D r = scaled(2.0, D{inf, 1});
    EXPECT_EQ(r.re, inf);
    EXPECT_EQ(r.im, 2.0);  // not 1 * 2 + inf * 0, which is NaN
}

// The record of a 1 x 1 image maps its only pixel to (xMin, yMin).
FractalRecord at(double re, double im, int maxIters, long double bound, double kre = 0,
                 double kim = 0)
{
    FractalRecord r;
    r.xMin = re; r.xMax = re + 1; r.yMin = im; r.yMax = im + 1;
    r.cx = kre; r.cy = kim;
    r.maxIters = maxIters;
    r.maxSizeSquared = bound;
    return r;
}

TEST(FractalFormulas, CountRulesHoldInEveryPrecision)
{
    const struct {
        const char* what;
        int type;
        FractalRecord r;
        std::uint16_t want;
    } cases[] = {
        {"Mandelbrot at 0 never escapes", 0, at(0, 0, 100, 4), 0},
        {"escape at the first step stores 0", 0, at(3, 0, 100, 4), 0},
        {"(2,0): 4 is not > 4, 36 is", 0, at(2, 0, 100, 4), 1},
        {"escape at step maxIters stores maxIters - 1", 0, at(2, 0, 2, 4), 1},
        {"escape at step maxIters + 1 stores 0", 0, at(2, 0, 1, 4), 0},
        {"maxIters 0", 0, at(2, 0, 0, 4), 0},
        {"maxIters negative", 0, at(2, 0, -5, 4), 0},
        {"z0 = p is never tested", 1, at(2.25, 0, 100, 4, -5, 0), 1},
        {"overflow to infinity escapes", 0, at(1e10, 0, 100, 1e30L), 1},
        {"NaN never escapes", 5, at(711, 0, 50, 1e6L), 0},
        {"NaN never escapes (sinh)", 4, at(711, 0, 50, 1e6L), 0},
    };
    for (const auto& c : cases)
        for (int precision : {1, 2, 3})
            EXPECT_EQ(evaluatePixel(c.type, precision, c.r, 0, 0, 1, 1), c.want)
                << c.what << ", precision " << precision;
}

// A real orbit of a polynomial type whose first step stays within the
// largest finite bound of the precision and whose second overflows the
// highest power (z^5, z^4, z^3) to (inf, 0): scaled part by part that stays
// infinite and escapes, so the pixel stores 1. As a product with (k, 0) its
// imaginary part would be inf * 0, NaN, and the pixel would store 0.
TEST(FractalFormulas, OrbitsThatOverflowInsideAStepEscapeInEveryPrecision)
{
    const struct {
        int type;
        long double lead;  // the step's leading coefficient
        int degree;
        long double exponent;  // z1 = max^exponent: z1^degree overflows, z1^(degree-1) does not
    } types[] = {{11, 16, 5, 0.225L}, {12, 16, 4, 0.29L}, {13, 20, 3, 0.41L}};
    const long double largest[] = {std::numeric_limits<float>::max(),
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<long double>::max()};
    for (const auto& t : types)
        for (int precision : {1, 2, 3}) {
            const long double bound = largest[precision - 1];
            const long double p = std::pow(std::pow(bound, t.exponent) / t.lead, 1.0L / t.degree);
            FractalRecord r = at(0, 0, 100, bound);
            r.xMin = p;
            r.xMax = p + 1;
            EXPECT_EQ(evaluatePixel(t.type, precision, r, 0, 0, 1, 1), 1)
                << "type " << t.type << ", precision " << precision << ", p " << p;
        }
}

// Each type over a view where its orbits escape, stay and, with a large
// bound, overflow: to infinity, to NaN inside a step (inf - inf in the
// polynomials, inf * 0), or through sin and cos of infinity. The frames end
// NaN orbits at once and skip frames whose bound nothing exceeds (1e300 is
// infinite in float, 1e4000 in float and double, and a NaN bound, which a
// set file can hold, is exceeded by nothing); the counts stay those of
// the full loop. The NaN orbits must really occur, or the check proves
// nothing: they do at finite bounds for the polynomials (in extended at
// 1e4000 too) and for sine and the hyperbolic maps.
TEST(FractalFormulas, SettledOrbitsKeepTheCountOfTheFullLoop)
{
    constexpr std::uint64_t w = 24, h = 18;
    const long double bounds[] = {16, 1e30L, 1e300L, 1e4000L,
                                  std::numeric_limits<long double>::quiet_NaN()};
    std::size_t nanPixels[fractalTypeCount][3] = {};
    for (int type = 0; type < fractalTypeCount; ++type)
        for (int precision : {1, 2, 3})
            for (long double bound : bounds) {
                FractalRecord r = at(-2.5, -2, 60, bound);
                r.xMax = 2.5;
                r.yMax = 2;
                r.cx = type == 1 ? -0.8L : type == 8 ? 1 : type == 10 ? 1.6493L : 0.6L;
                r.cy = type == 1 ? 0.156L : type == 10 ? 0.961L : 1.1L;
                const auto want = orbit_definition::frame(type, precision, r, w, h);
                std::vector<std::uint16_t> got(w * h, 7);
                computeFrameScalar(type, precision, r, w, h, got.data());
                EXPECT_EQ(got, want.counts)
                    << "type " << type << ", precision " << precision << ", bound "
                    << double(bound);
                const bool finite = precision == 3 ? !std::isnan(bound)
                                    : std::isfinite(precision == 2 ? double(bound) : float(bound));
                if (finite)
                    nanPixels[type][precision - 1] += want.nanPixels;
            }
    for (int type : {2, 4, 5, 11, 12, 13})
        for (int precision : {1, 2, 3})
            EXPECT_GT(nanPixels[type][precision - 1], 0u)
                << "type " << type << ", precision " << precision;
}

TEST(FractalFormulas, EveryTypeIsZeroWithoutIterationsAndUnknownTypesAreZero)
{
    for (int maxIters : {0, -1}) {
        for (int type = -1; type <= fractalTypeCount; ++type) {
            FractalRecord r = at(-2, -1.5, maxIters, 4, 0.6, 1.1);
            r.xMax = 2; r.yMax = 1.5;
            if (!isKnownFractalType(type))
                r.maxIters = 100;
            for (int precision : {1, 2, 3}) {
                std::vector<std::uint16_t> out(8 * 8, 7);
                computeFrameScalar(type, precision, r, 8, 8, out.data());
                EXPECT_EQ(out, std::vector<std::uint16_t>(64, 0))
                    << "type " << type << " maxIters " << r.maxIters;
            }
        }
    }
}

// A real orbit just past the parabolic point 1/4 takes about pi/sqrt(eps)
// steps to escape, far more than 65536.
TEST(FractalFormulas, CountsWrapModulo65536)
{
    const double c = 0.25 + 1.5e-9;
    int steps = 0;
    for (double z = 0;; ++steps) {
        z = z * z + c;
        if (z * z > 4)
            break;
    }
    ASSERT_GT(steps, 65536);
    const FractalRecord r = at(c, 0, 1 << 20, 4);
    EXPECT_EQ(evaluatePixel(0, 2, r, 0, 0, 1, 1), steps % 65536);
    EXPECT_EQ(evaluatePixel(0, 2, at(c, 0, steps, 4), 0, 0, 1, 1), 0);
}

TEST(FractalFormulas, PixelsMapFromTheMinimumAndStopShortOfTheMaximum)
{
    EXPECT_EQ(formulas::planeCoord(-2.0, 2.0, 0.0, 4.0), -2.0);
    EXPECT_EQ(formulas::planeCoord(-2.0, 2.0, 3.0, 4.0), 1.0);
    // The quotient comes first: 1/3 rounded, then scaled.
    EXPECT_EQ(formulas::planeCoord(0.0f, 3.0f, 1.0f, 3.0f), (1.0f / 3.0f) * 3.0f);
}

TEST(FractalFormulas, ExtendedPrecisionSetsItsOwnControlWordAndRestoresTheCallers)
{
    // Near the cusp of the main cardioid the count depends on the last bits
    // of the arithmetic: a 24-bit mantissa escapes a few steps early.
    const FractalRecord r = at(0.25 + 1e-6, 0, 100000, 4);
    const auto countWith = [&](platform::X87Precision precision) {
        platform::setX87Mode(precision);
        const cpuComplex<long double> p{r.xMin, r.yMin}, k{0, 0};
        const int n = formulas::count<0, long double>(p, k, r.maxIters, r.maxSizeSquared);
        platform::setX87Mode(platform::X87Precision::Extended64);
        return n;
    };
    ASSERT_NE(countWith(platform::X87Precision::Single24),
              countWith(platform::X87Precision::Extended64));

    platform::setX87Mode(platform::X87Precision::Extended64);
    const auto full = evaluatePixel(0, 3, r, 0, 0, 1, 1);
    EXPECT_EQ(full, countWith(platform::X87Precision::Extended64));
    platform::setX87Mode(platform::X87Precision::Single24);
    EXPECT_EQ(evaluatePixel(0, 3, r, 0, 0, 1, 1), full);
    EXPECT_EQ(platform::currentX87Precision(), platform::X87Precision::Single24);
    platform::setX87Mode(platform::X87Precision::Extended64);
    EXPECT_THROW(evaluatePixel(0, 4, r, 0, 0, 1, 1), std::out_of_range);
    EXPECT_THROW(evaluatePixel(0, 0, r, 0, 0, 1, 1), std::out_of_range);
}

}  // namespace
