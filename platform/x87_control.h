// Reading and setting the x87 FPU control word (its precision and rounding
// fields). Each thread has its own control word.
#pragma once
#include <cstdint>

namespace platform {

enum class X87Precision : std::uint16_t { Single24 = 0x000, Double53 = 0x200, Extended64 = 0x300 };
enum class X87Rounding : std::uint16_t { Nearest = 0x000, Down = 0x400, Up = 0x800, TowardZero = 0xC00 };

std::uint16_t getX87ControlWord();
void setX87ControlWord(std::uint16_t word);

// Sets the precision-control and rounding-control fields of this thread's
// x87 control word, leaving the exception masks alone.
void setX87Mode(X87Precision precision, X87Rounding rounding = X87Rounding::Nearest);

X87Precision currentX87Precision();
X87Rounding currentX87Rounding();

}  // namespace platform
