// One row band of a CPU frame as the kernels receive it. Plain data only:
// this header is also compiled into the vector kernels, built for wider
// instruction sets than the rest of the program.
#pragma once
#include <atomic>
#include <cstdint>

// Rows y0 <= y < y1 of a width-pixel-wide frame, every column, written to
// out[x + y * width]. The view and constant are already rounded to T.
template <typename T>
struct BandJob {
    std::int32_t width = 0;
    std::int32_t y0 = 0, y1 = 0;
    T xMin = 0, xMax = 0, yMin = 0, yMax = 0, cx = 0, cy = 0;
    T widthT = 0, heightT = 0;  // the image size converted to T
    // The plane coordinate of every column (width values) and every row
    // (height values) of the frame, as formulas::planeCoord gives them; the
    // vector kernels read their pixel points from these.
    const T* columnX = nullptr;
    const T* rowY = nullptr;
    T maxSizeSquared = 0;
    std::int32_t maxIters = 0;
    std::uint16_t* out = nullptr;
    const std::atomic<bool>* abandon = nullptr;  // may be null: never stop early
};

// Steps between two looks at an abandonment flag: a single pixel may run
// for billions of steps, so the flag is read inside the loop, but seldom
// enough that the hot loop keeps its speed.
constexpr int stepsBetweenStopChecks = 4096;

// Whether `flag` (may be null) is set. Out of line so the kernels built for
// other instruction sets share no inline code with the rest of the program.
bool abandonRequested(const std::atomic<bool>* flag);

// The vector kernels, one set of entry points per instruction set. Each
// returns false when the band was cut short by the abandonment flag. Only
// the types hasVectorKernel() names; the caller checks the type.
bool bandSse2(int type, const BandJob<float>& job);
bool bandSse2(int type, const BandJob<double>& job);
bool bandAvx2(int type, const BandJob<float>& job);
bool bandAvx2(int type, const BandJob<double>& job);
bool bandAvx512(int type, const BandJob<float>& job);
bool bandAvx512(int type, const BandJob<double>& job);
