#include "app/device_list.h"

#include "app/state.h"

const std::vector<OpenCLDeviceRecord>& menuDevices()
{
    return openCLState.devices;
}

const OpenCLDeviceRecord* menuDevice(std::int64_t index)
{
    const auto& devices = menuDevices();
    if (index < 0 || static_cast<std::uint64_t>(index) >= devices.size())
        return nullptr;
    return &devices[static_cast<std::size_t>(index)];
}

void setMenuDevices(const std::vector<MenuDevice>& devices)
{
    openCLState.devices.clear();
    for (const MenuDevice& d : devices) {
        OpenCLDeviceRecord record;
        record.name = d.name;
        record.hasDouble = d.hasDouble;
        record.glSharing = d.glSharing;
        openCLState.devices.push_back(record);
    }
}
