// UTF-8 text by characters. Names and labels are UTF-8 bytes; every text
// position the widgets use (cursor, insertion, deletion, length limits,
// scrolling windows) counts characters (Unicode code points).
//
// Bytes that do not form a well-formed sequence (a stray continuation byte,
// a cut or overlong sequence, a surrogate, a value past U+10FFFF) count as
// one character each, so text read from a file can be edited and measured
// without changing the bytes around them; drawing shows each such byte as
// U+FFFD (sanitized).
#pragma once
#include <cstddef>
#include <string>

namespace utf8 {

// Length of the well-formed sequence starting at s[i], or 0 when the byte
// there does not start one (i must be below s.size()).
std::size_t sequenceLength(const std::string& s, std::size_t i);

// Bytes of the character starting at s[i]: the sequence, or 1 for a byte
// that starts none.
std::size_t characterBytes(const std::string& s, std::size_t i);

// True when every byte belongs to a well-formed sequence.
bool isValid(const std::string& s);

// The text with every byte that starts no well-formed sequence replaced by
// U+FFFD; valid text comes back unchanged.
std::string sanitized(const std::string& s);

// Number of characters.
int length(const std::string& s);

// Byte offset of character `index`, clamped to 0..s.size().
std::size_t byteOffset(const std::string& s, int index);

// Up to `count` characters starting at character `first`.
std::string substr(const std::string& s, int first, int count);

// The first `count` characters (all of them when there are fewer).
std::string prefix(const std::string& s, int count);

}  // namespace utf8
