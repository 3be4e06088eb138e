// The command line's view of the OpenCL device list. Until the OpenCL back
// end provides its enumeration, the list is empty: every --deviceN is
// rejected and --list prints nothing.
#include "app/command_line.h"

#include "platform/library_probe.h"

CommandLineDevices programDevices()
{
    CommandLineDevices devices;
    devices.libraryLoads = [] { return platform::probeLibrary(platform::openCLLibraryName); };
    devices.enumerate = [](bool) {};
    devices.deviceCount = []() -> std::size_t { return 0; };
    return devices;
}
