/*
 * Detects which vector instruction sets the processor can run and picks one: the widest, or the
 * one an environment variable names. It then sends each row band either to that set's vector
 * kernel or to the scalar rectangle loop. The supported() test drives widestSupported,
 * supportedKernelSets and chooseKernelSet. computeBand dispatches on element type: float and
 * double go through vectorOrScalarBand, while long double always goes to the scalar formulas,
 * whatever set is passed.
 */
#include "compute/cpu_kernels.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "compute/fractal_formulas.h"
#include "platform/console.h"

namespace {

const char* const environmentName = "ZENTROP_CPU_KERNELS";

bool supported(KernelSet set)
{
    // Running __builtin_cpu_init on each query means the feature tests below also work when called
    // before static initialisation has finished.
    __builtin_cpu_init();
    switch (set) {
    case KernelSet::avx512: return __builtin_cpu_supports("avx512f");
    case KernelSet::avx2: return __builtin_cpu_supports("avx2");
    // Scalar and sse2 are not tested, so they count as supported everywhere; this is why
    // widestSupported falls back to sse2 and supportedKernelSets always lists both.
    default: return true;
    }
}

KernelSet widestSupported()
{
    // The widest set is tried first, so a processor with avx512f gets avx512 even though avx2
    // would also pass.
    for (KernelSet set : {KernelSet::avx512, KernelSet::avx2})
        if (supported(set))
            return set;
    return KernelSet::sse2;
}

template <typename T>
bool scalarBand(int type, const BandJob<T>& job)
{
    const WorkItem<T> item{0, job.width, job.y0, job.y1, job.xMin, job.xMax,
                           job.yMin, job.yMax, job.cx, job.cy};
    // The row stride is the full frame width, so the band's rows land in their place in the whole
    // output buffer. The call returns false when the abandon flag cut the band short.
    return computeRectangle<T>(item, type, job.maxIters, job.maxSizeSquared, job.widthT,
                               job.heightT, job.out, static_cast<std::uint64_t>(job.width),
                               job.abandon);
}

template <typename T>
bool vectorOrScalarBand(KernelSet set, int type, const BandJob<T>& job)
{
    // Types without a vector kernel (2 to 5) skip the switch whatever the set, and the scalar set
    // breaks out of it; both reach scalarBand.
    if (hasVectorKernel(type)) {
        switch (set) {
        case KernelSet::avx512: return bandAvx512(type, job);
        case KernelSet::avx2: return bandAvx2(type, job);
        case KernelSet::sse2: return bandSse2(type, job);
        case KernelSet::scalar: break;
        }
    }
    return scalarBand(type, job);
}

}  // namespace

const char* kernelSetName(KernelSet set)
{
    switch (set) {
    case KernelSet::avx512: return "avx512";
    case KernelSet::avx2: return "avx2";
    case KernelSet::sse2: return "sse2";
    default: return "scalar";
    }
}

std::vector<KernelSet> supportedKernelSets()
{
    std::vector<KernelSet> sets;
    for (KernelSet set : {KernelSet::scalar, KernelSet::sse2, KernelSet::avx2, KernelSet::avx512})
        if (supported(set))
            sets.push_back(set);
    return sets;
}

KernelSet chooseKernelSet()
{
    const KernelSet widest = widestSupported();
    // An unset or empty variable keeps the widest set. Names must match exactly (strcmp,
    // case-sensitive). For example, "avx2" on an avx512 processor returns avx2, while "avx512" on
    // an avx2-only processor prints the error below and returns avx2.
    const char* wanted = std::getenv(environmentName);
    if (!wanted || !*wanted)
        return widest;
    for (KernelSet set : {KernelSet::scalar, KernelSet::sse2, KernelSet::avx2, KernelSet::avx512}) {
        if (std::strcmp(wanted, kernelSetName(set)) != 0)
            continue;
        if (supported(set))
            return set;
        platform::consoleErrorLine(std::string(environmentName) + "=" + wanted +
                                   ": this processor cannot run that kernel set; using " +
                                   kernelSetName(widest));
        return widest;
    }
    // Reached only when the name matched none of the four set names.
    platform::consoleErrorLine(std::string(environmentName) + "=" + wanted +
                               " is not one of avx512, avx2, sse2, scalar; using " +
                               kernelSetName(widest));
    return widest;
}

bool computeBand(KernelSet set, int type, const BandJob<float>& job)
{
    return vectorOrScalarBand(set, type, job);
}

bool computeBand(KernelSet set, int type, const BandJob<double>& job)
{
    return vectorOrScalarBand(set, type, job);
}

// The kernel set is ignored because extended precision has no vector kernel.
bool computeBand(KernelSet, int type, const BandJob<long double>& job)
{
    return scalarBand(type, job);
}
