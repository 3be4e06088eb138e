// The fourteen fractal formulas evaluated one pixel at a time on the CPU:
// the reference every engine (worker pool, OpenCL kernel, faster CPU paths)
// is compared with. Types: 0 Mandelbrot, 1 Julia, 2 Sine, 3 Cosine,
// 4 Hyperbolic Sine, 5 Hyperbolic Cosine, 6-8 Barnsley 1-3,
// 9 Barnsley-Sierpinski, 10 Dragon, 11 Chebyshev T5, 12 Hermite H4,
// 13 Legendre P3. Precision codes: 1 float, 2 double, 3 x87 extended.
#pragma once
#include <atomic>
#include <cstdint>

#include "compute/fractal_record.h"
#include "compute/work_item.h"

constexpr int fractalTypeCount = 14;

inline bool isKnownFractalType(int type) { return type >= 0 && type < fractalTypeCount; }

// The stored count of pixel (x, y) of a width x height frame of `record`
// computed as fractal `type` in `precision`; `type` alone chooses the
// formula (the record's own type field is not read here: the frame step
// passes the type of the record it computes). Unknown types give 0.
// Extended precision runs with the x87 unit set to a 64-bit mantissa for the
// call and restores the caller's control word afterwards.
// Throws std::out_of_range for a precision code outside 1..3.
std::uint16_t evaluatePixel(int type, int precision, const FractalRecord& record, int x, int y,
                            std::uint64_t width, std::uint64_t height);

// A whole frame on the calling thread, pixel (x, y) at out[x + y * width].
void computeFrameScalar(int type, int precision, const FractalRecord& record,
                        std::uint64_t width, std::uint64_t height, std::uint16_t* out);

// One rectangle (a band of the worker pool, or a whole frame) in working
// type T (float, double, long double), pixel (x, y) at out[x + y * stride];
// rows in order, each from left to right. The x87 control word must
// already be set for T (64-bit mantissa for long double). Unknown types
// write 0. With `abandon` given, the work stops soon after the flag is set
// (within a few thousand steps, even inside one pixel) and returns false,
// its pixels partly written; true when every pixel was computed.
template <typename T>
bool computeRectangle(const WorkItem<T>& item, int type, int maxIters, T maxSizeSquared, T width,
                      T height, std::uint16_t* out, std::uint64_t stride,
                      const std::atomic<bool>* abandon = nullptr);

extern template bool computeRectangle<float>(const WorkItem<float>&, int, int, float, float, float,
                                             std::uint16_t*, std::uint64_t,
                                             const std::atomic<bool>*);
extern template bool computeRectangle<double>(const WorkItem<double>&, int, int, double, double,
                                              double, std::uint16_t*, std::uint64_t,
                                              const std::atomic<bool>*);
extern template bool computeRectangle<long double>(const WorkItem<long double>&, int, int,
                                                   long double, long double, long double,
                                                   std::uint16_t*, std::uint64_t,
                                                   const std::atomic<bool>*);
