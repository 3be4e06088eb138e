/*
 * Classifies bytes as well-formed UTF-8 sequences or stray bytes, and builds character counting,
 * offsets and slicing on that, each stray byte being one character.
 */
#include "platform/utf8.h"

namespace utf8 {

std::size_t sequenceLength(const std::string& s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    unsigned cp;
    if (c < 0x80)
        return 1;
    // The lead byte fixes the length and gives the top code point bits: 110xxxxx two, 1110xxxx
    // three, 11110xxx four; continuation bytes and 0xF8 and above start nothing.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        // Each continuation adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, two bytes.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
        return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    if (cp > 0x10FFFF)
        return 0;
    return len;
}

std::size_t characterBytes(const std::string& s, std::size_t i)
{
    const std::size_t n = sequenceLength(s, i);
    return n == 0 ? 1 : n;
}

bool isValid(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string sanitized(const std::string& s)
{
    if (isValid(s))
        return s;
    std::string out;
    // Each stray byte becomes three bytes, so the output can outgrow the reserve.
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0) {
            // Skips only the one bad byte, so a valid sequence right after it is kept.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

int length(const std::string& s)
{
    int count = 0;
    for (std::size_t i = 0; i < s.size(); i += characterBytes(s, i))
        ++count;
    return count;
}

std::size_t byteOffset(const std::string& s, int index)
{
    std::size_t i = 0;
    // A negative index gives 0, and an index past the end gives s.size().
    for (int k = 0; k < index && i < s.size(); ++k)
        i += characterBytes(s, i);
    return i;
}

std::string substr(const std::string& s, int first, int count)
{
    const std::size_t begin = byteOffset(s, first);
    std::size_t end = begin;
    // The end is found from begin, so the slice never runs past the string.
    for (int k = 0; k < count && end < s.size(); ++k)
        end += characterBytes(s, end);
    return s.substr(begin, end - begin);
}

std::string prefix(const std::string& s, int count)
{
    return s.substr(0, byteOffset(s, count));
}

}  // namespace utf8
