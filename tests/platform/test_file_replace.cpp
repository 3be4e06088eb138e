// Writing a whole file through a temporary file: links followed, modes kept,
// the in-place fallback, exclusive temporary files and the file-size limit.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_replace.h"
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
        fs::permissions(dir / "ro", fs::perms::owner_all, ec);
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

    // A pipe is not replaced by a plain file (nor opened, which would block).
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const platform::FileWriteResult pipe = write(dir / "pipe", "x");
    EXPECT_FALSE(pipe.ok);
    EXPECT_EQ(pipe.error, (dir / "pipe").string() + ": not a plain file");
    EXPECT_FALSE(fs::is_regular_file(dir / "pipe"));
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

    fs::create_symlink("loop", dir / "loop");
    const platform::FileWriteResult loop = write(dir / "loop", "x");
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.error.find("Too many levels of symbolic links"), std::string::npos) << loop.error;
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
