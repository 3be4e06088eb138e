// The font, its size rule, measuring and drawing text in the widget space.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/utf8.h"
#include "toolkit/text.h"
#include "toolkit/text_test_hooks.h"
#include "toolkit_gl.h"
#include "support/window_tests.h"

using namespace toolkittest;

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (!prepareWidgetSpace())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");
    }
};

}  // namespace

TEST(TextStateDeathTest, BeforeAnyFontTheSpaceIs100By100AndTextIsHarmless)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: nothing has touched the widget space yet.
    EXPECT_EXIT(
        {
            const bool initial = !font && screenWidth == 100.0f && screenHeight == 100.0f &&
                                 lineHeight == 15.0f && scaleX == 1.0f && scaleY == 1.0f &&
                                 fontScaleX == 1.0f && fontScaleY == 1.0f;
            // Without a font, measuring gives 0 and drawing does nothing.
            drawText(10, 10, "x");
            applyFontSize();
            const bool harmless =
                charAdvance('W') == 0.0f && textHeight("I") == 0.0f && lineHeight == 15.0f;
            std::_Exit(initial && harmless ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TextStateDeathTest, MissingFontPrintsTheMessageAndExits1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
            loadFontOrExit("NoSuchFont.ttf");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "Could not load font\n/.*/fonts/NoSuchFont.ttf: No such file or directory\n");
}

TEST(TextStateDeathTest, ExitAfterLoadingAFontIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static destruction must not free the font after FreeType is gone.
    EXPECT_EXIT(
        {
            if (!loadFont(""))
                std::_Exit(3);
            applyFontSize();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TextTest, LoadingMovesToTheExecutableFolder)
{
    std::filesystem::current_path("/");
    ASSERT_TRUE(loadFont("CharisSILR.ttf"));
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::filesystem::current_path(), exe.parent_path());
}

TEST_F(TextTest, AFontThatFailsToLoadLeavesThePreviousOneAndSaysWhy)
{
    FTPixmapFont* before = font.get();
    ASSERT_NE(before, nullptr);
    const auto fonts = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fonts";
    const std::string junk = "not-a-font-" + std::to_string(getpid()) + ".ttf";
    std::ofstream(fonts / junk) << "not a font";
    const std::pair<std::string, std::string> cases[] = {
        {"NoSuchFont.ttf", (fonts / "NoSuchFont.ttf").string() + ": No such file or directory"},
        {junk, (fonts / junk).string() + ": not a font the font library can read (error 2)"},
    };
    for (const auto& [file, reason] : cases) {
        std::string why;
        EXPECT_FALSE(createFont(file, &why));
        EXPECT_EQ(why, reason);
        EXPECT_EQ(font.get(), before);
        EXPECT_EQ(font->Error(), 0);
        EXPECT_GT(charAdvance('W'), 0.0f);
    }
    std::filesystem::remove(fonts / junk);
}

TEST_F(TextTest, FaceSizeAndScalesFollowTheFramebuffer)
{
    struct Case {
        int width, height;
        float scaleX, scaleY;
        unsigned em;
    };
    const Case cases[] = {
        {1024, 768, 1.0f, 1.0f, 24},
        {2048, 1536, 2.0f, 2.0f, 48},
        {1000, 750, 0.9765625f, 750.0f / 768.0f, 23},  // 23.4375 truncated
        {1920, 1080, 1.875f, 1.40625f, 45},
        {20, 15, 20.0f / 1024.0f, 15.0f / 768.0f, 1},  // never a zero em
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        setWidgetSpace(c.width, c.height);
        ASSERT_TRUE(createFont(""));
        EXPECT_EQ(screenWidth, static_cast<float>(c.width));
        EXPECT_EQ(screenHeight, static_cast<float>(c.height));
        EXPECT_EQ(scaleX, c.scaleX);
        EXPECT_EQ(scaleY, c.scaleY);
        EXPECT_EQ(font->FaceSize(), c.em);
        EXPECT_EQ(lineHeight, textHeight("I"));
    }

    setWidgetSpace(2048, 1536);
    updateFontScales();
    EXPECT_FLOAT_EQ(fontScaleX, 1.2f);
    EXPECT_FLOAT_EQ(fontScaleY, 0.30003f);

    // A minimized window (zero framebuffer) keeps the last real size.
    setWidgetSpace(0, 0);
    setWidgetSpace(800, 0);
    EXPECT_EQ(screenWidth, 2048.0f);
    EXPECT_EQ(scaleY, 2.0f);
}

TEST_F(TextTest, MeasuringUsesAdvanceAndBoundingBox)
{
    const FTBBox box = font->BBox("I");
    EXPECT_FLOAT_EQ(textHeight("I"), std::fabs(box.Upper().Yf() - box.Lower().Yf()) * 1.5f);
    EXPECT_EQ(lineHeight, textHeight("I"));
    // At a 24-pixel em a capital stands roughly two-thirds of the em.
    EXPECT_GT(textHeight("I"), 1.5f * 12.0f);
    EXPECT_LT(textHeight("I"), 1.5f * 24.0f);

    EXPECT_EQ(textHeight(""), 0.0f);
    EXPECT_EQ(textHeight(" "), 0.0f);  // a blank has an empty box
    EXPECT_EQ(textHeight(nullptr), 0.0f);
    // A descender makes the box taller.
    EXPECT_GT(textHeight("Ig"), textHeight("I"));

    EXPECT_EQ(charAdvance('W'), font->Advance("W"));
    EXPECT_GT(charAdvance('W'), charAdvance('i'));
    EXPECT_GT(charAdvance(' '), 0.0f);
}

TEST_F(TextTest, WrappingBreaksAtBlanksAndCutsWordsWiderThanARow)
{
    using Rows = std::vector<std::string>;
    struct Case {
        std::string text;
        float width;
        Rows rows;
    };
    const Case cases[] = {
        {"aaa bbb ccc", textAdvance("aaa bbb ccc"), {"aaa bbb ccc"}},
        {"aaa bbb ccc", textAdvance("aaa bbb c"), {"aaa bbb", "ccc"}},
        // The row is full right before a blank: the blank is the break.
        {"aaa aaa aaa", textAdvance("aaa"), {"aaa", "aaa", "aaa"}},
        {"HHHHHHHHHH", textAdvance("HHHHH"), {"HHHHH", "HHHHH"}},
        {"a HHHHHHHH", textAdvance("HHHH"), {"a", "HHHH", "HHHH"}},
        // Not even one character fits: still one character per row.
        {"HH", 1.0f, {"H", "H"}},
        {"", 10.0f, {""}},
        {"HH", 0.0f, {"HH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        EXPECT_EQ(wrapText(c.text, c.width), c.rows);
    }

    // A long message keeps every word, each row within the width.
    const std::string message =
        "Saved directly into the file: no temporary file could be made beside it (Permission denied)";
    const float width = 0.4f * 1024.0f;
    const Rows rows = wrapText(message, width);
    ASSERT_GE(rows.size(), 2u);
    std::string joined;
    for (const std::string& row : rows) {
        EXPECT_LE(textAdvance(row), width) << row;
        joined += (joined.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(joined, message);
}

namespace {

// The wrapping rule at its plainest: the longest prefix that fits, found by
// measuring one more character at a time, then back to its last blank.
std::vector<std::string> plainWrap(const std::string& text, float width)
{
    std::vector<std::string> rows;
    std::string rest = text;
    while (width > 0.0f && textAdvance(rest) > width) {
        int count = 0;
        while (count < utf8::length(rest) && textAdvance(utf8::prefix(rest, count + 1)) <= width)
            ++count;
        const std::size_t cut = utf8::byteOffset(rest, std::max(count, 1));
        std::size_t blank = rest[cut] == ' ' ? cut : rest.find_last_of(' ', cut - 1);
        if (blank == std::string::npos || blank == 0) {
            rows.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
        } else {
            rows.push_back(rest.substr(0, blank));
            rest.erase(0, blank + 1);
        }
    }
    if (rows.empty() || !rest.empty())
        rows.push_back(rest);
    return rows;
}

// Words of 1 to 23 characters, now and then with two blanks, a non-ASCII
// letter or a stray byte, and a word wider than most rows.
std::string longLine(int characters)
{
    std::string text;
    for (int word = 0; utf8::length(text) < characters; ++word) {
        const int letters = 1 + (word * 7) % 23;
        for (int i = 0; i < letters; ++i)
            text += word % 5 == 3 && i == 1
                        ? "\xc3\xbc"
                        : std::string(1, static_cast<char>('a' + (word + i) % 26));
        if (word % 11 == 4)
            text += "\xff";
        if (word == 9)
            text += std::string(90, 'W');
        text += word % 6 == 2 ? "  " : " ";
    }
    return text;
}

}  // namespace

// Rows exactly as the plain rule makes them, for rows whose fitting counts
// fall on, just below and just above powers of two.
TEST_F(TextTest, LongLinesWrapAsThePlainRuleDoes)
{
    const std::string text = longLine(700);
    for (int hs : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64}) {
        const float width = textAdvance(std::string(static_cast<std::size_t>(hs), 'H'));
        SCOPED_TRACE(testing::Message() << hs << " H wide");
        const std::vector<std::string> rows = wrapText(text, width);
        EXPECT_EQ(rows, plainWrap(text, width));
        EXPECT_GT(rows.size(), 3u);
    }
}

// Wrapping a line measures text in proportion to its length: sixteen times
// the text costs sixteen times the measuring, not more.
TEST_F(TextTest, WrappingMeasuresTextInProportionToItsLength)
{
    const float width = 0.4f * 1024.0f;
    auto measuredPerCharacter = [width](int characters) {
        const std::string text = longLine(characters);
        const std::uint64_t before = measuredTextBytes();
        const std::size_t rows = wrapText(text, width).size();
        EXPECT_GT(rows, static_cast<std::size_t>(characters) / 100);
        return static_cast<double>(measuredTextBytes() - before) / static_cast<double>(text.size());
    };
    const double shortLine = measuredPerCharacter(4000);
    const double longLine = measuredPerCharacter(64000);
    EXPECT_LT(longLine, 1.2 * shortLine) << shortLine << " bytes measured per byte wrapped, then "
                                         << longLine;
    EXPECT_LT(longLine, 20.0);
}

TEST_F(TextTest, DrawTextPutsTheBaselineAtYInTheYDownSpace)
{
    clearToBlack();
    beginWidgetSpace();
    glColor3f(1, 1, 1);
    const float x = 200.0f, y = 300.0f;
    drawText(x, y, "HHHH");
    endWidgetSpace();

    const LitBox box = litPixels();
    ASSERT_FALSE(box.empty());
    const float capHeight = textHeight("H") / 1.5f;
    // Left end of the baseline at (x, y); glyphs rise toward smaller y.
    EXPECT_GE(box.left, x);
    EXPECT_LE(box.left, x + 4);
    EXPECT_LE(box.right, x + font->Advance("HHHH"));
    EXPECT_GE(box.right, x + 0.75f * font->Advance("HHHH"));
    EXPECT_NEAR(box.bottom, y - 1, 1.0);
    EXPECT_NEAR(box.top, y - capHeight, 2.0);
}

TEST_F(TextTest, WidgetSpaceIsRestoredAfterThePass)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5, 6, 7);
    glEnable(GL_DEPTH_TEST);
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

    beginWidgetSpace();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // A corner of the widget space lands on the window's top left pixel.
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    const float ndcY = m[1] * 0 + m[5] * 0 + m[13];  // y of the point (0, 0)
    EXPECT_FLOAT_EQ(ndcY, 1.0f);
    endWidgetSpace();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint p = 0, mv = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &p);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mv);
    EXPECT_EQ(p, projectionDepth);
    EXPECT_EQ(mv, modelviewDepth);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 5.0f);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}
