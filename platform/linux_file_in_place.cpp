#include "platform/file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_replace_test_hooks.h"
#include "platform/text.h"

namespace platform {

namespace {

const char* const unchanged = oldFileUnchanged;
const char* const putBack = "; nothing was saved, the old file was put back as it was";
const char* const damaged = "; the old file could not be put back and is damaged";

bool readAllAt(int fd, std::vector<char>& out, std::size_t size)
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes sure the file can grow from `oldSize` to `size` bytes before any old
// byte changes. 0, or the errno value of the refusal.
int makeRoom(int fd, std::size_t oldSize, const char* data, std::size_t size)
{
    if (size <= oldSize)
        return 0;
    if (!skipSpaceReservationForTesting) {
        int r;
        while ((r = ::fallocate(fd, 0, static_cast<off_t>(oldSize), static_cast<off_t>(size - oldSize))) != 0 &&
               errno == EINTR) {
        }
        if (r == 0)
            return 0;
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
    }
    // No reservation here: the new part beyond the old end, written first,
    // takes the room.
    std::size_t done = 0;
    int error = 0;
    return writeAllAt(fd, data + oldSize, size - oldSize, static_cast<off_t>(oldSize), done, error) ? 0
                                                                                                  : error;
}

// The file's extended attributes with their values; those that cannot be
// read are left out (they could not be put back either).
std::vector<std::pair<std::string, std::string>> attributesOf(int fd)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<char> names(static_cast<std::size_t>(std::max<ssize_t>(::flistxattr(fd, nullptr, 0), 0)));
    const ssize_t length = names.empty() ? 0 : ::flistxattr(fd, names.data(), names.size());
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        std::string value(static_cast<std::size_t>(std::max<ssize_t>(size, 0)), '\0');
        if (size < 0 || ::fgetxattr(fd, name, value.data(), value.size()) != size)
            continue;
        out.emplace_back(name, std::move(value));
    }
    return out;
}

// Changing the content makes the system clear the file's set-ID bits and
// drop its file capabilities. Gives back what this user may give back (the
// owner the mode, a privileged user the capabilities, as a write through a
// new file does) and returns the names of the rest.
std::vector<std::string> restoreWhatTheWriteCleared(int fd, mode_t oldMode,
                                                    const std::vector<std::pair<std::string, std::string>>& oldAttributes)
{
    std::vector<std::string> lost;
    const auto now = attributesOf(fd);
    for (const auto& [name, value] : oldAttributes) {
        const bool kept = std::any_of(now.begin(), now.end(), [&](const auto& a) { return a.first == name; });
        if (!kept && ::fsetxattr(fd, name.c_str(), value.data(), value.size(), XATTR_CREATE) != 0)
            lost.push_back("the attribute " + name);
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != oldMode && ::fchmod(fd, oldMode) != 0) {
        const mode_t cleared = oldMode & ~st.st_mode & (S_ISUID | S_ISGID);
        if (cleared == (S_ISUID | S_ISGID))
            lost.push_back("the set-user-ID and set-group-ID bits");
        else if (cleared == S_ISUID)
            lost.push_back("the set-user-ID bit");
        else if (cleared == S_ISGID)
            lost.push_back("the set-group-ID bit");
    }
    return lost;
}

// Gives the file its old length back when it has another one.
bool restoreLength(int fd, std::size_t oldSize)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    return static_cast<std::size_t>(st.st_size) == oldSize || ::ftruncate(fd, static_cast<off_t>(oldSize)) == 0;
}

}  // namespace

std::string describeFileError(const std::filesystem::path& path, int error)
{
    return pathToUtf8(path) + ": " + std::strerror(error);
}

bool writeAllAt(int fd, const void* data, std::size_t size, off_t offset, std::size_t& done, int& error)
{
    const char* p = static_cast<const char*>(data);
    done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, p + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

FileWriteResult writeInPlace(const std::filesystem::path& target, const void* data, std::size_t size,
                             FileWriteResult result)
{
    result.inPlace = true;
    // The old bytes are kept to be put back; a file the user may write but
    // not read is still written, only without that safety net.
    bool readable = true;
    bool created = false;  // the target was not there and is made here
    int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0 && errno == ENOENT) {
        created = true;
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        result.error = describeFileError(target, errno) + (created ? nothingSaved : unchanged);
        return result;
    }
    const auto fail = [&](int error, const char* state) {
        ::close(fd);
        if (created)
            ::unlink(target.c_str());
        result.error = describeFileError(target, error) + state;
        return result;
    };

    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(errno, unchanged);
    const std::size_t oldSize = static_cast<std::size_t>(st.st_size);
    const mode_t oldMode = st.st_mode & 07777;
    const auto oldAttributes = created ? decltype(attributesOf(fd)){} : attributesOf(fd);
    std::vector<char> old;
    const bool kept = readable && readAllAt(fd, old, oldSize);

    const char* bytes = static_cast<const char*>(data);
    if (const int error = makeRoom(fd, oldSize, bytes, size); error != 0) {
        const bool back = restoreLength(fd, oldSize);
        if (!created)
            result.lost = restoreWhatTheWriteCleared(fd, oldMode, oldAttributes);
        return fail(error, back ? unchanged : damaged);
    }

    // From here on old bytes change; `changed` is how many of them did.
    std::size_t written = 0;
    std::size_t changed = 0;
    int error = 0;
    bool ok = writeAllAt(fd, bytes, size, 0, written, error);
    changed = std::min(written, oldSize);
    if (ok && size < oldSize) {
        ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        error = errno;
        changed = ok ? oldSize : changed;
    }
    if (ok && !created)
        result.lost = restoreWhatTheWriteCleared(fd, oldMode, oldAttributes);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // Synced already: closing cannot lose the content any more.
        ::close(fd);
        result.ok = true;
        return result;
    }
    if (created)
        return fail(error, unchanged);

    std::size_t ignored = 0;
    int restoreError = 0;
    const bool restored =
        restoreLength(fd, oldSize) &&
        (changed == 0 || (kept && writeAllAt(fd, old.data(), changed, 0, ignored, restoreError)));
    // The old bytes came back; so do the bits and attributes the write took
    // where they can.
    result.lost = restoreWhatTheWriteCleared(fd, oldMode, oldAttributes);
    const bool synced = restored && ::fsync(fd) == 0;
    return fail(error, synced ? putBack : damaged);
}

}  // namespace platform
