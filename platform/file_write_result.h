// What a whole-file write did (platform/file_replace.h): shared by the
// write through a temporary file and the write in place.
#pragma once
#include <filesystem>
#include <string>

namespace platform {

struct FileWriteResult {
    bool ok = false;
    std::string error;               // why it failed, when !ok
    bool inPlace = false;            // the target itself was opened and written
    std::string inPlaceReason;       // why no temporary file was made, when inPlace
    std::filesystem::path written;   // the file written: the target after links
};

}  // namespace platform
