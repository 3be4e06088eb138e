/*
 * Builds openCLState.devices from the loaded OpenCL library. Every platform is asked for its CPU,
 * GPU and accelerator devices. Each device becomes a record holding its id, platform, type, a
 * "name:version" label, and whether its extension list names double support and OpenGL sharing.
 * probeOpenCL and listOpenCLDevices share one path: each stores the loaded api in openCLState
 * before enumerating, and they differ only in whether the listing is printed. The three sharing
 * tests stack on one another: offered asks the GLSL switch and the device record, selectable adds
 * the CPU choice, and available adds the allowance.
 */
#include "compute/opencl_devices.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "compute/compute_state.h"
#include "compute/opencl_state.h"

namespace {

// A text query: size first, then the value into size + 1 zeroed bytes. A
// failed or empty size query gives an empty text.
template <typename Query>
std::string queryText(Query query)
{
    size_t size = 0;
    if (query(0, nullptr, &size) != CL_SUCCESS)
        size = 0;
    if (size == 0)
        return {};
    // The one extra zeroed byte ends the text even when the returned value carries no terminator.
    // The string stops at the first zero byte, so a value of size 5 gives at most 5 characters.
    std::vector<char> buffer(size + 1, '\0');
    query(size, buffer.data(), nullptr);
    return std::string(buffer.data());
}

std::string deviceText(const platform::OpenCLApi& cl, cl_device_id device, cl_device_info what)
{
    return queryText([&](size_t size, void* value, size_t* sizeRet) {
        return cl.GetDeviceInfo(device, what, size, value, sizeRet);
    });
}

std::string withoutLeadingBlanks(const std::string& text)
{
    // Only spaces are stripped, and only from the front: "  A:B" becomes "A:B", and a text of
    // spaces alone becomes empty.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

void printDevice(size_t number, const std::string& platformName, const std::string& version,
                 const std::string& name, std::uint64_t memory, const OpenCLDeviceRecord& record)
{
    // The number follows "Device ID: " directly, and the platform name follows the number with no
    // separator. Memory is shifted down 20 bits into whole mebibytes, rounding down: 4294967296
    // bytes print 4096, and 1572863 print 1.
    std::cout << " Device ID: " << number << platformName << " Version " << version << " " << name
              << " RAM: " << (memory >> 20) << " MB, Double Precision: "
              << (record.hasDouble ? "Yes" : "No") << std::endl;
    std::cout << "OpenGL interop: " << (record.glSharing ? "Yes" : "No") << std::endl;
}

void enumeratePlatform(const platform::OpenCLApi& cl, cl_platform_id platformId, bool print)
{
    const std::string platformName = queryText([&](size_t size, void* value, size_t* sizeRet) {
        return cl.GetPlatformInfo(platformId, CL_PLATFORM_NAME, size, value, sizeRet);
    });

    const cl_device_type wanted = CL_DEVICE_TYPE_CPU | CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_ACCELERATOR;
    cl_uint count = 0;
    // A failed count query is taken as no devices, so the platform adds nothing to the list.
    if (cl.GetDeviceIDs(platformId, wanted, 0, nullptr, &count) != CL_SUCCESS)
        count = 0;
    std::vector<cl_device_id> ids(count, nullptr);
    if (count != 0)
        cl.GetDeviceIDs(platformId, wanted, count, ids.data(), nullptr);

    for (cl_device_id id : ids) {
        const std::string name = deviceText(cl, id, CL_DEVICE_NAME);
        const std::string extensions = deviceText(cl, id, CL_DEVICE_EXTENSIONS);
        const std::string version = deviceText(cl, id, CL_DEVICE_VERSION);
        cl_ulong memory = 0;
        cl.GetDeviceInfo(id, CL_DEVICE_GLOBAL_MEM_SIZE, sizeof memory, &memory, nullptr);
        cl_device_type type = 0;
        cl.GetDeviceInfo(id, CL_DEVICE_TYPE, sizeof type, &type, nullptr);

        OpenCLDeviceRecord record;
        record.id = id;
        // Both tests are substring searches over the whole extension text, so any extension name
        // containing "cl_khr_fp64" also counts.
        record.hasDouble = extensions.find("cl_khr_fp64") != std::string::npos;
        record.glSharing = extensions.find("cl_khr_gl_sharing") != std::string::npos;
        record.name = withoutLeadingBlanks(name + ":" + version);
        record.platform = platformId;
        record.type = type;
        openCLState.devices.push_back(record);
        // The number passed is the list size after the push, so devices count from 1 across all
        // platforms rather than per platform: after three devices on a first platform, the next
        // platform's first device is 4.
        if (print)
            printDevice(openCLState.devices.size(), platformName, version, name, memory, record);
    }
    // One empty line per platform, written whether or not print is set and even when the platform
    // has no devices.
    std::cout << std::endl;
}

void loadAndEnumerate(const char* libraryName, bool print)
{
    const platform::OpenCLApi* api = platform::loadOpenCL(libraryName);
    if (!api)
        return;
    openCLState.api = api;
    enumerateCLDevices(print);
}

}  // namespace

void enumerateCLDevices(bool print)
{
    // The list is emptied first, so a missing library, a failed platform query or zero platforms
    // each leave an empty list.
    openCLState.devices.clear();
    const platform::OpenCLApi* cl = openCLState.api;
    if (!cl)
        return;
    cl_uint count = 0;
    if (cl->GetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        return;
    std::vector<cl_platform_id> platforms(count, nullptr);
    cl->GetPlatformIDs(count, platforms.data(), nullptr);
    for (cl_platform_id p : platforms)
        enumeratePlatform(*cl, p, print);
}

void probeOpenCL(const char* libraryName)
{
    loadAndEnumerate(libraryName, false);
}

void listOpenCLDevices(const char* libraryName)
{
    loadAndEnumerate(libraryName, true);
}

bool sharingOffered(std::int64_t deviceIndex)
{
    if (!useGL2)
        return false;
    // A device index outside the list has no sharing to offer.
    const OpenCLDeviceRecord* device = listedDevice(deviceIndex);
    return device && device->glSharing;
}

bool sharingSelectable()
{
    return !cpuMode && sharingOffered(clDeviceIndex);
}

bool interopAvailable()
{
    return sharingSelectable() && interopAllowed;
}
