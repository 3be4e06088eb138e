// Complex arithmetic of the CPU formulas, written out operation by operation
// so that every engine checked against them rounds identically. Build with
// -ffp-contract=off: a fused multiply-add would change the bits.
#pragma once

template <typename T>
struct cpuComplex {
    T re;
    T im;
};

template <typename T>
inline cpuComplex<T> operator+(cpuComplex<T> a, cpuComplex<T> b)
{
    return {a.re + b.re, a.im + b.im};
}

template <typename T>
inline cpuComplex<T> operator-(cpuComplex<T> a, cpuComplex<T> b)
{
    return {a.re - b.re, a.im - b.im};
}

// (a.re*b.re - a.im*b.im, a.im*b.re + a.re*b.im)
template <typename T>
inline cpuComplex<T> operator*(cpuComplex<T> a, cpuComplex<T> b)
{
    return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}

// A real constant times a complex value scales each part, as the OpenCL
// kernel does. For finite values that is the full product with (k, 0) (only
// the sign of a zero part can differ, which no count sees); an infinite part
// stays infinite instead of meeting 0 (inf * 0 is NaN, and a NaN orbit
// never escapes).
template <typename T>
inline cpuComplex<T> scaled(T k, cpuComplex<T> w)
{
    return {k * w.re, k * w.im};
}

// z*z as (re*re - im*im, re*im + re*im), from squares already computed for
// the escape test.
template <typename T>
inline cpuComplex<T> squareFrom(cpuComplex<T> z, T reSq, T imSq)
{
    return {reSq - imSq, z.re * z.im + z.re * z.im};
}

template <typename T>
inline cpuComplex<T> square(cpuComplex<T> z)
{
    return squareFrom(z, z.re * z.re, z.im * z.im);
}
