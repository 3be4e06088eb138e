// The vector kernels for AVX-512: 16 floats or 8 doubles per vector. Built
// with -mavx512f (compute/CMakeLists.txt); called only when the processor
// and the operating system support it. The running lanes are kept in mask
// registers: one masked comparison stops the lanes that escape, one masked
// add counts the others; one unordered comparison finds the NaN lanes.
#include <immintrin.h>

#include <cstdint>

#include "compute/vector_kernel.h"

namespace {

// "Not greater than, or unordered": a lane keeps running unless its |z|^2
// is greater than the bound, so NaN keeps it running as in the scalar test.
constexpr int staysWithin = _CMP_NGT_UQ;

struct FloatMasks {
    using V = VectorTypes<float, 64>::V;
    using I = VectorTypes<float, 64>::I;
    using Active = __mmask16;

    static Active firstLanes(int used) { return Active((1u << used) - 1); }
    static void escapeTest(V magnitude, V bound, Active& active, I& count)
    {
        active = _mm512_mask_cmp_ps_mask(active, __m512(magnitude), __m512(bound), staysWithin);
        count = I(_mm512_mask_sub_epi32(__m512i(count), active, __m512i(count),
                                        _mm512_set1_epi32(-1)));
    }
    static void settle(V re, V im, Active& active, I& count)
    {
        const Active nan = _mm512_mask_cmp_ps_mask(active, __m512(re), __m512(im), _CMP_UNORD_Q);
        active = Active(active & ~nan);
        count = I(_mm512_mask_mov_epi32(__m512i(count), nan, _mm512_setzero_si512()));
    }
    static bool any(Active active) { return active != 0; }
    static I result(Active active, I count)
    {
        return I(_mm512_mask_mov_epi32(__m512i(count), active, _mm512_setzero_si512()));
    }
};

struct DoubleMasks {
    using V = VectorTypes<double, 64>::V;
    using I = VectorTypes<double, 64>::I;
    using Active = __mmask8;

    static Active firstLanes(int used) { return Active((1u << used) - 1); }
    static void escapeTest(V magnitude, V bound, Active& active, I& count)
    {
        active = _mm512_mask_cmp_pd_mask(active, __m512d(magnitude), __m512d(bound), staysWithin);
        count = I(_mm512_mask_sub_epi64(__m512i(count), active, __m512i(count),
                                        _mm512_set1_epi64(-1)));
    }
    static void settle(V re, V im, Active& active, I& count)
    {
        const Active nan = _mm512_mask_cmp_pd_mask(active, __m512d(re), __m512d(im), _CMP_UNORD_Q);
        active = Active(active & ~nan);
        count = I(_mm512_mask_mov_epi64(__m512i(count), nan, _mm512_setzero_si512()));
    }
    static bool any(Active active) { return active != 0; }
    static I result(Active active, I count)
    {
        return I(_mm512_mask_mov_epi64(__m512i(count), active, _mm512_setzero_si512()));
    }
};

}  // namespace

bool bandAvx512(int type, const BandJob<float>& job)
{
    return VectorKernel<float, 64, FloatMasks>::run<4>(type, job);
}

bool bandAvx512(int type, const BandJob<double>& job)
{
    return VectorKernel<double, 64, DoubleMasks>::run<4>(type, job);
}
