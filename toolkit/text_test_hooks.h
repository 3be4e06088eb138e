// For tests only: how much text the font has been asked to measure and to
// draw.
#pragma once
#include <cstdint>

// Bytes handed to the font by textAdvance so far (main thread).
std::uint64_t measuredTextBytes();

// Bytes handed to the font by renderText so far (main thread).
std::uint64_t renderedTextBytes();
