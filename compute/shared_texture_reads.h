// Which shared textures OpenGL may still be reading. The frame drawing
// marks a texture before it draws from it and clears the mark once OpenGL
// has finished with it; the OpenCL frame run waits for the mark to clear
// before it hands that texture to the device. Frames run on threads without
// an OpenGL context (the dispatcher, or a synchronous frame's own thread),
// so they cannot finish OpenGL's work themselves.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>

class SharedTextureReads {
public:
    // Main thread: OpenGL is about to read texture `index`.
    void beginDraw(std::size_t index);
    // Main thread, after glFinish: OpenGL no longer reads it.
    void endDraw(std::size_t index);
    // Any thread: returns once OpenGL no longer reads texture `index`.
    void waitUntilNoLongerRead(std::size_t index);
    bool drawing(std::size_t index) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::set<std::size_t> drawing_;
};
