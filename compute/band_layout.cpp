#include "compute/band_layout.h"

#include <algorithm>

namespace {

// Large enough that handing out a band costs nothing next to computing it,
// small enough that 8 workers stay balanced on uneven frames.
constexpr std::uint64_t pixelsPerBand = 4096;

}  // namespace

BandLayout makeBandLayout(std::uint64_t width, std::uint64_t height)
{
    BandLayout layout;
    if (width == 0 || height == 0)
        return layout;
    const std::uint64_t rows = std::max<std::uint64_t>(1, pixelsPerBand / width);
    layout.rowsPerBand = static_cast<std::int32_t>(std::min(rows, height));
    layout.bands = static_cast<std::int32_t>((height + rows - 1) / rows);
    return layout;
}

BandRows bandAt(const BandLayout& layout, std::int64_t n, std::uint64_t height)
{
    const std::int64_t y0 = n * layout.rowsPerBand;
    const std::int64_t y1 = std::min<std::int64_t>(y0 + layout.rowsPerBand,
                                                   static_cast<std::int64_t>(height));
    return {static_cast<std::int32_t>(y0), static_cast<std::int32_t>(y1)};
}
