// A file's extended attributes, its access control list among them
// ("system.posix_acl_access"), read from one file and given to another, so
// a file written anew keeps who may use it and what was noted on it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FileAttribute {
    std::string name;
    std::string value;  // raw bytes
};

// Why an attribute could not be read or given.
struct AttributeFailure {
    std::string name;
    int error = 0;  // errno value
};

// Every attribute of `path` (not followed if it is a link) that this process
// can see; none on a file system without attributes. False, with `failure`,
// when one cannot be read (a "user." attribute of a file the user may not
// read).
bool readAttributes(const std::filesystem::path& path, std::vector<FileAttribute>& attributes,
                    AttributeFailure& failure);

// Gives the open file exactly the access list of `attributes` (removing one
// it took from its folder when `attributes` has none) and each of the other
// attributes. False, with `failure`, when one cannot be given (a
// "security." attribute this user may not set).
bool giveAttributes(int fd, const std::vector<FileAttribute>& attributes, AttributeFailure& failure);

}  // namespace platform
