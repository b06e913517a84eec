// Smooth normals where many faces meet at one point (the tip of a cone or a
// fan, as tessellated round models have) and on an ordinary grid. Prints the
// time per layer; the fan's time should grow about linearly with its faces.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model3d/Object3DLayer.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A shallow cone: every face has the apex as its first corner.
void Fan(TObject3DLayer& layer, int faces)
{
    for (int i = 0; i < faces; ++i) {
        const double a = 2.0 * std::numbers::pi * i / faces;
        const double b = 2.0 * std::numbers::pi * (i + 1) / faces;
        const Point3 p{std::cos(a), std::sin(a), -0.1, 1};
        const Point3 q{std::cos(b), std::sin(b), -0.1, 1};
        layer.AddQuad(Point3{0, 0, 0, 1}, p, q, q);
    }
}

// A wavy sheet of side x side quads: four corners at each inner point.
void Grid(TObject3DLayer& layer, int side)
{
    auto z = [](int i, int j) { return 5.0 * std::sin(i * 0.1) * std::cos(j * 0.1); };
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            layer.AddQuad(Point3{i * 10.0, j * 10.0, z(i, j), 1}, Point3{i * 10.0 + 10, j * 10.0, z(i + 1, j), 1},
                          Point3{i * 10.0 + 10, j * 10.0 + 10, z(i + 1, j + 1), 1},
                          Point3{i * 10.0, j * 10.0 + 10, z(i, j + 1), 1});
}

}  // namespace

int main()
{
    for (int faces : {1'000, 10'000, 100'000, 1'000'000}) {
        TObject3DLayer layer;
        Fan(layer, faces);
        const auto start = std::chrono::steady_clock::now();
        layer.ComputeSmoothNormals();
        std::printf("fan of %7d faces at one point: %8.3f ms\n", faces, Seconds(start) * 1e3);
    }
    for (int side : {100, 1'000}) {
        TObject3DLayer layer;
        Grid(layer, side);
        const auto start = std::chrono::steady_clock::now();
        layer.ComputeSmoothNormals();
        std::printf("grid of %7d faces:            %8.3f ms\n", side * side, Seconds(start) * 1e3);
    }
    return 0;
}
