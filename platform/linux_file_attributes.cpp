#include "platform/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

const char* const accessList = "system.posix_acl_access";

// The file system keeps no attributes here.
bool unsupported(int error) { return error == ENOTSUP || error == ENOSYS; }

// Calls `query(buffer, size)`, which returns a length or -1, until the
// buffer holds the whole answer (it may grow between the size query and the
// read). -1 with errno set on failure.
template <typename Query>
ssize_t readGrowing(std::string& buffer, Query query)
{
    for (;;) {
        const ssize_t size = query(nullptr, 0);
        if (size < 0)
            return -1;
        buffer.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return 0;
        const ssize_t got = query(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            return got;
        }
        if (errno != ERANGE)
            return -1;
    }
}

}  // namespace

bool readAttributes(const std::filesystem::path& path, std::vector<FileAttribute>& attributes,
                    AttributeFailure& failure)
{
    attributes.clear();
    std::string names;
    if (readGrowing(names, [&](char* b, std::size_t n) { return ::llistxattr(path.c_str(), b, n); }) < 0) {
        if (unsupported(errno))
            return true;
        failure = {std::string(), errno};
        return false;
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value;
        if (readGrowing(value, [&](char* b, std::size_t n) {
                return ::lgetxattr(path.c_str(), name.c_str(), b, n);
            }) < 0) {
            // Removed since it was listed.
            if (errno == ENODATA)
                continue;
            failure = {name, errno};
            return false;
        }
        attributes.push_back({name, value});
    }
    return true;
}

bool giveAttributes(int fd, const std::vector<FileAttribute>& attributes, AttributeFailure& failure)
{
    const bool hasAccessList = std::any_of(attributes.begin(), attributes.end(),
                                           [](const FileAttribute& a) { return a.name == accessList; });
    if (!hasAccessList && ::fremovexattr(fd, accessList) != 0 && errno != ENODATA &&
        !unsupported(errno)) {
        failure = {accessList, errno};
        return false;
    }
    for (const FileAttribute& a : attributes) {
        // One the new file already has (a security label) is left as it is:
        // setting it may need a right the user lacks.
        std::string present;
        if (readGrowing(present, [&](char* b, std::size_t n) {
                return ::fgetxattr(fd, a.name.c_str(), b, n);
            }) >= 0 &&
            present == a.value)
            continue;
        if (::fsetxattr(fd, a.name.c_str(), a.value.data(), a.value.size(), 0) != 0) {
            failure = {a.name, errno};
            return false;
        }
    }
    return true;
}

}  // namespace platform
