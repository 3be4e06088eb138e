// Menu model and layout, measured with the real font and no window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/state.h"
#include "glut_menu_fixture.h"
#include "toolkit/glut_menu.h"
#include "toolkit/text.h"

namespace {

using GlutMenu::CGlutMenu;
using menutest::MenuTree;

float adv(const std::string& s)
{
    return font ? font->Advance(s.c_str()) : 0.0f;
}

TEST(GlutMenuLayout, BarItemsFollowEachOtherAndTheBoxSpansTheWindow)
{
    MenuTree t(1728, 972);
    const CGlutMenu& bar = t.bar;

    EXPECT_EQ(bar.x, 0.0f);
    EXPECT_EQ(bar.y, 0.0f);
    EXPECT_EQ(bar.width, 1728);
    EXPECT_EQ(bar.height, static_cast<int>(lineHeight));
    EXPECT_FLOAT_EQ(bar.barWidth,
                    adv("File") + adv("Palette") + adv("Zoom") + adv("Devices") + adv("H"));
    EXPECT_EQ(bar.itemWidth, bar.barWidth);

    // Each item starts where the previous label plus one "H" ends.
    float sum = 0.0f;
    for (int n = 0; n < 4; ++n) {
        int px = -1, py = -1;
        bar.GetItemPosition(n, px, py);
        EXPECT_EQ(px, static_cast<int>(sum)) << n;
        EXPECT_EQ(py, static_cast<int>(lineHeight)) << n;
        int x2 = 0, y2 = 0;
        bar.GetItemExtent(n, x2, y2, py);
        EXPECT_EQ(x2, static_cast<int>(static_cast<float>(px) + adv(bar.labels[n] + "H"))) << n;
        EXPECT_EQ(y2, static_cast<int>(static_cast<float>(py) - lineHeight)) << n;
        sum += adv(bar.labels[n] + "H");
    }
}

TEST(GlutMenuLayout, MaxVisibleCharsComesFromTheScreenWidthAndTheFont)
{
    MenuTree t(1728, 972);
    const float h = charAdvance('H');
    ASSERT_GT(h, 0.0f);
    EXPECT_EQ(t.bar.maxVisibleChars, static_cast<int>(1728.0f / h));
    EXPECT_EQ(t.file()->maxVisibleChars, static_cast<int>(1728.0f / h));
    if (h == 28.0f) {
        EXPECT_EQ(t.bar.maxVisibleChars, 61);
    }

    // A label wider than the screen sets the limit by its own width.
    CGlutMenu wide;
    const std::string longLabel(200, 'W');
    wide.Init(400, 300, 0, 0, "", {"a", longLabel}, false, "");
    EXPECT_EQ(wide.maxVisibleChars, static_cast<int>(adv(longLabel) / charAdvance('H')));
}

TEST(GlutMenuLayout, ListsAreSizedByTheirWidestVisibleLabel)
{
    MenuTree t(1728, 972);
    const CGlutMenu& file = *t.file();
    const float h = adv("H");
    EXPECT_FLOAT_EQ(file.itemWidth,
                    std::max({adv("Alpha"), adv("Beta"), adv("Gamma"), adv("Delta")}) + h);
    EXPECT_EQ(file.width, static_cast<int>(file.itemWidth));
    EXPECT_EQ(file.height, static_cast<int>(lineHeight * 4.0f));

    // A label longer than maxVisibleChars counts with its visible part only.
    CGlutMenu list;
    const std::string narrow(150, 'i');
    list.Init(1728, 972, 10, 20, "", {"x", narrow}, false, "");
    ASSERT_LT(list.maxVisibleChars, 150);
    EXPECT_FLOAT_EQ(list.itemWidth, adv(narrow.substr(0, list.maxVisibleChars)) + h);
}

TEST(GlutMenuLayout, ListItemsStackDownwardsAndSubMenusOpenBesideTheirItem)
{
    MenuTree t(1024, 768);
    const CGlutMenu& bar = t.bar;
    const CGlutMenu& file = *t.file();
    const CGlutMenu& palette = *t.palette();

    // Bar sub-menus hang below the bar, level with their item.
    int bx = 0, by = 0;
    bar.GetItemPosition(1, bx, by);
    EXPECT_EQ(palette.x, static_cast<float>(bx));
    EXPECT_EQ(palette.y, static_cast<float>(static_cast<int>(lineHeight)));
    EXPECT_EQ(file.x, 0.0f);

    for (int n = 0; n < 4; ++n) {
        int px = 0, py = 0;
        file.GetItemPosition(n, px, py);
        EXPECT_EQ(px, static_cast<int>(file.x));
        EXPECT_EQ(py, static_cast<int>(lineHeight * n + file.y + lineHeight)) << n;
        int x2 = 0, y2 = 0;
        const int top = py - static_cast<int>(lineHeight);
        file.GetItemExtent(n, x2, y2, top);
        EXPECT_EQ(x2, static_cast<int>(file.itemWidth + file.x));
        EXPECT_EQ(y2, static_cast<int>(static_cast<float>(top) + lineHeight));
    }

    // A list's sub-menu starts at its right edge, level with the item, and
    // its labels one "H" further: clear of the list's tick column.
    const CGlutMenu& beta = *t.beta();
    EXPECT_EQ(beta.x, file.x + static_cast<float>(file.width) + std::floor(adv("H")));
    EXPECT_EQ(beta.y, static_cast<float>(static_cast<int>(lineHeight * 1.0f + file.y)));
    EXPECT_EQ(beta.parent, &file);
    EXPECT_FALSE(beta.horizontal);
}

TEST(GlutMenuLayout, ListsMoveLeftToFitAndSubMenusOpenOnTheOtherSide)
{
    MenuTree t(1024, 768);
    int barX = 0, barY = 0;
    t.bar.GetItemPosition(3, barX, barY);
    const float h = adv("H");

    // Too wide for the room right of its bar item, though not for the window:
    // it moves left, whole, to end at the right edge.
    const std::string wide(static_cast<std::size_t>(0.8f * 1024.0f / adv("W")), 'W');
    ASSERT_GT(static_cast<float>(barX) + adv(wide) + h, 1024.0f);
    t.bar.AddSubMenu(3, {wide, "More"}, t.record, "");
    CGlutMenu& list = *t.bar.GetSubMenu(3);
    EXPECT_EQ(list.x + static_cast<float>(list.width), 1024.0f);
    EXPECT_FLOAT_EQ(list.itemWidth, adv(wide) + h);

    // No room on the right: a small sub-menu opens on the list's left, its
    // tick column one "H" clear of the list's labels.
    const float margin = std::floor(h);
    list.AddSubMenu(1, {"S1", "S2"}, t.record, "");
    CGlutMenu& small = *list.GetSubMenu(1);
    EXPECT_EQ(small.x + static_cast<float>(small.width), list.x - margin);
    EXPECT_EQ(small.y, static_cast<float>(static_cast<int>(list.y + lineHeight)));

    // Room on neither side: it moves left as far as it must, over the list.
    const std::string half(static_cast<std::size_t>(0.5f * 1024.0f / adv("W")), 'W');
    list.AddSubMenu(0, {half}, t.record, "");
    CGlutMenu& big = *list.GetSubMenu(0);
    EXPECT_EQ(big.x + static_cast<float>(big.width), 1024.0f);
    EXPECT_GE(big.x, 0.0f);

    // A shorter label brings the list back under its item, the sub-menus
    // back to its right.
    list.SetItemText(0, "Short");
    EXPECT_EQ(list.x, static_cast<float>(barX));
    EXPECT_EQ(small.x, list.x + static_cast<float>(list.width) + margin);
}

TEST(GlutMenuLayout, LayoutReplacesSubMenusAndLogsThem)
{
    MenuTree t(1024, 768);
    t.file()->x = 500.0f;  // out of place until the next layout
    testing::internal::CaptureStdout();
    t.bar.Layout();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Resizing sub-menu File\n"), std::string::npos);
    EXPECT_NE(out.find("Resizing sub-menu Palette\n"), std::string::npos);
    EXPECT_NE(out.find("Resizing sub-menu Beta\n"), std::string::npos);
    EXPECT_EQ(t.file()->x, 0.0f);
}

TEST(GlutMenuLayout, QueriesAndSettersStayInRange)
{
    MenuTree t;
    CGlutMenu& file = *t.file();

    EXPECT_EQ(file.FindItem("Gamma"), 2);
    EXPECT_EQ(file.FindItem("Nope"), -1);
    file.SetItemText(3, "Alpha");
    EXPECT_EQ(file.FindItem("Alpha"), 0);  // the first of two

    CGlutMenu empty;
    EXPECT_EQ(empty.FindItem(""), -1);

    for (int n : {-1, 4, 1000}) {
        EXPECT_EQ(file.GetItemText(n), "") << n;
        file.SetItemText(n, "Changed");
        EXPECT_EQ(file.GetSubMenu(n), nullptr) << n;
    }
    EXPECT_EQ(file.FindItem("Changed"), -1);
    EXPECT_EQ(file.subMenus.size(), 1u);  // lookups never add entries
    EXPECT_EQ(file.GetSubMenu(1), t.beta());

    // Setters on items that do not exist add entries nothing uses.
    file.SetEnabled(9, false);
    file.SetTick(9, true);
    EXPECT_EQ(file.enabled.at(9), false);
    EXPECT_EQ(file.ticks.at(9), true);
    EXPECT_EQ(file.labels.size(), 4u);

    // A negative item gets no sub-menu.
    file.AddSubMenu(-1, {"x"}, t.record, "");
    EXPECT_EQ(file.subMenus.size(), 1u);
}

TEST(GlutMenuLayout, InitStartsAvailableUntickedAndSetItemTextRelaysOut)
{
    MenuTree t;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(t.bar.enabled.at(i));
        EXPECT_FALSE(t.bar.ticks.at(i));
    }
    EXPECT_EQ(t.palette()->textColour, (CGlutMenu::Colour{1, 1, 1, 1}));
    EXPECT_EQ(t.palette()->userData, nullptr);

    const float before = t.bar.barWidth;
    t.bar.SetItemText(2, "Zoom in closer");
    EXPECT_FLOAT_EQ(t.bar.barWidth, before - adv("Zoom") + adv("Zoom in closer"));
    int px = 0, py = 0;
    t.bar.GetItemPosition(3, px, py);
    EXPECT_EQ(px, static_cast<int>(adv("FileH") + adv("PaletteH") + adv("Zoom in closerH")));
}

TEST(GlutMenuLayout, EmptyMenuMeasuresToNothing)
{
    CGlutMenu list;
    list.Init(1024, 768, 5, 6, "", {}, false, "");
    EXPECT_EQ(list.height, 0);
    EXPECT_FLOAT_EQ(list.itemWidth, adv("H"));
    EXPECT_EQ(list.maxVisibleChars, static_cast<int>(1024.0f / adv("H")));
}

TEST(GlutMenuLayoutDeathTest, AFontThatCannotBeLoadedEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::dup2(2, 1);  // the message goes to standard output; show it to the matcher
            CGlutMenu menu;
            menu.Init(1024, 768, 0, 0, "", {"a"}, true, "NoSuchFont.ttf");
        },
        testing::ExitedWithCode(1), "Could not load font");
}

}  // namespace
