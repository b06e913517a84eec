// Smooth normals where many faces meet at one point (the tip of a cone or a
// fan, as tessellated round models have) and on an ordinary grid. Prints the
// median time per layer of several rounds (each on a layer made anew).
// Usage: bench_smooth_normals [rounds]     (default 5)
//
// Goal: the time grows about linearly with the faces: each x10 of faces from
// 10,000 on costs at most x15 of time, for the fan and for the grid. The last
// line gives the verdict; the exit status is 0 when the goal is met, 1 when it
// is missed, 2 when a time could not be measured.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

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

constexpr double kGrowthGoal = 15.0;  // per x10 of faces

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Make>
double MedianTime(int rounds, Make make)
{
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        TObject3DLayer layer;
        make(layer);
        const auto start = std::chrono::steady_clock::now();
        layer.ComputeSmoothNormals();
        t.push_back(Seconds(start));
    }
    return Median(t);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    double worst = 0;
    std::string worstName;
    auto judge = [&](const std::string& what, double from, double to, double tenfold) {
        // tenfold: how many x10 steps of faces lie between the two
        const double perTen = std::pow(to / from, 1.0 / tenfold);
        std::printf("  growth per x10 %-28s x%.1f\n", what.c_str(), perTen);
        if (!(perTen <= worst)) {
            worst = perTen;
            worstName = what;
        }
    };
    std::printf("median of %d rounds\n", rounds);
    std::vector<double> fan;
    const int fans[] = {1'000, 10'000, 100'000, 1'000'000};
    for (int faces : fans) {
        fan.push_back(MedianTime(rounds, [&](TObject3DLayer& l) { Fan(l, faces); }));
        std::printf("fan of %7d faces at one point: %8.3f ms\n", faces, fan.back() * 1e3);
    }
    std::vector<double> grid;
    const int sides[] = {100, 1'000};
    for (int side : sides) {
        grid.push_back(MedianTime(rounds, [&](TObject3DLayer& l) { Grid(l, side); }));
        std::printf("grid of %7d faces:            %8.3f ms\n", side * side, grid.back() * 1e3);
    }
    for (double t : fan)
        if (!(t > 0)) {
            std::printf("verdict: could not measure (a time of 0)\n");
            return 2;
        }
    if (!(grid[0] > 0 && grid[1] > 0)) {
        std::printf("verdict: could not measure (a time of 0)\n");
        return 2;
    }
    judge("fan 10,000 -> 100,000", fan[1], fan[2], 1);
    judge("fan 100,000 -> 1,000,000", fan[2], fan[3], 1);
    judge("grid 10,000 -> 1,000,000", grid[0], grid[1], 2);
    const bool met = worst <= kGrowthGoal;
    std::printf("verdict: goal %s: steepest growth x%.1f per x10 of faces (%s), goal at most x%.0f\n",
                met ? "met" : "missed", worst, worstName.c_str(), kGrowthGoal);
    return met ? 0 : 1;
}
