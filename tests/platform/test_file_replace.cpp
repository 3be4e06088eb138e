// Writing a whole file through a temporary file: links followed, modes,
// access lists and attributes kept, the in-place fallback, exclusive
// temporary files and the file-size limit.
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/file_replace_test_hooks.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

platform::FileWriteResult write(const fs::path& p, const std::string& text)
{
    return platform::writeWholeFile(p, text.data(), text.size());
}

// The access list of `p` of the given type as getfacl -c shows it ("" when
// it has none, or for a default list on a file); the access list of a file
// without one is made from its mode.
std::string accessListOf(const fs::path& p, acl_type_t type = ACL_TYPE_ACCESS)
{
    acl_t acl = acl_get_file(p.c_str(), type);
    if (!acl)
        return "";
    char* text = acl_to_any_text(acl, nullptr, ',', 0);
    const std::string out = text ? text : "(unreadable)";
    acl_free(text);
    acl_free(acl);
    return out;
}

// 0, or the errno value of the refusal.
int setAccessList(const fs::path& p, const std::string& text, acl_type_t type = ACL_TYPE_ACCESS)
{
    acl_t acl = acl_from_text(text.c_str());
    if (!acl)
        return EINVAL;
    const int r = acl_set_file(p.c_str(), type, acl);
    const int error = errno;
    acl_free(acl);
    return r == 0 ? 0 : error;
}

// The extended attributes of `p` with their values, as getfattr -d -m -
// shows them, the access list aside (accessListOf shows it readably).
std::map<std::string, std::string> attributesOf(const fs::path& p)
{
    std::map<std::string, std::string> out;
    char names[4096];
    const ssize_t length = ::llistxattr(p.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        if (std::string(names + at) == "system.posix_acl_access")
            continue;
        char value[4096];
        const ssize_t size = ::lgetxattr(p.c_str(), names + at, value, sizeof value);
        out[names + at] = size < 0 ? "(unreadable)" : std::string(value, static_cast<std::size_t>(size));
    }
    return out;
}

// A file made as `touch` makes one.
void touch(const fs::path& p)
{
    ::close(::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
}

class FileReplace : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("zentrop-replace-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        platform::temporaryMiddleForTesting = nullptr;
        std::error_code ec;
        for (const char* locked : {"ro", "closed"})
            fs::permissions(dir / locked, fs::perms::owner_all, ec);
        fs::remove_all(dir);
    }

    // Files in the folder whose names end in ".part".
    int leftovers() const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().extension() == ".part";
        return n;
    }

    fs::path dir;
};

}  // namespace

TEST_F(FileReplace, ReplacesTheFileAndKeepsItsModeAndOwner)
{
    const fs::path set = dir / "set.frac";
    ASSERT_TRUE(write(set, "first version").ok);
    EXPECT_EQ(modeOf(set), 0666u & ~[] { mode_t m = umask(0); umask(m); return m; }());
    fs::permissions(set, fs::perms::owner_read | fs::perms::owner_write);

    const platform::FileWriteResult r = write(set, "second");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(readFile(set), "second");
    EXPECT_EQ(modeOf(set), 0600u);
    EXPECT_EQ(leftovers(), 0);

    // The owner stays too (only root can save another user's file this way).
    if (geteuid() == 0) {
        ASSERT_EQ(chown(set.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(write(set, "third").ok);
        struct stat st {};
        ::stat(set.c_str(), &st);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(readFile(set), "third");
    }

}

// Giving the new file its owner clears set-ID bits, so its mode comes after.
TEST_F(FileReplace, SetIdBitsSurviveTheReplacement)
{
    const fs::path set = dir / "set.frac";
    ASSERT_TRUE(write(set, "first version").ok);
    ASSERT_EQ(::chmod(set.c_str(), 06755), 0);

    const platform::FileWriteResult r = write(set, "second");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(modeOf(set), 06755u);
}

TEST_F(FileReplace, WritesThroughLinksToTheFileTheyName)
{
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "set.frac";
    writeFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/set.frac", dir / "first");
    fs::create_symlink(dir / "first", dir / "second");  // a chain of two
    fs::create_symlink("real/new.frac", dir / "dangling");

    const platform::FileWriteResult r = write(dir / "second", "new");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, target);
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_TRUE(fs::is_symlink(dir / "first"));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);

    // A link to a file not there yet makes that file.
    ASSERT_TRUE(write(dir / "dangling", "made").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(readFile(dir / "real" / "new.frac"), "made");

}

TEST_F(FileReplace, TemporaryFilesAreExclusiveAndNamedAfterTheTarget)
{
    EXPECT_EQ(platform::temporaryFileName("/d/set.frac", "Ab12Cd"), fs::path("/d/set.frac.Ab12Cd.part"));

    // A link planted at the first name tried is not followed: another name is
    // taken and the file the link names stays as it was.
    const fs::path set = dir / "set.frac";
    const fs::path precious = dir / "precious";
    writeFile(precious, "precious data");
    fs::create_symlink(precious, platform::temporaryFileName(set, "AAAAAA"));
    std::vector<std::string> middles = {"AAAAAA", "BBBBBB"};
    std::size_t next = 0;
    platform::temporaryMiddleForTesting = [&] { return middles.at(next++); };

    const platform::FileWriteResult r = write(set, "the set");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(readFile(set), "the set");
    EXPECT_EQ(readFile(precious), "precious data");
    EXPECT_FALSE(fs::exists(platform::temporaryFileName(set, "BBBBBB")));
}

// Long names still get a temporary file (within the 255-byte name limit),
// so only a folder that refuses new files sends a save in place.
TEST_F(FileReplace, LongNamesKeepTheTemporaryWithinTheNameLimit)
{
    const std::string e = "\xC3\xA9";  // two bytes
    struct Case {
        std::string name;
        std::size_t tempLength;  // bytes of the temporary name
    };
    const Case cases[] = {
        {std::string(200, 'a') + ".frac", 205 + 12},
        {std::string(237, 'a') + ".frac2", 255},  // exactly at the limit
        {std::string(240, 'a') + ".frac", 255},   // 245 characters
        {std::string(250, 'a') + ".frac", 255},   // 255, the longest name
        {std::string(242, 'a') + e + ".frac", 254},  // the cut never splits a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " bytes");
        const fs::path target = dir / c.name;
        const fs::path temporary = platform::temporaryFileName(target, "Ab12Cd");
        EXPECT_EQ(temporary.parent_path(), dir);
        EXPECT_EQ(temporary.filename().native().size(), c.tempLength);
        EXPECT_EQ(temporary.filename().native().substr(c.tempLength - 12), ".Ab12Cd.part");

        writeFile(target, "old");
        const platform::FileWriteResult r = write(target, "new");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(r.inPlace) << r.inPlaceReason;
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(leftovers(), 0);
        fs::remove(target);
    }
}

TEST_F(FileReplace, AFolderTheUserMayNotWriteIsWrittenInPlace)
{
    // As root every permission is granted, so the child takes another user.
    const fs::path ro = dir / "ro";
    fs::create_directories(ro);
    const fs::path set = ro / "set.frac";
    writeFile(set, "old contents");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(ro.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(set.c_str(), 65534, 65534), 0);
    }
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const int code = testsupport::inChild([&] {
        if (!testsupport::becomeUnprivileged())
            return 10;
        const platform::FileWriteResult r = write(set, "new");
        if (!r.ok)
            return 11;
        if (!r.inPlace)
            return 12;
        if (r.inPlaceReason.find("Permission denied") == std::string::npos)
            return 13;
        // A file in that folder that is not there cannot be made at all.
        const platform::FileWriteResult none = write(ro / "other.frac", "x");
        if (none.ok || none.error.find("Permission denied") == std::string::npos)
            return 14;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(set), "new");

    // A read-only file is refused, not replaced.
    fs::permissions(ro, fs::perms::owner_all);
    fs::permissions(set, fs::perms::owner_read);
    const int refused = testsupport::inChild([&] {
        if (!testsupport::becomeUnprivileged())
            return 10;
        const platform::FileWriteResult r = write(set, "replaced");
        return !r.ok && r.error.find("Permission denied") != std::string::npos ? 0 : 20;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(readFile(set), "new");
}

TEST_F(FileReplace, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    const fs::path set = dir / "set.frac";
    writeFile(set, "old");
    const std::string big(5000, 'x');
    const int code = testsupport::inChild([&] {
        const rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        // Twice: the second write beyond the limit used to end the process.
        // The error says the old file survived; a new file has none.
        for (int i = 0; i < 2; ++i) {
            const platform::FileWriteResult r = write(set, big);
            if (r.ok || r.inPlace ||
                r.error != set.string() + ": File too large; nothing was saved, the old file is unchanged")
                return 11 + i;
        }
        const platform::FileWriteResult fresh = write(dir / "new.frac", big);
        if (fresh.ok || fresh.error != (dir / "new.frac").string() + ": File too large; nothing was saved")
            return 13;
        return 0;
    });
    EXPECT_EQ(code, 0) << "a negative code is the signal that ended the child";
    EXPECT_EQ(readFile(set), "old");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(FileReplace, AFileWithSeveralNamesIsWrittenInPlaceSoEveryNameSeesIt)
{
    const fs::path set = dir / "set.frac";
    writeFile(set, "old set, longer than the new one");
    fs::create_hard_link(set, dir / "other name.frac");

    const platform::FileWriteResult r = write(set, "new set");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.inPlace);
    EXPECT_EQ(r.inPlaceReason, set.string() + " has 2 names (hard links)");
    EXPECT_EQ(readFile(set), "new set");
    EXPECT_EQ(readFile(dir / "other name.frac"), "new set");
    EXPECT_EQ(fs::hard_link_count(set), 2u);
    EXPECT_EQ(leftovers(), 0);
}

// The system clears set-ID bits when an ordinary user changes a file's
// content. A save in place (here: a file with two names) by the file's
// owner puts them back; another user who may write the file cannot, and
// the result names what was lost.
TEST_F(FileReplace, AnInPlaceSaveKeepsSetIdBitsWhereTheUserMay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the files to another user";
    struct Case {
        const char* name;
        uid_t owner;
        unsigned mode;
        unsigned after;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"owner", 65534, 06755, 06755, {}},
        {"another user", 0, 06757, 0757, {"the set-user-ID and set-group-ID bits"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path set = dir / (std::string(c.name) + ".frac");
        writeFile(set, "old set");
        fs::create_hard_link(set, dir / (std::string(c.name) + " link.frac"));
        ASSERT_EQ(chown(set.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(set.c_str(), c.mode), 0);
        const int code = testsupport::inChild([&] {
            if (!testsupport::becomeUnprivileged())
                return 10;
            const platform::FileWriteResult r = write(set, "new set, longer than the old one");
            if (!r.ok || !r.inPlace)
                return 11;
            return r.lost == c.lost ? 0 : 12;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readFile(set), "new set, longer than the old one");
        EXPECT_EQ(modeOf(set), c.after);
    }
}

// A user who may write the file but not its folder gets it written in
// place; under a file-size limit that write fails, and the old content must
// survive it: refused before the first byte changes when the file would
// grow past the limit, put back when a write fails midway. Both with and
// without space reservation by the file system.
TEST_F(FileReplace, AFailedInPlaceWriteLeavesTheOldFileWhole)
{
    const fs::path ro = dir / "ro";
    fs::create_directories(ro);
    const fs::path set = ro / "set.frac";
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
    struct Case {
        std::size_t oldSize, newSize;
        std::string state;  // the end of the error; empty for success
    };
    const Case cases[] = {
        {84, 11000, "; nothing was saved, the old file is unchanged"},
        {20000, 12000, "; nothing was saved, the old file was put back as it was"},
        {5000, 12000, "; nothing was saved, the old file is unchanged"},
        {20000, 100, ""},  // within the limit, shorter: cut to the new length
        {100, 6000, ""},
    };
    for (bool reserve : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.oldSize) + " -> " + std::to_string(c.newSize) +
                         (reserve ? " reserved" : " not reserved"));
            std::string old(c.oldSize, 'o');
            for (std::size_t i = 0; i < old.size(); i += 7)
                old[i] = static_cast<char>('a' + i % 26);
            const std::string fresh(c.newSize, 'n');
            fs::permissions(ro, fs::perms::owner_write, fs::perm_options::add);
            writeFile(set, old);
            fs::permissions(ro, fs::perms::owner_write, fs::perm_options::remove);
            if (geteuid() == 0) {
                ASSERT_EQ(chown(set.c_str(), 65534, 65534), 0);
            }
            platform::skipSpaceReservationForTesting = !reserve;
            const int code = testsupport::inChild([&] {
                if (!testsupport::becomeUnprivileged())
                    return 10;
                const rlimit limit{8192, 8192};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 11;
                const platform::FileWriteResult r = write(set, fresh);
                if (!r.inPlace)
                    return 12;
                if (c.state.empty())
                    return r.ok ? 0 : 13;
                return !r.ok && r.error == set.string() + ": File too large" + c.state ? 0 : 14;
            });
            platform::skipSpaceReservationForTesting = false;
            EXPECT_EQ(code, 0) << "a negative code is the signal that ended the child";
            EXPECT_TRUE(readFile(set) == (c.state.empty() ? fresh : old));
            EXPECT_EQ(fs::file_size(set), c.state.empty() ? c.newSize : c.oldSize);
        }
    }
}

// Who may use a file and what is noted on it survive a save over it; a new
// file gets what any program's new file gets in its folder.
TEST_F(FileReplace, ASaveKeepsAccessListsAndAttributes)
{
    const fs::path probe = dir / "probe";
    touch(probe);
    if (const int error = setAccessList(probe, "u::rw,g::r,o::-,u:nobody:rw,m::rw"); error != 0)
        GTEST_SKIP() << dir << " keeps no access lists: " << std::strerror(error);
    if (::setxattr(probe.c_str(), "user.probe", "x", 1, 0) != 0)
        GTEST_SKIP() << dir << " keeps no user attributes: " << std::strerror(errno);

    const std::string shared = "u::rw,g::r,o::r,u:nobody:rw,m::rw";
    const std::string folderDefault = "u::rwx,g::rx,o::rx,u:nobody:rw,m::rwx";
    struct Case {
        const char* what;
        std::string folderDefault;  // the folder's default access list, if any
        bool exists;                // false: the save makes the file
        mode_t mode;
        std::string acl;            // set on the old file, if any
        bool attribute;             // user.note on the old file
    };
    const Case cases[] = {
        {"an access list", "", true, 0644, shared, false},
        {"an attribute", "", true, 0640, "", true},
        {"an access list and an attribute", "", true, 0600, shared, true},
        {"neither", "", true, 0640, "", false},
        {"a new file in a folder with a default list", folderDefault, false, 0, "", false},
        {"a file without a list in such a folder", folderDefault, true, 0644, "", false},
        {"a file with its own list in such a folder", folderDefault, true, 0640, shared, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / std::to_string(i);
        fs::create_directories(folder);
        if (!c.folderDefault.empty()) {
            ASSERT_EQ(setAccessList(folder, c.folderDefault, ACL_TYPE_DEFAULT), 0);
        }
        const fs::path set = folder / "set.frac";
        if (c.exists) {
            writeFile(set, "old set");
            ASSERT_EQ(::chmod(set.c_str(), c.mode), 0);
            // Its own list, or none at all in place of the folder's.
            acl_t own = c.acl.empty() ? acl_from_mode(c.mode) : acl_from_text(c.acl.c_str());
            ASSERT_EQ(acl_set_file(set.c_str(), ACL_TYPE_ACCESS, own), 0);
            acl_free(own);
            if (c.attribute) {
                ASSERT_EQ(::setxattr(set.c_str(), "user.note", "shared with Ann", 15, 0), 0);
            }
        }
        // What the file must have afterwards: its own, or what a touched
        // file gets.
        const fs::path like = c.exists ? set : folder / "touched";
        if (!c.exists)
            touch(like);
        const std::string acl = accessListOf(like);
        const std::map<std::string, std::string> attributes = attributesOf(like);
        const unsigned mode = modeOf(like);

        const platform::FileWriteResult r = write(set, "new set");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(r.inPlace) << r.inPlaceReason;
        EXPECT_EQ(readFile(set), "new set");
        EXPECT_EQ(accessListOf(set), acl);
        EXPECT_EQ(attributesOf(set), attributes);
        EXPECT_EQ(modeOf(set), mode);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                  c.exists ? 1 : 2);
    }
}

// An attribute the user may not read, or may not give to a new file, sends
// the save in place, which keeps every attribute the system lets it keep.
TEST_F(FileReplace, AnAttributeThatCannotBeCopiedSendsTheSaveInPlace)
{
    // The folder is the user's, so only the attribute stands in the way.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    const fs::path unreadable = dir / "write-only.frac";
    writeFile(unreadable, "old");
    if (::setxattr(unreadable.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << dir << " keeps no user attributes: " << std::strerror(errno);
    ASSERT_EQ(::chmod(unreadable.c_str(), 0200), 0);
    // A file capability: only root may set one, and a new file only gets it
    // from a user allowed to set it (any write then drops it).
    const fs::path capable = dir / "capable.frac";
    writeFile(capable, "old");
    const unsigned char capability[20] = {0, 0, 0, 0x02, 0x01};  // version 2, permitted: chown
    const bool capabilities = ::setxattr(capable.c_str(), "security.capability", capability,
                                         sizeof capability, 0) == 0;
    for (const fs::path& p : {unreadable, capable})
        if (geteuid() == 0) {
            ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
        }
    if (capabilities) {
        // The change of owner dropped it.
        ASSERT_EQ(::setxattr(capable.c_str(), "security.capability", capability, sizeof capability, 0), 0);
    }

    // The write in place drops the capability, which this user cannot
    // give back.
    struct Case {
        fs::path path;
        std::string reason;
        std::vector<std::string> lost;
    };
    std::vector<Case> cases = {
        {unreadable, unreadable.string() + ": its attribute user.note cannot be read (Permission denied)", {}},
    };
    if (capabilities && geteuid() == 0)
        cases.push_back({capable,
                         capable.string() +
                             ": its attribute security.capability cannot be given to a new "
                             "file (Operation not permitted)",
                         {"the attribute security.capability"}});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const int code = testsupport::inChild([&] {
            if (!testsupport::becomeUnprivileged())
                return 10;
            const platform::FileWriteResult r = write(cases[i].path, "new");
            if (!r.ok || !r.inPlace)
                return 11;
            if (r.inPlaceReason != cases[i].reason) {
                std::fprintf(stderr, "reason: %s\n", r.inPlaceReason.c_str());
                return 12;
            }
            return r.lost == cases[i].lost ? 0 : 13;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(leftovers(), 0);
    }
    ASSERT_EQ(::chmod(unreadable.c_str(), 0600), 0);
    EXPECT_EQ(readFile(unreadable), "new");
    EXPECT_EQ(attributesOf(unreadable), (std::map<std::string, std::string>{{"user.note", "kept"}}));
}

// A save that is refused before anything is written says that nothing was,
// and that the old file, where there is one, is unchanged.
TEST_F(FileReplace, RefusalsSayNothingWasSaved)
{
    const fs::path readOnly = dir / "read-only.frac";
    writeFile(readOnly, "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    fs::create_directories(dir / "folder.frac");
    ASSERT_EQ(mkfifo((dir / "pipe.frac").c_str(), 0600), 0);
    fs::create_symlink("loop.frac", dir / "loop.frac");
    fs::create_directories(dir / "closed");
    fs::create_directories(dir / "ro");
    if (geteuid() == 0) {
        for (const char* name : {"", "read-only.frac", "pipe.frac", "closed", "ro"})
            ASSERT_EQ(chown((dir / name).c_str(), 65534, 65534), 0) << name;
    }
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);

    const std::string unchanged = "; nothing was saved, the old file is unchanged";
    const std::string nothing = "; nothing was saved";
    const std::pair<fs::path, std::string> cases[] = {
        {readOnly, ": Permission denied" + unchanged},
        {dir / "folder.frac", ": Is a directory" + nothing},
        {dir / "pipe.frac", ": not a plain file" + nothing},
        {dir / "loop.frac", ": Too many levels of symbolic links" + nothing},
        {dir / "closed" / "x.frac", ": Permission denied" + nothing},
        {dir / "ro" / "new.frac", ": Permission denied" + nothing},
        {dir / "missing" / "x.frac", ": No such file or directory" + nothing},
    };
    for (const auto& [path, ending] : cases) {
        SCOPED_TRACE(path);
        const int code = testsupport::inChild([&] {
            if (!testsupport::becomeUnprivileged())
                return 10;
            const platform::FileWriteResult r = write(path, "new");
            if (r.ok || r.error != path.string() + ending) {
                std::fprintf(stderr, "error: %s\n", r.error.c_str());
                return 11;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(readFile(readOnly), "old");
    EXPECT_TRUE(fs::is_directory(dir / "folder.frac"));
    EXPECT_FALSE(fs::exists(dir / "ro" / "new.frac"));
    EXPECT_EQ(leftovers(), 0);
}
