// Rectangle and pixel loops of the scalar CPU formulas (a rectangle is a
// band of the worker pool, or a whole frame): the type is dispatched once
// per rectangle, so each type runs its own tight loop per working type.
// Rows are written in order, each from left to right.
#include "compute/fractal_formulas.h"
#include "compute/fractal_steps.h"

namespace {

// One instantiation per type number and working type; k and each row's py are computed once and
// reused across the row.
template <int Type, typename T>
bool rectangleLoop(const WorkItem<T>& item, int maxIters, T maxSizeSquared, T width, T height,
                   std::uint16_t* out, std::uint64_t stride, const std::atomic<bool>* abandon)
{
    const cpuComplex<T> k{item.cx, item.cy};
    for (std::int32_t y = item.y0; y < item.y1; ++y) {
        // y = 0 maps to yMin; with height 100, y = 50 gives yMin + 0.5 * (yMax - yMin).
        const T py = formulas::planeCoord(item.yMin, item.yMax, static_cast<T>(y), height);
        // row[x] uses the absolute x, so out points at the frame's pixel (0, 0), not at the
        // rectangle's corner.
        std::uint16_t* row = out + static_cast<std::uint64_t>(y) * stride;
        for (std::int32_t x = item.x0; x < item.x1; ++x) {
            const T px = formulas::planeCoord(item.xMin, item.xMax, static_cast<T>(x), width);
            const cpuComplex<T> p{px, py};
            if (!abandon) {
                row[x] = formulas::count<Type>(p, k, maxIters, maxSizeSquared);
                continue;
            }
            const std::uint16_t n =
                formulas::countUnlessAbandoned<Type>(p, k, maxIters, maxSizeSquared, *abandon);
            // An abandoned pixel also returns 0, which looks like a real count, so the flag is
            // read again. A value cut short is never stored.
            if (abandon->load(std::memory_order_relaxed))
                return false;
            row[x] = n;
        }
    }
    // Reached only when every pixel of the rectangle was written.
    return true;
}

template <typename T>
void zeroRectangle(const WorkItem<T>& item, std::uint16_t* out, std::uint64_t stride)
{
    for (std::int32_t y = item.y0; y < item.y1; ++y)
        for (std::int32_t x = item.x0; x < item.x1; ++x)
            out[static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y) * stride] = 0;
}

}  // namespace

template <typename T>
bool computeRectangle(const WorkItem<T>& item, int type, int maxIters, T maxSizeSquared, T width,
                      T height, std::uint16_t* out, std::uint64_t stride,
                      const std::atomic<bool>* abandon)
{
    // An unknown type zero-fills the rectangle and counts as finished, since every pixel was
    // written.
    return formulas::withType(
        type,
        [&](auto t) {
            // decltype(t)::value is the type number as a compile-time constant chosen by withType.
            return rectangleLoop<decltype(t)::value>(item, maxIters, maxSizeSquared, width, height,
                                                     out, stride, abandon);
        },
        [&] {
            zeroRectangle(item, out, stride);
            return true;
        });
}

// These instantiations match the extern declarations, so other files link to them without
// instantiating the loops themselves.
template bool computeRectangle<float>(const WorkItem<float>&, int, int, float, float, float,
                                      std::uint16_t*, std::uint64_t, const std::atomic<bool>*);
template bool computeRectangle<double>(const WorkItem<double>&, int, int, double, double, double,
                                       std::uint16_t*, std::uint64_t, const std::atomic<bool>*);
template bool computeRectangle<long double>(const WorkItem<long double>&, int, int, long double,
                                            long double, long double, std::uint16_t*, std::uint64_t,
                                            const std::atomic<bool>*);
