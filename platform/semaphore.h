// A counting semaphore over the system's own: a taker that has to sleep is
// registered before the count is looked at again, so a release can never
// pass it by while a token is free. Any thread may take and give.
#pragma once
#include <cstddef>
#include <memory>

namespace platform {

class Semaphore {
public:
    explicit Semaphore(unsigned initial = 0);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one token, sleeping until one is free; a signal does not end
    // the wait.
    void acquire();
    // Takes one token when one is free; never sleeps.
    bool try_acquire();
    // Gives `count` tokens (none for 0 or less); each wakes one sleeper.
    void release(std::ptrdiff_t count = 1);

private:
    struct Native;
    std::unique_ptr<Native> native;
};

}  // namespace platform
