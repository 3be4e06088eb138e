#include "app/devices_commands.h"

#include <iostream>
#include <mutex>

#include "app/device_list.h"
#include "compute/opencl_build.h"
#include "compute/opencl_devices.h"
#include "app/menu_ticks.h"
#include "app/state.h"
#include "app/system_information.h"
#include "toolkit/message_overlay.h"

using GlutMenu::CGlutMenu;

namespace {

// A build made while computing on the CPU leaves kernels without sharing;
// returning to the remembered device must then build again when sharing is
// to be used there.
bool kernelsBuiltWithoutSharing = false;

// The last build for the remembered device failed and the CPU took over:
// choosing that device again builds again.
bool deviceBuildFailed = false;

// interopInUse from the sharing rule, shown on the sharing item.
void applySharingRule(CGlutMenu* menu)
{
    interopInUse = interopAvailable();
    tickByLabel(menu, labelUseInterop, interopInUse);
    enableByLabel(menu, labelUseInterop, sharingSelectable());
}

// The actions change settings only; showDevicesSettings() then sets each
// tick and availability of the menu once.

void chooseCpu()
{
    cpuMode = true;
    interopInUse = false;
}

// Returns whether a kernel build is due.
bool chooseDevice(std::int64_t index)
{
    const OpenCLDeviceRecord* device = menuDevice(index);
    const bool newDevice = index != clDeviceIndex;
    // Back on the remembered device after a build made on the CPU without
    // sharing: build again when sharing is to be used there.
    const bool sharingMissing = !newDevice && cpuMode && kernelsBuiltWithoutSharing &&
                                sharingOffered(index) && interopAllowed;
    const bool buildAgain = !newDevice && deviceBuildFailed;
    // The kernels are marked stale before the switch, so the dispatcher never
    // runs the previous choice's kernels for the new one.
    if (newDevice || sharingMissing || buildAgain)
        holdKernels();
    cpuMode = false;
    if (useDouble && !device->hasDouble)
        useDouble = false;
    // Double precision may have been toggled on the CPU meanwhile: the
    // device's kernel choice follows the ticked precision.
    useDoubleKernel = useDouble ? 1 : 0;
    clDeviceIndex = index;
    return newDevice || sharingMissing || buildAgain;
}

void toggleDouble()
{
    if (cpuMode) {
        useDouble = !useDouble;
        useExtended = false;
    } else {
        const OpenCLDeviceRecord* device = menuDevice(clDeviceIndex);
        useDouble = !useDouble && device && device->hasDouble;
        useDoubleKernel = useDouble ? 1 : 0;
    }
}

// Before a change that makes a build due; without a device there is none.
void holdKernelsForBuild()
{
    if (clDeviceIndex != -1)
        holdKernels();
}

// The actions of the items known by label; returns whether a build is due.
bool runLabelAction(const std::string& label)
{
    if (label == labelDoublePrecision) {
        toggleDouble();
    } else if (label == labelExtendedPrecision) {
        if (cpuMode)
            useExtended = !useExtended;
    } else if (label == labelSyncMode) {
        syncMode = !syncMode;
    } else if (label == labelUseShaders) {
        holdKernelsForBuild();
        useGL2 = !useGL2 && textureState.shadersAvailable;
        return true;
    } else if (label == labelUseInterop) {
        holdKernelsForBuild();
        interopAllowed = !interopAllowed;
        return true;
    }
    return false;
}

}  // namespace

void showDevicesSettings(CGlutMenu* menu)
{
    if (!menu)
        return;
    const int deviceCount = static_cast<int>(menuDevices().size());
    tickByLabel(menu, labelCPU, cpuMode);
    for (int i = 1; i <= deviceCount; ++i)
        menu->SetTick(i, !cpuMode && i - 1 == clDeviceIndex);
    const int threadsItem = menu->FindItem(labelCPUThreads);
    if (cpuMode) {
        enableByLabel(menu, labelCPUThreads, true);
        tickThreadCount(menu->GetSubMenu(threadsItem));
        enableByLabel(menu, labelDoublePrecision, true);
    } else if (const OpenCLDeviceRecord* device = menuDevice(clDeviceIndex)) {
        enableByLabel(menu, labelCPUThreads, false);
        tickByLabel(menu, labelDoublePrecision, useDouble);
        enableByLabel(menu, labelDoublePrecision, device->hasDouble);
    }
    applySharingRule(menu);
    enableByLabel(menu, labelUseShaders, textureState.shadersAvailable);
    tickByLabel(menu, labelUseShaders, useGL2);
    tickByLabel(menu, labelSyncMode, syncMode);
    updatePrecisionTicks(menu);
}

void tickThreadCount(CGlutMenu* menu)
{
    if (!menu)
        return;
    for (int i = 0; i < maxCPUThreads; ++i)
        menu->SetTick(i, cpuThreadCount == i + 1);
}

void devicesMenuCallback(int& item, CGlutMenu* menu, void*)
{
    if (!menu)
        return;
    const int deviceCount = static_cast<int>(menuDevices().size());
    const std::string label = menu->GetItemText(item);

    // Device items are known by position (device i is item i + 1), the
    // others by label.
    const bool deviceItem = item >= 1 && item <= deviceCount;
    bool buildDue = false;
    if (deviceItem)
        buildDue = chooseDevice(item - 1);
    else if (label == labelCPU)
        chooseCpu();
    else
        buildDue = runLabelAction(label);

    showDevicesSettings(menu);
    // The box shows the settings as the menu now does.
    if (!deviceItem && label == labelSystemInformation)
        openSystemInformation();

    if (buildDue && clDeviceIndex != -1) {
        kernelsBuiltWithoutSharing = !interopInUse;
        deviceBuildFailed = false;
        requestKernelBuild();
    }

    requestOneMoreFrame();
}

void useCpuAfterFailedBuild()
{
    if (!takeFailedKernelBuild())
        return;
    const std::string text = "Using the CPU instead";
    std::cout << text << std::endl;
    postMessage(text);
    deviceBuildFailed = true;
    // As if "CPU" had been chosen: the set, its current record and the view
    // stay, and the frames waiting for the kernels are computed on the CPU.
    if (CGlutMenu* menu = devicesMenu()) {
        int cpuItem = menu->FindItem(labelCPU);
        devicesMenuCallback(cpuItem, menu, nullptr);
    } else {
        cpuMode = true;
        interopInUse = false;
        requestOneMoreFrame();
    }
}

void threadsMenuCallback(int& item, CGlutMenu* menu, void*)
{
    if (item >= 0 && item < maxCPUThreads)
        cpuThreadCount = item + 1;
    tickThreadCount(menu);
}
