// For tests only: how much text the font has been asked to measure.
#pragma once
#include <cstdint>

// Bytes handed to the font by textAdvance so far (main thread).
std::uint64_t measuredTextBytes();
