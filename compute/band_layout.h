// How a frame is cut into work units: bands of whole rows, about 4096
// pixels each (2 rows at 2048 x 2048, so 1024 bands), handed out in order
// from the top. Every pixel lies in exactly one band, and the last band is
// clipped to the image.
#pragma once
#include <cstdint>

struct BandLayout {
    std::int32_t rowsPerBand = 0;
    std::int32_t bands = 0;
    std::int64_t count() const { return bands; }
};

struct BandRows {
    std::int32_t y0, y1;  // rows y0 <= y < y1
};

// The layout for an image; an empty image has no bands.
BandLayout makeBandLayout(std::uint64_t width, std::uint64_t height);

// Band n (0 <= n < count), top to bottom.
BandRows bandAt(const BandLayout& layout, std::int64_t n, std::uint64_t height);
