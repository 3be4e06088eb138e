// OpenCL types and constants (Khronos headers only; nothing is linked from
// them: the entry points come from opencl_loader.h).
#pragma once
#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>
#include <CL/cl_gl.h>
