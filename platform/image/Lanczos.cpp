// Lanczos-3 resampling in two separable passes (columns, then rows) on 8-bit
// BGRA pixels with 14-bit integer weights. The column pass runs over whole
// rows of bytes, which is what makes it cheap: the inner loop is a
// multiply-add of two source rows at a time (SSE2, or AVX2 when the processor
// has it). Output rows are cut into chunks that the caller and Qt's global
// thread pool share; each chunk does both passes for its own rows.
#include "platform/image/Image.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESSAVO_X86 1
#endif

namespace tessavo::image {

double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-12) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

namespace {

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

// Weights of one axis: for output i, taps source samples first[i] ..
// first[i] + count[i] - 1 with weights w[i * stride ..]; the stride is even
// and unused weights are 0, so kernels may work on pairs of taps.
struct Axis {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::int16_t> w;
    int stride = 0;
    bool identity = false;
};

Axis makeAxis(int src, int dst) {
    Axis a;
    a.identity = src == dst;
    a.first.resize(static_cast<std::size_t>(dst));
    a.count.resize(static_cast<std::size_t>(dst));
    const double scale = static_cast<double>(src) / dst;
    const double fscale = std::max(scale, 1.0);
    const double support = 3.0 * fscale;
    const int maxTaps = static_cast<int>(std::ceil(support)) * 2 + 2;
    a.stride = (std::min(maxTaps, src) + 1) & ~1;
    a.w.assign(static_cast<std::size_t>(dst) * static_cast<std::size_t>(a.stride), 0);
    std::vector<double> tmp(static_cast<std::size_t>(a.stride));
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) * scale;
        int lo = std::max(0, static_cast<int>(std::floor(centre - support - 0.5)));
        int hi = std::min(src - 1, static_cast<int>(std::ceil(centre + support - 0.5)));
        // Trim taps that fall at or beyond the kernel's reach.
        while (lo < hi && lanczos3((lo + 0.5 - centre) / fscale) == 0.0) ++lo;
        while (hi > lo && lanczos3((hi + 0.5 - centre) / fscale) == 0.0) --hi;
        int n = hi - lo + 1;
        if (n > a.stride) n = a.stride;  // cannot happen; keeps writes in bounds
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            tmp[static_cast<std::size_t>(k)] = lanczos3((lo + k + 0.5 - centre) / fscale);
            sum += tmp[static_cast<std::size_t>(k)];
        }
        std::int16_t* w = &a.w[static_cast<std::size_t>(i) * static_cast<std::size_t>(a.stride)];
        if (std::fabs(sum) < 1e-9) {  // degenerate: take the nearest sample
            lo = std::clamp(static_cast<int>(centre), 0, src - 1);
            n = 1;
            w[0] = kOne;
        } else {
            int isum = 0, big = 0;
            for (int k = 0; k < n; ++k) {
                const int v = static_cast<int>(std::lround(tmp[static_cast<std::size_t>(k)] / sum * kOne));
                w[k] = static_cast<std::int16_t>(v);
                isum += v;
                if (std::abs(v) > std::abs(w[big])) big = k;
            }
            // Rounding must not change the sum: flat areas stay exactly flat.
            w[big] = static_cast<std::int16_t>(w[big] + (kOne - isum));
        }
        a.first[static_cast<std::size_t>(i)] = lo;
        a.count[static_cast<std::size_t>(i)] = n;
    }
    return a;
}

inline std::uint8_t clamp8(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// ---- column pass: out[j] = sum_t rows[t][j] * w[t], over nbytes bytes ------

void columnsScalar(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                   std::uint8_t* out, int from, int nbytes) {
    for (int j = from; j < nbytes; ++j) {
        int acc = 1 << (kShift - 1);
        for (int t = 0; t < taps; ++t) acc += rows[t][j] * w[t];
        out[j] = clamp8(acc >> kShift);
    }
}

#ifdef TESSAVO_X86
int columnsSse2(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                std::uint8_t* out, int from, int nbytes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kShift - 1));
    int j = from;
    for (; j + 16 <= nbytes; j += 16) {
        __m128i acc0 = round, acc1 = round, acc2 = round, acc3 = round;
        for (int t = 0; t < taps; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + j));
            const __m128i wp = _mm_set1_epi32(static_cast<int>(
                static_cast<std::uint16_t>(w[t]) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[t + 1])) << 16)));
            const __m128i al = _mm_unpacklo_epi8(a, zero), ah = _mm_unpackhi_epi8(a, zero);
            const __m128i bl = _mm_unpacklo_epi8(b, zero), bh = _mm_unpackhi_epi8(b, zero);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(al, bl), wp));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(al, bl), wp));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi16(ah, bh), wp));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi16(ah, bh), wp));
        }
        const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(acc0, kShift), _mm_srai_epi32(acc1, kShift));
        const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(acc2, kShift), _mm_srai_epi32(acc3, kShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(lo, hi));
    }
    return j;
}

__attribute__((target("avx2"))) int columnsAvx2(const std::uint8_t* const* rows,
                                                const std::int16_t* w, int taps,
                                                std::uint8_t* out, int from, int nbytes) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kShift - 1));
    int j = from;
    // The unpacks and packs below all stay inside 128-bit lanes, so the byte
    // order comes out as it went in.
    for (; j + 32 <= nbytes; j += 32) {
        __m256i acc0 = round, acc1 = round, acc2 = round, acc3 = round;
        for (int t = 0; t < taps; t += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + j));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t + 1] + j));
            const __m256i wp = _mm256_set1_epi32(static_cast<int>(
                static_cast<std::uint16_t>(w[t]) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[t + 1])) << 16)));
            const __m256i al = _mm256_unpacklo_epi8(a, zero), ah = _mm256_unpackhi_epi8(a, zero);
            const __m256i bl = _mm256_unpacklo_epi8(b, zero), bh = _mm256_unpackhi_epi8(b, zero);
            acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(al, bl), wp));
            acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(al, bl), wp));
            acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi16(ah, bh), wp));
            acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi16(ah, bh), wp));
        }
        const __m256i lo = _mm256_packs_epi32(_mm256_srai_epi32(acc0, kShift), _mm256_srai_epi32(acc1, kShift));
        const __m256i hi = _mm256_packs_epi32(_mm256_srai_epi32(acc2, kShift), _mm256_srai_epi32(acc3, kShift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_packus_epi16(lo, hi));
    }
    return j;
}

bool haveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// taps must be even (the stride of an axis is).
void columns(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
             std::uint8_t* out, int from, int nbytes) {
    int done = from;
#ifdef TESSAVO_X86
    done = haveAvx2() ? columnsAvx2(rows, w, taps, out, from, nbytes)
                      : columnsSse2(rows, w, taps, out, from, nbytes);
#endif
    columnsScalar(rows, w, taps, out, done, nbytes);
}

// ---- row pass: one output pixel from count source pixels ---------------

[[maybe_unused]] inline std::uint32_t pixelScalar(const std::uint32_t* px, const std::int16_t* w, int count) {
    int acc[4] = {1 << (kShift - 1), 1 << (kShift - 1), 1 << (kShift - 1), 1 << (kShift - 1)};
    for (int t = 0; t < count; ++t) {
        const std::uint32_t p = px[t];
        for (int c = 0; c < 4; ++c) acc[c] += static_cast<int>((p >> (8 * c)) & 0xFF) * w[t];
    }
    std::uint32_t r = 0;
    for (int c = 0; c < 4; ++c) r |= static_cast<std::uint32_t>(clamp8(acc[c] >> kShift)) << (8 * c);
    return r;
}

#ifdef TESSAVO_X86
inline std::uint32_t pixelSse2(const std::uint32_t* px, const std::int16_t* w, int count) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = _mm_set1_epi32(1 << (kShift - 1));
    int t = 0;
    for (; t + 2 <= count; t += 2) {
        const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + t)), zero);
        const __m128i m = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));  // b0 b1 g0 g1 r0 r1 a0 a1
        const __m128i wp = _mm_set1_epi32(static_cast<int>(
            static_cast<std::uint16_t>(w[t]) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[t + 1])) << 16)));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(m, wp));
    }
    if (t < count) {
        const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(px[t])), zero);
        const __m128i m = _mm_unpacklo_epi16(v, zero);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(m, _mm_set1_epi32(static_cast<std::uint16_t>(w[t]))));
    }
    acc = _mm_srai_epi32(acc, kShift);
    const __m128i p = _mm_packus_epi16(_mm_packs_epi32(acc, acc), zero);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(p));
}
#endif

inline std::uint32_t pixel(const std::uint32_t* px, const std::int16_t* w, int count) {
#ifdef TESSAVO_X86
    return pixelSse2(px, w, count);
#else
    return pixelScalar(px, w, count);
#endif
}

// ---- driver ----------------------------------------------------------------

struct Job {
    const QImage* src = nullptr;
    QImage* dst = nullptr;
    Axis ax, ay;
    bool premultiplied = false;
    int chunkRows = 8;
    int chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    void runChunk(int c) {
        const int sw = src->width();
        const int dw = dst->width();
        const int y0 = c * chunkRows;
        const int y1 = std::min(dst->height(), y0 + chunkRows);
        const std::size_t lineBytes = static_cast<std::size_t>(sw) * 4;
        std::vector<std::uint8_t> lines;
        if (!ay.identity) {
            // Column pass for the whole chunk, in strips of columns: the
            // chunk's output rows share most of their source rows, which a
            // strip keeps in the cache from one output row to the next.
            lines.resize(lineBytes * static_cast<std::size_t>(y1 - y0));
            std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(ay.stride));
            constexpr int kStrip = 2048;
            const int nbytes = sw * 4;
            for (int from = 0; from < nbytes; from += kStrip) {
                const int to = std::min(nbytes, from + kStrip);
                for (int y = y0; y < y1; ++y) {
                    const int first = ay.first[static_cast<std::size_t>(y)];
                    const int n = ay.count[static_cast<std::size_t>(y)];
                    const int taps = (n + 1) & ~1;
                    for (int t = 0; t < taps; ++t)  // the padding tap has weight 0
                        rows[static_cast<std::size_t>(t)] = src->constScanLine(first + std::min(t, n - 1));
                    columns(rows.data(),
                            &ay.w[static_cast<std::size_t>(y) * static_cast<std::size_t>(ay.stride)], taps,
                            &lines[lineBytes * static_cast<std::size_t>(y - y0)], from, to);
                }
            }
        }
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* mid =
                ay.identity ? src->constScanLine(y) : &lines[lineBytes * static_cast<std::size_t>(y - y0)];
            std::uint32_t* out = reinterpret_cast<std::uint32_t*>(dst->scanLine(y));
            const std::uint32_t* in = reinterpret_cast<const std::uint32_t*>(mid);
            if (ax.identity) {
                std::memcpy(out, in, static_cast<std::size_t>(dw) * 4);
            } else {
                for (int x = 0; x < dw; ++x)
                    out[x] = pixel(in + ax.first[static_cast<std::size_t>(x)],
                                   &ax.w[static_cast<std::size_t>(x) * static_cast<std::size_t>(ax.stride)],
                                   ax.count[static_cast<std::size_t>(x)]);
            }
            if (premultiplied) {
                // Negative lobes can push a colour above its alpha.
                for (int x = 0; x < dw; ++x) {
                    const std::uint32_t p = out[x];
                    const std::uint32_t a = p >> 24;
                    std::uint32_t r = p & 0xFF000000u;
                    for (int s = 0; s < 24; s += 8) r |= std::min((p >> s) & 0xFF, a) << s;
                    out[x] = r;
                }
            }
        }
    }

    // Takes chunks until none is left.
    void work() {
        for (int c; (c = next.fetch_add(1)) < chunks;) {
            runChunk(c);
            if (done.fetch_add(1) + 1 == chunks) done.notify_all();
        }
    }
};

}  // namespace

QImage resampleLanczos3(const QImage& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1) return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage src = source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
    if (src.isNull()) return {};
    QImage dst(width, height, src.format());
    if (dst.isNull()) return {};

    auto job = std::make_shared<Job>();
    job->src = &src;
    job->dst = &dst;
    job->ax = makeAxis(src.width(), width);
    job->ay = makeAxis(src.height(), height);
    job->premultiplied = alpha;
    job->chunkRows = 4;
    job->chunks = (height + job->chunkRows - 1) / job->chunkRows;

    // Small pictures are not worth waking other threads for.
    const double work = static_cast<double>(src.width()) * height * job->ay.stride +
                        static_cast<double>(width) * height * job->ax.stride;
    int helpers = 0;
    if (work > 4e6 && job->chunks > 1) {
        helpers = std::min(QThread::idealThreadCount() - 1, job->chunks - 1);
        for (int i = 0; i < helpers; ++i) QThreadPool::globalInstance()->start([job] { job->work(); });
    }
    // The caller works too, so a busy or empty pool only makes this slower,
    // never stuck; helpers that start late find nothing left and return.
    job->work();
    for (int d = job->done.load(); d < job->chunks; d = job->done.load()) job->done.wait(d);

    if (alpha) return dst.convertToFormat(QImage::Format_ARGB32);
    return dst;
}

}  // namespace tessavo::image
