// One frame of 16-bit iteration counts, pixel (x, y) at x + y * width.
#pragma once
#include <cstdint>
#include <memory>

using IterationBuffer = std::unique_ptr<std::uint16_t[]>;
