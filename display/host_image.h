// Host images of the shared textures: large zero-filled blocks that cost no
// memory until they are written. calloc takes a block this large straight
// from the system as fresh zero pages, which are committed one by one when
// first written, and does not clear them again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct HostImageFree {
    void operator()(std::uint16_t* p) const noexcept { std::free(p); }
};
using HostImage = std::unique_ptr<std::uint16_t[], HostImageFree>;

// `values` zeros; throws std::bad_alloc when the block cannot be had.
HostImage makeHostImage(std::size_t values);
