// The instruction sets the CPU pool computes with, and one row band of a
// frame computed with a chosen set. Every set gives counts bit-identical to
// evaluatePixel: the vector kernels perform the same IEEE operations in the
// same order as the scalar formulas, one pixel per lane.
//
// Vector kernels exist for float and double and the fractal types whose
// steps use only + - * / and comparisons (0, 1, 6-13). The trigonometric
// types (2-5) and extended precision are always computed by the scalar
// formulas, whose results come from the C library and the x87 unit.
#pragma once
#include <vector>

#include "compute/band_job.h"

enum class KernelSet { scalar = 0, sse2 = 1, avx2 = 2, avx512 = 3 };

// "scalar", "sse2", "avx2", "avx512".
const char* kernelSetName(KernelSet set);

// The sets this processor (and its operating system) can run, narrowest
// first; always holds scalar and sse2.
std::vector<KernelSet> supportedKernelSets();

// The widest supported set, or the narrower one the environment variable
// ZENTROP_CPU_KERNELS names (avx512, avx2, sse2 or scalar). A name that is
// not one of these, or a set wider than the processor runs, is reported on
// standard error and the widest supported set is used.
KernelSet chooseKernelSet();

// True for the types the vector kernels compute.
inline bool hasVectorKernel(int type) { return type == 0 || type == 1 || (type >= 6 && type <= 13); }

// Computes one band of fractal `type` with `set` (falling back to the scalar
// formulas where the set has no kernel for the type). Returns false when the
// band was cut short by the abandonment flag; its pixels are then partly
// written. An unknown type writes zeros. The float and double jobs must
// carry the frame's column and row coordinate tables. For long double the
// x87 control word must already be set to a 64-bit mantissa.
bool computeBand(KernelSet set, int type, const BandJob<float>& job);
bool computeBand(KernelSet set, int type, const BandJob<double>& job);
bool computeBand(KernelSet set, int type, const BandJob<long double>& job);
