// The vector kernels for AVX2: 8 floats or 4 doubles per vector. Built with
// -mavx2 (compute/CMakeLists.txt); called only when the processor has it.
#include <immintrin.h>
#include <cstdint>

namespace {

typedef std::int32_t Int32x8 __attribute__((vector_size(32)));
typedef std::int64_t Int64x4 __attribute__((vector_size(32)));

bool anyLane(Int32x8 m) { return _mm256_movemask_epi8(__m256i(m)) != 0; }
bool anyLane(Int64x4 m) { return _mm256_movemask_epi8(__m256i(m)) != 0; }

}  // namespace

#include "compute/vector_kernel.h"

bool bandAvx2(int type, const BandJob<float>& job)
{
    return VectorKernel<float, 32>::run<2>(type, job);
}

bool bandAvx2(int type, const BandJob<double>& job)
{
    return VectorKernel<double, 32>::run<2>(type, job);
}
