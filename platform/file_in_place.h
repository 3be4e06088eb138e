// Writing new content into a file itself, for when it cannot be replaced
// through a temporary file. A failed write leaves the old content as it was
// wherever it can:
//
// 1. The old content is read into memory (not that of a file the user may
//    write but not read: it is written without this copy).
// 2. Room for the whole new content is made before the first old byte
//    changes: the space is reserved on the open file (a full disk, a quota
//    or the file-size limit refuse it without touching the data); where the
//    file system cannot reserve, the part beyond the old end is written
//    first, and cut off again when that fails.
// 3. The new content is written over the old one without truncating, and
//    the file is cut to the new length only at the end.
// 4. When a write still fails midway, the old bytes are written back.
//
// The error then says whether the old file is intact.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/file_write_result.h"

namespace platform {

// How a failed write's error ends when the old file was never touched.
inline constexpr const char* oldFileUnchanged = "; nothing was saved, the old file is unchanged";
// ... and when there was no old file.
inline constexpr const char* nothingSaved = "; nothing was saved";

// Writes `data` into `target` (links already followed); `result` carries
// what is known so far (the reason for writing in place).
FileWriteResult writeInPlace(const std::filesystem::path& target, const void* data, std::size_t size,
                             FileWriteResult result);

// Writes all `size` bytes at `offset`. `done` counts the bytes written,
// also on failure; false with `error` (an errno value) when a write fails.
bool writeAllAt(int fd, const void* data, std::size_t size, off_t offset, std::size_t& done,
                int& error);

// "<path>: <system message>".
std::string describeFileError(const std::filesystem::path& path, int error);

}  // namespace platform
