// The Devices menu and its CPU Threads sub-menu, chosen through the real
// menus, and the System Information lines.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/devices_commands.h"
#include "app/system_information.h"
#include "menu_test_fixture.h"
#include "toolkit/text_input.h"

namespace {

using GlutMenu::CGlutMenu;
using menutest::available;
using menutest::frames;
using menutest::MenuTest;
using menutest::ticked;

// A MenuDevice gives a name, double support and sharing with OpenGL. The first device can share
// but has no double; the second has double but cannot share. Each index is the position in the
// list given to build.
const MenuDevice sharingGpu{"Gfx:OpenCL 1.2", false, true};       // index 0
const MenuDevice doubleCpu{"pthread-cpu:OpenCL 3.0 PoCL", true, false};  // index 1

// Takes the build requests made so far; returns how many there were.
int takeBuildRequests()
{
    // Drains the semaphore without blocking. It then checks that the build state's rebuild flag
    // agrees with whether any request came, and resets that flag so the next step starts from
    // none.
    int count = 0;
    while (buildSemaphore.try_acquire())
        ++count;
    EXPECT_EQ(kernelBuildState.rebuildRequested(), count > 0);
    kernelBuildState.reset();
    return count;
}
bool takeBuildRequest()
{
    return takeBuildRequests() > 0;
}

class DevicesMenu : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        build({sharingGpu, doubleCpu});
    }
    static CGlutMenu* menu() { return devicesMenu(); }
    static void pick(const std::string& label) { choose({"Devices", label}); }
};

TEST_F(DevicesMenu, SwitchingBetweenTheCpuAndDevicesBuildsOnlyForANewDevice)
{
    // tickedItem indexes the Devices menu's first three items: CPU is 0 and device i is i + 1.
    struct Step {
        const char* label;
        bool cpu;
        std::int64_t device;
        bool build;
        int tickedItem;  // 0 CPU, 1..2 devices
    };
    // Only a device other than the one last built for asks for a build. Picking the second device
    // twice, going to the CPU and coming back ask for none, and the device index stays remembered
    // while on the CPU.
    const Step steps[] = {
        {"pthread-cpu:OpenCL 3.0 PoCL", false, 1, true, 2},
        {"pthread-cpu:OpenCL 3.0 PoCL", false, 1, false, 2},  // already chosen
        {"CPU", true, 1, false, 0},                            // the device stays remembered
        {"pthread-cpu:OpenCL 3.0 PoCL", false, 1, false, 2},
        {"Gfx:OpenCL 1.2", false, 0, true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        const int before = frames();
        pick(s.label);
        EXPECT_EQ(cpuMode.load(), s.cpu);
        EXPECT_EQ(clDeviceIndex.load(), s.device);
        EXPECT_EQ(takeBuildRequest(), s.build);
        // Each pick draws exactly one frame.
        EXPECT_EQ(frames(), before + 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(menu()->ticks.at(i), i == s.tickedItem) << i;
        EXPECT_EQ(available(menu(), "CPU Threads"), s.cpu);
        EXPECT_EQ(available(menu(), "Extended precision (CPU only)"), s.cpu);
        // Double is offered on the CPU and on the second device, the only device with double
        // support.
        EXPECT_EQ(available(menu(), "Double precision"), s.cpu || s.device == 1);
        // Sharing only on the sharing device with the shaders on.
        EXPECT_EQ(interopInUse.load(), !s.cpu && s.device == 0);
        EXPECT_EQ(ticked(menu(), "Use OpenGL/OpenCL interop"), !s.cpu && s.device == 0);
        EXPECT_EQ(available(menu(), "Use OpenGL/OpenCL interop"), !s.cpu && s.device == 0);
    }
}

TEST_F(DevicesMenu, DoublePrecisionFollowsTheDeviceItRunsOn)
{
    pick("Double precision");  // on the CPU
    EXPECT_TRUE(useDouble);
    EXPECT_TRUE(ticked(menu(), "Double precision"));

    pick("pthread-cpu:OpenCL 3.0 PoCL");  // has double: kept, and its kernel chosen
    EXPECT_TRUE(useDouble);
    EXPECT_EQ(useDoubleKernel.load(), 1);
    EXPECT_TRUE(ticked(menu(), "Double precision"));

    pick("CPU");  // double stays on for the CPU
    EXPECT_TRUE(useDouble);
    EXPECT_TRUE(ticked(menu(), "Double precision"));

    // So far only the switch to the second device has asked for a build; turning double on and
    // returning to the CPU did not.
    EXPECT_EQ(takeBuildRequests(), 1);
    pick("Gfx:OpenCL 1.2");  // no double: turned off and unavailable
    EXPECT_FALSE(useDouble);
    EXPECT_EQ(useDoubleKernel.load(), 0);
    EXPECT_FALSE(ticked(menu(), "Double precision"));
    EXPECT_FALSE(available(menu(), "Double precision"));
    // Drains the build asked for by the switch, so later checks start from none.
    takeBuildRequest();

    pick("pthread-cpu:OpenCL 3.0 PoCL");
    pick("Double precision");  // on a device: no build, the kernel choice follows
    EXPECT_TRUE(useDouble);
    EXPECT_EQ(useDoubleKernel.load(), 1);
    // Drains the build asked for by returning to the second device, so the next check sees only
    // what turning double off asks for.
    takeBuildRequest();
    pick("Double precision");
    EXPECT_FALSE(useDouble);
    EXPECT_EQ(useDoubleKernel.load(), 0);
    EXPECT_FALSE(takeBuildRequest());
}

TEST_F(DevicesMenu, ExtendedPrecisionOnTheCpuOverridesDoubleAndReturnsToIt)
{
    pick("Double precision");
    pick("Extended precision (CPU only)");
    EXPECT_TRUE(useExtended);
    // Extended leaves useDouble on and only takes the tick away from double, which is why turning
    // extended off shows double ticked again.
    EXPECT_TRUE(useDouble);
    EXPECT_TRUE(ticked(menu(), "Extended precision (CPU only)"));
    EXPECT_FALSE(ticked(menu(), "Double precision"));

    pick("Extended precision (CPU only)");  // off: back to double
    EXPECT_FALSE(useExtended);
    EXPECT_TRUE(ticked(menu(), "Double precision"));

    pick("Extended precision (CPU only)");
    pick("Double precision");  // turns extended off and toggles double
    EXPECT_FALSE(useExtended);
    EXPECT_FALSE(useDouble);
    EXPECT_FALSE(ticked(menu(), "Extended precision (CPU only)"));
    EXPECT_FALSE(ticked(menu(), "Double precision"));
}

TEST_F(DevicesMenu, ShaderAndSharingItemsToggleAndAskForABuild)
{
    pick("Gfx:OpenCL 1.2");
    takeBuildRequest();
    ASSERT_TRUE(interopInUse);

    pick("Use OpenGL/OpenCL interop");
    EXPECT_FALSE(interopAllowed);
    EXPECT_FALSE(interopInUse);
    EXPECT_FALSE(ticked(menu(), "Use OpenGL/OpenCL interop"));
    EXPECT_TRUE(available(menu(), "Use OpenGL/OpenCL interop"));
    EXPECT_TRUE(takeBuildRequest());

    pick("Use OpenGL/OpenCL interop");
    EXPECT_TRUE(interopInUse);
    EXPECT_TRUE(takeBuildRequest());

    pick("Use OpenGL fragment shaders");  // off: no sharing without the GLSL path
    EXPECT_FALSE(useGL2);
    EXPECT_FALSE(ticked(menu(), "Use OpenGL fragment shaders"));
    EXPECT_FALSE(interopInUse);
    EXPECT_FALSE(available(menu(), "Use OpenGL/OpenCL interop"));
    EXPECT_TRUE(takeBuildRequest());

    // With the shader extensions unavailable, turning the shaders back on leaves them off, yet a
    // build is still asked for.
    textureState.shadersAvailable = false;
    pick("Use OpenGL fragment shaders");  // the extensions are missing: stays off
    EXPECT_FALSE(useGL2);
    EXPECT_TRUE(takeBuildRequest());
}

TEST_F(DevicesMenu, ReturningToTheDeviceAfterACpuBuildBuildsForSharingAgain)
{
    pick("Gfx:OpenCL 1.2");
    takeBuildRequest();
    pick("CPU");
    // Each shader toggle on the CPU asks for a build, and that build is made without sharing.
    pick("Use OpenGL fragment shaders");  // built for the device without sharing
    pick("Use OpenGL fragment shaders");
    EXPECT_EQ(takeBuildRequests(), 2);
    EXPECT_FALSE(interopInUse);

    // Returning to the sharing device turns sharing back on and builds again, even though the
    // device index has not changed since its last build.
    pick("Gfx:OpenCL 1.2");
    EXPECT_TRUE(interopInUse);
    EXPECT_TRUE(takeBuildRequest());
}

TEST_F(DevicesMenu, WithoutDevicesNothingEverAsksForABuild)
{
    // build with no devices leaves only the CPU; every item below is chosen and none of them asks
    // for a build.
    build();
    for (const char* label : {"Use OpenGL fragment shaders", "Use OpenGL fragment shaders",
                              "Use OpenGL/OpenCL interop", "CPU", "Double precision",
                              "Synchronous Mode (faster/menus less responsive)"})
        pick(label);
    EXPECT_FALSE(takeBuildRequest());
    EXPECT_TRUE(cpuMode);
    EXPECT_TRUE(syncMode);
    EXPECT_TRUE(ticked(menu(), "Synchronous Mode (faster/menus less responsive)"));
    // The sharing item is unavailable on the CPU: choosing it does nothing.
    EXPECT_EQ(frames(), 5);
}

TEST_F(DevicesMenu, ThreadItemsSetTheCountAndTickOnlyItself)
{
    // Item 3 is index 2 in the sub-menu. Choosing a thread count draws no frame.
    choose({"Devices", "CPU Threads", "3"});
    EXPECT_EQ(cpuThreadCount.load(), 3);
    const CGlutMenu* threads = menu()->GetSubMenu(menu()->FindItem("CPU Threads"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(threads->ticks.at(i), i == 2) << i;
    EXPECT_EQ(frames(), 0);

    // Index 4 is past the sub-menu's four items, so the callback changes neither the count nor the
    // ticks.
    int outside = 4;
    threadsMenuCallback(outside, const_cast<CGlutMenu*>(threads), nullptr);
    EXPECT_EQ(cpuThreadCount.load(), 3);
    EXPECT_TRUE(threads->ticks.at(2));
}

TEST_F(DevicesMenu, SystemInformationOpensTheMessageBoxThatEnterCloses)
{
    pick("System information");
    ASSERT_EQ(currentTextInput, &infoDialog);
    EXPECT_EQ(openTextInputs, 1);
    EXPECT_EQ(infoDialog.type, 2);
    EXPECT_EQ(infoDialog.title, "System Information");
    EXPECT_EQ(infoDialog.lines, systemInformationLines());
    EXPECT_EQ(infoDialog.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(infoDialog.x, 100.0f);
    EXPECT_EQ(infoDialog.y, 100.0f);
    EXPECT_EQ(frames(), 1);
    EXPECT_FALSE(takeBuildRequest());

    // A second open while the box is showing returns false and leaves one input open.
    EXPECT_FALSE(openSystemInformation());  // already open: not pushed twice
    EXPECT_EQ(openTextInputs, 1);

    // Enter reaches the box through the menu bar's keyboard handler, which reports the key as
    // handled and closes the box.
    EXPECT_TRUE(menuBar.KeyboardCallback(GLFW_KEY_ENTER, 0));
    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(openTextInputs, 0);
}

TEST(SystemInformation, LinesFollowTheSettings)
{
    menutest::resetProgramState();
    setMenuDevices({sharingGpu, doubleCpu});
    const auto lines = systemInformationLines();
    // After the reset the lines show the CPU, single precision, 10-bit output and the shader
    // renderer without sharing.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "CPU");
    EXPECT_EQ(lines[1], "Compute Precision :Single precision");
    EXPECT_EQ(lines[2], "Output mode         : 10-bits per channel");
    EXPECT_EQ(lines[3], "Internal bit depth  : 16-bits per channel");
    EXPECT_EQ(lines[4], "Renderer               : OpenGL 2.0");
    EXPECT_EQ(lines[5], "OpenGL/OpenCL Interop: Not Available");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "CLZentrop V2.0");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "Press [RETURN]/[ENTER] to continue");

    struct Case {
        bool cpu, dbl, ext, gl2, inUse, allowed, tenBit;
        std::int64_t device;
        const char* name;
        const char* precision;
        const char* output;
        const char* renderer;
        const char* sharing;
    };
    // Extended names the precision only on the CPU. The renderer reads 3.0 with sharing in use,
    // 2.0 with shaders alone and 1.2 without them. The sharing device with sharing disallowed
    // shows Available (Not Enabled), while the CPU and the second device show Not Available.
    const Case cases[] = {
        {true, true, true, true, false, true, true, -1, "CPU", "Extended precision (CPU only)",
         "10-bits", "2.0", "Not Available"},
        {false, true, true, true, true, true, false, 0, "Gfx:OpenCL 1.2", "Double precision",
         "8-bits", "3.0", "Enabled"},
        {false, false, false, true, false, false, true, 0, "Gfx:OpenCL 1.2", "Single precision",
         "10-bits", "2.0", "Available (Not Enabled)"},
        {false, false, false, false, false, true, true, 1, "pthread-cpu:OpenCL 3.0 PoCL",
         "Single precision", "10-bits", "1.2 (palette emulation)", "Not Available"},
    };
    for (const Case& c : cases) {
        cpuMode = c.cpu;
        useDouble = c.dbl;
        useExtended = c.ext;
        useGL2 = c.gl2;
        interopInUse = c.inUse;
        interopAllowed = c.allowed;
        tenBitColour = c.tenBit;
        clDeviceIndex = c.device;
        const auto l = systemInformationLines();
        EXPECT_EQ(l[0], c.name);
        EXPECT_EQ(l[1], std::string("Compute Precision :") + c.precision);
        EXPECT_EQ(l[2], std::string("Output mode         : ") + c.output + " per channel");
        EXPECT_EQ(l[4], std::string("Renderer               : OpenGL ") + c.renderer);
        EXPECT_EQ(l[5], std::string("OpenGL/OpenCL Interop: ") + c.sharing);
    }
    // This test has no fixture, so it resets the program state for the tests that follow.
    menutest::resetProgramState();
}

}  // namespace
