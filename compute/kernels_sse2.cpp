// The vector kernels for SSE2, the floor of every x86-64 processor:
// 4 floats or 2 doubles per vector.
#include <emmintrin.h>
#include <cstdint>

namespace {

typedef std::int32_t Int32x4 __attribute__((vector_size(16)));
typedef std::int64_t Int64x2 __attribute__((vector_size(16)));

bool anyLane(Int32x4 m) { return _mm_movemask_epi8(__m128i(m)) != 0; }
bool anyLane(Int64x2 m) { return _mm_movemask_epi8(__m128i(m)) != 0; }

}  // namespace

#include "compute/vector_kernel.h"

bool bandSse2(int type, const BandJob<float>& job)
{
    return VectorKernel<float, 16>::run<2>(type, job);
}

bool bandSse2(int type, const BandJob<double>& job)
{
    return VectorKernel<double, 16>::run<2>(type, job);
}
