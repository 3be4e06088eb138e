/*
 * Reference scalar evaluation: evaluatePixel computes one pixel's count and computeFrameScalar a
 * whole frame. Both use the precision code's type (3 long double, 2 double, otherwise float) and
 * hold the matching x87 control word for the call, restoring it afterwards. They round the
 * record's view to that type and pass sizes through long double, as the worker pool does, so the
 * two can be compared bit for bit.
 */
#include "compute/fractal_formulas.h"

#include "compute/fractal_steps.h"
#include "compute/precision_mode.h"
#include "platform/x87_control.h"

namespace {

// Sets the x87 word for a precision code and puts the caller's back at exit.
class X87Scope {
public:
    // The caller's word is saved before it is changed; the destructor puts it back even when a
    // formula throws.
    explicit X87Scope(int code) : saved(platform::getX87ControlWord()) { setX87ForPrecision(code); }
    ~X87Scope() { platform::setX87ControlWord(saved); }
    X87Scope(const X87Scope&) = delete;
    X87Scope& operator=(const X87Scope&) = delete;

private:
    std::uint16_t saved;
};

// Sizes pass through extended, as the worker pool holds them.
template <typename T>
T sizeAs(std::uint64_t size) { return static_cast<T>(static_cast<long double>(size)); }

template <typename T>
WorkItem<T> itemFor(const FractalRecord& r, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                    std::int32_t y1)
{
    return {x0, x1, y0, y1,
            static_cast<T>(r.xMin), static_cast<T>(r.xMax), static_cast<T>(r.yMin),
            static_cast<T>(r.yMax), static_cast<T>(r.cx), static_cast<T>(r.cy)};
}

template <typename T>
std::uint16_t pixel(int type, const FractalRecord& r, int x, int y, std::uint64_t width,
                    std::uint64_t height)
{
    const WorkItem<T> item = itemFor<T>(r, x, x + 1, y, y + 1);
    // The pixel's plane point is derived the same way as the pool's column and row tables, from
    // the index converted to T.
    const cpuComplex<T> p{formulas::planeCoord(item.xMin, item.xMax, static_cast<T>(x), sizeAs<T>(width)),
                          formulas::planeCoord(item.yMin, item.yMax, static_cast<T>(y), sizeAs<T>(height))};
    const cpuComplex<T> k{item.cx, item.cy};
    const T bound = static_cast<T>(r.maxSizeSquared);
    const int n = r.maxIters;
    // withType turns the runtime type into a compile-time constant for count; an unknown type
    // takes the second branch and yields 0.
    return formulas::withType(
        type,
        [&](auto t) { return formulas::count<decltype(t)::value>(p, k, n, bound); },
        [] { return std::uint16_t{0}; });
}

template <typename T>
void frame(int type, const FractalRecord& r, std::uint64_t width, std::uint64_t height,
           std::uint16_t* out)
{
    // The whole frame is one rectangle, with width and height narrowed to 32-bit columns and rows.
    const WorkItem<T> item = itemFor<T>(r, 0, static_cast<std::int32_t>(width), 0,
                                        static_cast<std::int32_t>(height));
    // The stride is width, so out must hold width x height values.
    computeRectangle<T>(item, type, r.maxIters, static_cast<T>(r.maxSizeSquared),
                        sizeAs<T>(width), sizeAs<T>(height), out, width);
}

}  // namespace

std::uint16_t evaluatePixel(int type, int precision, const FractalRecord& record, int x, int y,
                            std::uint64_t width, std::uint64_t height)
{
    // The code is checked before the scope is built, so an invalid code throws before the control
    // word is touched.
    checkPrecisionCode(precision);
    X87Scope scope(precision);
    if (precision == 3)
        return pixel<long double>(type, record, x, y, width, height);
    if (precision == 2)
        return pixel<double>(type, record, x, y, width, height);
    return pixel<float>(type, record, x, y, width, height);
}

void computeFrameScalar(int type, int precision, const FractalRecord& record,
                        std::uint64_t width, std::uint64_t height, std::uint16_t* out)
{
    checkPrecisionCode(precision);
    X87Scope scope(precision);
    if (precision == 3)
        frame<long double>(type, record, width, height, out);
    else if (precision == 2)
        frame<double>(type, record, width, height, out);
    else
        frame<float>(type, record, width, height, out);
}
