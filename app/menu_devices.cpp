/*
 * Keeps the device list in a function-local static vector that setMenuDevices replaces and
 * menuDevices copies out; a pointer from menuDevice points into it and stays valid only until the
 * next replacement.
 */
#include "app/menu_devices.h"

#include "app/state.h"
#include "compute/opencl_build.h"

namespace {

std::vector<MenuDevice>& deviceList()
{
    static std::vector<MenuDevice> devices;
    return devices;
}

}  // namespace

std::vector<MenuDevice> menuDevices()
{
    return deviceList();
}

const MenuDevice* menuDevice(std::int64_t index)
{
    const auto& devices = deviceList();
    // Negative indexes, -1 included, fail before the unsigned cast, so the size comparison never
    // mixes signs.
    if (index < 0 || static_cast<std::uint64_t>(index) >= devices.size())
        return nullptr;
    return &devices[static_cast<std::size_t>(index)];
}

bool menuInteropAvailable()
{
    if (cpuMode || !useGL2)
        return false;
    const MenuDevice* device = menuDevice(clDeviceIndex);
    return device && device->glSharing && interopAllowed;
}

void menuRequestKernelBuild()
{
    requestKernelBuild();
}

void setMenuDevices(std::vector<MenuDevice> devices)
{
    deviceList() = std::move(devices);
}
