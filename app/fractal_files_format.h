// The byte layouts of fractal set files, without any file access.
//
// Version 1 (.frac): records back to back; floating-point fields as
// little-endian IEEE doubles. Version 2 (.frac2): the same records with each
// floating-point field in a 16-byte slot holding the x87 80-bit value
// (significand, then sign and exponent, then 6 padding bytes), followed by
// the trailer "v2". Integers are little-endian int32. Field order of a
// record: xMax, xMin, yMax, yMin, cx, cy, maxIters, maxSizeSquared,
// paletteType, type, N (name length + 1), the name and a NUL, id.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compute/fractal_record.h"

using FileBytes = std::vector<std::uint8_t>;

// The longest name a file may store, in bytes; longer ones mark the file as
// damaged.
constexpr std::size_t maxStoredNameLength = 65535;

struct DecodedFractalSet {
    int version = 0;  // 1 or 2; 0 when the bytes are not a usable set
    std::vector<FractalRecord> records;
    std::string error;  // why the bytes are not usable, when version is 0
};

// The version the two last bytes announce: 2 for "v2" in any case, else 1.
int detectedVersion(const FileBytes& bytes);

// Decodes a whole file. The set is usable only when every byte belongs to a
// complete record (plus the trailer of version 2), every name length is
// plausible, every floating-point value is finite and there is at least one
// record. A version 1 file whose last id happens to end in the bytes "v2"
// is recognised as version 1 when it does not decode as version 2.
DecodedFractalSet decodeFractalSet(const FileBytes& bytes);

// The file image of the records in version 1 or 2 (anything else counts as
// 1). Version 1 rounds each long double to the nearest double.
FileBytes encodeFractalSet(const std::vector<FractalRecord>& records, int version);

// The version a save dialog's path asks for: 2 when it ends in ".frac2" in
// any letter case, else 1.
int saveVersionForPath(const std::filesystem::path& path);

// How many records would have a floating-point value changed by the rounding
// to double of a version 1 file.
std::size_t recordsRoundedByVersion1(const std::vector<FractalRecord>& records);
