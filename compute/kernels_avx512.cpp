// The vector kernels for AVX-512: 16 floats or 8 doubles per vector. Built
// with -mavx512f (compute/CMakeLists.txt); called only when the processor
// and the operating system support it.
#include <immintrin.h>
#include <cstdint>

namespace {

typedef std::int32_t Int32x16 __attribute__((vector_size(64)));
typedef std::int64_t Int64x8 __attribute__((vector_size(64)));

bool anyLane(Int32x16 m) { return _mm512_test_epi32_mask(__m512i(m), __m512i(m)) != 0; }
bool anyLane(Int64x8 m) { return _mm512_test_epi64_mask(__m512i(m), __m512i(m)) != 0; }

}  // namespace

#include "compute/vector_kernel.h"

bool bandAvx512(int type, const BandJob<float>& job)
{
    return VectorKernel<float, 64>::run<3>(type, job);
}

bool bandAvx512(int type, const BandJob<double>& job)
{
    return VectorKernel<double, 64>::run<3>(type, job);
}
