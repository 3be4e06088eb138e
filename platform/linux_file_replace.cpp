#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/file_in_place.h"
#include "platform/file_replace_test_hooks.h"
#include "platform/text.h"

namespace platform {

namespace {

// A write past the file-size limit then returns EFBIG instead of ending the
// process.
void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// The path with every symbolic link at its end followed; a dangling link
// gives the path it names.
bool followLinks(const std::filesystem::path& path, std::filesystem::path& out, std::string& error)
{
    std::filesystem::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p;
            return true;
        }
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
        if (ec) {
            error = pathToUtf8(p) + ": " + ec.message() + nothingSaved;
            return false;
        }
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    error = describeFileError(path, ELOOP) + nothingSaved;
    return false;
}

std::string randomMiddle()
{
    if (temporaryMiddleForTesting)
        return temporaryMiddleForTesting();
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    std::string out;
    for (unsigned char b : bytes)
        out += letters[b % (sizeof letters - 1)];
    return out;
}

// The longest file name the folder of `target` takes.
std::size_t nameLimitBeside(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// Opens a new temporary file beside `target` with `mode` (less the umask,
// or as the folder's default access list says); -1 with errno set when none
// can be made.
int createTemporary(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temporary)
{
    const std::size_t nameLimit = nameLimitBeside(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryFileName(target, randomMiddle(), nameLimit);
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The target as the write finds it.
struct TargetState {
    bool exists = false;
    mode_t mode = 0;  // an existing file's permission bits
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
};

// Fills `state`. False, with `error` set, when the target may not be
// replaced: a folder, not a plain file, a file the user may not write (an
// open for writing would refuse it too), or a path that cannot be looked
// up.
bool inspectTarget(const std::filesystem::path& target, TargetState& state, std::string& error)
{
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        // Not there yet: a new file. Other failures (a folder on the way
        // that may not be searched) would refuse every open as well.
        if (errno == ENOENT)
            return true;
        error = describeFileError(target, errno) + nothingSaved;
        return false;
    }
    state.exists = true;
    if (S_ISDIR(st.st_mode)) {
        error = describeFileError(target, EISDIR) + nothingSaved;
        return false;
    }
    // A device or a pipe is not replaced by a plain file.
    if (!S_ISREG(st.st_mode)) {
        error = pathToUtf8(target) + ": not a plain file" + nothingSaved;
        return false;
    }
    if (::access(target.c_str(), W_OK) != 0) {
        error = describeFileError(target, errno) + oldFileUnchanged;
        return false;
    }
    // An existing file keeps its mode and owner.
    state.mode = st.st_mode & 07777;
    state.owner = st.st_uid;
    state.group = st.st_gid;
    state.links = st.st_nlink;
    return true;
}

// Why the target's attributes keep the save from going through a new file.
std::string attributeReason(const std::filesystem::path& target, const AttributeFailure& failure,
                            const char* what)
{
    const std::string why = " (" + std::string(std::strerror(failure.error)) + ")";
    if (failure.name.empty())
        return pathToUtf8(target) + ": its attributes cannot be listed" + why;
    return pathToUtf8(target) + ": its attribute " + failure.name + " cannot be " + what + why;
}

// Makes the temporary file durable and renames it over the target; closes
// `fd` in any case. False, with `error` the errno of the step that failed.
bool syncAndRename(int fd, const std::filesystem::path& temporary, const std::filesystem::path& target,
                   int& error)
{
    bool ok = true;
    if (::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    return ok;
}

// Gives up the temporary file and writes the target in place instead.
FileWriteResult inPlaceInstead(int fd, const std::filesystem::path& temporary,
                               const std::filesystem::path& target, const void* data, std::size_t size,
                               FileWriteResult& result, std::string reason)
{
    ::close(fd);
    ::unlink(temporary.c_str());
    result.inPlaceReason = std::move(reason);
    return writeInPlace(target, data, size, result);
}

// The normal route: a new file beside the target, renamed over it once
// complete. It gets the old file's owner, attributes (the access list among
// them) and mode; where the owner or an attribute cannot be given, or no
// such file can be made, the target is written in place instead, which
// keeps them all. A mode that cannot be given fails the write.
FileWriteResult writeThroughTemporary(const std::filesystem::path& target, const TargetState& state,
                                      const void* data, std::size_t size, FileWriteResult& result)
{
    std::vector<FileAttribute> attributes;
    AttributeFailure failure;
    if (state.exists && !readAttributes(target, attributes, failure)) {
        result.inPlaceReason = attributeReason(target, failure, "read");
        return writeInPlace(target, data, size, result);
    }
    // A new file is made as any program makes one: 0666 less the umask, or
    // as the folder's default access list says. A replacement is closed to
    // everyone else until it has the old file's access.
    std::filesystem::path temporary;
    const int fd = createTemporary(target, state.exists ? 0600 : 0666, temporary);
    if (fd < 0) {
        const int why = errno;
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        result.inPlaceReason = "no temporary file can be made in " + describeFileError(folder, why);
        return writeInPlace(target, data, size, result);
    }
    if (state.exists && ::fchown(fd, state.owner, state.group) != 0)
        return inPlaceInstead(fd, temporary, target, data, size, result,
                              pathToUtf8(target) + " belongs to another user or group");

    std::size_t written = 0;
    int error = 0;
    bool ok = writeAllAt(fd, data, size, 0, written, error);
    // After the bytes, since a write clears some attributes (file
    // capabilities); the mode last, since a change of owner clears its
    // set-ID bits.
    if (ok && state.exists) {
        if (!giveAttributes(fd, attributes, failure))
            return inPlaceInstead(fd, temporary, target, data, size, result,
                                  attributeReason(target, failure, "given to a new file"));
        if (::fchmod(fd, state.mode) != 0) {
            error = errno;
            ok = false;
        }
    }
    if (!ok)
        ::close(fd);
    if (!ok || !syncAndRename(fd, temporary, target, error)) {
        ::unlink(temporary.c_str());
        result.error = describeFileError(target, error) + (state.exists ? oldFileUnchanged : nothingSaved);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

std::filesystem::path temporaryFileName(const std::filesystem::path& target, const std::string& middle,
                                        std::size_t nameLimit)
{
    const std::string ending = "." + middle + ".part";
    std::string name = target.filename().native();
    if (name.size() + ending.size() > nameLimit) {
        std::size_t keep = nameLimit > ending.size() ? nameLimit - ending.size() : 0;
        // Back off over UTF-8 continuation bytes to a character's start.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name.resize(keep);
    }
    return target.parent_path() / (name + ending);
}

FileWriteResult writeWholeFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    ignoreFileSizeSignal();
    FileWriteResult result;
    std::filesystem::path target;
    if (!followLinks(path, target, result.error))
        return result;
    result.written = target;

    TargetState state;
    if (!inspectTarget(target, state, result.error))
        return result;
    // A new file would take this name away from the others.
    if (state.links > 1) {
        result.inPlaceReason =
            pathToUtf8(target) + " has " + std::to_string(state.links) + " names (hard links)";
        return writeInPlace(target, data, size, result);
    }
    return writeThroughTemporary(target, state, data, size, result);
}

}  // namespace platform
