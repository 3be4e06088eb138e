// What a whole-file write did (platform/file_replace.h): shared by the
// write through a temporary file and the write in place.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FileWriteResult {
    bool ok = false;
    std::string error;               // why it failed, when !ok
    bool inPlace = false;            // the target itself was opened and written
    std::string inPlaceReason;       // why no temporary file was made, when inPlace
    std::filesystem::path written;   // the file written: the target after links
    // What the write in place took from the file and could not give back
    // (the system clears set-ID bits and file capabilities when a file's
    // content changes), e.g. "the attribute security.capability"; empty
    // when nothing was lost.
    std::vector<std::string> lost;
};

}  // namespace platform
