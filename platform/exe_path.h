// The running executable's own path and folder, and changing the working
// directory (so that fonts/ beside the executable resolves).
#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Full path of the running executable. On failure returns an empty path and
// puts a readable reason into `error`.
std::filesystem::path executablePath(std::string& error);

// Folder holding the running executable (empty path and `error` on failure).
std::filesystem::path executableFolder(std::string& error);

// Makes `folder` the working directory. False, with `error`, on failure.
bool changeDirectory(const std::filesystem::path& folder, std::string& error);

}  // namespace platform
