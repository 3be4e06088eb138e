// Where the kernel builds stand: the newest build request, the request the
// latest build took, and the request whose build ended last with whether
// the device's compiler refused it. All of it under one lock, so that
// "ready" is always read from one consistent state, never from the end of
// one build mixed with the start of the next request.
//
// Requests are numbered from 1 on the main thread; the OpenCL thread takes
// the newest one before it reads the settings, so a build serves every
// request made before it took its number.
#pragma once
#include <cstdint>
#include <mutex>

class KernelBuildState {
public:
    // Main thread: a new request, returned. The kernels are not ready from
    // here on until a build that took it ends well.
    std::uint64_t request();

    // OpenCL thread, before it reads the settings of a build: the newest
    // request, now taken; 0 when every request has been taken.
    std::uint64_t take();

    // OpenCL thread: the build that took `served` ended; `built` is false
    // when the compiler refused it (nothing of it is left).
    void finish(std::uint64_t served, bool built);

    // Kernels exist for the newest request: its build ended and was not
    // refused. False before the first request.
    bool kernelsReady() const;

    // A request waits for a build to take it.
    bool rebuildRequested() const;

    // Main thread: true, once, when the build of the newest request was
    // refused. A refused build that a newer request has overtaken is not
    // reported: that request builds again.
    bool takeRefusal();

    // Forgets every request and build (tests, with no build running).
    void reset();

private:
    mutable std::mutex mutex;
    std::uint64_t newest = 0;     // the latest request
    std::uint64_t taken = 0;      // the request the latest build took
    std::uint64_t ended = 0;      // the request whose build ended last
    bool refused = false;         // that build was refused
    bool refusalReported = false; // takeRefusal has told of it
};
