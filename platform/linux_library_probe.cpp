/*
 * Loads shared libraries through dlopen, and keeps per thread the loader's message from the last
 * failed open for lastLibraryError (empty until one fails, and not cleared by a later success);
 * probeLibrary opens and closes at once to test loading.
 */
#include "platform/library_probe.h"

#include <dlfcn.h>

namespace platform {

namespace {
thread_local const char* lastError = "";
}

void* openLibrary(const char* name)
{
    // RTLD_NOW resolves every symbol while opening, so a library with an unresolvable symbol fails
    // here rather than at a later call.
    void* h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        lastError = e ? e : "unknown loader error";
    }
    return h;
}

bool probeLibrary(const char* name)
{
    void* h = openLibrary(name);
    if (!h)
        return false;
    ::dlclose(h);
    return true;
}

void* librarySymbol(void* library, const char* symbol)
{
    return library ? ::dlsym(library, symbol) : nullptr;
}

void closeLibrary(void* library)
{
    if (library)
        ::dlclose(library);
}

const char* lastLibraryError() { return lastError; }

}  // namespace platform
