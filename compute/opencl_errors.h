// Texts for OpenCL result codes.
#pragma once
#include <string>

#include "platform/opencl_types.h"

// The name of a result code; unknown codes read "Unknown error code " with
// the code in hexadecimal (32-bit two's complement) and in decimal.
std::string clErrorName(cl_int code);

// The report line of a failed call, "<call> failed at line188 failed. Error
// code <code> <name>", on standard output; nothing when `code` is 0.
void checkCLError(cl_int code, const std::string& call);

// The same line as text.
std::string clErrorReport(cl_int code, const std::string& call);
