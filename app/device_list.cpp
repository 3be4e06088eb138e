/*
 * Gives the menus the device list from openCLState, and lets tests fill that list.
 */
#include "app/device_list.h"
#include "app/device_list_test_hooks.h"

#include "app/state.h"

const std::vector<OpenCLDeviceRecord>& menuDevices()
{
    return openCLState.devices;
}

const OpenCLDeviceRecord* menuDevice(std::int64_t index)
{
    return listedDevice(index);
}

void setMenuDevices(const std::vector<MenuDevice>& devices)
{
    // The list is cleared first, so device i is element i of `devices`. Only name and the two
    // flags are set.
    openCLState.devices.clear();
    for (const MenuDevice& d : devices) {
        OpenCLDeviceRecord record;
        record.name = d.name;
        record.hasDouble = d.hasDouble;
        record.glSharing = d.glSharing;
        openCLState.devices.push_back(record);
    }
}
