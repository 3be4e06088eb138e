/*
 * Finds the executable through the /proc/self/exe link and derives its folder from that path. It
 * also changes the working directory. Each function reports failure through a text error.
 */
#include "platform/exe_path.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace platform {

std::filesystem::path executablePath(std::string& error)
{
    // readlink does not tell the link's length up front: grow the buffer
    // until the result fits, so long paths are never cut.
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            error = std::string("readlink(/proc/self/exe) failed: ") + std::strerror(errno);
            return {};
        }
        // A result that fills the whole buffer may have been cut short, so only n below the size
        // is accepted. With 256 bytes, n = 256 retries at 512.
        if (static_cast<size_t>(n) < buf.size())
            return std::filesystem::path(std::string(buf.data(), static_cast<size_t>(n)));
        // Stops doubling once the buffer has passed 16 MiB.
        if (buf.size() > (1u << 24)) {
            error = "executable path is unreasonably long";
            return {};
        }
        buf.resize(buf.size() * 2);
    }
}

std::filesystem::path executableFolder(std::string& error)
{
    std::filesystem::path exe = executablePath(error);
    if (exe.empty())
        return {};
    return exe.parent_path();
}

bool changeDirectory(const std::filesystem::path& folder, std::string& error)
{
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        error = "cannot change to " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace platform
