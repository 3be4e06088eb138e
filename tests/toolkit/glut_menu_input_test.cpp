// The menus' keyboard and mouse state machine, without a window: mouse
// positions are then widget-space pixels.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "glut_menu_fixture.h"
#include "toolkit/glut_menu.h"

namespace {

using namespace GlutMenu;
using menutest::itemCentre;
using menutest::MenuTree;

TEST(GlutMenuKeys, BarArrowsWrapAndUpDownAreNotConsumed)
{
    MenuTree t;
    struct Step {
        int key;
        bool consumed;
        int highlight;
    };
    const Step steps[] = {
        {GLFW_KEY_LEFT, true, 3},  {GLFW_KEY_RIGHT, true, 0}, {GLFW_KEY_RIGHT, true, 1},
        {GLFW_KEY_UP, false, 1},   {GLFW_KEY_DOWN, false, 1}, {65, false, 1},
        {GLFW_KEY_LEFT, true, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(t.key(s.key), s.consumed) << s.key;
        EXPECT_EQ(t.bar.highlightedItem, s.highlight) << s.key;
    }
    EXPECT_FALSE(t.bar.subMenuOpen);

    t.bar.visible = false;
    EXPECT_FALSE(t.key(GLFW_KEY_RIGHT));
    EXPECT_EQ(t.bar.highlightedItem, 0);
}

TEST(GlutMenuKeys, EnterOpensAListWhereUpAndDownWrap)
{
    MenuTree t;
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));
    EXPECT_TRUE(t.bar.subMenuOpen);
    EXPECT_EQ(t.bar.openItem, 0);
    ASSERT_TRUE(t.file()->visible);
    EXPECT_EQ(t.file()->highlightedItem, 0);

    const int expected[][2] = {{GLFW_KEY_UP, 3},   {GLFW_KEY_DOWN, 0}, {GLFW_KEY_DOWN, 1},
                               {GLFW_KEY_DOWN, 2}, {GLFW_KEY_DOWN, 3}, {GLFW_KEY_DOWN, 0}};
    for (const auto& [k, h] : expected) {
        EXPECT_TRUE(t.key(k));
        EXPECT_EQ(t.file()->highlightedItem, h);
    }
    EXPECT_TRUE(t.calls.empty());
}

TEST(GlutMenuKeys, EnterInvokesTheCallbackWithTheChosenIndexAndClosesTheLists)
{
    MenuTree t;
    t.key(GLFW_KEY_ENTER);                      // File
    t.key(GLFW_KEY_DOWN);                       // Beta
    EXPECT_TRUE(t.key(GLFW_KEY_RIGHT));         // opens B1, B2 as Enter does
    ASSERT_TRUE(t.beta()->visible);
    t.key(GLFW_KEY_DOWN);
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));         // B2

    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].item, 1);
    EXPECT_EQ(t.calls[0].menu, t.beta());
    EXPECT_TRUE(t.beta()->itemChosen);
    EXPECT_FALSE(t.beta()->visible);
    EXPECT_FALSE(t.file()->visible);
    EXPECT_FALSE(t.file()->subMenuOpen);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);

    // A bar item without a sub-menu fires the bar's own callback.
    t.key(GLFW_KEY_RIGHT);
    t.key(GLFW_KEY_RIGHT);
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));         // Zoom
    ASSERT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[1].item, 2);
    EXPECT_EQ(t.calls[1].menu, &t.bar);
    EXPECT_TRUE(t.bar.itemChosen);
    EXPECT_TRUE(t.bar.visible);
}

TEST(GlutMenuKeys, UnavailableItemsInvokeNothing)
{
    MenuTree t;
    t.file()->SetEnabled(2, false);
    t.key(GLFW_KEY_ENTER);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_DOWN);
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));  // Gamma, unavailable
    EXPECT_TRUE(t.calls.empty());
    EXPECT_FALSE(t.file()->visible);
    EXPECT_FALSE(t.bar.subMenuOpen);

    // An item without an entry counts as unavailable too; on the bar nothing closes.
    t.bar.enabled.erase(2);
    t.bar.highlightedItem = 2;
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));
    EXPECT_TRUE(t.calls.empty());
    EXPECT_TRUE(t.bar.visible);
}

TEST(GlutMenuKeys, EscapeAndLeftCloseLists)
{
    MenuTree t;
    t.key(GLFW_KEY_ENTER);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_ENTER);  // Beta open
    ASSERT_TRUE(t.beta()->visible);
    EXPECT_TRUE(t.key(GLFW_KEY_ESCAPE));
    EXPECT_FALSE(t.beta()->visible);
    EXPECT_FALSE(t.file()->visible);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);

    // Escape on the bar brings it back to its first item.
    t.bar.highlightedItem = 3;
    EXPECT_TRUE(t.key(GLFW_KEY_ESCAPE));
    EXPECT_EQ(t.bar.highlightedItem, 0);
    EXPECT_EQ(t.bar.openItem, -1);
    EXPECT_TRUE(t.bar.visible);

    t.key(GLFW_KEY_RIGHT);
    t.key(GLFW_KEY_ENTER);  // Palette open
    ASSERT_TRUE(t.palette()->visible);
    EXPECT_TRUE(t.key(GLFW_KEY_LEFT));
    EXPECT_FALSE(t.palette()->visible);
    EXPECT_EQ(t.bar.highlightedItem, 1);
}

TEST(GlutMenuKeys, RightOnAListItemWithoutSubMenuMovesTheBarOn)
{
    // From a first-level list and from a nested one alike: all lists close
    // and the bar highlights its next item without opening it.
    for (bool nested : {false, true}) {
        MenuTree t;
        t.key(GLFW_KEY_ENTER);
        if (nested) {
            t.key(GLFW_KEY_DOWN);
            t.key(GLFW_KEY_ENTER);
            ASSERT_TRUE(t.beta()->visible);
        }
        EXPECT_TRUE(t.key(GLFW_KEY_RIGHT)) << nested;
        EXPECT_EQ(t.bar.highlightedItem, 1) << nested;
        EXPECT_FALSE(t.bar.subMenuOpen) << nested;
        EXPECT_FALSE(t.file()->visible) << nested;
        EXPECT_FALSE(t.file()->subMenuOpen) << nested;
        EXPECT_FALSE(t.beta()->visible) << nested;
        EXPECT_FALSE(t.palette()->visible) << nested;
    }
}

TEST(GlutMenuKeys, StaleOpenItemsAreHandledByTheMenuItself)
{
    MenuTree t;
    // Open, but no sub-menu at the open item: nothing is looked up into
    // existence and the bar handles the key.
    t.bar.subMenuOpen = true;
    t.bar.openItem = 2;
    EXPECT_TRUE(t.key(GLFW_KEY_RIGHT));
    EXPECT_EQ(t.bar.highlightedItem, 1);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_EQ(t.bar.subMenus.count(2), 0u);

    // A null entry is treated the same way.
    t.bar.subMenus[2] = nullptr;
    t.bar.subMenuOpen = true;
    t.bar.openItem = 2;
    EXPECT_TRUE(t.key(GLFW_KEY_RIGHT));
    EXPECT_EQ(t.bar.highlightedItem, 2);

    // A highlight outside the items hides the menu.
    t.bar.highlightedItem = 7;
    EXPECT_FALSE(t.key(GLFW_KEY_ENTER));
    EXPECT_FALSE(t.bar.visible);
}

TEST(GlutMenuMouse, ClicksAtItemCentresOpenAndChoose)
{
    MenuTree t;
    EXPECT_TRUE(t.click(itemCentre(t.bar, 1)));  // Palette
    EXPECT_TRUE(t.bar.subMenuOpen);
    EXPECT_EQ(t.bar.openItem, 1);
    ASSERT_TRUE(t.palette()->visible);

    EXPECT_TRUE(t.click(itemCentre(*t.palette(), 1)));  // P1
    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].item, 1);
    EXPECT_EQ(t.calls[0].menu, t.palette());
    EXPECT_FALSE(t.palette()->visible);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);

    // Nested: File, then Beta, then B1.
    t.click(itemCentre(t.bar, 0));
    t.click(itemCentre(*t.file(), 1));
    ASSERT_TRUE(t.beta()->visible);
    // The margin before Beta's labels is Beta's row too.
    const int marginX = static_cast<int>(t.file()->x) + t.file()->width + 2;
    ASSERT_LT(marginX, static_cast<int>(t.beta()->x));
    EXPECT_TRUE(t.click({marginX, itemCentre(*t.beta(), 0).second}));
    ASSERT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[1].menu, t.beta());
    EXPECT_EQ(t.calls[1].item, 0);
    EXPECT_FALSE(t.file()->visible);
    EXPECT_FALSE(t.bar.subMenuOpen);

    // Zoom fires the bar's callback.
    EXPECT_TRUE(t.click(itemCentre(t.bar, 2)));
    ASSERT_EQ(t.calls.size(), 3u);
    EXPECT_EQ(t.calls[2].menu, &t.bar);
    EXPECT_EQ(t.calls[2].item, 2);
}

TEST(GlutMenuMouse, OnlyALeftReleaseSelects)
{
    MenuTree t;
    const auto [cx, cy] = itemCentre(t.bar, 2);
    EXPECT_FALSE(t.bar.MouseCallback(0, 1, cx, cy));  // press
    EXPECT_FALSE(t.bar.MouseCallback(1, 0, cx, cy));  // right release
    EXPECT_TRUE(t.calls.empty());

    // With a list open, the list sees events first but selects nothing.
    t.click(itemCentre(t.bar, 0));
    const auto [fx, fy] = itemCentre(*t.file(), 2);
    EXPECT_FALSE(t.bar.MouseCallback(0, 1, fx, fy));
    EXPECT_TRUE(t.calls.empty());
    EXPECT_TRUE(t.file()->visible);
}

TEST(GlutMenuMouse, ClickOutsideAListClosesItAndIsTestedAgainstTheBar)
{
    MenuTree t;
    t.click(itemCentre(t.bar, 1));
    ASSERT_TRUE(t.palette()->visible);

    // On another bar item: Palette closes, File opens.
    EXPECT_TRUE(t.click(itemCentre(t.bar, 0)));
    EXPECT_FALSE(t.palette()->visible);
    EXPECT_TRUE(t.file()->visible);
    EXPECT_EQ(t.bar.openItem, 0);

    // Far from every menu: the list closes, the event is not consumed.
    EXPECT_FALSE(t.bar.MouseCallback(0, 0, 900, 700));
    EXPECT_FALSE(t.file()->visible);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);
    EXPECT_TRUE(t.calls.empty());

    // A click on an unavailable item invokes nothing and closes the list.
    t.file()->SetEnabled(3, false);
    t.click(itemCentre(t.bar, 0));
    EXPECT_TRUE(t.click(itemCentre(*t.file(), 3)));
    EXPECT_TRUE(t.calls.empty());
    EXPECT_FALSE(t.file()->visible);
    EXPECT_TRUE(t.bar.visible);
}

TEST(GlutMenuClose, CloseMenusStopsAtTheBar)
{
    MenuTree t;
    t.key(GLFW_KEY_ENTER);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_ENTER);
    ASSERT_TRUE(t.beta()->visible);

    t.beta()->CloseMenus(false);  // alone
    EXPECT_FALSE(t.beta()->visible);
    EXPECT_FALSE(t.file()->subMenuOpen);
    EXPECT_TRUE(t.file()->visible);

    t.key(GLFW_KEY_ENTER);
    t.beta()->CloseMenus(true);  // and its lists, up to the bar
    EXPECT_FALSE(t.file()->visible);
    EXPECT_EQ(t.file()->openItem, -1);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);

    t.bar.CloseMenus(true);  // the bar itself hides
    EXPECT_FALSE(t.bar.visible);
}

}  // namespace
