/*
 * Picks the CPU or an OpenCL device at start-up, and the precision to use. With no devices it
 * falls back to the CPU. With an index of -1 it picks a device itself. The choice is then checked
 * against that device's double support.
 */
#include "app/device_choice.h"

#include "app/state.h"

int chooseComputeDevice(const std::vector<bool>& deviceHasDouble, bool precisionForced,
                        std::ostream& out)
{
    // The thread count set by --cpuN is kept.
    if (deviceHasDouble.empty()) {
        out << "No OpenCL devices are available. Reverting to CPU rendering" << std::endl;
        // A count chosen with --cpuN stands; otherwise every hardware thread.
        if (!cpuMode)
            cpuThreadCount = maxCPUThreads;
        cpuMode = true;
        return 0;
    }
    if (cpuMode)
        return 0;

    // An index of -1 means no device was given. With double precision wanted, it picks the first
    // device that has double, otherwise device 0. For example, {false, true} gives 1.
    if (clDeviceIndex == -1) {
        std::int64_t chosen = 0;
        if (useDouble) {
            for (size_t i = 0; i < deviceHasDouble.size(); ++i) {
                if (deviceHasDouble[i]) {
                    chosen = static_cast<std::int64_t>(i);
                    break;
                }
            }
        }
        clDeviceIndex = chosen;
    }

    // at() throws std::out_of_range when the index is outside the list.
    const bool hasDouble = deviceHasDouble.at(static_cast<size_t>(clDeviceIndex.load()));
    if (!hasDouble) {
        if (precisionForced && useDouble) {
            out << "Double precision has been forced, but the the GPU does not support it" << std::endl;
            return 1;
        }
        out << "Double Precision is not Available" << std::endl;
        useDouble = false;
    } else if (!precisionForced) {
        out << "Double Precision Available" << std::endl;
        useDouble = false;
    } else if (!useDouble) {
        out << "Forcing single precision, double is available" << std::endl;
    }
    return 0;
}
