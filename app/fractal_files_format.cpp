/*
 * Turns fractal set file bytes into records and back, without touching any file. decodeFractalSet
 * picks a version from the last two bytes, and decodeAs walks the bytes with a Reader whose end
 * stops short of any version 2 trailer. A record that is short, non-finite or has an impossible
 * name length fails the whole set with a reason and version 0. encodeFractalSet writes the same
 * field order through putReal and putInt32. saveVersionForPath and recordsRoundedByVersion1 let
 * callers choose a version and warn about rounding.
 */
#include "app/fractal_files_format.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Each version 2 real fills a 16-byte slot: the first 10 bytes hold the value, and the rest are
// written as zeros and skipped on read.
constexpr std::size_t extendedSlot = 16;
constexpr std::size_t extendedBytes = 10;  // significand, sign and exponent

// Reads forward from position 0 and never checks bounds itself, so decodeAs must check left()
// before each group of reads.
class Reader {
public:
    Reader(const FileBytes& bytes, std::size_t end) : bytes_(bytes), end_(end) {}

    std::size_t left() const { return end_ - pos_; }
    bool atEnd() const { return pos_ == end_; }

    std::int32_t int32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        // Bytes 01 00 00 00 give 1; ff ff ff ff give -1.
        return static_cast<std::int32_t>(v);
    }

    // Empty when the value is not a finite number.
    std::optional<long double> real(int version)
    {
        const std::uint8_t* p = bytes_.data() + pos_;
        if (version == 1) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= std::uint64_t(p[i]) << (8 * i);
            pos_ += 8;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            if (!std::isfinite(d))
                return std::nullopt;
            return static_cast<long double>(d);
        }
        // The whole slot is consumed before the checks, so a rejected value still moves the reader
        // to the next field.
        pos_ += extendedSlot;
        // Byte 9's top bit is the sign and is masked off. The integer bit is the top bit of byte
        // 7, the highest bit of the significand.
        const unsigned exponent = (unsigned(p[9]) << 8 | p[8]) & 0x7fffu;
        const bool integerBit = (p[7] & 0x80u) != 0;
        // Infinities, NaNs and the unnormal encodings the FPU rejects.
        if (exponent == 0x7fffu || (exponent != 0 && !integerBit))
            return std::nullopt;
        // Zeroed first, so any bytes of the long double beyond the 10 copied stay zero.
        long double v = 0;
        std::memcpy(&v, p, extendedBytes);
        return v;
    }

    // All n bytes are consumed, but the string stops at the first NUL: with n = 6, "ab\0cd\0"
    // gives "ab".
    std::string name(std::size_t n)
    {
        const char* p = reinterpret_cast<const char*>(bytes_.data() + pos_);
        pos_ += n;
        const void* nul = std::memchr(p, 0, n);
        return std::string(p, nul ? static_cast<const char*>(nul) - p : static_cast<std::ptrdiff_t>(n));
    }

private:
    const FileBytes& bytes_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

// Letters of file names and trailers compare without regard to case.
int asciiLower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Version 0 is what marks the set as unusable to decodeFractalSet and its callers.
DecodedFractalSet failed(std::string why)
{
    DecodedFractalSet set;
    set.error = std::move(why);
    return set;
}

// Reads the records of one version from the whole of the bytes, the
// trailer of version 2 excluded.
DecodedFractalSet decodeAs(const FileBytes& bytes, int version)
{
    const std::size_t realSize = version == 1 ? 8 : extendedSlot;
    // 72 bytes for version 1 (7 × 8 + 16) and 128 for version 2; the +4 below adds the id.
    const std::size_t beforeName = 7 * realSize + 4 * 4;  // up to and including N
    std::size_t end = bytes.size();
    if (version == 2) {
        if (end < 2)
            return failed("it has no version 2 trailer");
        end -= 2;
    }

    DecodedFractalSet set;
    set.version = version;
    Reader in(bytes, end);
    while (!in.atEnd()) {
        const std::string which = "record " + std::to_string(set.records.size() + 1);
        // Stops before the record count passes what an int index can reach.
        if (set.records.size() >= static_cast<std::size_t>(INT_MAX))
            return failed("it holds more records than the program can index");
        if (in.left() < beforeName + 4)
            return failed(which + " is cut short");
        FractalRecord r;
        bool finite = true;
        const auto real = [&](long double& field) {
            if (auto v = in.real(version))
                field = *v;
            else
                finite = false;
        };
        real(r.xMax);
        real(r.xMin);
        real(r.yMax);
        real(r.yMin);
        real(r.cx);
        real(r.cy);
        r.maxIters = in.int32();
        real(r.maxSizeSquared);
        r.paletteType = in.int32();
        r.type = in.int32();
        const std::int32_t n = in.int32();
        // Checked only after all fields are read, so a non-finite value is reported ahead of a bad
        // name length.
        if (!finite)
            return failed(which + " holds a value that is not a finite number");
        // N counts the NUL, so 1 is an empty name and 65536 the longest allowed.
        if (n < 1 || static_cast<std::size_t>(n) > maxStoredNameLength + 1)
            return failed(which + " has an impossible name length (" + std::to_string(n) + ")");
        // The name must leave 4 bytes for the id that follows it.
        if (static_cast<std::size_t>(n) + 4 > in.left())
            return failed(which + " is cut short");
        r.name = in.name(static_cast<std::size_t>(n));
        r.id = in.int32();
        set.records.push_back(std::move(r));
    }
    // Empty bytes, or bytes holding only "v2", end here.
    if (set.records.empty())
        return failed("it holds no fractals");
    return set;
}

void putInt32(FileBytes& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putReal(FileBytes& out, long double value, int version)
{
    if (version == 1) {
        const double d = static_cast<double>(value);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return;
    }
    std::uint8_t slot[extendedSlot] = {};
    std::memcpy(slot, &value, extendedBytes);
    out.insert(out.end(), slot, slot + extendedSlot);
}

}  // namespace

int detectedVersion(const FileBytes& bytes)
{
    if (bytes.size() < 2)
        return 1;
    const std::size_t n = bytes.size();
    // The 'v' may be either case, the '2' must be exact: "…V2" gives 2, "…v3" gives 1.
    return asciiLower(bytes[n - 2]) == 'v' && bytes[n - 1] == '2' ? 2 : 1;
}

DecodedFractalSet decodeFractalSet(const FileBytes& bytes)
{
    if (detectedVersion(bytes) == 1)
        return decodeAs(bytes, 1);
    DecodedFractalSet set = decodeAs(bytes, 2);
    // On failure the version 2 reason is returned unless the bytes also decode as version 1.
    if (set.version == 0) {
        // The last two bytes may be the high bytes of a version 1 file's
        // last id.
        DecodedFractalSet v1 = decodeAs(bytes, 1);
        if (v1.version == 1)
            return v1;
    }
    return set;
}

FileBytes encodeFractalSet(const std::vector<FractalRecord>& records, int version)
{
    // Any version other than 2, such as 0 or 3, is written as version 1 with no trailer.
    if (version != 2)
        version = 1;
    FileBytes out;
    for (const FractalRecord& r : records) {
        putReal(out, r.xMax, version);
        putReal(out, r.xMin, version);
        putReal(out, r.yMax, version);
        putReal(out, r.yMin, version);
        putReal(out, r.cx, version);
        putReal(out, r.cy, version);
        putInt32(out, r.maxIters);
        putReal(out, r.maxSizeSquared, version);
        putInt32(out, r.paletteType);
        putInt32(out, r.type);
        // N includes the NUL pushed after the name, matching what decodeAs expects.
        putInt32(out, static_cast<std::int32_t>(r.name.size() + 1));
        out.insert(out.end(), r.name.begin(), r.name.end());
        out.push_back(0);
        putInt32(out, r.id);
    }
    if (version == 2) {
        out.push_back('v');
        out.push_back('2');
    }
    return out;
}

int saveVersionForPath(const std::filesystem::path& path)
{
    // Compares the last six characters with letters lowered: "set.FRAC2" gives 2, "set.frac2x"
    // gives 1.
    const std::string& s = path.native();
    const std::string suffix = ".frac2";
    if (s.size() < suffix.size())
        return 1;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (asciiLower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return 1;
    return 2;
}

std::size_t recordsRoundedByVersion1(const std::vector<FractalRecord>& records)
{
    std::size_t rounded = 0;
    for (const FractalRecord& r : records)
        for (long double v : {r.xMax, r.xMin, r.yMax, r.yMin, r.cx, r.cy, r.maxSizeSquared})
            if (static_cast<long double>(static_cast<double>(v)) != v) {
                ++rounded;
                break;
            }
    return rounded;
}
