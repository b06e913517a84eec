/*
 * Checks three sets of matrix routines that store the same transforms differently. Macierz4x4 and
 * Macierz3x3 multiply row vectors from the left, so a translation sits in the last row. The
 * ShadowMatrixes routines work on flat column-major arrays, with the translation in elements 12 to
 * 14, and the MatrixOps routines on double[4][4] with column vectors and the translation in the
 * last column. Mixing the conventions transposes a transform without any error, so the tests pin
 * down the layout as well as the arithmetic. They also fix what each inversion does when it cannot
 * proceed.
 */
#include "geometry/Macierz.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void ExpectNear(Punkt actual, Punkt expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A matrix without symmetry, so that swapped rows and columns give different numbers.
Macierz4x4 Sample()
{
    const double v[16] = {2, 1, 0, 0.5, -1, 3, 1, 0, 0, 2, 4, 1, 5, -3, 2, 1};
    return Macierz4x4(v);
}

TEST(Macierz4x4, IdentityProductAndRowVectorConvention)
{
    const Macierz4x4 I;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(I.at(r, c), r == c ? 1.0 : 0.0);

    const Macierz4x4 A = Sample();
    EXPECT_EQ(A * I, A);
    EXPECT_EQ(I * A, A);
    // (A*B)[r][c] = sum A[r][k] B[k][c], checked on one element by hand.
    const Macierz4x4 AA = A * A;
    // The sum is 2 + 3 + 0 - 1.5 = 3.5. The mirrored element (1, 0) is -5, so exchanged indices
    // would show up.
    EXPECT_DOUBLE_EQ(AA.at(0, 1), 2 * 1 + 1 * 3 + 0 * 2 + 0.5 * -3);

    Macierz4x4 T;
    T.Translate(Punkt(1, 2, 3));
    EXPECT_EQ(T.at(3, 0), 1.0);
    EXPECT_EQ(T.at(3, 1), 2.0);
    EXPECT_EQ(T.at(3, 2), 3.0);
    EXPECT_EQ(T.at(3, 3), 1.0);
    EXPECT_EQ(T.TransformPoint(Punkt()), Punkt(1, 2, 3));
}

TEST(Macierz4x4, RotationsAndOrder)
{
    Macierz4x4 R;
    R.RotateAboutAxis(90, Punkt(0, 0, 2));  // the axis is normalised first
    ExpectNear(R.TransformPoint(Punkt(1, 0, 0)), Punkt(0, 1, 0));
    ExpectNear(R.TransformPoint(Punkt(0, 1, 0)), Punkt(-1, 0, 0));

    Macierz4x4 Rx;
    Rx.RotateAboutAxis(90, Punkt(1, 0, 0));
    ExpectNear(Rx.TransformPoint(Punkt(0, 1, 0)), Punkt(0, 0, 1));

    Macierz4x4 P;
    // The point's offset from the centre is what gets rotated: (2, 0, 0) is 1 away from (1, 0, 0),
    // the offset turns to -1, and the result is the origin. The next case shows z left alone.
    P.RotateAboutPoint(180, Punkt(0, 0, 1), Punkt(1, 0, 0));
    ExpectNear(P.TransformPoint(Punkt(2, 0, 0)), Punkt(0, 0, 0));
    ExpectNear(P.TransformPoint(Punkt(1, 5, 7)), Punkt(1, -5, 7));

    // The transform added last acts first: rotate, then the earlier translation.
    Macierz4x4 M;
    M.Translate(Punkt(10, 0, 0));
    M.RotateAboutAxis(90, Punkt(0, 0, 1));
    // Rotation gives (0, 1, 0), and the translation then adds 10 in x. The other order would give
    // (0, 11, 0).
    ExpectNear(M.TransformPoint(Punkt(1, 0, 0)), Punkt(10, 1, 0));
}

TEST(Macierz4x4, InvertedIsTheTrueInverseOrIdentityOnZeroPivot)
{
    const Macierz4x4 A = Sample();
    // The product is taken from both sides, since matrix multiplication does not commute.
    const Macierz4x4 P = A * A.Inverted();
    const Macierz4x4 Q = A.Inverted() * A;
    for (int i = 0; i < 16; ++i) {
        // In a flat 4x4 array the diagonal is at 0, 5, 10 and 15, the multiples of 5.
        EXPECT_NEAR(P.m[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;
        EXPECT_NEAR(Q.m[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;
    }

    Macierz4x4 frame = Macierz4x4::FromAxes(Punkt(0, 1, 0), Punkt(-1, 0, 0), Punkt(0, 0, 1), Punkt(5, 6, 7));
    ExpectNear(frame.Inverted().TransformPoint(frame.TransformPoint(Punkt(1, 2, 3))), Punkt(1, 2, 3));

    const double zeros[16] = {};
    // The fallback for a singular matrix is the identity, not NaN or a copy of the input. The 3x3
    // version differs and returns a copy.
    EXPECT_EQ(Macierz4x4(zeros).Inverted(), Macierz4x4());
    // Two equal rows: a zero pivot turns up in the elimination.
    const double twin[16] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 1};
    // Subtracting one twin from the other leaves exact zeros, because small integers carry no
    // rounding error. With inexact entries the pivot might end up merely tiny and the matrix would
    // be inverted.
    EXPECT_EQ(Macierz4x4(twin).Inverted(), Macierz4x4());

    // Nearly singular but not exactly: inverted without complaint.
    const double tiny[16] = {1e-12, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_DOUBLE_EQ(Macierz4x4(tiny).Inverted().m[0], 1e12);
}

TEST(Macierz3x3, DeterminantAndInverse)
{
    const Macierz3x3 A(Punkt(2, 0, 1), Punkt(1, 3, 2), Punkt(1, 1, 1));
    // This determinant is 2 - 2 = 0, so A cannot serve for the inversion below. B changes the last
    // entry to 2, which makes it 2 * 4 - 2 = 6.
    EXPECT_DOUBLE_EQ(A.Determinant(), 2 * (3 - 2) + 1 * (1 - 3));
    const Macierz3x3 B(Punkt(2, 0, 1), Punkt(1, 3, 2), Punkt(1, 1, 2));
    const Macierz3x3 Bi = B.Inverted();
    for (Punkt p : {Punkt(1, 0, 0), Punkt(0, 1, 0), Punkt(3, -2, 5)})
        ExpectNear((p * B) * Bi, p);

    // A reflection (det -1) is inverted for real; a tiny determinant leaves a copy.
    const Macierz3x3 mirror(Punkt(1, 0, 0), Punkt(0, -1, 0), Punkt(0, 0, 1));
    EXPECT_DOUBLE_EQ(mirror.Determinant(), -1.0);
    EXPECT_EQ(mirror.Inverted(), mirror);
    // The determinant is 5e-8, small enough to be refused, although the 4x4 inversion accepts a
    // pivot of 1e-12. The mirror above shows that the size of the determinant counts and not its
    // sign.
    const Macierz3x3 flat(Punkt(5e-8, 0, 0), Punkt(0, 1, 0), Punkt(0, 0, 1));
    EXPECT_EQ(flat.Inverted(), flat);
    const Macierz3x3 scaled(Punkt(2, 0, 0), Punkt(0, 4, 0), Punkt(0, 0, 0.5));
    EXPECT_EQ(scaled.Inverted(), Macierz3x3(Punkt(0.5, 0, 0), Punkt(0, 0.25, 0), Punkt(0, 0, 2)));
}

TEST(ShadowMatrixes, ColumnMajorOperations)
{
    double T[16];
    LoadIdentityMatrix(T);
    // Elements 12 to 14 are the top three of the fourth column, the translation for column
    // vectors.
    T[12] = 1;
    T[13] = 2;
    T[14] = 3;
    float p[3] = {1, 1, 1};
    TransformPointByMatrix(T, p);
    EXPECT_EQ(p[0], 2.0f);
    EXPECT_EQ(p[1], 3.0f);
    EXPECT_EQ(p[2], 4.0f);

    // out(r, c) = sum a(r, k) b(k, c) in column-major storage.
    double a[16], b[16], out[16];
    // Small whole numbers keep the products and sums exact, so the results can be compared with
    // EXPECT_EQ. Element (0, 0), for example, is 1 * -2 + 5 * 0 + 9 * 2 + 13 * -1 = 3.
    for (int i = 0; i < 16; ++i) {
        a[i] = i + 1;
        b[i] = (i * 7) % 5 - 2;
    }
    MultiplyMatricesColumnMajor(out, a, b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[r + 4 * k] * b[k + 4 * c];
            EXPECT_EQ(out[r + 4 * c], s);
        }

    double copy[16];
    CopyMatrix(copy, a);
    EXPECT_EQ(std::memcmp(copy, a, sizeof a), 0);
}

TEST(ShadowMatrixes, InvertMatrixByBlocks)
{
    const double m[16] = {4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 5, 1, 2, 0, 1, 6};
    double inv[16], prod[16];
    InvertMatrixByBlocks(inv, m);
    MultiplyMatricesColumnMajor(prod, m, inv);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prod[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;

    // Regular matrix, singular leading block: the output is not touched.
    const double perm[16] = {0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0};
    // Distinct values in the output make a write to any element visible. The permutation is its
    // own inverse, so a caller gets no result here even though one exists, and keeps what the
    // array held before.
    double untouched[16];
    for (int i = 0; i < 16; ++i)
        untouched[i] = 42.0 + i;
    double before[16];
    std::memcpy(before, untouched, sizeof before);
    InvertMatrixByBlocks(untouched, perm);
    EXPECT_EQ(std::memcmp(untouched, before, sizeof before), 0);
}

TEST(ShadowMatrixes, MatrixFromRotationAngles)
{
    double out[16];
    const double zero = 0, cx = 10, cy = -20, cz = 30;
    // With zero angles the moves to and from the centre must cancel, whatever the centre is.
    MatrixFromRotationAngles(out, &zero, &zero, &zero, &cx, &cy, &cz);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], i % 5 == 0 ? 1.0 : 0.0, 1e-15) << i;

    // 90 degrees about z through (1, 0, 0): (2, 0, 0) goes to (1, 1, 0).
    const double ninety = 90, one = 1;
    MatrixFromRotationAngles(out, &zero, &zero, &ninety, &one, &zero, &zero);
    float x = 2, y = 0, z = 0;
    TransformPointByMatrix(out, x, y, z);
    EXPECT_NEAR(x, 1.0f, 1e-6);
    EXPECT_NEAR(y, 1.0f, 1e-6);
    EXPECT_NEAR(z, 0.0f, 1e-6);

    // z is applied first, then y, then x (about fixed axes).
    MatrixFromRotationAngles(out, &ninety, &zero, &ninety, &zero, &zero, &zero);
    x = 1, y = 0, z = 0;
    TransformPointByMatrix(out, x, y, z);  // z: (0, 1, 0), then x: (0, 0, 1)
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, 0.0f, 1e-6);
    EXPECT_NEAR(z, 1.0f, 1e-6);
}

TEST(MatrixOps, RowMajorColumnVectors)
{
    double I[4][4];
    // Filling with 9 first shows that the zeros are written too, not only the diagonal.
    for (auto& row : I)
        for (double& v : row)
            v = 9;
    MakeIdentityMatrix(I);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(I[r][c], r == c ? 1.0 : 0.0);

    double a[4][4], b[4][4], separate[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = r * 4 + c + 1;
            b[r][c] = (r + 2 * c) % 3 - 1;
        }
    MultiplyMatrices4x4(a, b, separate);
    // Column 2 of b is 0, 1, -1, 0, so the element is 6 - 7 = -1.
    EXPECT_EQ(separate[1][2], 5 * b[0][2] + 6 * b[1][2] + 7 * b[2][2] + 8 * b[3][2]);
    // Needs a full result before a is overwritten, since later elements still read the old rows.
    // The separate product is taken first because a is lost here.
    MultiplyMatrices4x4(a, b, a);  // out may be a
    EXPECT_EQ(std::memcmp(a, separate, sizeof a), 0);

    double t[4][4];
    MakeIdentityMatrix(t);
    t[0][3] = 1;
    t[1][3] = 2;
    t[2][3] = 3;
    t[0][1] = 2;  // x' = x + 2y + 1
    const double p[3] = {1, 1, 1};
    double q[3];
    TransformPoint3x4(t, p, q);
    EXPECT_EQ(q[0], 4.0);
    EXPECT_EQ(q[1], 3.0);
    EXPECT_EQ(q[2], 4.0);
}

}  // namespace
