// Shrinks a 2048 x 2048 picture to 256 x 256 three ways and prints the times
// and their ratios:
//   - block means, then Lanczos-3: resampleLanczos3, what textures and
//     thumbnails use; a shrink by 8 first averages 4 x 4 blocks of pixels and
//     leaves a factor of 2 to the filter;
//   - the full Lanczos-3 filter (resampleLanczos3Exact), for reference;
//   - QImage's smooth scaling.
// Usage: bench_image_resample [rounds]     (default 51 rounds, a few seconds)
//
// The machine may be busy with other work, so the three are timed in turn
// within each round (they see the same load) and medians are printed: of the
// times, and of the per-round ratios. Then the same with Qt's global thread
// pool limited to one thread: our resampler then runs on the calling thread
// alone, and QImage's scaler hands its strips to that one pool thread.
//
// Goal: block means with Lanczos-3 take at most 1.5 times QImage's smooth
// scaling, threaded and on one thread (median of the per-round ratios). The
// full filter has no goal. The last line gives the verdict; the exit status is
// 0 when the goal is met, 1 when it is missed.
#include "platform/image/Image.h"

#include <QImage>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

QImage testPicture() {
    // Marble-like veins plus a fine checkerboard: plenty of detail to filter.
    QImage img(2048, 2048, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double v = 0.5 + 0.5 * std::sin(x * 0.013 + 3.0 * std::sin(y * 0.007));
            const int fine = ((x / 2 + y / 2) & 1) ? 24 : 0;
            const int g = std::clamp(static_cast<int>(180 * v) + fine, 0, 255);
            row[x] = qRgb(std::min(255, g + 40), g, std::max(0, g - 30));
        }
    }
    return img;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timeMs(const std::function<QImage()>& f) {
    const auto a = std::chrono::steady_clock::now();
    const QImage r = f();
    const auto b = std::chrono::steady_clock::now();
    if (r.width() != 256 || r.height() != 256) std::abort();
    return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr double kGoal = 1.5;

// Returns the median per-round ratio of the block means with Lanczos-3 to QImage.
double run(const char* title, int rounds, const std::vector<std::function<QImage()>>& f) {
    std::vector<std::vector<double>> t(f.size());
    for (const auto& g : f) g();  // warm up: page in, start the pool threads
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < f.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(r)) % f.size();  // vary the order
            t[i].push_back(timeMs(f[i]));
        }
    std::vector<double> fastRatio, exactRatio;
    for (int r = 0; r < rounds; ++r) {
        fastRatio.push_back(t[0][static_cast<std::size_t>(r)] / t[2][static_cast<std::size_t>(r)]);
        exactRatio.push_back(t[1][static_cast<std::size_t>(r)] / t[2][static_cast<std::size_t>(r)]);
    }
    const double fast = median(t[0]), exact = median(t[1]), qt = median(t[2]);
    std::printf("%s (%d threads at most), median of %d rounds:\n", title,
                QThreadPool::globalInstance()->maxThreadCount(), rounds);
    std::printf("  block means, then Lanczos-3 (textures, thumbnails) %8.3f ms\n", fast);
    std::printf("  Lanczos-3, full filter                             %8.3f ms\n", exact);
    std::printf("  QImage smooth scaling                              %8.3f ms\n", qt);
    std::printf("  ratio block means + Lanczos-3 / QImage  %5.2f (median per round %.2f; goal <= %.2f)\n", fast / qt,
                median(fastRatio), kGoal);
    std::printf("  ratio full filter / QImage              %5.2f (median per round %.2f; no goal)\n", exact / qt,
                median(exactRatio));
    return median(fastRatio);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    const QImage src = testPicture();
    const std::vector<std::function<QImage()>> f = {
        [&] { return tessavo::image::resampleLanczos3(src, 256, 256); },
        [&] { return tessavo::image::resampleLanczos3Exact(src, 256, 256); },
        [&] { return src.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); },
    };
    std::printf("2048x2048 -> 256x256\n");
    const double threaded = run("threaded", rounds, f);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const double single = run("one thread", rounds, f);
    const double worst = std::max(threaded, single);
    if (worst <= kGoal) {
        std::printf("verdict: goal met, block means + Lanczos-3 at most %.2f x QImage (<= %.2f)\n", worst, kGoal);
        return 0;
    }
    std::printf("verdict: GOAL MISSED, block means + Lanczos-3 at %.2f x QImage (> %.2f)\n", worst, kGoal);
    return 1;
}
