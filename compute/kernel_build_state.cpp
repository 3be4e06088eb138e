/*
 * Each call holds one mutex over three request numbers and two flags. request raises newest, take
 * copies it into taken, and finish records ended and the refusal. Readiness holds only while ended
 * equals newest.
 */
#include "compute/kernel_build_state.h"

std::uint64_t KernelBuildState::request()
{
    std::lock_guard<std::mutex> lock(mutex);
    return ++newest;
}

std::uint64_t KernelBuildState::take()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Requests start at 1, so 0 never names a real request.
    if (taken == newest)
        return 0;
    taken = newest;
    return taken;
}

void KernelBuildState::finish(std::uint64_t served, bool built)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A build of an older request leaves ended below newest, so the kernels stay not ready.
    ended = served;
    refused = !built;
    refusalReported = false;
}

bool KernelBuildState::kernelsReady() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return newest != 0 && ended == newest && !refused;
}

bool KernelBuildState::rebuildRequested() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return taken != newest;
}

bool KernelBuildState::takeRefusal()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (newest == 0 || ended != newest || !refused || refusalReported)
        return false;
    refusalReported = true;
    return true;
}

void KernelBuildState::reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    newest = taken = ended = 0;
    refused = refusalReported = false;
}
