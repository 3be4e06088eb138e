// What the frame would show, as the drawn state captures it: whatever
// changes what a menu or a box draws is a change to draw, and what draws
// nothing new is not.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "display/drawn_state.h"
#include "toolkit/box_heights.h"
#include "toolkit/glut_menu.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

using GlutMenu::CGlutMenu;
using GlutMenu::MenuLook;

// ---- Every field of each look ---------------------------------------------

void change(bool& v) { v = !v; }
// Each overload alters a value of its type so the change is meant to show: a bool flips, numbers
// grow, strings and lists gain an "x", maps and sets gain key 99, and a colour's second channel
// moves by 0.25.
void change(int& v) { v += 3; }
void change(float& v) { v += 7.5f; }
void change(std::string& v) { v += "x"; }
void change(std::vector<std::string>& v) { v.emplace_back("x"); }
// When key 99 is absent, m[99] first inserts false and the flip stores true, giving a new entry;
// when it is present, the entry is flipped.
void change(std::map<int, bool>& m) { m[99] = !m[99]; }
void change(std::map<int, std::vector<std::string>>& m) { m[99].emplace_back("x"); }
void change(std::set<int>& s) { s.insert(99); }
// Colour fields may be raw float arrays or std::array, so both forms have an overload.
void change(float (&c)[4]) { c[1] += 0.25f; }
void change(std::array<float, 4>& c) { c[1] += 0.25f; }

// Every field of a look, in order. Binding them all stops compiling when a
// field is added or removed, so these lists, and the tests that change each
// field in turn, cannot fall behind the looks.
auto fields(TextInputLook& l)
{
    auto& [type, x, y, boxWidth, labelWidth, fieldWidth, padY, buttonWidth, title, label,
           editText, lines, entryLabels, entryValues, buttons, choices, cutEntries,
           refusedEntry, refusal, cursor, selectedEntry, fieldStart, firstEntry, firstLine,
           cursorVisible, textColour, backgroundColour] = l;
    // std::tie yields a tuple of references, so changing an element of it writes straight into the
    // look.
    return std::tie(type, x, y, boxWidth, labelWidth, fieldWidth, padY, buttonWidth, title,
                    label, editText, lines, entryLabels, entryValues, buttons, choices,
                    cutEntries, refusedEntry, refusal, cursor, selectedEntry, fieldStart,
                    firstEntry, firstLine, cursorVisible, textColour, backgroundColour);
}

auto fields(MenuLook& l)
{
    auto& [visible, horizontal, x, y, padX, padY, width, height, topOffset, itemWidth,
           highlightedItem, topItem, maxVisibleChars, scrollOffset, textColour,
           backgroundColour, highlightColour, labels, ticks, enabled, subMenuOpen, openItem,
           shownItems, scrollMark] = l;
    return std::tie(visible, horizontal, x, y, padX, padY, width, height, topOffset, itemWidth,
                    highlightedItem, topItem, maxVisibleChars, scrollOffset, textColour,
                    backgroundColour, highlightColour, labels, ticks, enabled, subMenuOpen,
                    openItem, shownItems, scrollMark);
}

// The tuple's size is the number of bound fields: 27 for TextInputLook and 24 for MenuLook as
// bound above.
template <class Look>
constexpr std::size_t fieldCount = std::tuple_size_v<decltype(fields(std::declval<Look&>()))>;

template <class Look>
void changeField(Look& look, std::size_t k)
{
    std::size_t i = 0;
    // The comma fold visits the fields left to right while counting with i, and only the k-th gets
    // change(). With k = 2 on a MenuLook, x is changed. A k at or past fieldCount changes nothing.
    std::apply([&](auto&... f) { ((i++ == k ? change(f) : void()), ...); }, fields(look));
}

// The menu bar of a short, wide window with its first list open, and a
// message box of more lines than the window shows.
class DrawnStateWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pushing a box sets these globals, so each test starts and ends with no box open.
        currentTextInput = nullptr;
        openTextInputs = 0;
        bar.Init(1920, 200, 0, 0, "Menu Bar", {"File", "Palette"}, true, defaultFontFile);
        bar.visible = true;
        bar.AddSubMenu(0, {"Fractals", "Information", "Quit"}, nullptr, "");
        bar.KeyboardCallback(GLFW_KEY_ENTER, 0);  // opens File
        // An assertion failure in SetUp skips the test body, so no test runs without the list
        // open.
        ASSERT_TRUE(list().visible);
    }
    void TearDown() override
    {
        currentTextInput = nullptr;
        openTextInputs = 0;
    }

    CGlutMenu& list() { return *bar.GetSubMenu(0); }
    // A box is captured only while some text box is open; otherwise nullptr is passed, so a closed
    // box draws nothing.
    WidgetsSeen seen() const { return captureWidgets(bar, openTextInputs ? currentTextInput : nullptr); }

    // Lines enough to scroll in any short window; placed as a draw would.
    void openMessage()
    {
        box.Reset(nullptr, 2, "System Information");
        for (int i = 0; i < 30; ++i)
            box.lines.push_back("Line " + std::to_string(i));
        box.x = 100.0f;
        box.y = 0.0f;
        box.boxWidth = 600.0f;
        box.buttons = {"OK"};
        // The button row sits below the shown lines, so the scroll test can find where the lines
        // end from it.
        box.buttonRowY = messageBoxHeight(box.ShownLineCount(), boxRowHeight());
        ASSERT_TRUE(box.Push());
        ASSERT_TRUE(box.LinesScroll());
    }

    // A three-entry form whose second value is empty, with the cursor at the end of the ten-letter
    // "Mandelbrot".
    void openForm(FormCallback callback)
    {
        box.Reset(nullptr, 3, "Fractal information");
        box.entryLabels = {"Name", "Minimum X", "Maximum X"};
        box.entryValues = {"Mandelbrot", "", "2.000000"};
        box.editText = "Mandelbrot";
        box.cursor = 10;
        box.maxLength = 40;
        box.buttons = {"OK", "Cancel"};
        box.onForm = std::move(callback);
        ASSERT_TRUE(box.Push());
    }

    CGlutMenu bar;
    CTextInput box;
};

TEST_F(DrawnStateWidgets, AChangeToAnyFieldOfAnOpenBoxsLookIsDrawn)
{
    openMessage();
    for (std::size_t k = 0; k < fieldCount<TextInputLook>; ++k) {
        SCOPED_TRACE(testing::Message() << "field " << k);
        // Only the look part is saved and later restored through the cast, so members outside the
        // look are kept between fields.
        const TextInputLook saved = box;
        const WidgetsSeen before = seen();
        changeField<TextInputLook>(box, k);
        // A field that the capture leaves out fails here, reported under its field number.
        EXPECT_FALSE(seen() == before);
        static_cast<TextInputLook&>(box) = saved;
    }
}

TEST_F(DrawnStateWidgets, AChangeToAnyFieldOfAnOpenMenusLookIsDrawn)
{
    for (CGlutMenu* menu : {&bar, &list()}) {
        for (std::size_t k = 0; k < fieldCount<MenuLook>; ++k) {
            SCOPED_TRACE(testing::Message() << (menu == &bar ? "bar" : "list") << " field " << k);
            // The bar is checked first, then the open list, each starting from its saved look.
            const MenuLook saved = *menu;
            const WidgetsSeen before = seen();
            changeField<MenuLook>(*menu, k);
            EXPECT_FALSE(seen() == before);
            static_cast<MenuLook&>(*menu) = saved;
        }
    }
    // A hidden menu draws nothing, whatever its state.
    list().visible = false;
    const WidgetsSeen hidden = seen();
    list().highlightedItem = 2;
    list().labels[0] = "Other";
    EXPECT_TRUE(seen() == hidden);
}

// ---- What the user does ----------------------------------------------------

TEST_F(DrawnStateWidgets, ScrollingAMessageBoxIsDrawn)
{
    openMessage();
    const float lh = boxRowHeight();
    const float right = box.x + box.boxWidth;
    // This is the window y of the last shown line's baseline: the box top (buttonRowY less the box
    // height) plus that line's baseline offset. The lower mark is clicked one pixel inside the
    // right edge and above this baseline.
    const float linesBottom = box.buttonRowY - messageBoxHeight(box.ShownLineCount(), lh) +
                              messageLineBaseline(box.ShownLineCount() - 1, lh);
    struct Action {
        const char* what;
        std::function<void()> act;
        bool drawn;
    };
    const Action actions[] = {
        {"Down", [&] { box.KeyboardCallback(GLFW_KEY_DOWN, 0, ""); }, true},
        {"the wheel", [&] { box.WheelCallback(-1.0, box.x + 5.0f, box.buttonRowY - 5.0f); }, true},
        {"the lower mark",
         [&] { box.ClickScrollMarks(static_cast<int>(right) - 1, static_cast<int>(linesBottom) - 1); },
         true},
        {"Up at the first line", [&] { box.KeyboardCallback(GLFW_KEY_UP, 0, ""); }, false},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        // Each action starts from the first line, so Up has nothing to scroll and counts as not
        // drawn, while the other actions move the lines down.
        box.firstLine = 0;
        const WidgetsSeen before = seen();
        a.act();
        // WidgetsSeen is compared only with ==, so "drawn" is the negation of equality.
        EXPECT_EQ(!(seen() == before), a.drawn);
    }
}

TEST_F(DrawnStateWidgets, ARefusedValueIsDrawn)
{
    // The callback refuses entry 1 and returns false, which keeps the form open with the refusal
    // recorded.
    openForm([this](std::string, std::vector<std::string>, std::vector<std::string>, void*) {
        box.Refuse(1, "\"Minimum X\" is not a number");
        return false;
    });
    const WidgetsSeen before = seen();
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    ASSERT_EQ(currentTextInput, &box);
    EXPECT_FALSE(seen() == before);
    // The last captured box is the form, and its refused entry is the one the callback named.
    EXPECT_EQ(seen().boxes.back().refusedEntry, 1);
}

TEST_F(DrawnStateWidgets, MenuChangesAreDrawn)
{
    struct Action {
        const char* what;
        std::function<void()> act;
    };
    const Action actions[] = {
        {"Down", [&] { bar.KeyboardCallback(GLFW_KEY_DOWN, 0); }},
        {"a tick", [&] { list().SetTick(1, true); }},
        {"an item made unavailable", [&] { list().SetEnabled(0, false); }},
        {"a new label", [&] { list().SetItemText(2, "Exit"); }},
        {"a sub-menu's arrow",
         [&] {
             list().SetTick(0, false);  // the arrow is drawn in the tick column
             list().AddSubMenu(0, {"Mandelbrot"}, nullptr, "");
         }},
        {"Escape", [&] { bar.KeyboardCallback(GLFW_KEY_ESCAPE, 0); }},
    };
    // The actions run in turn on the state the previous one left, so each is compared with its own
    // before state.
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        const WidgetsSeen before = seen();
        a.act();
        EXPECT_FALSE(seen() == before);
    }
}

TEST(DrawnStateMenus, AWheelStepThatScrollsAListIsDrawn)
{
    CGlutMenu bar;
    bar.Init(1400, 330, 0, 0, "Menu Bar", {"Threads"}, true, defaultFontFile);
    bar.visible = true;
    std::vector<std::string> labels;
    for (int i = 1; i <= 40; ++i)
        labels.push_back(std::to_string(i));
    bar.AddSubMenu(0, labels, nullptr, "");
    bar.KeyboardCallback(257, 0);  // Enter opens the list
    const CGlutMenu& list = *bar.GetSubMenu(0);
    ASSERT_TRUE(list.visible);
    ASSERT_TRUE(list.Scrolls());
    // This is a point two pixels inside the list's left edge at half its height, so the wheel
    // lands on the list.
    const int x = static_cast<int>(list.x) + 2, y = static_cast<int>(list.y) + list.height / 2;

    const WidgetsSeen before = captureWidgets(bar, nullptr);
    // Scrolling up is taken by the list, but topItem is already 0, so nothing drawn changes.
    EXPECT_TRUE(bar.WheelCallback(1.0, x, y));  // the list takes the wheel...
    EXPECT_TRUE(captureWidgets(bar, nullptr) == before) << "...but is already at the top";
    // One step down moves the first shown item from 0 to 1.
    ASSERT_TRUE(bar.WheelCallback(-1.0, x, y));
    EXPECT_FALSE(captureWidgets(bar, nullptr) == before);
    EXPECT_EQ(captureWidgets(bar, nullptr).menus.back().look.topItem, 1);
}

}  // namespace
