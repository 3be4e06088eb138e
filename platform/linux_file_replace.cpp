#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/file_in_place.h"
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
            error = pathToUtf8(p) + ": " + ec.message();
            return false;
        }
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    error = describeFileError(path, ELOOP);
    return false;
}

mode_t currentUmask()
{
    // Read without changing it: another thread may be creating files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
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

// Opens a new temporary file beside `target`; -1 with errno set when none
// can be made.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    const std::size_t nameLimit = nameLimitBeside(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryFileName(target, randomMiddle(), nameLimit);
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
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

    // An existing file keeps its mode, and one the user may not write stays
    // as it is, as an open for writing would refuse it.
    mode_t mode = 0666 & ~currentUmask();
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            result.error = describeFileError(target, EISDIR);
            return result;
        }
        // A device or a pipe is not replaced by a plain file.
        if (!S_ISREG(st.st_mode)) {
            result.error = pathToUtf8(target) + ": not a plain file";
            return result;
        }
        if (::access(target.c_str(), W_OK) != 0) {
            result.error = describeFileError(target, errno);
            return result;
        }
        mode = st.st_mode & 07777;
        // A new file would take this name away from the others.
        if (st.st_nlink > 1) {
            result.inPlaceReason =
                pathToUtf8(target) + " has " + std::to_string(st.st_nlink) + " names (hard links)";
            return writeInPlace(target, data, size, result);
        }
    }

    std::filesystem::path temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) {
        const int why = errno;
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        result.inPlaceReason = "no temporary file can be made in " + describeFileError(folder, why);
        return writeInPlace(target, data, size, result);
    }
    // The new file keeps the old one's owner; where that cannot be given to
    // it, the old file itself is written.
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        result.inPlaceReason = pathToUtf8(target) + " belongs to another user or group";
        return writeInPlace(target, data, size, result);
    }

    int error = 0;
    std::size_t written = 0;
    bool ok = writeAllAt(fd, data, size, 0, written, error);
    if (ok && ::fchmod(fd, mode) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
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
    if (!ok) {
        ::unlink(temporary.c_str());
        result.error = describeFileError(target, error) + (exists ? oldFileUnchanged : "; nothing was saved");
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace platform
