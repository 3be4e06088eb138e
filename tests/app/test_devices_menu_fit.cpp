// The real menus in windows too narrow or too short for them: the Devices
// menu with a device label longer than the window at several widths (every
// list stays inside the window, its tick column included), and the CPU
// Threads and File lists in short windows (every item can be shown and
// clicked); clicks land where the items are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "menu_test_fixture.h"
#include "toolkit/glut_menu_detail.h"
#include "toolkit/text.h"

namespace {

using GlutMenu::CGlutMenu;
using menutest::MenuTest;

// A PoCL CPU device's name and version, as the device list shows them.
const MenuDevice pocl{
    "pthread-skylake-avx512-Intel(R) Xeon(R) Processor:OpenCL 3.0 PoCL HSTR: "
    "pthread-x86_64-pc-linux-gnu-skylake-avx512 Linux, None+Asserts, RELOC, LLVM 15.0.6, "
    "SLEEF, DISTRO, POCL_DEBUG",
    true, false};

class DevicesMenuFit : public MenuTest {
protected:
    static CGlutMenu* devices() { return devicesMenu(); }
    static CGlutMenu* threads() { return devices()->GetSubMenu(devices()->FindItem("CPU Threads")); }

    // Lays the tree out for a new window size, as a resize does (the font
    // follows the width unless told otherwise).
    static void layOut(int w, int h, bool scaleFont = true)
    {
        setWidgetSpace(w, h);
        if (scaleFont)
            applyFontSize();
        testing::internal::CaptureStdout();
        menuBar.Layout();
        testing::internal::GetCapturedStdout();
    }

    // Every list of the tree lies inside the window.
    static void expectInside(const CGlutMenu& menu, int w)
    {
        for (const auto& [item, sub] : menu.subMenus) {
            if (!sub)
                continue;
            SCOPED_TRACE(menu.GetItemText(item));
            EXPECT_GE(sub->x, 0.0f);
            EXPECT_LE(sub->x + static_cast<float>(sub->width), static_cast<float>(w));
            EXPECT_GT(static_cast<float>(sub->width), charAdvance('H'));  // room for ticks
            expectInside(*sub, w);
        }
    }

    // A click in the middle of row `row` of a list, in its tick column: the
    // right end of the drawn box.
    static bool clickRowEnd(const CGlutMenu& list, int row)
    {
        const int cx = static_cast<int>(list.x) + list.width - 2;
        const int cy = static_cast<int>(list.y + lineHeight * (static_cast<float>(row) + 0.5f));
        return menuBar.MouseCallback(0, 0, cx, cy);
    }

    // A click in the middle of item `item` as the list draws it (scrolled or not).
    static bool clickItem(const CGlutMenu& list, int item)
    {
        int px = 0, py = 0;
        list.GetItemPosition(item, px, py);
        const int cx = px + list.width / 2;
        const int cy = static_cast<int>(static_cast<float>(py) - 0.5f * lineHeight);
        return menuBar.MouseCallback(0, 0, cx, cy);
    }

    static void clickBarItem(const std::string& label)
    {
        int barX = 0, barY = 0;
        menuBar.GetItemPosition(menuBar.FindItem(label), barX, barY);
        menuBar.highlightedItem = 0;
        ASSERT_TRUE(menuBar.MouseCallback(0, 0, barX + 2, barY - 2));
    }
};

// Machines have 16 to 128 hardware threads, each a row of CPU Threads; at
// 1728 x 972 the list scrolls, and the wheel and a click reach every row.
TEST_F(DevicesMenuFit, EveryThreadCountCanBeShownAndChosenWithTheMouse)
{
    for (const int processors : {32, 128}) {
        SCOPED_TRACE(processors);
        maxCPUThreads = processors;
        initialWindowWidth = 1728;
        initialWindowHeight = 972;
        build({pocl});
        layOut(1728, 972);
        for (int n = 1; n <= processors; ++n) {
            SCOPED_TRACE(n);
            clickBarItem("Devices");
            ASSERT_TRUE(devices()->visible);
            ASSERT_TRUE(clickItem(*devices(), devices()->FindItem("CPU Threads")));
            CGlutMenu& list = *threads();
            ASSERT_TRUE(list.visible);
            ASSERT_TRUE(list.Scrolls());
            EXPECT_GE(list.y, 0.0f);
            EXPECT_LE(list.y + static_cast<float>(list.height), 972.0f);
            const int cx = static_cast<int>(list.x) + 2;
            const int cy = static_cast<int>(list.y) + list.height / 2;
            while (n - 1 >= list.FirstShownItem() + list.ShownItemCount())
                ASSERT_TRUE(menuBar.WheelCallback(-1.0, cx, cy));
            cpuThreadCount = 0;
            EXPECT_TRUE(clickItem(list, n - 1));
            EXPECT_EQ(cpuThreadCount, n);
            EXPECT_FALSE(devices()->visible);
        }
    }
}

// In short, wide windows the File list (taller than the window there) stays
// inside it, below the bar, and scrolls to "Quit"; CPU Threads moves up
// beside its item, never onto the bar, its ticked last row in the window.
TEST_F(DevicesMenuFit, ShortWindowsKeepTheFileAndThreadsListsInside)
{
    for (const auto& [w, h] : {std::pair{1400, 330}, std::pair{1280, 300}, std::pair{1920, 400}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        initialWindowWidth = w;
        initialWindowHeight = h;
        maxCPUThreads = cpuThreadCount = 8;
        build();
        layOut(w, h);
        clickBarItem("File");
        CGlutMenu& file = *menuBar.GetSubMenu(0);
        ASSERT_TRUE(file.visible);
        const float barBottom = menuBar.y + static_cast<float>(menuBar.height);
        EXPECT_GE(file.y, barBottom);
        EXPECT_LE(file.y + static_cast<float>(file.height), static_cast<float>(h));
        const int quitItem = file.FindItem("Quit");
        while (quitItem >= file.FirstShownItem() + file.ShownItemCount())
            ASSERT_TRUE(menuBar.WheelCallback(-1.0, static_cast<int>(file.x) + 2,
                                              static_cast<int>(file.y) + 2 * file.height / 3));
        quitRequested = false;
        EXPECT_TRUE(clickItem(file, quitItem));
        EXPECT_TRUE(quitRequested);

        clickBarItem("Devices");
        ASSERT_TRUE(clickItem(*devices(), devices()->FindItem("CPU Threads")));
        const CGlutMenu& list = *threads();
        ASSERT_TRUE(list.visible);
        EXPECT_GE(list.y, barBottom);
        EXPECT_LE(list.y + static_cast<float>(list.height), static_cast<float>(h));
        EXPECT_TRUE(list.ticks.at(7));
    }
}

TEST_F(DevicesMenuFit, ListsStayInsideTheWindowAndClicksFollowThem)
{
    build({pocl});
    struct Case {
        int width, height;
        bool scaleFont;
    };
    // The last one is narrower than the longest label that fits a wide window.
    const Case cases[] = {{1728, 972, true}, {1280, 720, true}, {800, 600, true},
                          {400, 300, true}, {120, 300, false}};
    const std::string longest = "Synchronous Mode (faster/menus less responsive)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        layOut(c.width, c.height, c.scaleFont);
        if (!c.scaleFont) {
            ASSERT_GT(textAdvance(longest), static_cast<float>(c.width));
        }
        const float w = static_cast<float>(c.width);
        CGlutMenu& list = *devices();
        ASSERT_GT(textAdvance(pocl.name), w);
        expectInside(menuBar, c.width);

        // The long label shows what fits before the tick column, however far
        // it has scrolled; labels that fit the window are shown whole.
        const float room = list.itemWidth - charAdvance('H');
        for (int offset : {0, 7, 40, 113})
            EXPECT_LE(textAdvance(GlutMenu::detail::shownLabel(pocl.name, list.maxVisibleChars,
                                                               room, offset)),
                      room)
                << offset;
        for (const std::string& label : list.labels) {
            if (textAdvance(label) + charAdvance('H') <= w) {
                EXPECT_EQ(GlutMenu::detail::shownLabel(label, list.maxVisibleChars, room, 3),
                          label);
            }
        }

        int barX = 0, barY = 0;
        menuBar.GetItemPosition(menuBar.FindItem("Devices"), barX, barY);
        if (c.scaleFont) {
            // Cut to the room under its bar item, and the threads open left
            // of it, one "H" clear of its labels.
            EXPECT_EQ(list.x, static_cast<float>(barX));
            EXPECT_EQ(list.x + static_cast<float>(list.width), w);
            EXPECT_EQ(threads()->x + static_cast<float>(threads()->width),
                      list.x - std::floor(charAdvance('H')));
        }

        // Open Devices from the bar, then the threads from the end of their
        // row, then choose "2" at the end of its row.
        menuBar.highlightedItem = 0;
        ASSERT_TRUE(menuBar.MouseCallback(0, 0, barX + 2, barY - 2));
        ASSERT_TRUE(list.visible);
        ASSERT_TRUE(clickRowEnd(list, list.FindItem("CPU Threads")));
        ASSERT_TRUE(threads()->visible);
        cpuThreadCount = 4;
        EXPECT_TRUE(clickRowEnd(*threads(), 1));
        EXPECT_EQ(cpuThreadCount, 2);
        EXPECT_FALSE(list.visible);
    }
}

}  // namespace
