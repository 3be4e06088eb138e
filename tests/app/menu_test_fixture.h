// Shared set-up of the menu tests: default settings, a device list, the real
// tree on `menuBar`, and choosing items through the menus' own keyboard
// handling, as a user does.
#pragma once

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/device_list.h"
#include "app/device_list_test_hooks.h"
#include "app/menu_ticks.h"
#include "app/menu_tree.h"
#include "app/state.h"
#include "app/stepper.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"
#include "support/fractal_set_state.h"

namespace menutest {

using GlutMenu::CGlutMenu;

inline void resetProgramState()
{
    cpuMode = true;
    syncMode = false;
    useDouble = false;
    useExtended = false;
    useGL2 = true;
    interopAllowed = true;
    interopInUse = false;
    tenBitColour = true;
    timingLogs = true;
    paletteAutoSwitch = true;
    paletteType = 0;
    maxCPUThreads = 4;
    cpuThreadCount = 4;
    clDeviceIndex = -1;
    benchmarkMode = false;
    useDoubleKernel = 0;
    kernelBuildState.reset();
    while (buildSemaphore.try_acquire()) {
    }
    textureState.shadersAvailable = true;

    testsupport::clearFractalSet(0);
    testsupport::clearView();
    animating = false;
    stepDirection = 0;
    zoomRunning = false;
    zoomFramesLeft = 1;
    zoomMode = false;
    quitRequested = false;
    stopCompute = false;
    savedCLDeviceIndex = -1;
    savedInteropAllowed = true;
    benchmarkSavedSharing = false;
    {
        std::lock_guard<std::recursive_mutex> lock(benchmarkTimeMutex);
        benchmarkTime = 0;
        benchmarkFramesDue = 0;
    }
    // The stepper forgets a benchmark run once none is in progress.
    runStepperIfDue();
    mainWindow = nullptr;
    initialWindowWidth = 1024;
    initialWindowHeight = 768;
    statusOverlay.reset();
    benchmarkOverlay.reset();
    setMenuDevices({});
    currentTextInput = nullptr;
    openTextInputs = 0;
}

inline int frames()
{
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    return framesOutstanding;
}

// Ticked and available, by label.
inline bool ticked(const CGlutMenu* menu, const std::string& label)
{
    const int item = menu->FindItem(label);
    auto it = menu->ticks.find(item);
    return item >= 0 && it != menu->ticks.end() && it->second;
}
inline bool available(const CGlutMenu* menu, const std::string& label)
{
    const int item = menu->FindItem(label);
    auto it = menu->enabled.find(item);
    return item >= 0 && it != menu->enabled.end() && it->second;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override
    {
        resetProgramState();
        menuBar.visible = false;
    }

    static void build(std::vector<MenuDevice> devices = {})
    {
        setMenuDevices(std::move(devices));
        buildMenus();
    }

    // Chooses the item at the end of `path` (bar label, then one label per
    // sub-menu) with Right, Down and Enter, as from the keyboard.
    static void choose(const std::vector<std::string>& path)
    {
        ASSERT_FALSE(path.empty());
        menuBar.visible = true;
        const int barItem = menuBar.FindItem(path[0]);
        ASSERT_GE(barItem, 0) << path[0];
        while (menuBar.highlightedItem != barItem)
            menuBar.KeyboardCallback(GLFW_KEY_RIGHT, 0);
        menuBar.KeyboardCallback(GLFW_KEY_ENTER, 0);
        CGlutMenu* menu = menuBar.GetSubMenu(barItem);
        for (std::size_t level = 1; level < path.size(); ++level) {
            ASSERT_NE(menu, nullptr) << path[level];
            ASSERT_TRUE(menu->visible) << path[level];
            const int item = menu->FindItem(path[level]);
            ASSERT_GE(item, 0) << path[level];
            for (int i = 0; i < item; ++i)
                menuBar.KeyboardCallback(GLFW_KEY_DOWN, 0);
            menuBar.KeyboardCallback(GLFW_KEY_ENTER, 0);
            menu = menu->GetSubMenu(item);
        }
    }
};

}  // namespace menutest
