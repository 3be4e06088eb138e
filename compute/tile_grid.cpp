/*
 * Cuts an image into tiles about 256 across and down. The tile side is the size divided by 256,
 * rounded down, with a minimum of 1. The tile count rounds up, so the last strip and row cover the
 * remainder.
 */
#include "compute/tile_grid.h"

#include <algorithm>

namespace {

constexpr std::uint64_t tilesAcross = 256;

std::int32_t tileSide(std::uint64_t size)
{
    return static_cast<std::int32_t>(std::max<std::uint64_t>(1, size / tilesAcross));
}

std::int32_t tilesFor(std::uint64_t size, std::int32_t side)
{
    return static_cast<std::int32_t>((size + static_cast<std::uint64_t>(side) - 1) /
                                     static_cast<std::uint64_t>(side));
}

}  // namespace

TileGrid makeTileGrid(std::uint64_t width, std::uint64_t height)
{
    TileGrid grid;
    if (width == 0 || height == 0)
        return grid;
    grid.tileWidth = tileSide(width);
    grid.tileHeight = tileSide(height);
    // For a width of 1000 the tile is 3 wide and 334 strips are needed. The last strip starts at
    // 999 and is clipped to one column below.
    grid.columnStrips = tilesFor(width, grid.tileWidth);
    grid.rows = tilesFor(height, grid.tileHeight);
    return grid;
}

TileRect tileAt(const TileGrid& grid, std::int64_t n, std::uint64_t width, std::uint64_t height)
{
    // Tiles run down a strip before moving right: with 4 rows, n = 9 gives strip 2, row 1.
    const auto strip = static_cast<std::int32_t>(n / grid.rows);
    const auto row = static_cast<std::int32_t>(n % grid.rows);
    const std::int32_t x0 = strip * grid.tileWidth;
    const std::int32_t y0 = row * grid.tileHeight;
    const auto w = static_cast<std::int64_t>(width);
    const auto h = static_cast<std::int64_t>(height);
    return {x0, static_cast<std::int32_t>(std::min<std::int64_t>(x0 + grid.tileWidth, w)), y0,
            static_cast<std::int32_t>(std::min<std::int64_t>(y0 + grid.tileHeight, h))};
}
