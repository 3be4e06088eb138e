// What the tests of the whole-file write reach beyond platform/file_replace.h:
// the temporary file's naming and two seams. Included only by the writing
// code and its tests.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// The temporary file's name for `target` with the given middle part, at
// most `nameLimit` bytes long (its folder part aside). The target's name is
// cut, never inside a UTF-8 character, to make room.
std::filesystem::path temporaryFileName(const std::filesystem::path& target,
                                        const std::string& middle, std::size_t nameLimit = 255);

// When set, supplies the middle parts of temporary names instead of the
// random source.
inline std::function<std::string()> temporaryMiddleForTesting;

// When set, in-place writes behave as on a file system that cannot reserve
// space.
inline bool skipSpaceReservationForTesting = false;

}  // namespace platform
