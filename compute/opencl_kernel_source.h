// The OpenCL C source of the kernel `do_work` that the program carries, in
// two variants: one writing a 2-D image (OpenCL/OpenGL sharing) and one
// writing a buffer of `buffer_type`. The build options supply TYPE (float
// or double), buffer_type, max_palette_value, group_side (the local tile's
// side) and, for the double build, _USE_DOUBLE_WIN32.
#pragma once
#include <string>

// The full kernel text; `image` selects the image-writing variant.
std::string openCLKernelSource(bool image);
