/*
 * Assembles the OpenCL C program for the fourteen fractal types from fixed text: the complex
 * helpers and the first two formulas, four generated trigonometric formulas, the remaining
 * formulas with pixelValue, and one of two do_work kernels. TYPE, buffer_type and group_side are
 * left undefined here and come from the build options, so the one text compiles into both the
 * float and the double program. _USE_DOUBLE_WIN32 turns on the fp64 extension. pixelValue picks
 * the formula by type number 0 to 13 and gives 0 for a count that reached maxIters, an unknown
 * type or a bound that is not finite. do_work runs it once per pixel and stores the result.
 */
#include "compute/opencl_kernel_source.h"

namespace {

// The arithmetic and the formulas before the trigonometric types (the rest
// follows in formulasTail). Every constant is converted to TYPE and every
// operation is its own statement or sub-expression, so that the float
// program rounds each step to float as the CPU does, and FP_CONTRACT OFF
// keeps the compiler from fusing products into sums.
const char* const formulasHead = R"CLC(
#ifdef _USE_DOUBLE_WIN32
#pragma OPENCL EXTENSION cl_khr_fp64 : enable
#endif
#pragma OPENCL FP_CONTRACT OFF

typedef struct {
    TYPE r;
    TYPE i;
} cuComplex;

cuComplex setComplex(TYPE r, TYPE i)
{
    cuComplex c;
    c.r = r;
    c.i = i;
    return c;
}

TYPE magnitude2(cuComplex c) { return c.r * c.r + c.i * c.i; }

cuComplex mult(cuComplex a, cuComplex b)
{
    return setComplex(a.r * b.r - a.i * b.i, a.i * b.r + a.r * b.i);
}

cuComplex mults(TYPE s, cuComplex a) { return setComplex(s * a.r, s * a.i); }

cuComplex pow_int(cuComplex a, int e)
{
    if (e <= 0)
        return setComplex((TYPE)1.0, (TYPE)0.0);
    cuComplex r = a;
    for (int k = 1; k < e; ++k)
        r = mult(r, a);
    return r;
}

cuComplex add(cuComplex a, cuComplex b) { return setComplex(a.r + b.r, a.i + b.i); }
cuComplex subtract(cuComplex a, cuComplex b) { return setComplex(a.r - b.r, a.i - b.i); }
cuComplex addScalar(cuComplex a, TYPE b) { return setComplex(a.r + b, a.i); }

cuComplex sinCDouble(cuComplex z) { return setComplex(sin(z.r) * cosh(z.i), cos(z.r) * sinh(z.i)); }
cuComplex cosCDouble(cuComplex z) { return setComplex(cos(z.r) * cosh(z.i), -sin(z.r) * sinh(z.i)); }
cuComplex sinhCDouble(cuComplex z) { return setComplex(sinh(z.r) * cos(z.i), cosh(z.r) * sin(z.i)); }
cuComplex coshCDouble(cuComplex z) { return setComplex(cosh(z.r) * cos(z.i), sinh(z.r) * sin(z.i)); }

cuComplex pixelPoint(int x, int y, int width, int height, TYPE xMin, TYPE xMax, TYPE yMin, TYPE yMax)
{
    TYPE px = xMin + ((TYPE)x / (TYPE)width) * (xMax - xMin);
    TYPE py = yMin + ((TYPE)y / (TYPE)height) * (yMax - yMin);
    return setComplex(px, py);
}

// Each loop ends when |z|^2 exceeds the bound. A NaN |z|^2 never does
// again: it means a NaN part of z, and every step keeps one (NaN spreads
// through +, -, * and sin, cos, sinh, cosh into a part of the next z), so
// such a loop would run to maxIters; it returns maxIters at once.
#define FRACTAL_ARGS int x, int y, int width, int height, TYPE xMin, TYPE xMax, TYPE yMin, \
    TYPE yMax, TYPE cx, TYPE cy, TYPE maxSizeSquared, int maxIters

int mandel(FRACTAL_ARGS)
{
    cuComplex p = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex z = setComplex((TYPE)0.0, (TYPE)0.0);
    int n = 0;
    while (n < maxIters) {
        z = add(mult(z, z), p);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int julia(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex k = setComplex(cx, cy);
    int n = 0;
    while (n < maxIters) {
        z = add(mult(z, z), k);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

)CLC";

// The sine, cosine, hyperbolic sine and hyperbolic cosine types iterate
// z := f(z) + p from z = 0 and differ only in f: one text, written out once
// for each.
std::string stepFromZeroFractal(const std::string& name, const std::string& step)
{
    // The text uses FRACTAL_ARGS, pixelPoint, add and magnitude2 from formulasHead, and `step`
    // must name a one-argument complex function defined there; `name` must match the call in
    // pixelValue. The loop counts steps that stay within the bound. Example, sine type, pixel at
    // 2+0i, maxSizeSquared 4: the first step gives z = sin(0)+2 = 2, and |z|^2 = 4 is not above 4,
    // so n becomes 1. The second gives sin(2)+2 ≈ 2.909 and |z|^2 ≈ 8.46, so the loop breaks and 1
    // is returned.
    return "int " + name + "(FRACTAL_ARGS)\n"
           "{\n"
           "    cuComplex p = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);\n"
           "    cuComplex z = setComplex((TYPE)0.0, (TYPE)0.0);\n"
           "    int n = 0;\n"
           "    while (n < maxIters) {\n"
           "        z = add(" + step + "(z), p);\n"
           "        TYPE m = magnitude2(z);\n"
           "        if (m > maxSizeSquared)\n"
           "            break;\n"
           "        if (isnan(m))\n"
           "            return maxIters;\n"
           "        ++n;\n"
           "    }\n"
           "    return n;\n"
           "}\n"
           "\n";
}

// The formulas after the trigonometric types, and pixelValue.
const char* const formulasTail = R"CLC(int barnsley1(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex k = setComplex(cx, cy);
    int n = 0;
    while (n < maxIters) {
        cuComplex w = mult(k, z);
        if (z.r >= (TYPE)0.0)
            z = subtract(w, k);
        else
            z = add(w, k);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int barnsley2(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex k = setComplex(cx, cy);
    int n = 0;
    while (n < maxIters) {
        cuComplex w = mult(k, z);
        if (w.i >= (TYPE)0.0)
            z = subtract(w, k);
        else
            z = add(w, k);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int barnsley3(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    int n = 0;
    while (n < maxIters) {
        TYPE re = ((z.r * z.r - z.i * z.i) - (TYPE)1.0) + cx * z.r;
        TYPE im = z.r * z.i + z.r * z.i;
        z = setComplex(re, im);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int barnsleySierpinski(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    int n = 0;
    while (n < maxIters) {
        TYPE u = z.r;
        TYPE v = z.i;
        if (v > (TYPE)0.5)
            z = setComplex((TYPE)2.0 * u, (TYPE)2.0 * v - (TYPE)1.0);
        else if (u > (TYPE)0.5)
            z = setComplex((TYPE)2.0 * u - (TYPE)1.0, (TYPE)2.0 * v);
        else
            z = setComplex((TYPE)2.0 * u, (TYPE)2.0 * v);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int dragon(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex k = setComplex(cx, cy);
    int n = 0;
    while (n < maxIters) {
        z = mult(mult(k, z), setComplex((TYPE)1.0 - z.r, (TYPE)0.0 - z.i));
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int chebychev(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex c = z;
    int n = 0;
    while (n < maxIters) {
        cuComplex z3 = pow_int(z, 3);
        cuComplex z5 = pow_int(z, 5);
        z = add(add(add(mults((TYPE)16.0, z5), mults((TYPE)-20.0, z3)), mults((TYPE)5.0, z)), c);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int hermite(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    cuComplex c = z;
    int n = 0;
    while (n < maxIters) {
        cuComplex z2 = pow_int(z, 2);
        cuComplex z4 = pow_int(z, 4);
        z = add(c, addScalar(add(mults((TYPE)16.0, z4), mults((TYPE)-48.0, z2)), (TYPE)12.0));
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

int legendre(FRACTAL_ARGS)
{
    cuComplex z = pixelPoint(x, y, width, height, xMin, xMax, yMin, yMax);
    int n = 0;
    while (n < maxIters) {
        cuComplex z2 = pow_int(z, 2);
        cuComplex z3 = pow_int(z, 3);
        z = addScalar(add(add(mults((TYPE)20.0, z3), mults((TYPE)-30.0, z2)), mults((TYPE)12.0, z)),
                      (TYPE)-1.0);
        TYPE m = magnitude2(z);
        if (m > maxSizeSquared)
            break;
        if (isnan(m))
            return maxIters;
        ++n;
    }
    return n;
}

// Counts of max_palette_value and above wrap: the store keeps the count
// modulo 65536.
buffer_type pixelValue(int type, FRACTAL_ARGS)
{
    // Nothing exceeds an infinite or NaN bound: every pixel stores 0.
    if (!(maxSizeSquared < INFINITY))
        return (buffer_type)0;
    int iters = 0;
    if (type == 0)
        iters = mandel(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 1)
        iters = julia(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 2)
        iters = sinFractal(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 3)
        iters = cosFractal(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 4)
        iters = sinhFractal(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 5)
        iters = coshFractal(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 6)
        iters = barnsley1(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 7)
        iters = barnsley2(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 8)
        iters = barnsley3(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 9)
        iters = barnsleySierpinski(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 10)
        iters = dragon(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 11)
        iters = chebychev(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 12)
        iters = hermite(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else if (type == 13)
        iters = legendre(x, y, width, height, xMin, xMax, yMin, yMax, cx, cy, maxSizeSquared, maxIters);
    else
        return (buffer_type)0;
    return iters >= maxIters ? (buffer_type)0 : (buffer_type)iters;
}
)CLC";

// Each work item finds its pixel from its group id, group size and local id. Items outside the
// image skip both the computation and the write, but still reach the barrier, which every item of
// a group must reach. The tile is group_side square and indexed [lx][ly], so the local size must
// not exceed group_side in either dimension. The count goes into the first channel of the image
// and the other three are 0, so the shared texture receives one unsigned value per pixel.
const char* const imageKernel = R"CLC(
__kernel void do_work(int width, int height, TYPE xMin, TYPE xMax, TYPE yMin, TYPE yMax,
                      TYPE cx, TYPE cy, TYPE maxSizeSquared, int maxIters,
                      __write_only image2d_t buffer, int type)
{
    __local buffer_type localPixels[group_side][group_side];
    int lx = get_local_id(0);
    int ly = get_local_id(1);
    int x = get_group_id(0) * get_local_size(0) + lx;
    int y = get_group_id(1) * get_local_size(1) + ly;
    if (x < width && y < height)
        localPixels[lx][ly] = pixelValue(type, x, y, width, height, xMin, xMax, yMin, yMax, cx, cy,
                                         maxSizeSquared, maxIters);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (x < width && y < height)
        write_imageui(buffer, (int2)(x, y), (uint4)(localPixels[lx][ly], 0, 0, 0));
}
)CLC";

// The offset's row stride is the launched grid's width, the number of groups times the group size,
// rather than `width`. It matches the host's rows of width pixels when the grid is exactly width
// wide. Example: width 640 with groups of 16 gives 40 groups, so pixel (3, 2) lands at 3 + 2 × 640
// = 1283. The barrier and tile rules are as in the image kernel.
const char* const bufferKernel = R"CLC(
__kernel void do_work(int width, int height, TYPE xMin, TYPE xMax, TYPE yMin, TYPE yMax,
                      TYPE cx, TYPE cy, TYPE maxSizeSquared, int maxIters,
                      __global buffer_type* buffer, int type)
{
    __local buffer_type localPixels[group_side][group_side];
    int lx = get_local_id(0);
    int ly = get_local_id(1);
    int x = get_group_id(0) * get_local_size(0) + lx;
    int y = get_group_id(1) * get_local_size(1) + ly;
    int offset = x + y * get_num_groups(0) * get_local_size(0);
    if (x < width && y < height)
        localPixels[lx][ly] = pixelValue(type, x, y, width, height, xMin, xMax, yMin, yMax, cx, cy,
                                         maxSizeSquared, maxIters);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (x < width && y < height)
        buffer[offset] = localPixels[lx][ly];
}
)CLC";

}  // namespace

// `image` picks the kernel that writes to an OpenGL image (sharing) or to a global buffer; every
// formula piece is the same for both. The four generated formulas sit between head and tail
// because pixelValue in the tail calls them, and OpenCL C needs a function declared before it is
// called.
std::string openCLKernelSource(bool image)
{
    // The chain starts from a const char* plus a std::string, which the standard library's
    // operator+ accepts, so every later + appends to a std::string. A fresh text is built on each
    // call.
    return formulasHead + stepFromZeroFractal("sinFractal", "sinCDouble") +
           stepFromZeroFractal("cosFractal", "cosCDouble") +
           stepFromZeroFractal("sinhFractal", "sinhCDouble") +
           stepFromZeroFractal("coshFractal", "coshCDouble") + formulasTail +
           (image ? imageKernel : bufferKernel);
}
