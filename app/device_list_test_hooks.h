// Devices for tests of the menus: the device list filled without OpenCL.
// Included only by app/device_list.cpp and the tests.
#pragma once

#include <string>
#include <vector>

// A device as the menus show it: name, double support, sharing support.
struct MenuDevice {
    std::string name;
    bool hasDouble = false;
    bool glSharing = false;
};

// Replaces the device list with devices that have no OpenCL handles; the
// program fills the list by enumerating the devices.
void setMenuDevices(const std::vector<MenuDevice>& devices);
