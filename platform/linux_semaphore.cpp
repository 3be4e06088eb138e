/*
 * Wraps a POSIX unnamed semaphore behind a pointer, so the header needs no system types; failing
 * calls throw std::system_error with errno.
 */
#include "platform/semaphore.h"

#include <cerrno>
#include <semaphore.h>
#include <system_error>

namespace platform {

namespace {

// Reads errno itself, so call it right after the failing call.
[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

struct Semaphore::Native {
    sem_t sem;
};

Semaphore::Semaphore(unsigned initial) : native(std::make_unique<Native>())
{
    if (sem_init(&native->sem, 0, initial) != 0)
        fail("sem_init");
}

Semaphore::~Semaphore()
{
    sem_destroy(&native->sem);
}

void Semaphore::acquire()
{
    // EINTR, a signal ending the sleep, just sleeps again.
    while (sem_wait(&native->sem) != 0)
        if (errno != EINTR)
            fail("sem_wait");
}

bool Semaphore::try_acquire()
{
    while (sem_trywait(&native->sem) != 0) {
        if (errno == EAGAIN)
            return false;
        if (errno != EINTR)
            fail("sem_trywait");
    }
    return true;
}

void Semaphore::release(std::ptrdiff_t count)
{
    // A failing post throws with the earlier tokens already given.
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (sem_post(&native->sem) != 0)
            fail("sem_post");
}

}  // namespace platform
