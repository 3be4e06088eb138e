// The vector kernels of the CPU formulas, written once over GCC vector types
// and compiled once per instruction set (kernels_sse2.cpp, kernels_avx2.cpp,
// kernels_avx512.cpp). Include only from those files. A file that uses
// LaneMasks declares
//   bool anyLane(<int32 lanes>), bool anyLane(<int64 lanes>)
// for its vector width first. Everything here has internal linkage, so code
// built for a wide instruction set never stands in for code of a narrow one.
//
// Each lane is one pixel. Every lane performs exactly the operations of the
// scalar step in fractal_steps.h, in the same order and with the same
// operands, so every rounding is the same; branches become blends of both
// arms, comparisons are ordered (NaN compares false, as in the scalar code),
// and a lane's count stops growing at its first escape. A running lane
// whose z has a NaN part is settled: no later step escapes (see
// formulas::countUnlessAbandoned), so it stops with the 0 it would end with.
// A pack is looked at for NaN lanes when its step count reaches a power of
// two from 8 on (8, 16, 32, ...): a NaN orbit ends within twice the steps
// it took to turn NaN (at least 8), and a long orbit pays for a handful of
// looks. When a pack is looked at changes no count, only how long a NaN
// orbit runs. Several packs of
// lanes run side by side; a pack whose lanes are all done is stored and
// refilled with the next pixels, so one slow pixel holds up only its pack.
#pragma once
#include <cstdint>
#include <limits>

#include "compute/band_job.h"

namespace {

// The first step at which a pack is looked at for NaN lanes, a power of two:
// many packs of an ordinary frame are done before it, and looking earlier
// measurably slows the cheap formulas.
constexpr std::int32_t firstNaNCheck = 8;

template <typename T>
struct LaneIntOf;
template <>
struct LaneIntOf<float> { using type = std::int32_t; };
template <>
struct LaneIntOf<double> { using type = std::int64_t; };

template <typename T, int Bytes>
struct VectorTypes {
    static constexpr int lanes = Bytes / int(sizeof(T));
    using LaneInt = typename LaneIntOf<T>::type;
    typedef T V __attribute__((vector_size(Bytes)));
    typedef LaneInt I __attribute__((vector_size(Bytes)));
};

// Which lanes are still running, kept as a vector of lane masks (-1 or 0).
template <typename T, int Bytes>
struct LaneMasks {
    using V = typename VectorTypes<T, Bytes>::V;
    using I = typename VectorTypes<T, Bytes>::I;
    using Active = I;

    // Lanes 0 .. used - 1.
    static Active firstLanes(int used)
    {
        typename VectorTypes<T, Bytes>::LaneInt index[VectorTypes<T, Bytes>::lanes];
        for (int l = 0; l < VectorTypes<T, Bytes>::lanes; ++l)
            index[l] = l;
        I v;
        __builtin_memcpy(&v, index, sizeof v);
        return v < (I{} + used);
    }
    // After a step: lanes whose |z|^2 exceeds the bound stop (NaN compares
    // false, so it does not); the count of every lane still running grows.
    static void escapeTest(V magnitude, V bound, Active& active, I& count)
    {
        active &= ~(magnitude > bound);
        count -= active;
    }
    // Running lanes with a NaN part in z stop, their count set to 0.
    static void settle(V re, V im, Active& active, I& count)
    {
        const I stop = active & ((re != re) | (im != im));
        active &= ~stop;
        count &= ~stop;
    }
    static bool any(Active active) { return anyLane(active); }
    // A lane still running stores 0.
    static I result(Active active, I count) { return active ? I{} : count; }
};

template <typename T, int Bytes, typename Masks = LaneMasks<T, Bytes>>
struct VectorKernel {
    static constexpr int lanes = VectorTypes<T, Bytes>::lanes;
    using LaneInt = typename VectorTypes<T, Bytes>::LaneInt;
    using V = typename VectorTypes<T, Bytes>::V;
    using I = typename VectorTypes<T, Bytes>::I;
    using Active = typename Masks::Active;

    static V splat(T v) { return V{} + v; }

    // The constants of one band, as vectors.
    struct Constants {
        V kre, kim, bound;
        V one, two, half, zero;
        V c5, c12, c16, c20, c30, c48;
    };

    struct Pack {
        V re, im;      // z
        V reSq, imSq;  // re * re and im * im of z, reused by the next step
        V pre, pim;    // the pixel point p
        Active active;  // lanes that have neither escaped nor finished
        I count;     // steps that stayed within the bound
        std::int32_t steps;
        std::int32_t look;   // step of the next look for NaN lanes, at most maxIters
        std::int32_t first;  // index of lane 0's pixel in the band
        std::int32_t used;   // lanes holding a pixel
    };

    // Complex product (a.re*b.re - a.im*b.im, a.im*b.re + a.re*b.im).
    static void mul(V are, V aim, V bre, V bim, V& re, V& im)
    {
        re = are * bre - aim * bim;
        im = aim * bre + are * bim;
    }

    // A real constant times w, each part scaled; see ::scaled.
    static void scaled(V k, V wre, V wim, V& re, V& im)
    {
        re = k * wre;
        im = k * wim;
    }

    // One step z := F(z) from z and its squares; see formulas::step.
    template <int Type>
    static void step(Pack& pk, V reSq, V imSq, const Constants& c)
    {
        const V re = pk.re, im = pk.im;
        if constexpr (Type == 0 || Type == 1) {
            const V sre = reSq - imSq, sim = re * im + re * im;
            pk.re = sre + (Type == 0 ? pk.pre : c.kre);
            pk.im = sim + (Type == 0 ? pk.pim : c.kim);
        } else if constexpr (Type == 6 || Type == 7) {
            V wre, wim;
            mul(c.kre, c.kim, re, im, wre, wim);
            const I minus = Type == 6 ? (re >= c.zero) : (wim >= c.zero);
            pk.re = minus ? wre - c.kre : wre + c.kre;
            pk.im = minus ? wim - c.kim : wim + c.kim;
        } else if constexpr (Type == 8) {
            pk.re = ((reSq - imSq) - c.one) + c.kre * re;
            pk.im = re * im + re * im;
        } else if constexpr (Type == 9) {
            const I vHigh = im > c.half, uHigh = re > c.half;
            const V twoU = c.two * re, twoV = c.two * im;
            pk.re = vHigh ? twoU : (uHigh ? twoU - c.one : twoU);
            pk.im = vHigh ? twoV - c.one : twoV;
        } else if constexpr (Type == 10) {
            V wre, wim;
            mul(c.kre, c.kim, re, im, wre, wim);
            mul(wre, wim, c.one - re, c.zero - im, pk.re, pk.im);
        } else if constexpr (Type == 11) {
            const V z2re = reSq - imSq, z2im = re * im + re * im;
            V z3re, z3im, z4re, z4im, z5re, z5im;
            mul(z2re, z2im, re, im, z3re, z3im);
            mul(z3re, z3im, re, im, z4re, z4im);
            mul(z4re, z4im, re, im, z5re, z5im);
            V are, aim, bre, bim, cre, cim;
            scaled(c.c16, z5re, z5im, are, aim);
            scaled(c.c20, z3re, z3im, bre, bim);
            scaled(c.c5, re, im, cre, cim);
            pk.re = ((are - bre) + cre) + pk.pre;
            pk.im = ((aim - bim) + cim) + pk.pim;
        } else if constexpr (Type == 12) {
            const V z2re = reSq - imSq, z2im = re * im + re * im;
            V z3re, z3im, z4re, z4im;
            mul(z2re, z2im, re, im, z3re, z3im);
            mul(z3re, z3im, re, im, z4re, z4im);
            V are, aim, bre, bim;
            scaled(c.c16, z4re, z4im, are, aim);
            scaled(c.c48, z2re, z2im, bre, bim);
            pk.re = ((are - bre) + c.c12) + pk.pre;
            pk.im = (aim - bim) + pk.pim;
        } else {
            static_assert(Type == 13, "vector kernels cover types 0, 1 and 6-13");
            const V z2re = reSq - imSq, z2im = re * im + re * im;
            V z3re, z3im;
            mul(z2re, z2im, re, im, z3re, z3im);
            V are, aim, bre, bim, cre, cim;
            scaled(c.c20, z3re, z3im, are, aim);
            scaled(c.c30, z2re, z2im, bre, bim);
            scaled(c.c12, re, im, cre, cim);
            pk.re = ((are - bre) + cre) - c.one;
            pk.im = (aim - bim) + cim;
        }
    }

    // One step of a pack and its escape test; the count of a lane that has
    // escaped (or holds no pixel) no longer changes.
    template <int Type>
    static void advance(Pack& pk, const Constants& c)
    {
        step<Type>(pk, pk.reSq, pk.imSq, c);
        pk.reSq = pk.re * pk.re;
        pk.imSq = pk.im * pk.im;
        Masks::escapeTest(pk.reSq + pk.imSq, c.bound, pk.active, pk.count);
        ++pk.steps;
    }

    static void settle(Pack& pk) { Masks::settle(pk.re, pk.im, pk.active, pk.count); }

    // At the pack's look (steps 8, 16, 32, ... and maxIters, where settling
    // changes nothing), settles its NaN lanes and sets the next look.
    static void settleAtLook(Pack& pk, std::int32_t maxIters)
    {
        if (pk.steps != pk.look)
            return;
        settle(pk);
        pk.look = pk.look > maxIters / 2 ? maxIters : 2 * pk.look;
    }

    static bool done(const Pack& pk, std::int32_t maxIters)
    {
        return pk.steps == maxIters || !Masks::any(pk.active);
    }

    // Pixels of the band in order, handed to packs `lanes` at a time.
    struct Cursor {
        std::int32_t next = 0, total = 0;
        std::int32_t column = 0, row = 0, width = 0;
    };

    template <int Type>
    static bool load(Pack& pk, Cursor& cur, const BandJob<T>& job)
    {
        if (cur.next >= cur.total)
            return false;
        const std::int32_t used = cur.total - cur.next < lanes ? cur.total - cur.next : lanes;
        // The pixel points come from the frame's tables of column and row
        // coordinates, computed once per frame as formulas::planeCoord does.
        if (used == lanes && cur.column + lanes <= cur.width) {
            __builtin_memcpy(&pk.pre, job.columnX + cur.column, sizeof pk.pre);
            pk.pim = splat(job.rowY[cur.row]);
            cur.column += lanes;
            if (cur.column == cur.width) {
                cur.column = 0;
                ++cur.row;
            }
        } else {
            // Across a row end, or the band's last pixels; empty lanes repeat
            // the first pixel.
            T xs[lanes], ys[lanes];
            for (int l = 0; l < lanes; ++l) {
                if (l >= used) {
                    xs[l] = xs[0];
                    ys[l] = ys[0];
                    continue;
                }
                xs[l] = job.columnX[cur.column];
                ys[l] = job.rowY[cur.row];
                if (++cur.column == cur.width) {
                    cur.column = 0;
                    ++cur.row;
                }
            }
            __builtin_memcpy(&pk.pre, xs, sizeof pk.pre);
            __builtin_memcpy(&pk.pim, ys, sizeof pk.pim);
        }
        if constexpr (Type == 0) {
            pk.re = V{};
            pk.im = V{};
        } else {
            pk.re = pk.pre;
            pk.im = pk.pim;
        }
        pk.reSq = pk.re * pk.re;
        pk.imSq = pk.im * pk.im;
        pk.active = Masks::firstLanes(used);
        pk.count = I{};
        pk.steps = 0;
        pk.look = job.maxIters < firstNaNCheck ? job.maxIters : firstNaNCheck;
        pk.first = cur.next;
        pk.used = used;
        cur.next += used;
        return true;
    }

    // A lane still running when maxIters steps are done stores 0.
    static void store(const Pack& pk, std::uint16_t* out)
    {
        typedef std::uint16_t Counts __attribute__((vector_size(lanes * 2)));
        const I result = Masks::result(pk.active, pk.count);
        // The low 16 bits of each count, as the scalar cast to uint16_t.
        const Counts counts = __builtin_convertvector(result, Counts);
        __builtin_memcpy(out + pk.first, &counts, std::size_t(pk.used) * 2);
    }

    // Runs all packs side by side, storing and refilling each as it
    // finishes, until the band has no pixels left to hand out; the packs
    // still running then go to `rest` (their number is returned). The packs
    // live in a local array indexed only by constants, so they stay in
    // registers. Finished packs are looked for every fourth step while no
    // pack can reach maxIters or its next look for NaN lanes in between
    // (then every second, then every step); a pack that finished early in
    // such a run only runs its last steps with its counts frozen. The looks
    // for NaN lanes happen between such runs, out of the hot loop. -1 when
    // the band was abandoned.
    template <int Type, int Packs>
    static int runSideBySide(Pack (&rest)[Packs], Cursor& cur, const BandJob<T>& job,
                             std::uint16_t* out, const Constants& c, int& budget)
    {
        const std::int32_t maxIters = job.maxIters;
        Pack p[Packs];
        int loaded = 0;
#pragma GCC unroll 8
        for (int j = 0; j < Packs; ++j)
            loaded += load<Type>(p[j], cur, job) ? 1 : 0;
        if (loaded == Packs) {
            for (;;) {
                std::int32_t room = maxIters;
#pragma GCC unroll 8
                for (int j = 0; j < Packs; ++j)
                    room = p[j].look - p[j].steps < room ? p[j].look - p[j].steps : room;
                bool anyDone = false;
                while (!anyDone && room > 0) {
                    if (budget <= 0) {
                        budget = stepsBetweenStopChecks;
                        if (abandonRequested(job.abandon))
                            return -1;
                    }
                    const int n = room >= 4 ? 4 : room >= 2 ? 2 : 1;
                    for (int i = 0; i < n; ++i) {
#pragma GCC unroll 8
                        for (int j = 0; j < Packs; ++j)
                            advance<Type>(p[j], c);
                    }
#pragma GCC unroll 8
                    for (int j = 0; j < Packs; ++j)
                        anyDone |= done(p[j], maxIters);
                    room -= n;
                    budget -= n;
                }
                bool exhausted = false;
#pragma GCC unroll 8
                for (int j = 0; j < Packs; ++j) {
                    settleAtLook(p[j], maxIters);
                    if (done(p[j], maxIters)) {
                        store(p[j], out);
                        if (!load<Type>(p[j], cur, job)) {
                            exhausted = true;
                            p[j].used = 0;  // holds no pixel any more
                        }
                    }
                }
                if (exhausted)
                    break;
            }
        }
        int live = 0;
#pragma GCC unroll 8
        for (int j = 0; j < Packs; ++j)
            if (j < loaded && p[j].used > 0)
                rest[live++] = p[j];
        return live;
    }

    template <int Type, int Packs>
    static bool band(const BandJob<T>& job)
    {
        std::uint16_t* out = job.out + std::int64_t(job.y0) * job.width;
        Cursor cur;
        cur.total = (job.y1 - job.y0) * job.width;
        cur.width = job.width;
        cur.row = job.y0;
        // Nothing exceeds an infinite or NaN bound: every pixel stores 0.
        if (job.maxIters <= 0 || !(job.maxSizeSquared < std::numeric_limits<T>::infinity())) {
            for (std::int32_t i = 0; i < cur.total; ++i)
                out[i] = 0;
            return true;
        }
        Constants c;
        c.kre = splat(job.cx);
        c.kim = splat(job.cy);
        c.bound = splat(job.maxSizeSquared);
        c.one = splat(T(1));
        c.two = splat(T(2));
        c.half = splat(T(0.5));
        c.zero = splat(T(0));
        c.c5 = splat(T(5));
        c.c12 = splat(T(12));
        c.c16 = splat(T(16));
        c.c20 = splat(T(20));
        c.c30 = splat(T(30));
        c.c48 = splat(T(48));
        const std::int32_t maxIters = job.maxIters;

        int budget = stepsBetweenStopChecks;
        Pack rest[Packs];
        const int live = runSideBySide<Type, Packs>(rest, cur, job, out, c, budget);
        if (live < 0)
            return false;
        // The last packs, one at a time.
        for (int j = 0; j < live; ++j) {
            Pack& pk = rest[j];
            while (!done(pk, maxIters)) {
                advance<Type>(pk, c);
                settleAtLook(pk, maxIters);
                if (--budget <= 0) {
                    budget = stepsBetweenStopChecks;
                    if (abandonRequested(job.abandon))
                        return false;
                }
            }
            store(pk, out);
        }
        return true;
    }

    template <int Packs>
    static bool run(int type, const BandJob<T>& job)
    {
        switch (type) {
        case 0: return band<0, Packs>(job);
        case 1: return band<1, Packs>(job);
        case 6: return band<6, Packs>(job);
        case 7: return band<7, Packs>(job);
        case 8: return band<8, Packs>(job);
        case 9: return band<9, Packs>(job);
        case 10: return band<10, Packs>(job);
        case 11: return band<11, Packs>(job);
        case 12: return band<12, Packs>(job);
        default: return band<13, Packs>(job);
        }
    }
};

}  // namespace
