// The first 248 colours of the standard VGA (mode 13h) default palette, as
// 6-bit DAC levels. Built at compile time from the palette's regular
// structure: 16 text colours, a 16-step grey ramp, then nine 24-step hue
// wheels.
#pragma once
#include <array>
#include <cstdint>

constexpr int vgaPaletteSize = 248;
using VgaPalette = std::array<std::array<std::uint8_t, 3>, vgaPaletteSize>;

namespace vga_detail {

constexpr std::uint8_t textColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr std::uint8_t greyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Level sets (lo, a, b, c, hi) of the nine hue wheels.
constexpr std::uint8_t wheelLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

}  // namespace vga_detail

constexpr VgaPalette makeVgaPalette()
{
    using namespace vga_detail;
    VgaPalette p{};
    int at = 0;
    for (const auto& c : textColours)
        p[at++] = {c[0], c[1], c[2]};
    for (std::uint8_t g : greyRamp)
        p[at++] = {g, g, g};
    for (const auto& w : wheelLevels) {
        const std::uint8_t lo = w[0], hi = w[4];
        const std::uint8_t up[4] = {w[0], w[1], w[2], w[3]};    // lo, a, b, c
        const std::uint8_t down[4] = {w[4], w[3], w[2], w[1]};  // hi, c, b, a
        // Blue through magenta, red, yellow, green and cyan back towards blue.
        for (auto v : up) p[at++] = {v, lo, hi};
        for (auto v : down) p[at++] = {hi, lo, v};
        for (auto v : up) p[at++] = {hi, v, lo};
        for (auto v : down) p[at++] = {v, hi, lo};
        for (auto v : up) p[at++] = {lo, hi, v};
        for (auto v : down) p[at++] = {lo, v, hi};
    }
    return p;
}
