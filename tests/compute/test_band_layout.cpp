// The band layout: its size at the program's image, and full, non-overlapping
// cover in order on sizes it does not divide evenly.
#include <gtest/gtest.h>

#include <vector>

#include "compute/band_layout.h"

namespace {

TEST(BandLayout, ProgramSizeIs1024BandsOfTwoRows)
{
    const BandLayout b = makeBandLayout(2048, 2048);
    EXPECT_EQ(b.count(), 1024);
    EXPECT_EQ(b.rowsPerBand, 2);
    EXPECT_EQ(bandAt(b, 0, 2048).y0, 0);
    EXPECT_EQ(bandAt(b, 0, 2048).y1, 2);
    EXPECT_EQ(bandAt(b, 1023, 2048).y0, 2046);
    EXPECT_EQ(bandAt(b, 1023, 2048).y1, 2048);
}

// Every row in exactly one band, bands in order from the top, none reaching
// outside the image.
TEST(BandLayout, UnevenSizesCoverEveryRowOnceInOrder)
{
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = {
        {1, 1}, {7, 300}, {203, 77}, {2050, 1001}, {5000, 3}, {1, 9000}};
    for (auto [w, h] : sizes) {
        const BandLayout b = makeBandLayout(w, h);
        ASSERT_GT(b.count(), 0);
        std::int32_t next = 0;
        for (std::int64_t n = 0; n < b.count(); ++n) {
            const BandRows r = bandAt(b, n, h);
            ASSERT_EQ(r.y0, next) << w << " x " << h << " band " << n;
            ASSERT_LT(r.y0, r.y1);
            next = r.y1;
        }
        EXPECT_EQ(std::uint64_t(next), h) << w << " x " << h;
    }
    EXPECT_EQ(makeBandLayout(0, 2048).count(), 0);
    EXPECT_EQ(makeBandLayout(2048, 0).count(), 0);
}

}  // namespace
