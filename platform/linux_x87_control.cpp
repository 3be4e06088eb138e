/*
 * Reads and writes this thread's x87 control word through glibc's macros; setX87Mode rewrites only
 * bits 8 to 11, where the enum values sit.
 */
#include "platform/x87_control.h"

#include <fpu_control.h>

namespace platform {

namespace {
constexpr std::uint16_t precisionMask = 0x300;
constexpr std::uint16_t roundingMask = 0xC00;
}

std::uint16_t getX87ControlWord()
{
    fpu_control_t cw;
    _FPU_GETCW(cw);
    return static_cast<std::uint16_t>(cw);
}

void setX87ControlWord(std::uint16_t word)
{
    fpu_control_t cw = word;
    _FPU_SETCW(cw);
}

void setX87Mode(X87Precision precision, X87Rounding rounding)
{
    std::uint16_t cw = getX87ControlWord();
    // Example: 0x037F with Double53 and Nearest clears 0xF00 to give 0x007F, then ORs in 0x200,
    // giving 0x027F.
    cw = static_cast<std::uint16_t>(cw & ~(precisionMask | roundingMask));
    cw = static_cast<std::uint16_t>(cw | static_cast<std::uint16_t>(precision) | static_cast<std::uint16_t>(rounding));
    setX87ControlWord(cw);
}

X87Precision currentX87Precision()
{
    return static_cast<X87Precision>(getX87ControlWord() & precisionMask);
}

X87Rounding currentX87Rounding()
{
    // The two rounding bits give all four enumerators.
    return static_cast<X87Rounding>(getX87ControlWord() & roundingMask);
}

}  // namespace platform
