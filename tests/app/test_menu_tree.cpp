// The menu tree built from the settings: labels, positions, sub-menus, ticks
// and availability, and the two tick-refreshing routines.
#include <gtest/gtest.h>

#include "menu_test_fixture.h"

namespace {

using GlutMenu::CGlutMenu;
using menutest::available;
using menutest::MenuTest;
using menutest::ticked;
using Labels = std::vector<std::string>;

// A device that shares with OpenGL but lacks double precision. The CPU device below has double but
// no sharing, which is what the table cases rely on.
const MenuDevice gpuNoDouble{"Gfx:OpenCL 1.2", false, true};
const MenuDevice cpuDevice{"pthread-cpu:OpenCL 3.0 PoCL", true, false};

TEST_F(MenuTest, TreeHasEveryLabelAtItsPositionWithTheDevicesInListOrder)
{
    build({gpuNoDouble, cpuDevice});
    // Zoom is a plain bar item at index 2, so Devices sits at 3.
    EXPECT_EQ(menuBar.labels, (Labels{"File", "Palette", "Zoom", "Devices"}));
    EXPECT_TRUE(menuBar.horizontal);
    EXPECT_TRUE(menuBar.visible);
    EXPECT_EQ(menuBar.openItem, -1);
    // RGBA: green at 0.7 alpha.
    EXPECT_EQ(menuBar.backgroundColour, (CGlutMenu::Colour{0.0f, 0.7f, 0.3f, 0.7f}));
    EXPECT_EQ(menuBar.GetSubMenu(2), nullptr);  // "Zoom" fires the bar's callback

    CGlutMenu* file = menuBar.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->labels,
              (Labels{"Fractals", "Toggle Timing Logs", "Previous Fractal", "Next Fractal", "Cycle",
                      "Information", "Benchmark", "Benchmark From File", "Load from disk",
                      "Save to disk", "Quit"}));
    CGlutMenu* fractals = file->GetSubMenu(0);
    ASSERT_NE(fractals, nullptr);
    EXPECT_EQ(fractals->labels,
              (Labels{"Mandelbrot", "Julia", "Sin", "Cos", "Sinh", "Cosh", "Barnsley", "Dragon",
                      "Chebyshev T5", "Hermite H4", "Legendre P3"}));
    ASSERT_NE(fractals->GetSubMenu(1), nullptr);
    EXPECT_EQ(fractals->GetSubMenu(1)->labels,
              (Labels{"Default", "Dendrite", "Douady's Rabbit", "San Marco", "Siegel Disk"}));
    ASSERT_NE(fractals->GetSubMenu(6), nullptr);
    EXPECT_EQ(fractals->GetSubMenu(6)->labels,
              (Labels{"1st Fractal", "2nd Fractal", "3rd Fractal", "Sierpinski"}));
    ASSERT_NE(menuBar.GetSubMenu(1), nullptr);
    EXPECT_EQ(menuBar.GetSubMenu(1)->labels,
              (Labels{"VGA Assignmnt", "Red heatmap", "Random Colours", "Auto-switch"}));

    CGlutMenu* devices = menuBar.GetSubMenu(3);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices, devicesMenu());
    EXPECT_EQ(devices->labels,
              (Labels{"CPU", "Gfx:OpenCL 1.2", "pthread-cpu:OpenCL 3.0 PoCL", "Double precision",
                      "Extended precision (CPU only)", "CPU Threads", "System information",
                      "Use OpenGL fragment shaders", "Use OpenGL/OpenCL interop",
                      "Synchronous Mode (faster/menus less responsive)"}));
    ASSERT_NE(devices->GetSubMenu(5), nullptr);
    EXPECT_EQ(devices->GetSubMenu(5)->labels, (Labels{"1", "2", "3", "4"}));

    // Only the sub-menus listed above exist, each a list with its callback.
    const CGlutMenu* withSubMenus[] = {&menuBar, file, fractals, devices};
    // The bar has three sub-menus (File, Palette, Devices; Zoom has none), File one (Fractals),
    // Fractals two (Julia, Barnsley) and Devices one (CPU Threads).
    const std::size_t subMenuCounts[] = {3, 1, 2, 1};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(withSubMenus[i]->subMenus.size(), subMenuCounts[i]) << i;
    // Every list menu is vertical, hangs under a parent and has a callback of its own.
    for (const CGlutMenu* m : {file, fractals, fractals->GetSubMenu(1), fractals->GetSubMenu(6),
                               menuBar.GetSubMenu(1), devices, devices->GetSubMenu(5)}) {
        EXPECT_FALSE(m->horizontal);
        EXPECT_NE(m->parent, nullptr);
        EXPECT_TRUE(static_cast<bool>(m->callback));
    }
    EXPECT_TRUE(static_cast<bool>(menuBar.callback));
}

TEST_F(MenuTest, WithoutDevicesTheDevicesMenuHasEightItemsAndTheCpuIsTicked)
{
    build();
    CGlutMenu* devices = devicesMenu();
    ASSERT_NE(devices, nullptr);
    // With no device rows, Double precision moves up to index 1 and Synchronous Mode to index 7.
    EXPECT_EQ(devices->labels.size(), 8u);
    EXPECT_EQ(devices->FindItem("Double precision"), 1);
    EXPECT_EQ(devices->FindItem("Synchronous Mode (faster/menus less responsive)"), 7);
    EXPECT_TRUE(ticked(devices, "CPU"));
    EXPECT_FALSE(available(devices, "Use OpenGL/OpenCL interop"));
    EXPECT_FALSE(interopInUse);
    EXPECT_TRUE(available(devices, "CPU Threads"));
    EXPECT_TRUE(available(devices, "Extended precision (CPU only)"));
    // The CPU Threads items: only the chosen count is ticked.
    const CGlutMenu* threads = devices->GetSubMenu(devices->FindItem("CPU Threads"));
    ASSERT_NE(threads, nullptr);
    // Item 3 is labelled "4", so only that count is ticked here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(threads->ticks.at(i), i == 3) << i;
}

TEST_F(MenuTest, ATickedThreadCountAboveTheHardwareCountTicksNoThreadItem)
{
    // Eight matches none of the items "1" to "4", so no thread item is ticked.
    cpuThreadCount = 8;
    build({cpuDevice});
    const CGlutMenu* threads = devicesMenu()->GetSubMenu(devicesMenu()->FindItem("CPU Threads"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(threads->ticks.at(i)) << i;
}

// Ticks and availability that follow the start-up settings.
TEST_F(MenuTest, TicksAndAvailabilityFollowTheSettings)
{
    // The fields before "expectations" are the start-up settings. In the expected values, t means
    // ticked and a means available. Device rows are ticks 1 and 2, in list order.
    struct Case {
        const char* what;
        bool cpu;
        std::int64_t device;
        bool dbl, ext, gl2, shaders, allowed, sync, timing;
        std::vector<MenuDevice> list;
        // expectations
        bool tCpu, tDev1, tDev2, tDouble, aDouble, tExt, aExt, aThreads, tShaders, aShaders,
            tInterop, aInterop, inUse, tSync, tTiming;
    };
    // For example, "cpu, extended over double" sets both precisions on the CPU, yet only Extended
    // is ticked. "--nogl2 on a sharing device" leaves shaders and sharing unticked, and sharing
    // unavailable, even though sharing is allowed. "sharing not allowed" keeps sharing available
    // but unticked.
    const Case cases[] = {
        {"device 1 without double", false, 1, false, false, true, true, true, false, true,
         {cpuDevice, gpuNoDouble},
         false, false, true, false, false, false, false, false, true, true, true, true, true,
         false, true},
        {"cpu, extended over double", true, -1, true, true, true, true, true, true, false,
         {cpuDevice},
         true, false, false, false, true, true, true, true, true, true, false, false, false,
         true, false},
        {"--nogl2 on a sharing device", false, 0, false, false, false, true, true, false, true,
         {gpuNoDouble},
         false, true, false, false, false, false, false, false, false, true, false, false, false,
         false, true},
        {"sharing not allowed", false, 0, false, false, true, true, false, false, true,
         {gpuNoDouble},
         false, true, false, false, false, false, false, false, true, true, false, true, false,
         false, true},
        {"double on a device with double", false, 1, true, false, true, false, true, false, true,
         {gpuNoDouble, cpuDevice},
         false, false, true, true, true, false, false, false, true, false, false, false, false,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same reset state before its settings are written and the tree
        // is rebuilt.
        menutest::resetProgramState();
        cpuMode = c.cpu;
        clDeviceIndex = c.device;
        useDouble = c.dbl;
        useExtended = c.ext;
        useGL2 = c.gl2;
        textureState.shadersAvailable = c.shaders;
        interopAllowed = c.allowed;
        syncMode = c.sync;
        timingLogs = c.timing;
        build(c.list);
        const CGlutMenu* d = devicesMenu();
        EXPECT_EQ(ticked(d, "CPU"), c.tCpu);
        EXPECT_EQ(d->ticks.at(1), c.tDev1);
        // With a single device, index 2 is already Double precision, so the second device tick is
        // read only when the list has two entries.
        EXPECT_EQ(c.list.size() > 1 && d->ticks.at(2), c.tDev2);
        EXPECT_EQ(ticked(d, "Double precision"), c.tDouble);
        EXPECT_EQ(available(d, "Double precision"), c.aDouble);
        EXPECT_EQ(ticked(d, "Extended precision (CPU only)"), c.tExt);
        EXPECT_EQ(available(d, "Extended precision (CPU only)"), c.aExt);
        EXPECT_EQ(available(d, "CPU Threads"), c.aThreads);
        EXPECT_EQ(ticked(d, "Use OpenGL fragment shaders"), c.tShaders);
        EXPECT_EQ(available(d, "Use OpenGL fragment shaders"), c.aShaders);
        EXPECT_EQ(ticked(d, "Use OpenGL/OpenCL interop"), c.tInterop);
        EXPECT_EQ(available(d, "Use OpenGL/OpenCL interop"), c.aInterop);
        EXPECT_EQ(interopInUse.load(), c.inUse);
        EXPECT_EQ(ticked(d, "Synchronous Mode (faster/menus less responsive)"), c.tSync);
        EXPECT_EQ(ticked(menuBar.GetSubMenu(0), "Toggle Timing Logs"), c.tTiming);
        // Items without a rule stay available and unticked.
        EXPECT_TRUE(available(d, "System information"));
        EXPECT_FALSE(ticked(d, "System information"));
    }
}

TEST_F(MenuTest, PaletteTicksFollowThePaletteAndAutoSwitch)
{
    build();
    CGlutMenu* palette = paletteMenu();
    ASSERT_NE(palette, nullptr);
    // At build the tree ticks palette 0 and auto-switch.
    EXPECT_EQ(palette->ticks, (std::map<int, bool>{{0, true}, {1, false}, {2, false}, {3, true}}));
    // Type 7 matches no palette item, so none of ticks 0 to 2 is set, while tick 3 still follows
    // auto-switch.
    for (int type : {2, 1, 0, 7}) {
        paletteType = type;
        paletteAutoSwitch = type != 1;
        updatePaletteMenuTicks(palette);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(palette->ticks.at(i), i == type) << type;
        EXPECT_EQ(palette->ticks.at(3), type != 1);
    }
    updatePaletteMenuTicks(nullptr);  // no menu yet: nothing to do
}

TEST_F(MenuTest, PrecisionTicksOnTheCpuAndOnADevice)
{
    build({cpuDevice});
    CGlutMenu* d = devicesMenu();
    struct Case {
        bool cpu, dbl, ext;
        bool tDoubleBefore;
        bool tDouble, tExt, aExt;
    };
    // Before each case, Extended is ticked and Double is set to tDoubleBefore, so the results show
    // what updatePrecisionTicks changes. On the CPU, Extended wins when both are set: the second
    // row gives Double off and Extended on. On a device, Double keeps its earlier tick (false in
    // row 4, true in row 5) while Extended is unticked and unavailable.
    const Case cases[] = {
        {true, true, false, false, true, false, true},
        {true, true, true, true, false, true, true},
        {true, false, true, true, false, true, true},
        {false, true, true, false, false, false, false},  // a device leaves "Double" alone
        {false, false, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        cpuMode = c.cpu;
        useDouble = c.dbl;
        useExtended = c.ext;
        d->SetTick(d->FindItem("Double precision"), c.tDoubleBefore);
        d->SetTick(d->FindItem("Extended precision (CPU only)"), true);
        updatePrecisionTicks(d);
        EXPECT_EQ(ticked(d, "Double precision"), c.tDouble) << c.cpu << c.dbl << c.ext;
        EXPECT_EQ(ticked(d, "Extended precision (CPU only)"), c.tExt) << c.cpu << c.dbl << c.ext;
        EXPECT_EQ(available(d, "Extended precision (CPU only)"), c.aExt);
    }
    updatePrecisionTicks(nullptr);
}

TEST_F(MenuTest, ApplyingARecordRefreshesThePaletteTicksOnlyWithAutoSwitch)
{
    build();
    for (bool autoSwitch : {false, true}) {
        // Reset and rebuilt on each pass, so both passes start from palette 0 with VGA Assignmnt
        // ticked.
        menutest::resetProgramState();
        build();
        paletteAutoSwitch = autoSwitch;
        choose({"File", "Fractals", "Dragon"});  // the Dragon record uses palette 1
        EXPECT_EQ(paletteType, autoSwitch ? 1 : 0);
        EXPECT_EQ(ticked(paletteMenu(), "Red heatmap"), autoSwitch);
        EXPECT_EQ(ticked(paletteMenu(), "VGA Assignmnt"), !autoSwitch);
    }
}

}  // namespace
