// The window title: version, colour depth obtained and the fractal set file.
#pragma once
#include <string>

// Builds the title base from the colour depth of the context current on this
// thread (none reads as 8 bits) and `currentFileName`; sets `tenBitColour`.
std::string makeWindowTitle();
