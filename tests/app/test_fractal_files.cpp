// Fractal set files: hand-made byte images of both versions, bit-exact
// round trips, damaged files, and what loading and saving do to the list.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/fractal_files.h"
#include "app/fractal_files_format.h"
#include "app/fractal_list.h"
#include "app/state.h"
#include "support/child_process.h"
#include "support/fractal_set_file.h"
#include "support/fractal_set_state.h"
#include "toolkit/message_overlay.h"

namespace {

// Compares only the first ten bytes of each value: the 64-bit significand and the 16-bit sign and
// exponent of the x87 format. The padding a long double carries in memory plays no part. Unlike
// ==, this tells -0.0 from 0.0 and finds a NaN equal to itself.
bool sameBits(long double a, long double b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// Builds file images byte by byte, independently of the program's writer.
struct Bytes {
    // The file image built so far. Tests hand it to the decoder or compare it with the writer's
    // output.
    FileBytes b;
    // Writes little-endian, low byte first. The cast to uint32_t first keeps the shifts defined
    // for negative values, so -3 becomes the bytes FD FF FF FF.
    Bytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // Eight bytes, low byte first, as i32 does.
    Bytes& u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& f64(double d)
    {
        // Copies the double's bit pattern rather than converting its value, so the file holds the
        // exact IEEE bits, NaN and infinity included.
        std::uint64_t v;
        std::memcpy(&v, &d, 8);
        return u64(v);
    }
    // An x87 slot: significand, sign and exponent, then padding.
    Bytes& ext(std::uint64_t significand, std::uint16_t signExponent, std::uint8_t padding = 0)
    {
        // Each slot is 16 bytes: 8 of significand, 2 of sign and exponent (low byte first), then 6
        // of padding. The significand's top bit is the explicit integer bit, so ext(one, expOne)
        // encodes 1.0.
        u64(significand);
        b.push_back(static_cast<std::uint8_t>(signExponent));
        b.push_back(static_cast<std::uint8_t>(signExponent >> 8));
        for (int i = 0; i < 6; ++i)
            b.push_back(padding);
        return *this;
    }
    // Writes no terminator; callers add byte(0) after a name themselves.
    Bytes& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& byte(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
};

// x87 encodings of a few values.
constexpr std::uint64_t one = 0x8000000000000000ull;  // significand of 1.0 (with 0x3fff)
// The biased exponent of 2^0, so with `one` it makes 1.0.
constexpr std::uint16_t expOne = 0x3fff;
// One step higher: ext(one, expTwo) is 2.0.
constexpr std::uint16_t expTwo = 0x4000;
// The sign bit of the sign-and-exponent word, so expTwo | negative with `one` is -2.0.
constexpr std::uint16_t negative = 0x8000;

// A version 1 record: the Mandelbrot bounds, name and id given.
Bytes& v1Record(Bytes& out, const std::string& name, std::int32_t id, double xMax = 2.0)
{
    // Field order as the test reads it back: xMax, xMin, yMax, yMin, cx, cy, then maxIters,
    // maxSizeSquared, paletteType, type, and N = name length plus its terminator. The name, its
    // NUL and the id follow. Fixed parts come to 6*8 + 4 + 8 + 3*4 + 4 = 76 bytes, so "Mandelbrot"
    // (N = 11) makes an 87-byte record.
    return out.f64(xMax).f64(-2.0).f64(1.5).f64(-1.5).f64(0.25).f64(-0.5)
        .i32(768).f64(4.0).i32(1).i32(0).i32(static_cast<std::int32_t>(name.size() + 1))
        .text(name).byte(0).i32(id);
}

// A version 2 record: xMax = 1 + 2^-63 (not a double), xMin = -2, yMax = 1,
// yMin = -1, cx = 0, cy = 1, padding bytes 0xAB.
Bytes& v2Record(Bytes& out, const std::string& name, std::int32_t id)
{
    // Each extended value fills a 16-byte slot: six slots (96), maxIters (100), maxSizeSquared
    // (116), paletteType, type and N (128), the name, and the id, so a record is 132 + N bytes.
    // Setting the significand's lowest bit (one | 1) adds 2^-63 to 1. The 0xAB padding shows that
    // the reader ignores those bytes.
    return out.ext(one | 1, expOne, 0xAB).ext(one, expTwo | negative, 0xAB).ext(one, expOne, 0xAB)
        .ext(one, expOne | negative, 0xAB).ext(0, 0, 0xAB).ext(one, expOne, 0xAB)
        .i32(4096).ext(one, expTwo, 0xAB).i32(2).i32(10).i32(static_cast<std::int32_t>(name.size() + 1))
        .text(name).byte(0).i32(id);
}

long double onePlusUlp()
{
    long double v = 1.0L;
    // 2^-63 is the last significand bit of an x87 value at 1, so the sum is the next value above
    // 1. A double has no such value and rounds it back to 1.
    return v + std::ldexp(1.0L, -63);
}

// Every bound holds a value a double cannot keep exactly, so a version 1 save rounds every record:
// 1 + 2^-63, -2/3, 1e-600 (which underflows a double to 0) and -3e300/7. cy = -0.0 checks that the
// sign of zero survives, which only sameBits can see.
FractalRecord sampleRecord(const std::string& name, int id)
{
    FractalRecord r;
    r.xMax = onePlusUlp();
    r.xMin = -2.0L / 3.0L;
    r.yMax = 1.0e-300L * 1.0e-300L;  // below the double range
    r.yMin = -3.0e300L / 7.0L;
    r.cx = 0.1L;
    r.cy = -0.0L;
    r.type = 13;
    r.maxIters = 12345;
    r.maxSizeSquared = 16.0L;
    r.paletteType = 2;
    r.name = name;
    r.id = id;
    return r;
}

std::string readFile(const std::filesystem::path& p)
{
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Resets the list, queue and file names around each test, and gives it an
// empty folder.
class FractalFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        // Keeps the program's panel aside and installs a fresh one, so shown() sees only this
        // test's lines. TearDown puts the original back.
        savedPanel = std::move(statusOverlay);
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        // The process id and test name make the folder unique, so concurrent runs don't share
        // files. Removing it first clears what an aborted earlier run left.
        dir = std::filesystem::temp_directory_path() /
              ("zentrop-files-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        reset();
        statusOverlay = std::move(savedPanel);
        std::filesystem::remove_all(dir);
    }
    static void reset()
    {
        // Each test starts from the same list, palette, file name and save path, and TearDown
        // repeats this so no state leaks into the next test.
        testsupport::clearFractalSet(1);
        paletteType = 0;
        currentFileName.clear();
        lastSavePath = "Fractal1";
    }

    // A list of two records, the second current, and one frame pending.
    static void someList()
    {
        fractalList = {sampleRecord("Old A", 1), sampleRecord("Old B", 2)};
        currentFractal = 1;
        pendingFractals = {fractalList[1]};
        liveFractal = fractalList[1];
        // Nonzero, so a load's extra frame shows as 4, and a failed load's leaving it alone shows
        // as 3.
        framesOutstanding = 3;
    }

    // The list and queue are exactly as someList() left them.
    static void expectUntouched()
    {
        // A failed ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_EQ(fractalList.size(), 2u);
        EXPECT_EQ(fractalList[0].name, "Old A");
        EXPECT_EQ(currentFractal, 1);
        EXPECT_EQ(pendingFractals.size(), 1u);
        EXPECT_EQ(liveFractal.name, "Old B");
        EXPECT_EQ(framesOutstanding, 3);
    }

    // The lines on the status panel since the last call.
    static std::vector<std::string> shown()
    {
        const std::vector<std::string> lines = statusOverlay->Messages();
        // Replacing the panel means each call returns only lines posted since the previous one.
        // Calling it and ignoring the result clears the panel, as the later tests do before the
        // step they check.
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        return lines;
    }

    // A fresh per-test folder under the system temporary directory, removed in TearDown.
    std::filesystem::path dir;
    std::unique_ptr<CMessageOverlay> savedPanel;
};

}  // namespace

TEST(FractalFileFormat, ReadsHandMadeVersion1Bytes)
{
    Bytes file;
    v1Record(file, "Mandelbrot", 7);
    // A second record with an empty name (N = 1), a negative id and an xMax of 0.1. This checks
    // that a double with an inexact binary value widens bit for bit.
    v1Record(file, "", -3, 0.1);
    const DecodedFractalSet set = decodeFractalSet(file.b);
    ASSERT_EQ(set.version, 1) << set.error;
    ASSERT_EQ(set.records.size(), 2u);
    const FractalRecord& r = set.records[0];
    EXPECT_EQ(r.xMax, 2.0L);
    EXPECT_EQ(r.xMin, -2.0L);
    EXPECT_EQ(r.yMax, 1.5L);
    EXPECT_EQ(r.yMin, -1.5L);
    EXPECT_EQ(r.cx, 0.25L);
    EXPECT_EQ(r.cy, -0.5L);
    EXPECT_EQ(r.maxIters, 768);
    EXPECT_EQ(r.maxSizeSquared, 4.0L);
    EXPECT_EQ(r.paletteType, 1);
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.name, "Mandelbrot");
    EXPECT_EQ(r.id, 7);
    // Widened exactly from the double.
    EXPECT_TRUE(sameBits(set.records[1].xMax, static_cast<long double>(0.1)));
    EXPECT_EQ(set.records[1].name, "");
    EXPECT_EQ(set.records[1].id, -3);
    // 76 + N bytes per record.
    EXPECT_EQ(file.b.size(), 76u + 11u + 76u + 1u);
}

TEST(FractalFileFormat, ReadsHandMadeVersion2Bytes)
{
    // The trailer is accepted in either case.
    for (const char* trailer : {"v2", "V2"}) {
        SCOPED_TRACE(trailer);
        Bytes file;
        v2Record(file, "Deep", 42);
        v2Record(file, "x", 43);
        file.text(trailer);
        const DecodedFractalSet set = decodeFractalSet(file.b);
        ASSERT_EQ(set.version, 2) << set.error;
        ASSERT_EQ(set.records.size(), 2u);
        const FractalRecord& r = set.records[0];
        EXPECT_TRUE(sameBits(r.xMax, onePlusUlp()));
        EXPECT_EQ(r.xMin, -2.0L);
        EXPECT_EQ(r.yMax, 1.0L);
        EXPECT_EQ(r.yMin, -1.0L);
        EXPECT_EQ(r.cx, 0.0L);
        EXPECT_EQ(r.cy, 1.0L);
        EXPECT_EQ(r.maxIters, 4096);
        EXPECT_EQ(r.maxSizeSquared, 2.0L);
        EXPECT_EQ(r.paletteType, 2);
        EXPECT_EQ(r.type, 10);
        EXPECT_EQ(r.name, "Deep");
        EXPECT_EQ(r.id, 42);
        EXPECT_EQ(set.records[1].id, 43);
        // "Deep" gives 132 + 5 bytes, "x" gives 132 + 2, and the trailer adds 2.
        EXPECT_EQ(file.b.size(), 132u + 5u + 132u + 2u + 2u);
    }
}

TEST(FractalFileFormat, WriterProducesTheSameBytes)
{
    Bytes v1;
    v1Record(v1, "Mandelbrot", 7);
    // Decoding then encoding a version 1 image gives back the same bytes.
    EXPECT_EQ(encodeFractalSet(decodeFractalSet(v1.b).records, 1), v1.b);

    // The writer fills the padding with zeros.
    Bytes v2;
    v2Record(v2, "Deep", 42).text("v2");
    Bytes zeroPadded;
    v2Record(zeroPadded, "Deep", 42).text("v2");
    // Offsets of the seven extended slots in a version 2 record: the six bounds at 0 to 80, then
    // maxSizeSquared at 100, after the 4-byte maxIters. Bytes 10 to 15 of each slot are padding.
    // Only one record is built, so only its slots need zeroing.
    for (std::size_t slot : {0, 16, 32, 48, 64, 80, 100})
        std::fill(zeroPadded.b.begin() + slot + 10, zeroPadded.b.begin() + slot + 16, 0);
    EXPECT_EQ(encodeFractalSet(decodeFractalSet(v2.b).records, 2), zeroPadded.b);

    // An empty list still gets the trailer in version 2.
    EXPECT_EQ(encodeFractalSet({}, 2), (FileBytes{'v', '2'}));
    EXPECT_TRUE(encodeFractalSet({}, 1).empty());
}

TEST(FractalFileFormat, Version1FileEndingInV2IsStillVersion1)
{
    // The last id's two high bytes read "v2".
    const std::int32_t id = 0x32760000 | 0x1234;
    Bytes file;
    v1Record(file, "A", 1);
    v1Record(file, "B", id);
    // detectedVersion goes by the trailer alone and says 2. decodeFractalSet still returns version
    // 1 with both records, so a matching trailer does not force version 2.
    ASSERT_EQ(detectedVersion(file.b), 2);
    const DecodedFractalSet set = decodeFractalSet(file.b);
    ASSERT_EQ(set.version, 1) << set.error;
    ASSERT_EQ(set.records.size(), 2u);
    EXPECT_EQ(set.records[1].id, id);
    EXPECT_EQ(set.records[1].name, "B");
}

TEST(FractalFileFormat, DamagedFilesAreRejectedWithAReason)
{
    const auto v1With = [](std::int32_t n, const std::string& name) {
        Bytes f;
        // A version 1 record with any N and name bytes and no NUL, so the length field can lie
        // about what follows.
        f.f64(2).f64(-2).f64(1).f64(-1).f64(0).f64(0).i32(8).f64(4).i32(0).i32(0).i32(n).text(name).i32(1);
        return f.b;
    };
    Bytes nanV1;
    v1Record(nanV1, "n", 1, std::numeric_limits<double>::quiet_NaN());
    Bytes infV1;
    v1Record(infV1, "i", 1, std::numeric_limits<double>::infinity());
    Bytes infV2;
    infV2.ext(one, 0x7fff).ext(one, expOne).ext(one, expOne).ext(one, expOne).ext(0, 0).ext(0, 0)
        .i32(8).ext(one, expTwo).i32(0).i32(0).i32(1).byte(0).i32(1).text("v2");
    Bytes unnormalV2;  // exponent set, integer bit clear
    // Significand 1 with a nonzero exponent leaves the integer bit clear. The reader rejects that
    // like an infinity.
    unnormalV2.ext(one, expOne).ext(1, expOne).ext(one, expOne).ext(one, expOne).ext(0, 0).ext(0, 0)
        .i32(8).ext(one, expTwo).i32(0).i32(0).i32(1).byte(0).i32(1).text("v2");
    Bytes garbageAfter;
    v1Record(garbageAfter, "A", 1).text("xyz");
    Bytes v2NoRecords;
    v2NoRecords.text("v2");
    Bytes v2Garbage;
    v2Record(v2Garbage, "A", 1).text("abcv2");

    struct Case {
        const char* what;
        FileBytes bytes;
        const char* reason;
    };
    // Each reason is the exact text a user sees. "Absurd N" is reported as a bad length, not as
    // cut short, so the length is judged before the bytes are looked for. Three stray bytes after
    // a record, or before the trailer, read as a second record cut short.
    const Case cases[] = {
        {"empty file", {}, "it holds no fractals"},
        {"only the trailer", v2NoRecords.b, "it holds no fractals"},
        {"one stray byte", {0x41}, "record 1 is cut short"},
        {"N of 0", v1With(0, ""), "record 1 has an impossible name length (0)"},
        {"negative N", v1With(-5, "abc"), "record 1 has an impossible name length (-5)"},
        {"absurd N", v1With(0x7fffffff, "abc"), "record 1 has an impossible name length (2147483647)"},
        {"N past the end", v1With(100, "abc"), "record 1 is cut short"},
        {"NaN bound", nanV1.b, "record 1 holds a value that is not a finite number"},
        {"infinite bound", infV1.b, "record 1 holds a value that is not a finite number"},
        {"infinite extended bound", infV2.b, "record 1 holds a value that is not a finite number"},
        {"unnormal extended value", unnormalV2.b, "record 1 holds a value that is not a finite number"},
        {"bytes after the last record", garbageAfter.b, "record 2 is cut short"},
        {"bytes before the trailer", v2Garbage.b, "record 2 is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedFractalSet set = decodeFractalSet(c.bytes);
        // A rejected file yields version 0, the reason, and no partial list.
        EXPECT_EQ(set.version, 0);
        EXPECT_EQ(set.error, c.reason);
        EXPECT_TRUE(set.records.empty());
    }
}

TEST(FractalFileFormat, EveryTruncationIsRejectedOrEndsOnARecord)
{
    for (int version : {1, 2}) {
        const FileBytes whole =
            encodeFractalSet({sampleRecord("First", 1), sampleRecord("Second one", 2)}, version);
        // End of the first record: 76 bytes fixed in version 1 or 132 in version 2, plus 6 for
        // "First" and its NUL.
        const std::size_t firstEnd = (version == 1 ? 76u : 132u) + 6u;
        for (std::size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(n) + " bytes");
            const FileBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            const DecodedFractalSet set = decodeFractalSet(cut);
            // The only prefix the test expects to decode is a whole first version 1 record (82
            // bytes), read as one record. Every version 2 prefix lacks its trailer and every other
            // cut ends mid-record, and the test expects all of these rejected.
            if (version == 1 && n == firstEnd) {
                EXPECT_EQ(set.version, 1);
                EXPECT_EQ(set.records.size(), 1u);
            } else {
                EXPECT_EQ(set.version, 0);
                EXPECT_TRUE(set.records.empty());
            }
        }
    }
}

TEST(FractalFileFormat, SaveVersionFollowsTheExtensionInAnyCase)
{
    struct Case {
        const char* typed;
        int version;
    };
    // Only a final ".frac2", in any case, selects version 2. A bare "frac2" is a name, not an
    // extension, and ".frac2.bak" ends in another extension.
    const Case cases[] = {
        {"/a/set.frac2", 2}, {"/a/set.FRAC2", 2}, {"/a/set.Frac2", 2}, {"/a/set.frac", 1},
        {"/a/set.FRAC", 1},  {"/a/set", 1},  // the dialog adds ".FRAC"
        {"frac2", 1},        {"/a/set.frac2.bak", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveVersionForPath(withDefaultFracExtension(c.typed)), c.version) << c.typed;
    EXPECT_EQ(withDefaultFracExtension("Fractal1"), "Fractal1.FRAC");
    EXPECT_EQ(withDefaultFracExtension("/a/b/deep"), "/a/b/deep.FRAC");
    // A name that already ends in ".frac2" gets nothing added.
    EXPECT_EQ(withDefaultFracExtension("/a/b/deep.frac2"), "/a/b/deep.frac2");
}

TEST_F(FractalFiles, RoundTripsBothVersions)
{
    const std::vector<FractalRecord> records = {sampleRecord("Deep zoom", 5), sampleRecord("", 9),
                                                sampleRecord("\xc3\xa9t\xc3\xa9", -1)};
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        fractalList = records;
        const auto path = dir / (version == 2 ? "set.frac2" : "set.frac");
        std::ostringstream saved;
        ASSERT_TRUE(saveFractals(path, version, saved));
        // Version 1 adds one notice after the save lines: all three records hold values a double
        // cannot keep, so it reports 3 of 3.
        EXPECT_EQ(saved.str(), "Saved fractal 0\nSaved fractal 1\nSaved fractal 2\n" +
                                   (version == 1 ? path.string() +
                                                       ": 3 of 3 fractals lost precision (rounded to double "
                                                       "in a version 1 file); a .frac2 name keeps it\n"
                                                 : ""));
        const std::string bytes = readFile(path);
        // Only the version 2 file ends in the "v2" trailer.
        EXPECT_EQ(bytes.substr(bytes.size() - 2) == "v2", version == 2);

        fractalList.clear();
        std::ostringstream loaded;
        ASSERT_TRUE(loadFractals(path, loaded)) << loaded.str();
        ASSERT_EQ(fractalList.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const FractalRecord& want = records[i];
            const FractalRecord& got = fractalList[i];
            const auto same = [&](long double g, long double w) {
                // Version 2 must come back bit for bit. Version 1 must equal each value rounded
                // through double, so -0.0 and the underflowed 1e-600 are still checked exactly.
                return version == 2 ? sameBits(g, w) : sameBits(g, static_cast<long double>(static_cast<double>(w)));
            };
            EXPECT_TRUE(same(got.xMax, want.xMax));
            EXPECT_TRUE(same(got.xMin, want.xMin));
            EXPECT_TRUE(same(got.yMax, want.yMax));
            EXPECT_TRUE(same(got.yMin, want.yMin));
            EXPECT_TRUE(same(got.cx, want.cx));
            EXPECT_TRUE(same(got.cy, want.cy));
            EXPECT_TRUE(same(got.maxSizeSquared, want.maxSizeSquared));
            EXPECT_EQ(got.type, want.type);
            EXPECT_EQ(got.maxIters, want.maxIters);
            EXPECT_EQ(got.paletteType, want.paletteType);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.id, want.id);
        }
        // Version 1 really rounds: the value 1 + 2^-63 comes back as 1.
        EXPECT_EQ(fractalList[0].xMax == 1.0L, version == 1);
        // A load appends its first record to the queue (see the load test below), so the queue is
        // cleared before the next version.
        pendingFractals.clear();
    }
}

// A version 1 save that rounds says how many records lost precision, on the
// console and the panel; one that rounds nothing, or version 2, says nothing
// more.
TEST_F(FractalFiles, RoundingToVersion1IsReported)
{
    FractalRecord exact = sampleRecord("Exact", 1);
    // Rounding every bound through double first leaves nothing a version 1 file loses.
    for (long double* v : {&exact.xMax, &exact.xMin, &exact.yMax, &exact.yMin, &exact.cx, &exact.cy})
        *v = static_cast<double>(*v);
    FractalRecord deepCx = exact;
    deepCx.cx = 0.1L;  // one field that double cannot hold
    FractalRecord tiny = exact;
    // Far below the smallest double, so a version 1 save turns it into 0 and must count the
    // record.
    tiny.yMax = 1e-4000L;  // rounds to 0
    struct Case {
        std::string name;
        std::vector<FractalRecord> records;
        int version;
        std::string notice;  // empty: none
    };
    const Case cases[] = {
        {"fits.frac", {exact, exact}, 1, ""},
        {"one.frac", {exact, deepCx, exact}, 1, "1 of 3 fractals"},
        {"two.FRAC", {deepCx, tiny}, 1, "2 of 2 fractals"},
        {"single.frac", {deepCx}, 1, "1 of 1 fractal"},
        {"kept.frac2", {deepCx, tiny}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fractalList = c.records;
        const auto path = dir / c.name;
        std::ostringstream console;
        ASSERT_TRUE(saveFractals(path, c.version, console));
        std::string want;
        for (std::size_t i = 0; i < c.records.size(); ++i)
            want += "Saved fractal " + std::to_string(i) + "\n";
        const std::string notice = path.string() + ": " + c.notice +
                                   " lost precision (rounded to double in a version 1 file); a .frac2 "
                                   "name keeps it";
        EXPECT_EQ(console.str(), want + (c.notice.empty() ? "" : notice + "\n"));
        EXPECT_EQ(shown(), c.notice.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{notice});
    }
}

TEST_F(FractalFiles, LoadReplacesTheListAndShowsRecordZero)
{
    someList();
    Bytes file;
    v2Record(file, "Deep", 42);
    v2Record(file, "Second", 43);
    file.text("v2");
    testsupport::writeFileBytes(dir / "set.frac2", file.b);

    std::ostringstream console;
    ASSERT_TRUE(loadFractals(dir / "set.frac2", console));
    ASSERT_EQ(fractalList.size(), 2u);
    EXPECT_EQ(currentFractal, 0);
    // Loading applies record 0 to the view: viewXMax takes its 1 + 2^-63 exactly, and the palette
    // takes its 2.
    EXPECT_TRUE(sameBits(viewXMax, onePlusUlp())) << "record 0 is applied";
    EXPECT_EQ(paletteType, 2);
    // Queued behind what was already waiting.
    ASSERT_EQ(pendingFractals.size(), 2u);
    EXPECT_EQ(pendingFractals[0].name, "Old B");
    EXPECT_EQ(pendingFractals[1].name, "Deep");
    EXPECT_EQ(liveFractal.id, 42);
    // One frame is added for the applied record, on top of the 3 outstanding.
    EXPECT_EQ(framesOutstanding, 4);
    const auto out = testsupport::lines(console.str());
    // One "Loaded v2 fractal" per record, a line describing the applied record, then the count
    // line, spaced as it stands.
    ASSERT_EQ(out.size(), 4u) << console.str();
    EXPECT_EQ(out[0], "Loaded v2 fractal");
    EXPECT_EQ(out[1], "Loaded v2 fractal");
    EXPECT_EQ(out[2].rfind("Deep Z-range:(-2.000000, -1.000000)-(1.000000, 1.000000)", 0), 0u) << out[2];
    EXPECT_EQ(out[3], "Loaded  2 fractals.");
}

TEST_F(FractalFiles, FailedLoadChangesNothing)
{
    Bytes damaged;
    v1Record(damaged, "A", 1).text("xyz");
    testsupport::writeFileBytes(dir / "damaged.frac", damaged.b);
    testsupport::writeFileBytes(dir / "empty.frac", {});
    // A named pipe in the folder, which the loader must refuse as not a plain file.
    ASSERT_EQ(mkfifo((dir / "pipe.frac").c_str(), 0600), 0);

    // The line scripts look for, then why on a line of its own.
    struct Case {
        std::filesystem::path path;
        std::string why;
    };
    const Case cases[] = {
        {dir / "missing.frac", (dir / "missing.frac").string() + ": No such file or directory"},
        {dir, dir.string() + ": not a plain file"},
        {dir / "pipe.frac", (dir / "pipe.frac").string() + ": not a plain file"},
        {"", "no file name was given"},
        {dir / "damaged.frac", (dir / "damaged.frac").string() + ": record 2 is cut short"},
        {dir / "empty.frac", (dir / "empty.frac").string() + ": it holds no fractals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        someList();
        std::ostringstream console;
        EXPECT_FALSE(loadFractals(c.path, console));
        // The console gets the fixed first line, then the reason on its own line. The panel gets
        // both joined by ": ".
        EXPECT_EQ(console.str(),
                  "Could not read from disk\n" + c.why + ". The fractal list is unchanged.\n");
        EXPECT_EQ(shown(), std::vector<std::string>{"Could not read from disk: " + c.why +
                                                    ". The fractal list is unchanged."});
        // Checked after each case, so no failure clears, replaces or queues anything.
        expectUntouched();
    }
}

TEST_F(FractalFiles, SaveReplacesAFileWhole)
{
    const auto path = dir / "set.frac";
    fractalList = {sampleRecord("A long name to make the file bigger", 1), sampleRecord("B", 2)};
    std::ostringstream console;
    ASSERT_TRUE(saveFractals(path, 1, console));
    fractalList = {sampleRecord("C", 3)};
    ASSERT_TRUE(saveFractals(path, 1, console));
    // The second save holds one record of 76 + 2 bytes. The larger earlier file left no tail
    // behind, so the file was replaced, not overwritten in place.
    EXPECT_EQ(readFile(path).size(), 76u + 2u);
    // The folder holds only the saved file, so no temporary file was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no file left beside it";
}

TEST_F(FractalFiles, FailedSaveKeepsTheOldFile)
{
    const auto path = dir / "set.frac2";
    fractalList = {sampleRecord("Kept", 1)};
    std::ostringstream console;
    ASSERT_TRUE(saveFractals(path, 2, console));
    const std::string before = readFile(path);

    // A failure prints the line scripts look for, then why.
    struct Case {
        std::filesystem::path path;
        int version;
        std::vector<FractalRecord> records;
        std::string why;
    };
    FractalRecord huge = sampleRecord("Huge", 1);
    // 2^16000 is far past the double range but fits an x87 value. A version 1 save must refuse it,
    // while the .frac2 save at the end accepts it.
    huge.cx = std::ldexp(1.0L, 16000);
    const auto missing = dir / "no such folder" / "x.frac";
    ASSERT_EQ(mkfifo((dir / "pipe.frac").c_str(), 0600), 0);
    // The value and name-length failures carry no path and no "nothing was saved": they are found
    // before any file is made, as the checks after the loop confirm.
    const Case cases[] = {
        {dir / "pipe.frac", 1, {sampleRecord("A", 1)},
         (dir / "pipe.frac").string() + ": not a plain file; nothing was saved"},
        {missing, 1, {sampleRecord("A", 1)}, missing.string() + ": No such file or directory; nothing was saved"},
        {dir / "huge.frac", 1, {huge},
         "fractal 0 holds a value too large for a version 1 file (save it as .frac2)"},
        {dir / "long.frac", 1, {sampleRecord(std::string(maxStoredNameLength + 1, 'n'), 1)},
         "the name of fractal 0 is too long"},
        {dir, 2, {sampleRecord("Lost", 2)}, dir.string() + ": Is a directory; nothing was saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fractalList = c.records;
        console.str("");
        EXPECT_FALSE(saveFractals(c.path, c.version, console));
        EXPECT_EQ(console.str(), "Could not write to disk\n" + c.why + "\n");
        EXPECT_EQ(shown(), std::vector<std::string>{"Could not write to disk: " + c.why});
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "huge.frac"));
    EXPECT_FALSE(std::filesystem::exists(dir / "long.frac"));
    // Every failed save left the earlier .frac2 file byte for byte as it was.
    EXPECT_EQ(readFile(path), before);
    fractalList = {huge};
    EXPECT_TRUE(saveFractals(dir / "huge.frac2", 2, console));
}

// A user who may write the file but not its folder still saves, straight
// into the file, and the console and the message panel say so. A write
// that fails there leaves the old file as it was: here a set of 120 records
// (about 10 KB) over an 84-byte file, under a file-size limit of 8 KB. As
// root every permission is granted, so the saving child takes another user.
TEST_F(FractalFiles, AFolderTheUserMayNotWriteIsSavedInPlaceAndNeverLost)
{
    const auto folder = dir / "ro";
    std::filesystem::create_directories(folder);
    const auto path = folder / "mine.frac";
    fractalList = {sampleRecord("Old one", 1)};
    std::ostringstream ignored;
    ASSERT_TRUE(saveFractals(path, 1, ignored));
    shown();
    const std::string old = readFile(path);
    // 76 bytes plus "Old one" and its NUL (8).
    ASSERT_EQ(old.size(), 84u);
    // Only when running as root is the file handed to another owner, since there the child drops
    // its privileges before saving.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    // Read and execute only: the folder can be entered and the file written, but no new file can
    // be made beside it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    fractalList.clear();
    // Names like "Zoom 1000" make N = 10, so each record is 86 bytes and the set is 10320 bytes,
    // past the 8192-byte limit set below.
    for (int i = 0; i < 120; ++i)
        fractalList.push_back(sampleRecord("Zoom " + std::to_string(1000 + i), i));

    const std::string failure = path.string() + ": File too large; nothing was saved, the old file is unchanged";
    // The file-size limit and the dropped privileges apply only inside the lambda. Its return
    // value is 0 on success, and 10 to 13 tell which step failed.
    const int tooLarge = testsupport::inChild([&] {
        const rlimit limit{8192, 8192};
        // Past the RLIMIT_FSIZE limit a write fails with "File too large". The partial in-place
        // write must still leave the old 84 bytes in place.
        if (!testsupport::becomeUnprivileged() || setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        std::ostringstream console;
        if (saveFractals(path, 1, console) || console.str() != "Could not write to disk\n" + failure + "\n")
            return 11;
        return shown() == std::vector<std::string>{"Could not write to disk: " + failure} ? 0 : 12;
    });
    EXPECT_EQ(tooLarge, 0);
    EXPECT_TRUE(readFile(path) == old) << "the old file is byte-identical";

    const std::string note = "Saved directly into the file: no temporary file can be made in " +
                             folder.string() + ": Permission denied";
    const int saved = testsupport::inChild([&] {
        if (!testsupport::becomeUnprivileged())
            return 10;
        std::ostringstream console;
        if (!saveFractals(path, 1, console))
            return 11;
        const auto out = testsupport::lines(console.str());
        // 120 save lines (indices 0 to 119), the in-place note at 120, and one last line at 121
        // that the panel must repeat after the note.
        if (out.size() != 122 || out[119] != "Saved fractal 119" || out[120] != note)
            return 12;
        const std::vector<std::string> panel = shown();
        return panel.size() == 2 && panel[0] == note && panel[1] == out[121] ? 0 : 13;
    });
    EXPECT_EQ(saved, 0);
    // The in-place save, without the size limit, holds all 120 records of 86 bytes.
    EXPECT_EQ(readFile(path).size(), 120u * (76u + 10u));
    // Gives write access back so TearDown's remove_all can delete the file inside.
    chmod(folder.c_str(), 0755);
}

// A file capability: any change of content makes the system drop it, and
// only a privileged user may set it again. An ordinary user's save in place
// (the file has a second name) is told that it was lost.
TEST_F(FractalFiles, AnInPlaceSaveNamesTheAttributeTheWriteRemoved)
{
    const auto path = dir / "capable.frac2";
    fractalList = {sampleRecord("Old one", 1)};
    std::ostringstream ignored;
    ASSERT_TRUE(saveFractals(path, 2, ignored));
    // The second name counts in the note below as "2 names". It also means the save cannot simply
    // replace the file.
    std::filesystem::create_hard_link(path, dir / "second name.frac2");
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file a capability";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    const unsigned char capability[20] = {0, 0, 0, 0x02, 0x01};  // version 2, permitted: chown
    // Some filesystems keep no such attribute; the test is skipped there rather than failed.
    if (setxattr(path.c_str(), "security.capability", capability, sizeof capability, 0) != 0)
        GTEST_SKIP() << dir << " keeps no file capabilities: " << std::strerror(errno);
    // Clears the lines the first save posted, so the child's panel holds only the note.
    shown();

    const std::string note = "Saved directly into the file: " + path.string() +
                             " has 2 names (hard links); the write removed the attribute "
                             "security.capability from the file";
    const int saved = testsupport::inChild([&] {
        if (!testsupport::becomeUnprivileged())
            return 10;
        std::ostringstream console;
        if (!saveFractals(path, 2, console))
            return 11;
        // The single save line, then the note naming both the link count and the attribute the
        // write removed.
        if (console.str() != "Saved fractal 0\n" + note + "\n")
            return 12;
        return shown() == std::vector<std::string>{note} ? 0 : 13;
    });
    EXPECT_EQ(saved, 0);
}
