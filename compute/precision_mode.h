// The x87 control word a thread needs for a CPU precision code: a 64-bit
// mantissa for extended (3), a 24-bit one for float (1) and double (2), whose
// arithmetic runs outside the x87 unit; rounding to nearest always.
#pragma once

// Throws std::out_of_range (with the pool's message) for a code outside 1..3.
void checkPrecisionCode(int code);

// Writes the control word only when it differs.
void setX87ForPrecision(int code);

// A 24-bit mantissa and rounding to nearest: the state a frame leaves behind.
void setX87SinglePrecision();

extern const char* const precisionRangeMessage;
