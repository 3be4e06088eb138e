// How a frame is cut into tiles: a grid of (about) 256 x 256 tiles, taken
// column strip by column strip. At 2048 x 2048 a tile is 8 x 8 pixels and the
// grid holds exactly 65536 tiles. Other sizes get tiles at least one pixel
// wide and tall, with the last strip and row clipped to the image, so every
// pixel lies in exactly one tile and no tile reaches outside the image.
#pragma once
#include <cstdint>

struct TileGrid {
    std::int32_t tileWidth = 0;    // columns per tile (width / 256, at least 1)
    std::int32_t tileHeight = 0;   // rows per tile (height / 256, at least 1)
    std::int32_t columnStrips = 0; // tiles across
    std::int32_t rows = 0;         // tiles down
    std::int64_t count() const { return std::int64_t(columnStrips) * rows; }
};

struct TileRect {
    std::int32_t x0, x1, y0, y1;
};

// The grid for an image; an empty image gives an empty grid.
TileGrid makeTileGrid(std::uint64_t width, std::uint64_t height);

// Tile n (0 <= n < count) in queue order: strips left to right, and within a
// strip rows top to bottom.
TileRect tileAt(const TileGrid& grid, std::int64_t n, std::uint64_t width, std::uint64_t height);
