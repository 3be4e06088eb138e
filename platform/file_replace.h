// Writing a whole file so that a failed write leaves the old file whole: the
// bytes go to a new temporary file beside the target, which is renamed over
// it only when complete.
//
// - A symbolic link is followed: the file it names is written, the link stays.
// - The file keeps its permission bits, owner and extended attributes, its
//   access control list among them; a new file is made as any program makes
//   one (0666 less the umask, or as the folder's default access list says).
//   A file that is not a plain file (a device, a pipe) is refused.
// - The temporary file, "<target>.XXXXXX.part" with an unpredictable middle,
//   is created exclusively and never through a link; for a long target name
//   the target's part is shortened so the name stays within the file
//   system's limit.
// - When no temporary file can be made beside the target (a folder the user
//   may not write to), when the new file could not get the old one's owner
//   or one of its attributes (one the user may not read or set), or when
//   the target has more than one name (hard links, which would all keep the
//   old content), the target is written in place; the result says so. A failed in-place
//   write leaves the old content whole where it can
//   (platform/file_in_place.h), and the error says whether it did.
// - A write beyond the file-size limit fails like any other write error
//   (SIGXFSZ is ignored from the first call on). A failed write through the
//   temporary file, or a refusal, leaves the old file untouched, and its
//   error ends in "; nothing was saved" (and ", the old file is unchanged"
//   when there is one).
#pragma once
#include <cstddef>
#include <filesystem>

#include "platform/file_write_result.h"

namespace platform {

FileWriteResult writeWholeFile(const std::filesystem::path& path, const void* data,
                               std::size_t size);

}  // namespace platform
