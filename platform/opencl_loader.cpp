/*
 * Loads an OpenCL library by name and fills a table of its entry points. A table is kept per
 * library name in a process-wide map, so later loads of that name reuse it. A library missing any
 * entry point is closed and yields null.
 */
#include "platform/opencl_loader.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

namespace {

template <typename F>
bool resolve(void* library, const char* symbol, F& target)
{
    // A missing symbol leaves the pointer null, which is the failure signal.
    target = reinterpret_cast<F>(librarySymbol(library, symbol));
    return target != nullptr;
}

std::unique_ptr<OpenCLApi> resolveAll(void* library)
{
    auto api = std::make_unique<OpenCLApi>();
    bool ok = true;
// resolve comes first in the &&, so every name is looked up even after one fails; ok stays false
// once any is missing.
#define ZENTROP_CL(name) ok = resolve(library, "cl" #name, api->name) && ok
    ZENTROP_CL(GetPlatformIDs);
    ZENTROP_CL(GetPlatformInfo);
    ZENTROP_CL(GetDeviceIDs);
    ZENTROP_CL(GetDeviceInfo);
    ZENTROP_CL(CreateContext);
    ZENTROP_CL(CreateCommandQueue);
    ZENTROP_CL(CreateProgramWithSource);
    ZENTROP_CL(BuildProgram);
    ZENTROP_CL(GetProgramBuildInfo);
    ZENTROP_CL(CreateKernel);
    ZENTROP_CL(GetKernelWorkGroupInfo);
    ZENTROP_CL(CreateBuffer);
    ZENTROP_CL(CreateFromGLTexture2D);
    ZENTROP_CL(EnqueueAcquireGLObjects);
    ZENTROP_CL(EnqueueReleaseGLObjects);
    ZENTROP_CL(SetKernelArg);
    ZENTROP_CL(EnqueueNDRangeKernel);
    ZENTROP_CL(EnqueueReadBuffer);
    ZENTROP_CL(Flush);
    ZENTROP_CL(Finish);
    ZENTROP_CL(ReleaseMemObject);
    ZENTROP_CL(ReleaseKernel);
    ZENTROP_CL(ReleaseProgram);
    ZENTROP_CL(ReleaseCommandQueue);
    ZENTROP_CL(ReleaseContext);
#undef ZENTROP_CL
    if (!ok)
        return nullptr;
    return api;
}

}  // namespace

const OpenCLApi* loadOpenCL(const char* libraryName)
{
    // Tables stay for the whole run: OpenCL objects are released at exit
    // through them.
    static std::map<std::string, std::unique_ptr<OpenCLApi>>* loaded =
        new std::map<std::string, std::unique_ptr<OpenCLApi>>();
    // A null name is refused before the map is touched; a failed load is not cached, so the same
    // name is tried again next time.
    if (!libraryName)
        return nullptr;
    if (auto it = loaded->find(libraryName); it != loaded->end())
        return it->second.get();
    void* library = openLibrary(libraryName);
    if (!library)
        return nullptr;
    std::unique_ptr<OpenCLApi> api = resolveAll(library);
    if (!api) {
        closeLibrary(library);
        return nullptr;
    }
    const OpenCLApi* table = api.get();
    loaded->emplace(libraryName, std::move(api));
    return table;
}

}  // namespace platform
