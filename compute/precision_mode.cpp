/*
 * Maps a CPU precision code to the x87 mode a thread needs, writing the control word only when its
 * precision or rounding differs.
 */
#include "compute/precision_mode.h"

#include <cstdint>
#include <stdexcept>

#include "platform/x87_control.h"

const char* const precisionRangeMessage =
    "cpuThread precision must be between[1,3] (i.e. single, double and quad precision)";

namespace {

void setMode(platform::X87Precision precision)
{
    // Rounding is compared as well, so a thread left in another rounding mode is still reset.
    if (platform::currentX87Precision() != precision ||
        platform::currentX87Rounding() != platform::X87Rounding::Nearest)
        platform::setX87Mode(precision, platform::X87Rounding::Nearest);
}

}  // namespace

void checkPrecisionCode(int code)
{
    if (code < 1 || code > 3)
        throw std::out_of_range(precisionRangeMessage);
}

void setX87ForPrecision(int code)
{
    setMode(code == 3 ? platform::X87Precision::Extended64 : platform::X87Precision::Single24);
}

void setX87SinglePrecision()
{
    setMode(platform::X87Precision::Single24);
}
