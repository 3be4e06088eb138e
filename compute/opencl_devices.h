// OpenCL device enumeration, the `--list` printout and the sharing test.
// Main thread only, before the OpenCL thread and the dispatcher start.
#pragma once
#include <cstdint>

#include "platform/library_probe.h"

// Loads the OpenCL library (by default the platform's ICD loader); when it
// loads, rebuilds the device list of openCLState quietly. Without the
// library the list stays as it is and no OpenCL call is made.
void probeOpenCL(const char* libraryName = platform::openCLLibraryName);

// Rebuilds the device list; with `print` also writes the device listing
// (two lines per device, one empty line after each platform) to standard
// output. Needs the library (probeOpenCL); without it the list is emptied.
void enumerateCLDevices(bool print);

// What `--list` does: the library check, then the enumeration with the
// listing. Prints nothing when no OpenCL library is installed.
void listOpenCLDevices(const char* libraryName = platform::openCLLibraryName);

// The one rule for OpenCL/OpenGL sharing, in three steps.
// Offered: the GLSL path is on and the device at `deviceIndex` offers
// cl_khr_gl_sharing (false for an index outside the device list, -1 too);
// the CPU choice and the allowance are not asked.
bool sharingOffered(std::int64_t deviceIndex);
// Selectable: not on the CPU, and offered by the chosen device. The
// "Use OpenGL/OpenCL interop" item is available exactly then.
bool sharingSelectable();
// Available, so used: selectable, and sharing is allowed.
bool interopAvailable();
