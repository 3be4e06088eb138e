/*
 * Linux paths are raw bytes: shown sanitized as UTF-8, built from UTF-8 bytes unchanged.
 */
#include "platform/text.h"

#include "platform/utf8.h"

namespace platform {

std::string pathToUtf8(const std::filesystem::path& path)
{
    return utf8::sanitized(path.native());
}

std::filesystem::path utf8ToPath(const std::string& text)
{
    return std::filesystem::path(text);
}

}  // namespace platform
