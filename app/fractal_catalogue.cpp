/*
 * Builds a FractalRecord for a built-in type from a fixed table of view bounds, constant,
 * iteration limit, size threshold and palette. The Julia row takes its constant and palette from a
 * preset chosen by key.
 */
#include "app/fractal_catalogue.h"

namespace {

// Constants are double literals on purpose: the catalogue holds the nearest
// doubles (0.6, 1.1, ...) widened to long double, not the nearest long doubles.
struct CatalogueRow {
    const char* name;
    double xMin, xMax, yMin, yMax, cx, cy;
    int maxIters;
    double maxSizeSquared;
    int paletteType;
};

// Indexed by fractal type; row 1 (Julia) takes its constant and palette
// from the preset.
const CatalogueRow catalogue[] = {
    {"Mandelbrot", -2, 2, -1.5, 1.5, 0, 0, 768, 4, 0},
    {"Julia", -1.5, 1.5, -1.5, 1.5, 0, 0, 768, 4, 0},
    {"Sine", -8, 8, -4, 4, 0, 0, 256, 128, 0},
    {"Cosine", -8, 8, -7, 7, 0, 0, 256, 128, 0},
    {"Hyperbolic Sine", -5, 5, -4.5, 4.5, 0, 0, 256, 128, 0},
    {"Hyperbolic Cosine", -8, 8, -5.5, 5.5, 0, 0, 256, 128, 0},
    {" First Barnsley Fractal", -4, 4, -3, 3, 0.6, 1.1, 128, 4, 0},
    {" Second Barnsley Fractal", -4, 4, -3, 3, 0.6, 1.1, 128, 4, 0},
    {" Third Barnsley Fractal", -2.2, 1.7, -1.1, 1.1, 1, 0, 128, 4, 0},
    {" Barnsley-Sierpinski Fractal", -2, 2, -1.2, 1.2, 0, 0, 128, 4, 0},
    {" Dragon Fractal", -0.4, 1.4, -0.8, 0.8, 1.6493, 0.961, 4096, 4, 1},
    {"Chebyshev T5", -2, 2, -1.5, 1.5, 0, 0, 768, 16, 0},
    {"Hermite H4", -2, 2, -1.5, 1.5, 0, 0, 768, 16, 0},
    {"Legendre P3", -2, 2, -1.5, 1.5, 0, 0, 768, 16, 0},
};
// The table has 14 rows, so types 0..13 are valid.
constexpr int catalogueSize = static_cast<int>(sizeof catalogue / sizeof catalogue[0]);
constexpr int juliaType = 1;

struct JuliaPreset {
    double cx, cy;
    int paletteType;
};

// Keys 100..103 choose a preset. Any other key, including juliaDefault (5), falls to the default
// case.
JuliaPreset juliaPreset(int key)
{
    switch (key) {
    case juliaSanMarco: return {0, -0.75, 1};
    case juliaDouadysRabbit: return {-0.123, 0.745, 0};
    case juliaSiegelDisk: return {-0.391, -0.587, 0};
    case juliaDendrite: return {0, -1, 0};
    default: return {-0.8, 0.156, 0};
    }
}

}  // namespace

FractalRecord builtInFractalRecord(int type, int key)
{
    // A type outside the table, such as -1 or 14, becomes Julia.
    if (type < 0 || type >= catalogueSize)
        type = juliaType;
    const CatalogueRow& row = catalogue[type];

    // Fields not set below keep the values a default-constructed FractalRecord holds.
    FractalRecord record;
    record.type = type;
    record.name = row.name;
    record.xMin = row.xMin;
    record.xMax = row.xMax;
    record.yMin = row.yMin;
    record.yMax = row.yMax;
    record.cx = row.cx;
    record.cy = row.cy;
    record.maxIters = row.maxIters;
    record.maxSizeSquared = row.maxSizeSquared;
    record.paletteType = row.paletteType;
    // The Julia preset overwrites the table's constant and palette but keeps its bounds and
    // iterations. For example, type 1 with key 103 gives cx 0, cy -1, palette 0, bounds ±1.5 and
    // 768 iterations.
    if (type == juliaType) {
        const JuliaPreset preset = juliaPreset(key);
        record.cx = preset.cx;
        record.cy = preset.cy;
        record.paletteType = preset.paletteType;
    }
    return record;
}
