// The tile grid: its order at the program's size, and full, non-overlapping
// cover on sizes the grid does not divide evenly.
#include <gtest/gtest.h>

#include <vector>

#include "compute/tile_grid.h"

namespace {

TEST(TileGrid, ProgramSizeIs256By256TilesOf8By8InColumnStripOrder)
{
    const TileGrid g = makeTileGrid(2048, 2048);
    EXPECT_EQ(g.count(), 65536);
    EXPECT_EQ(g.tileWidth, 8);
    EXPECT_EQ(g.tileHeight, 8);

    struct Case { std::int64_t n; TileRect want; };
    const Case cases[] = {
        {0, {0, 8, 0, 8}},
        {1, {0, 8, 8, 16}},
        {255, {0, 8, 2040, 2048}},
        {256, {8, 16, 0, 8}},
        {65535, {2040, 2048, 2040, 2048}},
    };
    for (const auto& c : cases) {
        const TileRect r = tileAt(g, c.n, 2048, 2048);
        EXPECT_EQ(r.x0, c.want.x0) << "item " << c.n;
        EXPECT_EQ(r.x1, c.want.x1) << "item " << c.n;
        EXPECT_EQ(r.y0, c.want.y0) << "item " << c.n;
        EXPECT_EQ(r.y1, c.want.y1) << "item " << c.n;
    }
}

// Sizes that are not multiples of 256 (or smaller than 256) still cover every
// pixel exactly once and stay inside the image.
TEST(TileGrid, UnevenSizesCoverEveryPixelOnceInsideTheImage)
{
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = {
        {1, 1}, {7, 300}, {255, 257}, {2050, 1000}, {513, 2}, {256, 256}};
    for (auto [w, h] : sizes) {
        const TileGrid g = makeTileGrid(w, h);
        std::vector<int> hits(w * h, 0);
        for (std::int64_t n = 0; n < g.count(); ++n) {
            const TileRect r = tileAt(g, n, w, h);
            ASSERT_LE(0, r.x0);
            ASSERT_LT(r.x0, r.x1);
            ASSERT_LE(std::uint64_t(r.x1), w);
            ASSERT_LE(0, r.y0);
            ASSERT_LT(r.y0, r.y1);
            ASSERT_LE(std::uint64_t(r.y1), h);
            for (int x = r.x0; x < r.x1; ++x)
                for (int y = r.y0; y < r.y1; ++y)
                    ++hits[x + y * w];
        }
        for (std::size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i], 1) << w << " x " << h << " pixel " << i;
    }
    EXPECT_EQ(makeTileGrid(0, 2048).count(), 0);
    EXPECT_EQ(makeTileGrid(2048, 0).count(), 0);
}

}  // namespace
