// The three palette builders: exact values of the VGA table, the red heat
// map's saw-tooth and the random palette's generator.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "app/state.h"
#include "display/palette.h"

namespace {

class Palette : public ::testing::Test {
protected:
    // make_unique value-initialises the arrays, so each test starts with all-zero build and live
    // tables.
    void SetUp() override
    {
        paletteBuild = std::make_unique<std::uint16_t[]>(paletteValueCount);
        livePalette = std::make_unique<std::uint16_t[]>(paletteValueCount);
        // With builtPalette cleared, each test can see which table initPalette chose.
        builtPalette = nullptr;
    }
    void TearDown() override
    {
        // Clearing builtPalette before freeing the tables leaves no pointer into freed memory.
        builtPalette = nullptr;
        paletteBuild.reset();
        livePalette.reset();
    }

    // This returns a copy of a whole table, so later builds can be compared with it.
    static std::vector<std::uint16_t> copyOf(const std::uint16_t* table)
    {
        return {table, table + paletteValueCount};
    }
    static PaletteEntry vga(int i) { return paletteEntryAt(vgaPaletteTable, i); }
    static PaletteEntry work(int i) { return paletteEntryAt(paletteBuild.get(), i); }
};

// Levels are 6-bit, and times 1024 they span 16 bits: 63 gives 64512 and 42 gives 43008, as
// checked below.
constexpr std::uint16_t lvl(int level) { return std::uint16_t(level * 1024); }
PaletteEntry rgb(int r, int g, int b) { return {lvl(r), lvl(g), lvl(b)}; }

TEST_F(Palette, VgaEntriesAreTheStandardColoursScaledToSixteenBits)
{
    testing::internal::CaptureStdout();
    initPalette(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reinitialising palette\n");
    // The VGA build leaves builtPalette on its own fixed table, not on the work table.
    EXPECT_EQ(builtPalette, vgaPaletteTable);

    // The 16 text-mode colours.
    const PaletteEntry text[16] = {
        rgb(0, 0, 0),    rgb(0, 0, 42),   rgb(0, 42, 0),   rgb(0, 42, 42),
        rgb(42, 0, 0),   rgb(42, 0, 42),  rgb(42, 21, 0),  rgb(42, 42, 42),
        rgb(21, 21, 21), rgb(21, 21, 63), rgb(21, 63, 21), rgb(21, 63, 63),
        rgb(63, 21, 21), rgb(63, 21, 63), rgb(63, 63, 21), rgb(63, 63, 63)};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(vga(i), text[i]) << "entry " << i;
    EXPECT_EQ(vga(15).red, 64512);
    EXPECT_EQ(vga(6), (PaletteEntry{43008, 21504, 0}));

    // The grey ramp.
    const int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(vga(16 + i), rgb(grey[i], grey[i], grey[i])) << "entry " << 16 + i;

    // Samples of the hue wheels: first wheel in full, then the start and
    // the turning points of later ones, and the very last entry.
    struct Sample { int entry; PaletteEntry colour; };
    const Sample wheel[] = {
        {32, rgb(0, 0, 63)},   {33, rgb(16, 0, 63)},  {35, rgb(47, 0, 63)},
        {36, rgb(63, 0, 63)},  {39, rgb(63, 0, 16)},  {40, rgb(63, 0, 0)},
        {43, rgb(63, 47, 0)},  {44, rgb(63, 63, 0)},  {47, rgb(16, 63, 0)},
        {48, rgb(0, 63, 0)},   {51, rgb(0, 63, 47)},  {52, rgb(0, 63, 63)},
        {55, rgb(0, 16, 63)},  {56, rgb(31, 31, 63)}, {57, rgb(39, 31, 63)},
        {80, rgb(45, 45, 63)}, {104, rgb(0, 0, 28)},  {112, rgb(28, 0, 0)},
        {128, rgb(14, 14, 28)}, {152, rgb(20, 20, 28)}, {176, rgb(0, 0, 16)},
        {200, rgb(8, 8, 16)},  {224, rgb(11, 11, 16)}, {225, rgb(12, 11, 16)},
        {236, rgb(16, 16, 11)}, {247, rgb(11, 12, 16)}};
    for (const auto& s : wheel)
        EXPECT_EQ(vga(s.entry), s.colour) << "entry " << s.entry;

    // The three ramps from full intensity down to black, then black.
    struct Ramp { int entry; PaletteEntry colour; };
    // Each ramp falls by 256 per entry from 65280. Entry 249 is 65024, green at 600 (96 entries
    // in) is 40704, and 255 entries in, at 503, 759 and 1015, the channel reaches 0.
    const Ramp ramps[] = {
        {248, {0, 0, 65280}}, {249, {0, 0, 65024}}, {503, {0, 0, 0}},
        {504, {0, 65280, 0}}, {600, {0, 40704, 0}}, {759, {0, 0, 0}},
        {760, {65280, 0, 0}}, {1015, {0, 0, 0}}};
    for (const auto& r : ramps)
        EXPECT_EQ(vga(r.entry), r.colour) << "entry " << r.entry;
    for (int i = 1016; i < 1024; ++i)
        EXPECT_EQ(vga(i), PaletteEntry{}) << "entry " << i;
}

TEST_F(Palette, VgaBuildsAreIdenticalAndLeaveTheOtherTablesAlone)
{
    // The fill patterns make any write to the live or work table show in their first value.
    std::memset(livePalette.get(), 0x5a, paletteByteCount);
    std::memset(paletteBuild.get(), 0xa5, paletteByteCount);
    testing::internal::CaptureStdout();
    initPalette(0);
    const auto first = copyOf(vgaPaletteTable);
    initPalette(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(copyOf(vgaPaletteTable), first);
    EXPECT_EQ(livePalette[0], 0x5a5a);
    EXPECT_EQ(paletteBuild[0], 0xa5a5);
}

TEST_F(Palette, RedHeatmapIsAnUnclampedSawTooth)
{
    initPalette(1);
    // The heat map is built in the work table, and builtPalette points there.
    EXPECT_EQ(builtPalette, paletteBuild.get());
    struct Sample { int entry; std::uint16_t red; };
    const Sample samples[] = {{0, 0},      {1, 1352},  {2, 2464},   {767, 60536},
                              {768, 55536}, {769, 0},   {770, 10000}, {1023, 10038}};
    for (const auto& s : samples)
        EXPECT_EQ(work(s.entry), (PaletteEntry{s.red, 0, 0})) << "entry " << s.entry;
    // After the build, the live table holds the same values as the work table.
    EXPECT_EQ(std::memcmp(livePalette.get(), paletteBuild.get(), paletteByteCount), 0);
}

// The generator is the minimal standard one (std::minstd_rand0) and a
// channel is a uniform draw in [0.05, 1) scaled to 16 bits; the standard
// library computes the same values, so it serves as the reference.
std::vector<std::uint16_t> referenceChannels(std::uint32_t seed)
{
    std::minstd_rand0 engine(seed);
    std::uniform_real_distribution<double> dist(0.05, 1.0);
    std::vector<std::uint16_t> v;
    // 252 channels, one per entry, in 63 groups of four.
    for (int i = 0; i < 252; ++i)
        v.push_back(static_cast<std::uint16_t>(dist(engine) * 65536.0));
    return v;
}

TEST_F(Palette, RandomPaletteDrawsGreenBlueRedGroupsFromTheSeed)
{
    // minstd_rand0 reduces a seed modulo 2147483647, so 4294967295 (twice the modulus plus 1) acts
    // as seed 1.
    for (std::uint32_t seed : {1u, 42u, 123456789u, 4294967295u}) {
        SCOPED_TRACE(seed);
        initPalette(2, seed);
        EXPECT_EQ(builtPalette, paletteBuild.get());
        const auto expected = referenceChannels(seed);
        for (int i = 0; i < 252; ++i) {
            // Groups of four entries cycle through green, blue and red. Entry 5 is in group 1
            // (blue), and entry 8 is in group 2 (red).
            const int group = i / 4;
            PaletteEntry want{};
            if (group % 3 == 0) want.green = expected[i];
            else if (group % 3 == 1) want.blue = expected[i];
            else want.red = expected[i];
            ASSERT_EQ(work(i), want) << "entry " << i;
            ASSERT_GE(expected[i], 3276);
        }
        // Entries past the 252 drawn ones stay zero.
        EXPECT_EQ(work(1023), PaletteEntry{});
        EXPECT_EQ(std::memcmp(livePalette.get(), paletteBuild.get(), paletteByteCount), 0);
    }
}

TEST_F(Palette, RandomSeedsThatAreMultiplesOfTheModulusActAsOne)
{
    initPalette(2, 1);
    const auto one = copyOf(paletteBuild.get());
    // Each of these seeds reduces to 0 modulo 2147483647, and the standard engine then uses 1.
    for (std::uint32_t seed : {0u, 2147483647u, 4294967294u}) {
        initPalette(2, seed);
        EXPECT_EQ(copyOf(paletteBuild.get()), one) << seed;
    }
    initPalette(2, 2);
    EXPECT_NE(copyOf(paletteBuild.get()), one);
}

TEST_F(Palette, RandomPaletteDoesNotDependOnThePaletteBuiltBefore)
{
    // A fresh session's work table is all zeros (start-up allocates it so).
    initPalette(2, 7);
    const auto fresh = copyOf(paletteBuild.get());
    // Only entries 0 to 251 are drawn, and the rest of a fresh work table stays zero.
    for (int i = 252; i < 1024; ++i)
        ASSERT_EQ(work(i), PaletteEntry{}) << "entry " << i;

    testing::internal::CaptureStdout();
    for (int before : {0, 1, 2}) {
        SCOPED_TRACE(before);
        // Filling the work table and building another type first must not leak into the random
        // build: entries 252 and on must still come out zero.
        std::memset(paletteBuild.get(), 0x5a, paletteByteCount);
        initPalette(before, 99);
        initPalette(2, 7);
        EXPECT_EQ(copyOf(paletteBuild.get()), fresh);
        EXPECT_EQ(copyOf(livePalette.get()), fresh);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(Palette, UnknownTypeChangesNothing)
{
    testing::internal::CaptureStdout();
    initPalette(0);
    testing::internal::GetCapturedStdout();
    const auto vgaBefore = copyOf(vgaPaletteTable);
    std::memset(paletteBuild.get(), 0x11, paletteByteCount);
    std::memset(livePalette.get(), 0x22, paletteByteCount);
    // Types outside 0 to 2 print nothing and leave builtPalette on the VGA table, with all three
    // tables as they were.
    for (int type : {-1, 3, 1000}) {
        testing::internal::CaptureStdout();
        initPalette(type);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(builtPalette, vgaPaletteTable);
    }
    EXPECT_EQ(copyOf(vgaPaletteTable), vgaBefore);
    EXPECT_EQ(paletteBuild[5], 0x1111);
    EXPECT_EQ(livePalette[5], 0x2222);
}

TEST_F(Palette, FreshRandomDrawsDifferEachBuild)
{
    // Without a seed, two builds are expected to draw different values.
    initPalette(2);
    const auto first = copyOf(paletteBuild.get());
    initPalette(2);
    EXPECT_NE(copyOf(paletteBuild.get()), first);
}

}  // namespace
