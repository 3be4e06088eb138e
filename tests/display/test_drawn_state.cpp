// What the frame would show, as the drawn state captures it: a wheel step
// that scrolls an open list is a change to draw; one at the list's end is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/drawn_state.h"
#include "toolkit/glut_menu.h"
#include "toolkit/text.h"

namespace {

using GlutMenu::CGlutMenu;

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
    const int x = static_cast<int>(list.x) + 2, y = static_cast<int>(list.y) + list.height / 2;

    const WidgetsSeen before = captureWidgets(bar, nullptr);
    EXPECT_TRUE(bar.WheelCallback(1.0, x, y));  // the list takes the wheel...
    EXPECT_TRUE(captureWidgets(bar, nullptr) == before) << "...but is already at the top";
    ASSERT_TRUE(bar.WheelCallback(-1.0, x, y));
    EXPECT_FALSE(captureWidgets(bar, nullptr) == before);
    EXPECT_EQ(captureWidgets(bar, nullptr).menus.back().topItem, 1);
}

}  // namespace
