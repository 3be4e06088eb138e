// Text and paths. Paths are std::filesystem::path holding the file system's
// own bytes; they are shown to the user as UTF-8, and text the user types
// becomes a path as UTF-8 bytes.
#pragma once
#include <filesystem>
#include <string>

namespace platform {

// A path as UTF-8 text for titles and messages. Never fails: bytes that are
// not valid UTF-8 are replaced by U+FFFD.
std::string pathToUtf8(const std::filesystem::path& path);

// A path from UTF-8 text typed or shown by the program.
std::filesystem::path utf8ToPath(const std::string& text);

}  // namespace platform
