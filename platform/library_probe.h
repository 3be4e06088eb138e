// Shared libraries by name: whether one can be loaded, and loading one to
// look up its symbols.
#pragma once

namespace platform {

// The OpenCL ICD loader's name on this platform.
inline constexpr const char* openCLLibraryName = "libOpenCL.so.1";

// True when the named library can be loaded; it is unloaded again at once.
bool probeLibrary(const char* name);

// Loads a library and keeps it loaded; null on failure.
void* openLibrary(const char* name);
void* librarySymbol(void* library, const char* symbol);
void closeLibrary(void* library);

// Text of the last loader failure on this thread ("" when none).
const char* lastLibraryError();

}  // namespace platform
