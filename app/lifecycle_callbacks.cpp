#include "app/lifecycle_callbacks.h"

#include <cstdio>

#include "app/state.h"

void windowCloseCallback(GLFWwindow*)
{
    stopCompute = true;
    quitRequested = true;
}

void errorCallback(int, const char* description)
{
    std::fprintf(stderr, "Error: %s\n", description ? description : "");
    std::fflush(stderr);
}
