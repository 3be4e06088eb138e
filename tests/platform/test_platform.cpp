// The operating-system layer: executable folder, library probing, x87 word.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/exe_path.h"
#include "platform/library_probe.h"
#include "platform/text.h"
#include "platform/x87_control.h"

// Changes to "/" first, so a folder found from the working directory would be wrong; the folder
// must hold this test binary, tests_platform, and changing into it must make it the current path.
// The last line puts the original working directory back for later tests.
TEST(ExecutableFolder, IsFoundFromAnotherWorkingDirectory)
{
    const auto before = std::filesystem::current_path();
    std::string error;
    ASSERT_TRUE(platform::changeDirectory("/", error)) << error;
    const auto folder = platform::executableFolder(error);
    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_TRUE(std::filesystem::exists(folder / "tests_platform"));
    ASSERT_TRUE(platform::changeDirectory(folder, error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), folder);
    platform::changeDirectory(before, error);
}

TEST(ExecutableFolder, ChangingToAMissingFolderReportsWhy)
{
    std::string error;
    // The failure must return false and the error text must name the folder that could not be
    // entered.
    EXPECT_FALSE(platform::changeDirectory("/no/such/folder/zentrop", error));
    EXPECT_NE(error.find("/no/such/folder/zentrop"), std::string::npos);
}

TEST(LibraryProbe, FindsPresentAndRejectsMissingLibraries)
{
    // libm.so.6 is the C maths library, present on a glibc system; the missing name must fail and
    // leave a non-empty error text.
    EXPECT_TRUE(platform::probeLibrary("libm.so.6"));
    EXPECT_FALSE(platform::probeLibrary("libzentrop-does-not-exist.so.9"));
    EXPECT_STRNE(platform::lastLibraryError(), "");
}

TEST(X87ControlWord, PrecisionAndRoundingRoundTrip)
{
    const std::uint16_t saved = platform::getX87ControlWord();
    using P = platform::X87Precision;
    using R = platform::X87Rounding;
    // All 3 precisions by all 4 roundings give 12 modes, each read back through both getters; the
    // low six bits (0x3F) are the exception masks.
    for (P p : {P::Single24, P::Double53, P::Extended64}) {
        for (R r : {R::Nearest, R::Down, R::Up, R::TowardZero}) {
            platform::setX87Mode(p, r);
            EXPECT_EQ(platform::currentX87Precision(), p);
            EXPECT_EQ(platform::currentX87Rounding(), r);
            // The exception masks are left alone.
            EXPECT_EQ(platform::getX87ControlWord() & 0x3F, saved & 0x3F);
        }
    }

    // The precision field really changes long-double arithmetic: 1 + 2^-40
    // survives a 64-bit mantissa but not a 24-bit one.
    volatile long double one = 1.0L, tiny = 0x1p-40L;
    platform::setX87Mode(P::Extended64);
    EXPECT_NE(one + tiny, one);
    platform::setX87Mode(P::Single24);
    EXPECT_EQ(one + tiny, one);

    // Restores the word saved at the start, so later tests in the same program run with the
    // original precision and rounding.
    platform::setX87ControlWord(saved);
    EXPECT_EQ(platform::getX87ControlWord(), saved);
}

TEST(PathText, ShowsNativeBytesAsUtf8)
{
    // Plain ASCII passes unchanged, and \xC3\xA9 is a valid two-byte UTF-8 sequence, so it is kept
    // as it is.
    EXPECT_EQ(platform::pathToUtf8("/tmp/Fractal1.frac2"), "/tmp/Fractal1.frac2");
    EXPECT_EQ(platform::pathToUtf8("/tmp/caf\xC3\xA9"), "/tmp/caf\xC3\xA9");
    // A byte that is not UTF-8 becomes U+FFFD instead of breaking the title.
    EXPECT_EQ(platform::pathToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}
