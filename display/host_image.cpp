/*
 * Allocates zeroed 16-bit values with calloc, and throws when the allocation fails.
 */
#include "display/host_image.h"

#include <new>

HostImage makeHostImage(std::size_t values)
{
    void* block = std::calloc(values, sizeof(std::uint16_t));
    // calloc may return null for zero values, which is not a failure.
    if (!block && values != 0)
        throw std::bad_alloc();
    return HostImage(static_cast<std::uint16_t*>(block));
}
