// The command line's view of the OpenCL device list: the library check, the
// enumeration (printing the listing for --list) and the number of devices.
#include "app/command_line.h"

#include "app/state.h"
#include "compute/opencl_devices.h"
#include "platform/library_probe.h"

CommandLineDevices programDevices()
{
    CommandLineDevices devices;
    devices.libraryLoads = [] { return platform::probeLibrary(platform::openCLLibraryName); };
    devices.enumerate = [](bool print) {
        if (print)
            listOpenCLDevices();
        else
            probeOpenCL();
    };
    devices.deviceCount = []() -> std::size_t { return openCLState.devices.size(); };
    return devices;
}
