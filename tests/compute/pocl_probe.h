// Probes the installed OpenCL devices with the start-up listing silenced;
// tests that need a real device (PoCL here) skip when it finds none.
#pragma once
#include <gtest/gtest.h>

#include "compute/opencl_devices.h"
#include "compute/opencl_state.h"

inline bool probeRealDevices()
{
    testing::internal::CaptureStdout();
    probeOpenCL();
    testing::internal::GetCapturedStdout();
    return !openCLState.devices.empty();
}
