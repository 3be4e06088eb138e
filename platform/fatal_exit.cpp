/*
 * Flushes the C++ and C output streams first, because _Exit runs no destructors or exit handlers.
 */
#include "platform/fatal_exit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace platform {

void fatalExit(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace platform
