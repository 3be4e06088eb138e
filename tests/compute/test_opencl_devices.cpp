// OpenCL device enumeration and the device listing: scripted platforms for
// the exact texts, the real PoCL device for the library path, and the
// sharing test.
#include <gtest/gtest.h>

#include <regex>

#include "app/state.h"
#include "compute/opencl_devices.h"
#include "opencl_fake_api.h"

namespace {

// Device memory in the scripted platforms is given in these units; the listing divides by it and
// drops the remainder, so MiB - 1 shows as 0 MB and 3 * MiB + 5 as 3 MB.
constexpr cl_ulong MiB = 1024 * 1024;

// Each test runs against the scripted function table and an empty scripted world. TearDown puts
// the saved table back and clears the device list, so later tests, including those on the real
// loader, start with no devices.
class OpenCLDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedApi = openCLState.api;
        openCLState.api = &fakecl::api;
        fakecl::world = {};
    }
    void TearDown() override
    {
        openCLState.api = savedApi;
        openCLState.devices.clear();
        fakecl::world = {};
    }
    // Returns everything enumerateCLDevices printed. With print false it runs in quiet mode, which
    // still rebuilds the device list.
    static std::string enumerate(bool print)
    {
        testing::internal::CaptureStdout();
        enumerateCLDevices(print);
        return testing::internal::GetCapturedStdout();
    }
    const platform::OpenCLApi* savedApi = nullptr;
};

TEST_F(OpenCLDevices, ListingNumbersDevicesAcrossPlatformsFromOne)
{
    // Three platforms: one with two devices, one with an empty name, and one with no devices. Each
    // device is given as name, version, extension string, memory and, for two of them, a device
    // type.
    fakecl::world.platforms = {
        {"Alpha",
         {{"   Gfx", "OpenCL 1.2", "cl_khr_icd cl_khr_fp64 cl_khr_gl_sharing", 4096 * MiB},
          {"Cpu", "OpenCL 3.0 ", "cl_khr_fp64xyz", MiB - 1, CL_DEVICE_TYPE_CPU}}},
        {"", {{"Acc", "OpenCL 1.1", "cl_khr_gl_sharin", 3 * MiB + 5, CL_DEVICE_TYPE_ACCELERATOR}}},
        {"Empty", {}},
    };
    const std::string out = enumerate(true);
    // Device IDs run on across platforms, so the accelerator is number 3. The platform name
    // follows the ID with no space, and the listed name keeps its leading spaces. Double precision
    // is a substring test, so "cl_khr_fp64xyz" counts, while "cl_khr_gl_sharin" does not count as
    // sharing. Every platform, the empty one included, ends with one blank line.
    EXPECT_EQ(out,
              " Device ID: 1Alpha Version OpenCL 1.2    Gfx RAM: 4096 MB, Double Precision: Yes\n"
              "OpenGL interop: Yes\n"
              " Device ID: 2Alpha Version OpenCL 3.0  Cpu RAM: 0 MB, Double Precision: Yes\n"
              "OpenGL interop: No\n"
              "\n"
              " Device ID: 3 Version OpenCL 1.1 Acc RAM: 3 MB, Double Precision: No\n"
              "OpenGL interop: No\n"
              "\n"
              "\n");

    // Stored names drop the leading spaces and join name and version with a colon. A trailing
    // space in the version is kept, as in "OpenCL 3.0 ".
    const auto& d = openCLState.devices;
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, "Gfx:OpenCL 1.2");
    EXPECT_EQ(d[1].name, "Cpu:OpenCL 3.0 ");
    EXPECT_EQ(d[2].name, "Acc:OpenCL 1.1");
    EXPECT_TRUE(d[0].hasDouble && d[0].glSharing);
    EXPECT_TRUE(d[1].hasDouble);
    EXPECT_FALSE(d[1].glSharing || d[2].hasDouble || d[2].glSharing);
    // Devices of one platform share its handle.
    EXPECT_EQ(d[0].platform, d[1].platform);
    EXPECT_NE(d[1].platform, d[2].platform);
    EXPECT_EQ(d[1].type, cl_device_type(CL_DEVICE_TYPE_CPU));
    EXPECT_EQ(d[2].type, cl_device_type(CL_DEVICE_TYPE_ACCELERATOR));
}

TEST_F(OpenCLDevices, QuietEnumerationWritesOnlyOneEmptyLinePerPlatformAndRebuildsTheList)
{
    fakecl::world.platforms = {{"A", {{"One", "V", "", MiB}}}, {"B", {}}};
    // Quiet mode prints one newline per platform. The second run still ends with one device, not
    // two, so the list is rebuilt rather than appended to.
    EXPECT_EQ(enumerate(false), "\n\n");
    EXPECT_EQ(enumerate(false), "\n\n");
    EXPECT_EQ(openCLState.devices.size(), 1u);
}

TEST_F(OpenCLDevices, BlankNamesAndNoPlatforms)
{
    // A name made only of spaces becomes empty, which leaves the bare colon.
    fakecl::world.platforms = {{"P", {{"   ", "", "", 0}, {"\tTab", "1", "", 0}}}};
    enumerate(false);
    ASSERT_EQ(openCLState.devices.size(), 2u);
    EXPECT_EQ(openCLState.devices[0].name, ":");  // blanks, colon, empty version
    EXPECT_EQ(openCLState.devices[1].name, "\tTab:1");  // only spaces are removed

    // With no platforms nothing is printed, not even a newline, and the list is emptied.
    fakecl::world.platforms.clear();
    EXPECT_EQ(enumerate(true), "");
    EXPECT_TRUE(openCLState.devices.empty());
}

TEST_F(OpenCLDevices, InteropAvailableNeedsDeviceGLSLSharingAndPermission)
{
    // Only record 0 is marked for sharing, so only index 0 can pass.
    openCLState.devices = {{nullptr, "shares", false, true}, {nullptr, "plain", true, false}};
    struct Case {
        bool cpu, gl2, allowed;
        std::int64_t index;
        bool expected;
    };
    // Interop needs every condition at once: device mode, GL2, permission and an index inside the
    // list that names a sharing device. Index 2 is past the end and -1 means none.
    const Case cases[] = {
        {false, true, true, 0, true},   {false, true, false, 0, false}, {true, true, true, 0, false},
        {false, false, true, 0, false}, {false, true, true, 1, false},  {false, true, true, 2, false},
        {false, true, true, -1, false},
    };
    for (const Case& c : cases) {
        cpuMode = c.cpu;
        useGL2 = c.gl2;
        interopAllowed = c.allowed;
        clDeviceIndex = c.index;
        EXPECT_EQ(interopAvailable(), c.expected)
            << c.cpu << c.gl2 << c.allowed << " index " << c.index;
    }
    // Puts back the globals that later tests expect.
    cpuMode = false;
    useGL2 = true;
    interopAllowed = true;
    clDeviceIndex = -1;
}

// ---- The real library: the ICD loader with PoCL ------------------------------

TEST(OpenCLLibrary, AMissingLibraryLeavesTheListAndPrintsNothing)
{
    // The library name cannot be loaded. Probing and listing then print nothing, leave the
    // existing list and the function table as they were, and loadOpenCL returns nullptr.
    const platform::OpenCLApi* savedApi = openCLState.api;
    openCLState.devices = {{nullptr, "kept"}};
    testing::internal::CaptureStdout();
    probeOpenCL("libOpenCL-not-installed.so.9");
    listOpenCLDevices("libOpenCL-not-installed.so.9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(openCLState.devices.size(), 1u);
    EXPECT_EQ(openCLState.devices[0].name, "kept");
    EXPECT_EQ(openCLState.api, savedApi);
    EXPECT_EQ(platform::loadOpenCL("libOpenCL-not-installed.so.9"), nullptr);
    openCLState.devices.clear();
}

TEST(OpenCLLibrary, PoclDeviceIsFoundAndListed)
{
    testing::internal::CaptureStdout();
    // Needs the ICD loader and PoCL to be installed.
    probeOpenCL();
    const std::string quiet = testing::internal::GetCapturedStdout();
    ASSERT_NE(openCLState.api, nullptr) << "the OpenCL ICD loader must be installed";
    // Loading the default library again gives the table the probe stored.
    EXPECT_EQ(platform::loadOpenCL(), openCLState.api);
    ASSERT_FALSE(openCLState.devices.empty()) << "PoCL must provide a device";
    // The quiet probe prints only newlines, one per platform.
    EXPECT_TRUE(std::regex_match(quiet, std::regex("\n+")));

    const OpenCLDeviceRecord& first = openCLState.devices[0];
    EXPECT_NE(first.id, nullptr);
    EXPECT_NE(first.platform, nullptr);
    EXPECT_NE(first.name.find(":OpenCL "), std::string::npos) << first.name;
    // The stored name has had its leading spaces removed.
    EXPECT_NE(first.name.front(), ' ');

    testing::internal::CaptureStdout();
    listOpenCLDevices();
    const std::string listing = testing::internal::GetCapturedStdout();
    // The listing numbers the first device 1 and prints the platform name right after the number.
    EXPECT_TRUE(std::regex_search(
        listing, std::regex("^ Device ID: 1Portable Computing Language Version OpenCL [^\n]* RAM: "
                            "[0-9]+ MB, Double Precision: (Yes|No)\nOpenGL interop: (Yes|No)\n")))
        << listing;
    openCLState.devices.clear();
}

}  // namespace
