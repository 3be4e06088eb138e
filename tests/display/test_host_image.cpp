// The shared textures' host images: zeros, at no memory cost until written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "display/host_image.h"

namespace {

long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST(HostImage, ReadsAsZerosAndCostsMemoryOnlyWhereWritten)
{
    // One host image of a 2048 x 2048 image: 8 values a pixel, 64 MiB.
    constexpr std::size_t values = 8u * 2048 * 2048;
    const long before = residentBytes();
    HostImage image = makeHostImage(values);
    ASSERT_TRUE(image);
    EXPECT_TRUE(std::all_of(image.get(), image.get() + values, [](std::uint16_t v) { return v == 0; }));
    image[values / 2] = 7;
    const long grown = residentBytes() - before;
    EXPECT_LT(grown, long(values * sizeof(std::uint16_t) / 4)) << grown << " bytes resident";
    EXPECT_EQ(image[values / 2], 7);
}

}  // namespace
