#include "display/palette.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>

#include "compute/compute_state.h"
#include "display/display_state.h"

namespace {

// Uniform in [0, 1) from two outputs of the Park-Miller minimal standard
// generator (std::minstd_rand0, x' = 16807 x mod (2^31 - 1), which the
// standard defines exactly), first the low part, then the high. Written out
// rather than taken from a std distribution, whose values differ between
// standard libraries: a palette must look the same everywhere.
double uniform(std::minstd_rand0& generator)
{
    constexpr double range = 2147483646.0;  // outputs run 1 .. 2^31 - 2
    const double a = static_cast<double>(generator() - 1);
    const double b = static_cast<double>(generator() - 1);
    const double u = (a + b * range) / (range * range);
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

void buildVga()
{
    std::cout << "Reinitialising palette" << std::endl;
    std::uint16_t* table = vgaPaletteTable;
    for (int i = 0; i < vgaPaletteSize; ++i) {
        const auto& c = vgaPalette[i];
        setPaletteEntry(table, i, {std::uint16_t(c[0] << 10), std::uint16_t(c[1] << 10),
                                   std::uint16_t(c[2] << 10)});
    }
    for (int k = 0; k < 256; ++k) {
        const auto fall = static_cast<std::uint16_t>((255 - k) * 256);
        setPaletteEntry(table, 248 + k, {0, 0, fall});
        setPaletteEntry(table, 504 + k, {0, fall, 0});
        setPaletteEntry(table, 760 + k, {fall, 0, 0});
    }
    // Entries 1016-1022 are never written; the last one is made black.
    setPaletteEntry(table, lastPaletteEntry, {});
    builtPalette = vgaPaletteTable;
}

void buildRedHeatmap()
{
    std::uint16_t* table = paletteBuild.get();
    builtPalette = table;
    setPaletteEntry(table, 0, {});
    for (int k = 1; k < paletteEntryCount; ++k) {
        // The divisor wraps as a 16-bit value past entry 769, and the red is
        // deliberately not clamped: the saw-tooth is the palette's look.
        const auto d = static_cast<std::uint16_t>(769 - k);
        const double q = 10000.0 / d;
        std::uint16_t red = 0;
        if (std::isfinite(q))
            red = static_cast<std::uint16_t>(static_cast<std::int32_t>(q * 65535.0));
        setPaletteEntry(table, k, {red, 0, 0});
    }
    std::memcpy(livePalette.get(), table, paletteByteCount);
}

void buildRandom(std::uint32_t randomValue)
{
    std::uint16_t* table = paletteBuild.get();
    builtPalette = table;
    setPaletteEntry(table, lastPaletteEntry, {});
    // The seed is taken modulo 2^31 - 1, and 0 becomes 1.
    std::minstd_rand0 generator(randomValue);
    for (int g = 0; g < 63; ++g) {
        for (int i = 4 * g; i < 4 * g + 4; ++i) {
            const double u = uniform(generator);
            const auto v = static_cast<std::uint16_t>((u * 0.95 + 0.05) * 65536.0);
            switch (g % 3) {
            case 0: setPaletteEntry(table, i, {0, v, 0}); break;
            case 1: setPaletteEntry(table, i, {0, 0, v}); break;
            default: setPaletteEntry(table, i, {v, 0, 0}); break;
            }
        }
    }
    // The rest is black, whatever the work table held before (a heat map
    // built earlier): the same seed always gives the same picture.
    for (int i = 4 * 63; i < lastPaletteEntry; ++i)
        setPaletteEntry(table, i, {});
    std::memcpy(livePalette.get(), table, paletteByteCount);
}

}  // namespace

void initPalette(int type)
{
    std::random_device source("default");
    initPalette(type, static_cast<std::uint32_t>(source()));
}

void initPalette(int type, std::uint32_t randomValue)
{
    switch (type) {
    case 0: buildVga(); break;
    case 1: buildRedHeatmap(); break;
    case 2: buildRandom(randomValue); break;
    default: break;
    }
}
