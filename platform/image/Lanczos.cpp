// Lanczos-3 resampling in two separable passes (columns, then rows) on 8-bit
// BGRA pixels with 14-bit integer weights. The column pass runs over whole
// rows of bytes, which is what makes it cheap: the inner loop is a
// multiply-add of two source rows at a time (SSE2, or AVX2 when the processor
// has it). Output rows are cut into chunks that the caller and Qt's global
// thread pool share; each chunk does both passes for its own rows.
//
// Large shrinks first average whole blocks of pixels (rounded integer
// means), leaving a factor of two to three for the Lanczos filter: the block
// mean reads every source byte once with an add, where the full filter
// weighs each source row into six output rows, 6 x factor taps each.
#include "platform/image/Image.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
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

// scale: source samples per output sample.
Axis makeAxis(int src, int dst, double scale) {
    Axis a;
    a.identity = src == dst && scale == 1.0;
    a.first.resize(static_cast<std::size_t>(dst));
    a.count.resize(static_cast<std::size_t>(dst));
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

// ---- threads -------------------------------------------------------------

// Runs body(0 .. n-1), the caller taking part. The pool's thread limit counts
// the caller as one of its threads, so a pool limited to one thread means the
// work is done on the calling thread alone. Helpers that start late find
// nothing left and return; the shared state outlives them.
struct Tasks {
    std::function<void(int)> body;
    int n = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    void work() {
        for (int c; (c = next.fetch_add(1)) < n;) {
            body(c);
            if (done.fetch_add(1) + 1 == n) done.notify_all();
        }
    }
};

// work: a rough count of inner-loop steps; small jobs are not worth waking
// other threads for.
void runTasks(int n, double work, std::function<void(int)> body) {
    if (n <= 0) return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = work > 1e6 ? std::min(pool->maxThreadCount() - 1, n - 1) : 0;
    if (helpers <= 0) {
        for (int c = 0; c < n; ++c) body(c);
        return;
    }
    auto tasks = std::make_shared<Tasks>();
    tasks->body = std::move(body);
    tasks->n = n;
    for (int i = 0; i < helpers; ++i) pool->start([tasks] { tasks->work(); });
    tasks->work();
    for (int d = tasks->done.load(); d < n; d = tasks->done.load()) tasks->done.wait(d);
}

// ---- Lanczos driver ---------------------------------------------------------

struct Job {
    const QImage* src = nullptr;
    QImage* dst = nullptr;
    Axis ax, ay;
    bool premultiplied = false;
    int chunkRows = 4;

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
};

// The working formats: 8-bit BGRA, premultiplied when there is alpha.
QImage workingCopy(const QImage& source) {
    return source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
}

QImage fromWorking(QImage dst) {
    if (dst.format() == QImage::Format_ARGB32_Premultiplied) return dst.convertToFormat(QImage::Format_ARGB32);
    return dst;
}

// ---- box reduction ---------------------------------------------------------

// out[j] = sum of rows[0..n-1][j], over nbytes bytes (n <= 16, so no overflow).
void sumRows(const std::uint8_t* const* rows, int n, std::uint16_t* out, int nbytes) {
    int j = 0;
#ifdef TESSAVO_X86
    const __m128i zero = _mm_setzero_si128();
    for (; j + 16 <= nbytes; j += 16) {
        __m128i lo = zero, hi = zero;
        for (int t = 0; t < n; ++t) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + j));
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 8), hi);
    }
#endif
    for (; j < nbytes; ++j) {
        int s = 0;
        for (int t = 0; t < n; ++t) s += rows[t][j];
        out[j] = static_cast<std::uint16_t>(s);
    }
}

// Whole-row fast path for the usual texture sizes: the block width and the
// pixel count of a block are powers of two, so a block is a few vector loads
// and adds and the rounded mean a shift. Writes the row and returns true, or
// returns false for the general path.
bool boxPow2(const std::uint8_t* const* rows, int ny, int kx, int sw, std::uint32_t* out) {
#ifdef TESSAVO_X86
    const int count = kx * ny;
    if ((kx != 2 && kx != 4 && kx != 8 && kx != 16) || (count & (count - 1)) != 0 || sw % kx != 0)
        return false;
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(__builtin_ctz(static_cast<unsigned>(count)));
    const __m128i half = _mm_set1_epi16(static_cast<short>(count / 2));
    const int blocks = sw / kx;
    constexpr int kPrefetch = 1024;  // bytes ahead on each row
    for (int x = 0; x < blocks; ++x) {
        const int base = x * kx * 4;
        if ((base & 63) == 0 && base + kPrefetch < sw * 4)
            for (int t = 0; t < ny; ++t) _mm_prefetch(reinterpret_cast<const char*>(rows[t] + base + kPrefetch), _MM_HINT_T0);
        __m128i lo = zero, hi = zero;  // channel sums of pixels 0, 1 and 2, 3 of each 16 bytes
        if (kx == 2) {
            for (int t = 0; t < ny; ++t)
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[t] + base)), zero));
        } else {
            for (int b = 0; b < kx * 4; b += 16)
                for (int t = 0; t < ny; ++t) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + base + b));
                    lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
                    hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
                }
        }
        __m128i sum = _mm_add_epi16(lo, hi);
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        sum = _mm_srl_epi16(_mm_add_epi16(sum, half), shift);
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
    }
    return true;
#else
    (void)rows, (void)ny, (void)kx, (void)sw, (void)out;
    return false;
#endif
}

// Exact rounded division of a sum of at most 256 bytes by count (<= 256):
// (s + count / 2) * ceil(2^32 / count) >> 32 is exact below 2^16.
struct Divider {
    std::uint64_t m = 1;
    std::uint32_t half = 0;
    explicit Divider(int count)
        : m(((std::uint64_t{1} << 32) + static_cast<std::uint64_t>(count) - 1) / static_cast<std::uint64_t>(count)),
          half(static_cast<std::uint32_t>(count / 2)) {}
    std::uint32_t operator()(std::uint64_t s) const { return static_cast<std::uint32_t>(((s + half) * m) >> 32); }
};

constexpr int kMaxBox = 16;

// Averages kx x ky blocks (kx, ky <= kMaxBox) of a working-format picture
// into dst, ceil(width / kx) x ceil(height / ky). Blocks at the right and
// bottom edges may be cut short and average what they hold. Runs in chunks
// of rows, and says which chunks are done so the filter that reads the
// result can start on its first rows while the rest are being averaged.
struct BoxStage {
    static constexpr int kChunkRows = 8;
    const QImage* src = nullptr;
    QImage* dst = nullptr;
    int kx = 1, ky = 1;
    int chunks = 0;
    std::unique_ptr<std::atomic<int>[]> done;

    BoxStage(const QImage& source, QImage& reduced, int bx, int by)
        : src(&source), dst(&reduced), kx(bx), ky(by),
          chunks((reduced.height() + kChunkRows - 1) / kChunkRows),
          done(new std::atomic<int>[static_cast<std::size_t>(chunks)]) {
        for (int c = 0; c < chunks; ++c) done[c].store(0);
    }

    void run(int c) {
        const int sw = src->width(), sh = src->height();
        const int rw = dst->width(), rh = dst->height();
        std::vector<std::uint16_t> sums;
        const std::uint8_t* rows[kMaxBox];
        uchar* bits = dst->bits();
        const qsizetype bpl = dst->bytesPerLine();
        for (int r = c * kChunkRows; r < std::min(rh, (c + 1) * kChunkRows); ++r) {
            const int y0 = r * ky, ny = std::min(ky, sh - y0);
            for (int t = 0; t < ny; ++t) rows[t] = src->constScanLine(y0 + t);
            auto* out = reinterpret_cast<std::uint32_t*>(bits + bpl * r);
            if (boxPow2(rows, ny, kx, sw, out)) continue;
            sums.resize(static_cast<std::size_t>(sw) * 4);
            sumRows(rows, ny, sums.data(), sw * 4);
            const Divider full(kx * ny), last(ny * (sw - (rw - 1) * kx));
            for (int x = 0; x < rw; ++x) {
                const int x0 = x * kx, nx = std::min(kx, sw - x0);
                // Four 16-bit channel sums side by side in one word: no
                // channel can carry into the next (at most 256 * 255).
                std::uint64_t s = 0;
                for (int i = 0; i < nx; ++i) {
                    std::uint64_t v;
                    std::memcpy(&v, &sums[static_cast<std::size_t>(x0 + i) * 4], 8);
                    s += v;
                }
                const Divider& div = x + 1 < rw ? full : last;
                std::uint32_t p = 0;
                for (int ch = 0; ch < 4; ++ch) p |= div((s >> (16 * ch)) & 0xFFFF) << (8 * ch);
                out[x] = p;
            }
        }
        done[c].store(1, std::memory_order_release);
        done[c].notify_all();
    }

    // Waits until reduced rows lo .. hi are there. Tasks are taken in
    // order and all box chunks come first, so the chunks waited for are
    // already being worked on: this cannot wait forever.
    void waitRows(int lo, int hi) const {
        for (int c = lo / kChunkRows; c <= hi / kChunkRows; ++c)
            while (done[c].load(std::memory_order_acquire) == 0) done[c].wait(0, std::memory_order_acquire);
    }
};

// Lanczos-3 of a working-format picture to width x height, where scaleX and
// scaleY are the source pixels per output pixel (src.width() / width for the
// plain filter; less when src is a box-reduced picture). With box, src is
// that stage's output and is filled by the same tasks, ahead of the filter.
QImage lanczos(const QImage& src, int width, int height, double scaleX, double scaleY,
               BoxStage* box = nullptr) {
    QImage dst(width, height, src.format());
    if (dst.isNull()) return {};
    Job job;
    job.src = &src;
    job.dst = &dst;
    job.ax = makeAxis(src.width(), width, scaleX);
    job.ay = makeAxis(src.height(), height, scaleY);
    job.premultiplied = src.format() == QImage::Format_ARGB32_Premultiplied;
    const int chunks = (height + job.chunkRows - 1) / job.chunkRows;
    double work = static_cast<double>(src.width()) * height * job.ay.stride +
                  static_cast<double>(width) * height * job.ax.stride;
    const int boxChunks = box ? box->chunks : 0;
    if (box) work += static_cast<double>(box->src->width()) * box->src->height();
    runTasks(boxChunks + chunks, work, [&](int c) {
        if (c < boxChunks) {
            box->run(c);
            return;
        }
        c -= boxChunks;
        if (box) {
            const int y0 = c * job.chunkRows, y1 = std::min(height, y0 + job.chunkRows);
            if (job.ay.identity) {
                box->waitRows(y0, y1 - 1);
            } else {
                int hi = 0;
                for (int y = y0; y < y1; ++y)
                    hi = std::max(hi, job.ay.first[static_cast<std::size_t>(y)] +
                                          job.ay.count[static_cast<std::size_t>(y)] - 1);
                box->waitRows(job.ay.first[static_cast<std::size_t>(y0)], hi);
            }
        }
        job.runChunk(c);
    });
    return dst;
}

// The block size that leaves at least a factor of two (when there is one)
// for the Lanczos filter that follows.
int boxFactor(int src, int dst) { return std::clamp(src / (2 * dst), 1, kMaxBox); }

}  // namespace

QImage resampleLanczos3Exact(const QImage& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1) return {};
    const QImage src = workingCopy(source);
    if (src.isNull()) return {};
    return fromWorking(lanczos(src, width, height, static_cast<double>(src.width()) / width,
                               static_cast<double>(src.height()) / height));
}

QImage resampleLanczos3(const QImage& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1) return {};
    const int kx = boxFactor(source.width(), width), ky = boxFactor(source.height(), height);
    if (kx == 1 && ky == 1) return resampleLanczos3Exact(source, width, height);
    const QImage src = workingCopy(source);
    if (src.isNull()) return {};
    QImage reduced((src.width() + kx - 1) / kx, (src.height() + ky - 1) / ky, src.format());
    if (reduced.isNull()) return {};
    BoxStage box(src, reduced, kx, ky);
    return fromWorking(lanczos(reduced, width, height, static_cast<double>(src.width()) / width / kx,
                               static_cast<double>(src.height()) / height / ky, &box));
}

}  // namespace tessavo::image
