// The lighting engine's pure maths: matrix inverse and product, vectors and
// planes, box visibility, mirror counting and the reflection matrix; and the
// light formulas (masks, cube depths, attenuation, shadow texture matrix).
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/LightFormulas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using Matrix = std::array<double, 16>;

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The destination comes first in MultiplyGLMatrices, and the result goes into a separate array, so
// neither operand is overwritten while it is still being read.
Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix r{};
    MultiplyGLMatrices(r.data(), a.data(), b.data());
    return r;
}

// Matrices are in OpenGL column order: row r of column c is element 4 * c + r, so the translation
// sits in 12 to 14. The point is taken with w = 1 and divided by the resulting w, which must not
// be zero. For affine matrices that w is 1.
std::array<double, 3> Apply(const Matrix& m, double x, double y, double z) {
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    return {(m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
            (m[2] * x + m[6] * y + m[10] * z + m[14]) / w};
}

// A tolerance of 0 demands equal values. The checks are non-fatal, so one failing matrix reports
// all its wrong elements.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, double tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// fovY is the full vertical angle in degrees; dividing by 360 halves it on the way to radians, so
// 90 gives t = 1. Depth -n maps to -1 and -f to 1: with n = 1 and f = 5 the z terms are -1.5 and
// -2.5, and z = -5 gives (7.5 - 2.5) / 5 = 1.
Matrix Perspective(double fovY, double aspect, double n, double f) {
    const double t = 1.0 / std::tan(fovY * M_PI / 360.0);
    return {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
}

TEST(InvertMatrix, IdentityAndRandomMatricesInvert) {
    Matrix out{};
    ASSERT_TRUE(InvertMatrix4x4(out.data(), kIdentity.data()));
    ExpectMatrixNear(out, kIdentity, 0);

    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 random(41);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (int round = 0; round < 50; ++round) {
        Matrix m{};
        for (double& v : m) v = value(random);
        for (int i = 0; i < 4; ++i) m[5 * i] += 8.0;  // keeps it well away from singular
        ASSERT_TRUE(InvertMatrix4x4(out.data(), m.data()));
        // Both orders are checked because rounding leaves a different residual in each.
        ExpectMatrixNear(Product(m, out), kIdentity, 1e-9);
        ExpectMatrixNear(Product(out, m), kIdentity, 1e-9);
    }
}

TEST(InvertMatrix, PivotingAndSingularMatrices) {
    struct Case {
        const char* what;
        Matrix m;
        bool invertible;
    };
    // The second case swaps x and y, so elimination without a row exchange would divide by zero at
    // once. The singular ones fail in different ways: an empty row, dependent columns, and no
    // pivot at all.
    const Case cases[] = {
        // Column order: these are the columns written one after the other.
        {"first column of equal magnitudes", {1, -1, 1, -1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 2}, true},
        {"zero first column entry on the diagonal", {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
        {"a perspective projection", Perspective(90, 1.5, 0.05, 10), true},
        {"a zero row", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, false},
        {"two equal columns", {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0}, false},
        {"all zero", {}, false},
    };
    for (const Case& c : cases) {
        Matrix out;
        // The sentinel shows whether a failed inversion wrote anything: callers may rely on the
        // output keeping its old values when the result is false.
        out.fill(7.0);
        EXPECT_EQ(InvertMatrix4x4(out.data(), c.m.data()), c.invertible) << c.what;
        if (c.invertible) {
            ExpectMatrixNear(Product(c.m, out), kIdentity, 1e-9);
        } else {
            for (double v : out) EXPECT_EQ(v, 7.0) << c.what << ": output touched";
        }
    }
}

TEST(MatrixHelpers, ProductAppliesTheRightOperandFirst) {
    Matrix a = kIdentity;
    ExpectMatrixNear(Product(a, Perspective(60, 1, 1, 5)), Perspective(60, 1, 1, 5), 0);

    const Matrix translate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    const Matrix quarterTurnZ = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The order matters here: (1, 0) turns to (0, 1) and moves to (5, 1), while moving first would
    // give (6, 0) and then (0, 6).
    const auto p = Apply(Product(translate, quarterTurnZ), 1, 0, 0);  // turned to (0, 1), then moved
    EXPECT_NEAR(p[0], 5, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);

    Matrix m = translate;
    // Only the translation may change; the rest of this matrix is already the identity, so any
    // other damage shows in the comparison.
    ClearMatrixTranslation(m.data());
    ExpectMatrixNear(m, kIdentity, 0);
    Matrix copy{};
    CopyMatrixValues(copy.data(), translate.data());
    ExpectMatrixNear(copy, translate, 0);
}

TEST(VectorsAndPlanes, ParallelVectors) {
    struct Case {
        double a[3], b[3];
        bool parallel;
    };
    // The limit lies between 0.005 and 0.02 and is not scaled by length, so the second pair passes
    // although it is perpendicular. Opposite directions count as parallel.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, true},         // a zero vector is parallel to anything
        {{1, 0, 0}, {0, 0.005, 0}, true},     // the threshold is absolute: cross 0.005
        {{1, 0, 0}, {0, 0.02, 0}, false},
        {{1, 0, 0}, {-2, 0, 0}, true},
        {{0, 0, 1}, {0.0, 0.001, 1}, true},
        {{0, 0, 1}, {0, 1, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AreVectorsParallel(c.a, c.b), c.parallel);
}

TEST(VectorsAndPlanes, EqualPlanesAndAreas) {
    struct Case {
        double p[4], q[4];
        bool equal;
    };
    // A plane is ax + by + cz + d = 0, so (0, 0, 1, -2) is z = 2. Negating all four numbers keeps
    // it, but negating the normal alone gives z = -2. An offset difference of 0.0005 is tolerated,
    // 0.002 is not.
    const Case cases[] = {
        {{0, 0, 1, -2}, {0, 0, -1, 2}, true},  // the same plane seen from the other side
        {{0, 0, 1, -2}, {0, 0, 1, -2.0005}, true},
        {{0, 0, 1, -2}, {0, 0, 1, -2.002}, false},
        {{0, 0, 1, -2}, {0, 0, -1, -2}, false},  // mirror image through the origin
        {{1, 0, 0, 0}, {0, 1, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ArePlanesEqual(c.p, c.q), c.equal);

    const float triangle[9] = {0, 0, 0, 3, 0, 0, 0, 4, 0};
    EXPECT_DOUBLE_EQ(TriangleArea(triangle), 6.0);
}

TEST(VectorsAndPlanes, PlaneOfAFace) {
    double plane[4];
    // Corners run counter-clockwise seen from +z, so the edges (1, 0, 0) and (0, 1, 0) give the
    // normal +z, and z = 2 gives the offset -2.
    const float square[12] = {0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1, 2};
    PlaneFromFace(square, plane);
    EXPECT_DOUBLE_EQ(plane[0], 0);
    EXPECT_DOUBLE_EQ(plane[1], 0);
    EXPECT_DOUBLE_EQ(plane[2], 1);
    EXPECT_DOUBLE_EQ(plane[3], -2);

    // The first edge collapsed: the fourth corner gives it.
    const float collapsed[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    PlaneFromFace(collapsed, plane);
    // Only the plane is fixed for a collapsed edge; the side the normal points to is left open.
    EXPECT_NEAR(std::fabs(plane[2]), 1.0, 1e-12);
    EXPECT_NEAR(plane[3], 0.0, 1e-12);

    const float line[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    // Collinear corners have no normal. The plane still holds the previous result, so the zeros
    // must really be written.
    PlaneFromFace(line, plane);
    for (double v : plane) EXPECT_EQ(v, 0.0);
}

TEST(BoxVisibility, BoxesAgainstAPerspectiveCamera) {
    // Eye at the origin looking down -z, 90 degrees, square.
    const Matrix view = kIdentity;
    // At 90 degrees and square, the view reaches as far sideways as the distance from the eye: 5
    // units at z = -5.
    const Matrix projection = Perspective(90, 1, 0.1, 100);
    Matrix inverse{};
    ASSERT_TRUE(InvertMatrix4x4(inverse.data(), Product(projection, view).data()));
    // Regions are left, right, bottom, top in normalised device coordinates, where the whole view
    // is -1 to 1.
    const double whole[4] = {-1, 1, -1, 1};
    const double rightHalf[4] = {0, 1, -1, 1};
    struct Case {
        const char* what;
        double box[6];
        const double* region;
        bool seen;
    };
    // Boxes are min and max for x, y, z in turn. In the third, the centre x = 6 at z = -5 is
    // outside the limit of 5, but the corner x = 4 at z = -6 is inside 6. The last box has no
    // corner in view, so testing corners alone would miss it.
    const Case cases[] = {
        {"centre in view", {-1, 1, -1, 1, -6, -4}, whole, true},
        {"flat box in view", {-1, 1, -1, 1, -5, -5}, whole, true},
        {"centre outside, corner inside", {4, 8, -1, 1, -6, -4}, whole, true},
        {"far to the side", {99, 101, -1, 1, -6, -4}, whole, false},
        {"behind the eye", {-1, 1, -1, 1, 4, 6}, whole, false},
        {"beyond the far plane", {-1, 1, -1, 1, -300, -200}, whole, false},
        {"left of a right-half region", {-3, -2, -1, 1, -6, -4}, rightHalf, false},
        {"enclosing the whole view", {-500, 500, -500, 500, -500, 500}, whole, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectBoxToScreen(view.data(), projection.data(), inverse.data(), c.box, c.region), c.seen)
            << c.what;
}

TEST(MirrorCount, CountsRenderTargetsOfReflectiveObjects) {
    struct Case {
        int reflect, mirror, mirrorTarget, count;
    };
    // With any reflect above zero, mirror adds one and mirrorTarget two, so both give 3. The fifth
    // case shows that mirror must equal 1: a value of 2 counts nothing.
    const Case cases[] = {{0, 1, 1, 0}, {50, 1, 0, 1}, {255, 0, 1, 2}, {255, 1, 1, 3}, {255, 2, 0, 0}, {10, 0, 0, 0}};
    for (const Case& c : cases) {
        std::deque<ObiektSceny> objects(1);
        objects[0].reflect = static_cast<std::uint8_t>(c.reflect);
        objects[0].mirror = static_cast<std::uint8_t>(c.mirror);
        objects[0].mirrorTarget = static_cast<std::uint8_t>(c.mirrorTarget);
        EXPECT_EQ(CountMirrorSurfaces(objects), c.count);
    }
    // With no scene loaded, the overload without arguments must return 0. The global scene stays
    // empty after this test.
    photoScene.reset();
    EXPECT_EQ(CountMirrorSurfaces(), 0);
}

TEST(MirrorMatrix, ReflectsAboutAnyPlane) {
    const double s = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* what;
        double plane[4];
        double point[3];
        double image[3];
    };
    // The image is p - 2 (n.p + d) / (n.n) n. For the plane (0, 0, 2, -4), which is z = 2, the
    // origin gives 2 * 4 / 4 * 2 = 4, so normals need not be normalised.
    const Case cases[] = {
        {"floor", {0, 0, 1, 0}, {1, 2, 3}, {1, 2, -3}},
        {"floor top at 0.5, normal down", {0, 0, -1, 0.5}, {0, 0, 2}, {0, 0, -1}},
        {"wall at y 1.5", {0, 1, 0, -1.5}, {0.3, 0, 1}, {0.3, 3, 1}},
        // Equal components: the frame the matrix is often built from is singular here.
        {"diagonal (1,1,1)/sqrt 3", {s, s, s, 0}, {1, 1, 1}, {-1, -1, -1}},
        {"diagonal, a point in the plane", {s, s, s, 0}, {1, -1, 0}, {1, -1, 0}},
        {"diagonal through (1,1,1)", {s, s, s, -std::sqrt(3.0)}, {0, 0, 0}, {2, 2, 2}},
        {"normal not of unit length", {0, 0, 2, -4}, {0, 0, 0}, {0, 0, 4}},
    };
    for (const Case& c : cases) {
        Matrix m{};
        ASSERT_TRUE(MirrorMatrix(c.plane, m.data())) << c.what;
        const auto p = Apply(m, c.point[0], c.point[1], c.point[2]);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(p[a], c.image[a], 1e-12) << c.what << ", axis " << a;
        ExpectMatrixNear(Product(m, m), kIdentity, 1e-12);  // twice is no reflection
    }
    Matrix m{};
    // A zero normal defines no plane. Unlike InvertMatrix4x4, which leaves its output alone on
    // failure, this writes the identity and returns false.
    const double zero[4] = {0, 0, 0, 1};
    EXPECT_FALSE(MirrorMatrix(zero, m.data()));
    ExpectMatrixNear(m, kIdentity, 0);
}

TEST(LightMask, SpotFallsOffRadially) {
    std::vector<std::uint8_t> mask(256 * 256);
    FillLightMask(mask.data(), 90.0f, 0.164f);
    auto at = [&](int row, int column) { return int(mask[row * 256 + column]); };
    struct Case {
        int row, column, value;
    };
    // The centre lies between texels 127 and 128, so both give the same value. The diagonal texel
    // (64, 64) is farther out than (127, 64) and therefore darker, and the mask reaches zero by
    // the middle of an edge.
    const Case cases[] = {{127, 127, 253}, {128, 128, 253}, {127, 100, 188}, {127, 64, 109}, {64, 64, 57},
                          {0, 0, 0},       {255, 255, 0},   {0, 255, 0},     {127, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(at(c.row, c.column), c.value) << c.row << ", " << c.column;
}

TEST(LightMask, SunIsFlatInsideTwoTexelBorder) {
    // The fill of 7 exposes texels the first pass skips, since neither expected value is 7.
    std::vector<std::uint8_t> mask(256 * 256, 7);
    for (float angle : {-5.0f, 0.0f}) {  // angle exactly 0 gives a sun mask too
        FillLightMask(mask.data(), angle, 0.2f);
        for (int row = 0; row < 256; ++row)
            for (int column = 0; column < 256; ++column) {
                // The border is rows and columns 0, 1, 254 and 255; inside it, brightness 0.2
                // gives 0.2 * 255 = 51.
                const bool border = row < 2 || row > 253 || column < 2 || column > 253;
                ASSERT_EQ(int(mask[row * 256 + column]), border ? 0 : 51) << row << ", " << column;
            }
    }
}

TEST(LightFormulas, CubeDepthsAttenuationAndShadowMatrix) {
    float depths[3] = {0.0f, 1.0f, 0.5f};
    // Depths are converted in place: 0 becomes the near distance and 1 the far one. The middle
    // value is only bounded, as perspective depth is not linear in distance.
    CubeDepthsToDistances(depths, 3, 0.05f, 2.82f);
    EXPECT_NEAR(depths[0], 0.05f, 1e-6);
    EXPECT_NEAR(depths[1], 2.82f, 1e-5);
    EXPECT_GT(depths[2], 0.05f);
    EXPECT_LT(depths[2], 2.82f);

    EXPECT_NEAR(AttenuationUniform(0.56), 0.7644f, 1e-4);
    EXPECT_NEAR(AttenuationUniform(0.724), 0.3724f, 1e-4);

    // With identity light matrices the bias alone: x, y into [0.5 - k, 0.5 + k], z into [0, 1].
    swiatlo light;
    std::copy(kIdentity.begin(), kIdentity.end(), light.projectionMatrix);
    std::copy(kIdentity.begin(), kIdentity.end(), light.viewMatrix);
    Matrix m{};
    ShadowTextureMatrix(light, 256, m.data());
    // For a 256 map k is 0.4921875, so x = 1 lands on 254/256 and x = -1 on 2/256, two texels from
    // either edge. Depth has no such margin and uses the full range.
    const double k = 0.5 - 2.0 / 256.0;
    const auto high = Apply(m, 1, 1, 1);
    const auto low = Apply(m, -1, -1, -1);
    EXPECT_DOUBLE_EQ(high[0], 0.5 + k);
    EXPECT_DOUBLE_EQ(high[2], 1.0);
    EXPECT_DOUBLE_EQ(low[1], 0.5 - k);
    EXPECT_DOUBLE_EQ(low[2], 0.0);
}

}  // namespace
