// Start-up's choice of compute device and precision.
#pragma once
#include <ostream>
#include <vector>

// Chooses CPU or an OpenCL device and the precision from the settings the
// command line left (`cpuMode`, `clDeviceIndex`, `useDouble`) and the double
// support of each listed device. Writes its console lines to `out` and
// updates the settings. Returns 0, or the exit code 1 when double precision
// was forced on a device without it.
int chooseComputeDevice(const std::vector<bool>& deviceHasDouble, bool precisionForced,
                        std::ostream& out);
