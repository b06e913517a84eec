// Shrinks a 2048 x 2048 picture to 256 x 256 with our Lanczos-3 resampler and
// with QImage's smooth scaling, and prints the times and their ratio.
// Usage: bench_image_resample [repeats]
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

double medianMs(int repeats, const std::function<QImage()>& f) {
    std::vector<double> t;
    f();  // warm up: page in, start the pool threads
    for (int i = 0; i < repeats; ++i) {
        const auto a = std::chrono::steady_clock::now();
        const QImage r = f();
        const auto b = std::chrono::steady_clock::now();
        if (r.width() != 256 || r.height() != 256) std::abort();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const QImage src = testPicture();
    auto lanczos = [&] { return tessavo::image::resampleLanczos3(src, 256, 256); };
    auto smooth = [&] {
        return src.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };

    const double l = medianMs(repeats, lanczos);
    const double q = medianMs(repeats, smooth);
    std::printf("2048x2048 -> 256x256, median of %d runs, %d threads\n", repeats,
                QThreadPool::globalInstance()->maxThreadCount());
    std::printf("  Lanczos-3 (ours)         %8.3f ms\n", l);
    std::printf("  QImage smooth scaling    %8.3f ms\n", q);
    std::printf("  ratio Lanczos-3 / QImage %8.2f (goal <= 1.50)\n", l / q);

    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const double l1 = medianMs(repeats, lanczos);
    const double q1 = medianMs(repeats, smooth);
    std::printf("one thread each:\n");
    std::printf("  Lanczos-3 (ours)         %8.3f ms\n", l1);
    std::printf("  QImage smooth scaling    %8.3f ms\n", q1);
    std::printf("  ratio Lanczos-3 / QImage %8.2f\n", l1 / q1);
    return 0;
}
