// Lists in windows too short for them, measured with the real font and no
// window: where a list is placed for its height and the room below its item,
// how a list taller than the window scrolls, and that every item can still
// be reached with the keyboard, the wheel and clicks.
#include <gtest/gtest.h>

#include <FTGL/ftgl.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <string>
#include <vector>

#include "glut_menu_fixture.h"
#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_textbox.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

using GlutMenu::CGlutMenu;
using menutest::itemCentre;

std::vector<std::string> numbered(int n)
{
    std::vector<std::string> labels;
    for (int i = 1; i <= n; ++i)
        labels.push_back(std::to_string(i));
    return labels;
}

// The widget space and the font of a window of that size.
void sizeTo(int width, int height)
{
    setWidgetSpace(width, height);
    ASSERT_TRUE(createFont(defaultFontFile));
}

// A bar "File", "Threads" whose Threads list has `items` rows.
struct TallList {
    CGlutMenu bar;
    std::vector<int> chosen;

    TallList(int width, int height, int items)
    {
        bar.Init(width, height, 0, 0, "Menu Bar", {"File", "Threads"}, true, "CharisSILR.ttf");
        bar.visible = true;
        bar.AddSubMenu(1, numbered(items),
                       [this](int& item, CGlutMenu*, void*) { chosen.push_back(item); }, "");
    }
    CGlutMenu& list() const { return *bar.GetSubMenu(1); }

    void open()
    {
        const auto at = itemCentre(bar, 1);
        ASSERT_TRUE(bar.MouseCallback(0, 0, at.first, at.second));
        ASSERT_TRUE(list().visible);
    }
    bool click(std::pair<int, int> at) { return bar.MouseCallback(0, 0, at.first, at.second); }
    bool wheel(double offset)
    {
        const CGlutMenu& l = list();
        return bar.WheelCallback(offset, static_cast<int>(l.x) + 2,
                                 static_cast<int>(l.y) + l.height / 2);
    }
};

// Every item a list shows lies inside its box, and the box inside the window
// below the menu bar.
void expectShownItemsInside(const CGlutMenu& list)
{
    const CGlutMenu& bar = *list.Root();
    EXPECT_GE(list.y, bar.y + static_cast<float>(bar.height));
    EXPECT_LE(list.y + static_cast<float>(list.height), screenHeight);
    const int first = list.FirstShownItem();
    for (int i = first; i < first + list.ShownItemCount(); ++i) {
        int px = 0, py = 0, x2 = 0, y2 = 0;
        list.GetItemPosition(i, px, py);
        const int top = py - static_cast<int>(lineHeight);
        list.GetItemExtent(i, x2, y2, top);
        EXPECT_GE(static_cast<float>(top), list.y) << i;
        EXPECT_LE(static_cast<float>(y2), list.y + static_cast<float>(list.height) + 1.0f) << i;
    }
}

TEST(GlutMenuFit, ListsStayMoveUpOrScrollByTheirHeightAndTheRoom)
{
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1728, 972}, {1400, 330}, {1280, 300}, {1920, 400}, {1920, 150},
                          {800, 100}};
    enum Place { Stays, MovesUp, Scrolls };
    for (const Size& s : sizes) {
        // Rows that fit below the bar, and in the whole window, at this size.
        sizeTo(s.width, s.height);
        const float row = lineHeight;
        const int below = static_cast<int>((static_cast<float>(s.height) -
                                            static_cast<float>(static_cast<int>(row))) / row);
        const int whole = static_cast<int>(static_cast<float>(s.height) / row);
        // A list under the bar has only the room below the bar.
        const struct {
            int items;
            Place place;
        } lists[] = {{below, Stays}, {below + 1, Scrolls}, {whole + 1, Scrolls},
                     {4 * whole, Scrolls}};
        for (const auto& c : lists) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << ", " << c.items
                                            << " items");
            TallList t(s.width, s.height, c.items);
            const CGlutMenu& list = t.list();
            const float full = row * static_cast<float>(c.items);
            switch (c.place) {
            case Stays:  // where it always was: under its bar item
                EXPECT_EQ(list.y, static_cast<float>(static_cast<int>(row)));
                EXPECT_EQ(list.height, static_cast<int>(full));
                EXPECT_FALSE(list.Scrolls());
                break;
            case MovesUp:  // just far enough to end at the bottom edge
                EXPECT_EQ(list.y, std::floor(static_cast<float>(s.height) - full));
                EXPECT_LT(list.y, static_cast<float>(static_cast<int>(row)));
                EXPECT_FALSE(list.Scrolls());
                break;
            case Scrolls:  // from the bar's bottom edge, as many items as fit
                EXPECT_EQ(list.y, static_cast<float>(static_cast<int>(row)));
                ASSERT_TRUE(list.Scrolls());
                EXPECT_GE(list.ShownItemCount(), 1);
                EXPECT_LT(list.ShownItemCount(), c.items);
                EXPECT_GT(list.y + static_cast<float>(list.height) + row,
                          static_cast<float>(s.height))
                    << "no room left for one more item";
                break;
            }
            expectShownItemsInside(list);
        }
    }
}

// Short, wide windows: the bar holds its labels' glyphs, and no list,
// however long, reaches onto the bar.
TEST(GlutMenuFit, TheBarAndItsListsNeverOverlap)
{
    const std::pair<int, int> sizes[] = {{1700, 240}, {1400, 330}, {1920, 200}, {1920, 150},
                                         {1728, 972}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        CGlutMenu bar;
        bar.Init(width, height, 0, 0, "Menu Bar", {"File", "Palette", "Zoom", "Devices"}, true,
                 defaultFontFile);
        bar.visible = true;
        bar.AddSubMenu(0, numbered(14), nullptr, "");
        bar.AddSubMenu(1, numbered(5), nullptr, "");
        bar.AddSubMenu(3, numbered(40), nullptr, "");
        bar.GetSubMenu(0)->AddSubMenu(0, numbered(25), nullptr, "");
        const float barBottom = bar.y + static_cast<float>(bar.height);

        for (int i = 0; i < 4; ++i) {
            int px = 0, py = 0;
            bar.GetItemPosition(i, px, py);
            const float baseline = static_cast<float>(py) - 0.2f * lineHeight;
            const FTBBox glyphs = font->BBox(bar.GetItemText(i).c_str());
            EXPECT_GE(baseline - glyphs.Upper().Yf(), bar.y) << bar.GetItemText(i);
            EXPECT_LE(baseline - glyphs.Lower().Yf(), barBottom) << bar.GetItemText(i);
        }
        for (const CGlutMenu* list : {bar.GetSubMenu(0), bar.GetSubMenu(1), bar.GetSubMenu(3),
                                      bar.GetSubMenu(0)->GetSubMenu(0)}) {
            EXPECT_GE(list->y, barBottom);
            expectShownItemsInside(*list);
        }
    }
}

TEST(GlutMenuFit, ASubMenuMovesUpFromItsItemAndFollowsTheScrolledRow)
{
    // A list that ends at the bottom edge: its last item's sub-menu moves up.
    sizeTo(1400, 330);
    const int whole = static_cast<int>(330.0f / lineHeight);
    const int below =
        static_cast<int>((330.0f - static_cast<float>(static_cast<int>(lineHeight))) / lineHeight);
    TallList t(1400, 330, below);
    CGlutMenu& list = t.list();
    ASSERT_FALSE(list.Scrolls());
    const int last = below - 1;
    list.AddSubMenu(last, {"a", "b", "c"}, nullptr, "");
    CGlutMenu& sub = *list.GetSubMenu(last);
    int px = 0, py = 0;
    list.GetItemPosition(last, px, py);
    EXPECT_LT(sub.y, static_cast<float>(py) - lineHeight) << "above its item's row";
    EXPECT_EQ(sub.y + 3.0f * lineHeight, std::floor(330.0f - 3.0f * lineHeight) + 3.0f * lineHeight);

    // A scrolled list opens a sub-menu beside the row as it is drawn.
    TallList tall(1400, 330, 3 * whole);
    CGlutMenu& scrolled = tall.list();
    const int item = 2 * whole;
    scrolled.AddSubMenu(item, {"x"}, nullptr, "");
    tall.open();
    while (scrolled.highlightedItem != item)
        tall.bar.KeyboardCallback(GLFW_KEY_DOWN, 0);
    tall.bar.KeyboardCallback(GLFW_KEY_ENTER, 0);
    CGlutMenu& beside = *scrolled.GetSubMenu(item);
    ASSERT_TRUE(beside.visible);
    scrolled.GetItemPosition(item, px, py);
    EXPECT_NEAR(beside.y, static_cast<float>(py) - lineHeight, 1.0f);
}

TEST(GlutMenuFit, EveryItemOfAScrolledListCanBeShownAndChosen)
{
    TallList t(1400, 330, 40);
    CGlutMenu& list = t.list();
    t.open();
    ASSERT_TRUE(list.Scrolls());
    const int shown = list.ShownItemCount();

    // The keyboard highlight stays shown all the way round, wrapping too.
    for (int step = 0; step < 45; ++step) {
        t.bar.KeyboardCallback(step < 42 ? GLFW_KEY_DOWN : GLFW_KEY_UP, 0);
        const int h = list.highlightedItem;
        EXPECT_GE(h, list.FirstShownItem()) << step;
        EXPECT_LT(h, list.FirstShownItem() + shown) << step;
    }

    // The wheel over the list scrolls it (down: later items) and keeps the
    // highlight among the shown items; every item is then one click away.
    for (int item = 0; item < 40; ++item) {
        SCOPED_TRACE(item);
        t.open();
        ASSERT_EQ(list.FirstShownItem(), 0) << "opens at the top";
        while (item >= list.FirstShownItem() + shown)
            ASSERT_TRUE(t.wheel(-1.0));
        const int h = list.highlightedItem;
        EXPECT_TRUE(h >= list.FirstShownItem() && h < list.FirstShownItem() + shown);
        t.chosen.clear();
        EXPECT_TRUE(t.click(itemCentre(list, item)));
        EXPECT_EQ(t.chosen, std::vector<int>{item});
    }

    // Wheel up goes back, never past the first item; a fine wheel moves one.
    t.open();
    t.wheel(-3.0);
    EXPECT_EQ(list.FirstShownItem(), 3);
    t.wheel(0.25);
    EXPECT_EQ(list.FirstShownItem(), 2);
    t.wheel(100.0);
    EXPECT_EQ(list.FirstShownItem(), 0);

    // An item scrolled out of the box cannot be clicked: the click lands
    // outside every menu and closes the list.
    const int hidden = shown + 2;
    const auto below = itemCentre(list, hidden);
    ASSERT_GT(static_cast<float>(below.second), list.y + static_cast<float>(list.height));
    t.chosen.clear();
    t.click(below);
    EXPECT_TRUE(t.chosen.empty());
    EXPECT_FALSE(list.visible);

    // The marks turn a page: the lower one down, the upper one back.
    t.open();
    const int cx = static_cast<int>(list.x) + list.width / 2;
    EXPECT_TRUE(t.click({cx, static_cast<int>(list.y) + list.height - 1}));
    EXPECT_EQ(list.FirstShownItem(), shown - 1);
    EXPECT_TRUE(t.click({cx, static_cast<int>(list.y) + 1}));
    EXPECT_EQ(list.FirstShownItem(), 0);
    EXPECT_TRUE(list.visible);
    EXPECT_TRUE(t.chosen.empty());
}

TEST(GlutMenuFit, TheWheelIsLeftAloneWhereNoListScrollsUnderIt)
{
    TallList t(1400, 330, 40);
    CGlutMenu& list = t.list();
    EXPECT_FALSE(t.bar.WheelCallback(-1.0, 5, 5)) << "no list open";
    t.open();
    EXPECT_FALSE(t.bar.WheelCallback(-1.0, static_cast<int>(list.x) + list.width + 20, 100))
        << "beside the list";
    EXPECT_FALSE(t.bar.WheelCallback(0.0, static_cast<int>(list.x) + 2, 100));
    EXPECT_FALSE(t.bar.WheelCallback(std::nan(""), static_cast<int>(list.x) + 2, 100));

    TallList small(1400, 330, 3);
    small.open();
    EXPECT_FALSE(small.wheel(-1.0)) << "a list that fits";

    // With a text box open the menus take no wheel.
    CTextInput box;
    box.type = 2;
    ASSERT_TRUE(box.Push());
    EXPECT_FALSE(t.wheel(-1.0));
    currentTextInput = nullptr;
    openTextInputs = 0;
    EXPECT_TRUE(t.wheel(-1.0));
}

TEST(GlutMenuFit, ResizingDownToOnePixelAndBackLaysTheListsOutAgain)
{
    TallList t(1728, 972, 40);
    CGlutMenu& list = t.list();
    t.open();
    const float y = list.y;
    const int height = list.height, shown = list.ShownItemCount();
    // Opened from the keyboard, which works at any size, on item 30.
    const auto reopen = [&t] {
        t.bar.highlightedItem = 1;
        t.bar.KeyboardCallback(GLFW_KEY_ENTER, 0);
        for (int i = 0; i < 30; ++i)
            t.bar.KeyboardCallback(GLFW_KEY_DOWN, 0);
    };
    t.bar.CloseMenus(false);
    t.bar.visible = true;
    reopen();

    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{400, 1}, std::pair{1, 400},
                               std::pair{1920, 150}, std::pair{1728, 972}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        sizeTo(w, h);
        testing::internal::CaptureStdout();
        t.bar.Layout();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(list.visible);
        EXPECT_GE(list.ShownItemCount(), 1);
        EXPECT_GE(list.highlightedItem, list.FirstShownItem());
        EXPECT_LT(list.highlightedItem, list.FirstShownItem() + list.ShownItemCount());

        // A click where an item would be chooses only an item shown, and
        // (given room for a click) the shown item it is on.
        for (int item = 0; item < 40; ++item) {
            const int first = list.FirstShownItem(), count = list.ShownItemCount();
            const bool shownNow = item >= first && item < first + count;
            t.chosen.clear();
            t.click(itemCentre(list, item));
            for (int c : t.chosen)
                EXPECT_TRUE(c >= first && c < first + count) << item << " chose " << c;
            if (shownNow && w > 1 && h > 1) {
                EXPECT_EQ(t.chosen, std::vector<int>{item});
            }
            if (!list.visible)
                reopen();
        }
    }
    EXPECT_EQ(list.y, y);
    EXPECT_EQ(list.height, height);
    EXPECT_EQ(list.ShownItemCount(), shown);
}

}  // namespace
