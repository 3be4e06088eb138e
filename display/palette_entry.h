// One palette colour and the layout of a palette table.
#pragma once
#include <cstddef>
#include <cstdint>

// Three 16-bit channels; 0 is dark, 65535 full intensity.
struct PaletteEntry {
    std::uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// A palette table is 1024 entries stored back to back as red, green, blue
// values, so that it uploads to OpenGL as one row of GL_RGB / unsigned short.
constexpr int paletteEntryCount = 1024;
constexpr int paletteValueCount = 3 * paletteEntryCount;
// The last entry's index, also the mask that takes a count modulo the entry
// count (a power of two).
constexpr int lastPaletteEntry = paletteEntryCount - 1;
static_assert((paletteEntryCount & lastPaletteEntry) == 0);
constexpr std::size_t paletteByteCount = paletteValueCount * sizeof(std::uint16_t);  // 6144

inline PaletteEntry paletteEntryAt(const std::uint16_t* table, int index)
{
    const std::uint16_t* p = table + 3 * index;
    return {p[0], p[1], p[2]};
}

inline void setPaletteEntry(std::uint16_t* table, int index, PaletteEntry e)
{
    std::uint16_t* p = table + 3 * index;
    p[0] = e.red;
    p[1] = e.green;
    p[2] = e.blue;
}
