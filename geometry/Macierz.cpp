/*
 * Builds, combines and inverts transforms, and applies them to points. The Macierz4x4 operations
 * that change a matrix build a separate one and multiply it in front through operator*, and
 * RotateAboutPoint chains the two simpler ones. On the column-major side, MatrixFromRotationAngles
 * drives the identity, block inverse, product and copy functions. Singular input raises no error:
 * each inversion has its own fallback result, which a caller must be ready for.
 */
#include "geometry/Macierz.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

// ---------------------------------------------------------------- Macierz4x4

Macierz4x4::Macierz4x4()
{
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

Macierz4x4::Macierz4x4(const double* values)
{
    std::memcpy(m, values, sizeof m);
}

Macierz4x4 Macierz4x4::operator*(const Macierz4x4& b) const
{
    // The product collects in its own matrix, so either operand may be the object that the caller
    // then assigns to.
    Macierz4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

void Macierz4x4::Translate(Punkt t)
{
    // The shift sits in the last row, where a row vector's 1 picks it up. Since T goes in front,
    // existing scaling applies to the shift too: after a scale by 2, Translate by (1, 0, 0) leaves
    // 2 in m[12].
    Macierz4x4 T;
    T.m[12] = t.x;
    T.m[13] = t.y;
    T.m[14] = t.z;
    *this = T * *this;
}

void Macierz4x4::RotateAboutAxis(double angleDegrees, Punkt axis)
{
    // The rotation formula holds only for a unit axis, so an axis of any nonzero length is reduced
    // to one here.
    const Punkt n = Normalized(axis);
    const double nv[3] = {n.x, n.y, n.z};
    // Skew part for row vectors: a positive angle turns counter-clockwise when
    // looking down the axis towards the origin.
    const double S[3][3] = {{0.0, n.z, -n.y}, {-n.z, 0.0, n.x}, {n.y, -n.x, 0.0}};
    const double theta = angleDegrees * kDegToRad;
    const double c = std::cos(theta), s = std::sin(theta);
    Macierz4x4 R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // o projects onto the axis, a part the rotation keeps; the rest is scaled by c and
            // turned by s * S. For 90 degrees about z, row 0 becomes (0, 1, 0), so the point (1,
            // 0, 0) goes to (0, 1, 0).
            const double o = nv[i] * nv[j];
            const double id = (i == j) ? 1.0 : 0.0;
            R.at(i, j) = (id - o) * c + o + s * S[i][j];
        }
    *this = R * *this;
}

void Macierz4x4::RotateAboutPoint(double angleDegrees, Punkt axis, Punkt centre)
{
    // The calls stand in reverse of their effect, because each multiplies in front: a point is
    // first moved by -centre, then turned, then moved back. For 90 degrees about z at (1, 0, 0),
    // the point (2, 0, 0) passes through (1, 0, 0) and (0, 1, 0) to (1, 1, 0). X is separate so
    // that earlier contents of this matrix do not get between the three steps.
    Macierz4x4 X;
    X.Translate(centre);
    X.RotateAboutAxis(angleDegrees, axis);
    X.Translate(-centre);
    *this = X * *this;
}

Macierz4x4 Macierz4x4::Inverted() const
{
    // Gauss-Jordan on the transpose augmented with the identity; rows are
    // swapped through pointers. Only an exact zero pivot counts as singular.
    double w[4][8];
    double* r[4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The indices are exchanged to load the transpose; the copy into inv at the end
            // exchanges them back.
            w[i][j] = m[4 * j + i];
            w[i][4 + j] = (i == j) ? 1.0 : 0.0;
        }
        r[i] = w[i];
    }
    // Brings the entry of larger magnitude to the upper row; on a tie the rows stay as they are.
    auto pivotUp = [&](int lower, int upper, int col) {
        if (std::fabs(r[lower][col]) > std::fabs(r[upper][col]))
            std::swap(r[lower], r[upper]);
    };
    auto eliminate = [&](int pivotRow, int col) {
        for (int i = pivotRow + 1; i < 4; ++i) {
            const double f = r[i][col] / r[pivotRow][col];
            // Starts at col + 1 because the entry in col is the known zero set below, and runs to
            // 7 so that the right half follows the same row operations.
            for (int j = col + 1; j < 8; ++j)
                r[i][j] -= f * r[pivotRow][j];
            r[i][col] = 0.0;
        }
    };

    // Working from the bottom up carries the largest entry of the column to the top in one pass;
    // another order could leave it lower down. A zero pivot afterwards means that the whole
    // remaining column is zero.
    pivotUp(3, 2, 0);
    pivotUp(2, 1, 0);
    pivotUp(1, 0, 0);
    if (r[0][0] == 0.0)
        return Macierz4x4();
    eliminate(0, 0);

    pivotUp(3, 2, 1);
    pivotUp(2, 1, 1);
    if (r[1][1] == 0.0)
        return Macierz4x4();
    eliminate(1, 1);

    pivotUp(3, 2, 2);
    if (r[2][2] == 0.0)
        return Macierz4x4();
    eliminate(2, 2);

    if (r[3][3] == 0.0)
        return Macierz4x4();

    // Back substitution from the last column up. Only the right half is updated: row col is
    // already zero left of its pivot, so the factors still to be read from the left half would not
    // change.
    for (int col = 3; col >= 0; --col) {
        const double s = 1.0 / r[col][col];
        for (int j = 4; j < 8; ++j)
            r[col][j] *= s;
        for (int i = col - 1; i >= 0; --i) {
            const double f = r[i][col];
            for (int j = 4; j < 8; ++j)
                r[i][j] -= f * r[col][j];
        }
    }

    // Row c now holds row c of the transposed inverse, i.e. column c of the inverse.
    Macierz4x4 inv;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            inv.at(k, c) = r[c][4 + k];
    return inv;
}

Macierz4x4 Macierz4x4::FromAxes(Punkt X, Punkt Y, Punkt Z, Punkt O)
{
    // [u v w 1] times this matrix is u*X + v*Y + w*Z + O, which takes coordinates of the frame to
    // world ones.
    const double v[16] = {X.x, X.y, X.z, 0.0, Y.x, Y.y, Y.z, 0.0,
                          Z.x, Z.y, Z.z, 0.0, O.x, O.y, O.z, 1.0};
    return Macierz4x4(v);
}

Punkt Macierz4x4::TransformPoint(Punkt p) const
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
            p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

Punkt Macierz4x4::TransformPointDivW(Punkt p) const
{
    const Punkt q = TransformPoint(p);
    // For a matrix whose last column is (0, 0, 0, 1) this is 1 and the division changes nothing;
    // in general it must not be 0.
    const double w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    return {q.x / w, q.y / w, q.z / w};
}

// ---------------------------------------------------------------- Macierz3x3

double Macierz3x3::Determinant() const
{
    return r0.x * (r1.y * r2.z - r1.z * r2.y) + r0.y * (r1.z * r2.x - r1.x * r2.z) +
           r0.z * (r1.x * r2.y - r1.y * r2.x);
}

Macierz3x3 Macierz3x3::Inverted() const
{
    const double det = Determinant();
    // The limit is absolute, so scale matters: a diagonal of three 0.001 entries has determinant
    // 1e-9 and comes back unchanged.
    if (std::fabs(det) <= 1e-7)
        return *this;
    const double k = 1.0 / det;
    // The rows of the result are the transposed cofactors, each multiplied by 1 / det.
    return Macierz3x3(
        Punkt(r1.y * r2.z - r1.z * r2.y, r0.z * r2.y - r0.y * r2.z, r0.y * r1.z - r0.z * r1.y) * k,
        Punkt(r1.z * r2.x - r1.x * r2.z, r0.x * r2.z - r0.z * r2.x, r0.z * r1.x - r0.x * r1.z) * k,
        Punkt(r1.x * r2.y - r1.y * r2.x, r0.y * r2.x - r0.x * r2.y, r0.x * r1.y - r0.y * r1.x) * k);
}

Punkt operator*(Punkt p, const Macierz3x3& mat)
{
    return mat.r0 * p.x + mat.r1 * p.y + mat.r2 * p.z;
}

// ---------------------------------------------------------- Shadow_matrixes

namespace {

// Element (row, col) of a column-major matrix.
inline double& cm(double* a, int row, int col) { return a[row + 4 * col]; }
inline double cm(const double* a, int row, int col) { return a[row + 4 * col]; }

struct M2 {
    double a, b, c, d;  // [[a, b], [c, d]]
};

M2 mul(M2 x, M2 y)
{
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d};
}
M2 sub(M2 x, M2 y) { return {x.a - y.a, x.b - y.b, x.c - y.c, x.d - y.d}; }
M2 add(M2 x, M2 y) { return {x.a + y.a, x.b + y.b, x.c + y.c, x.d + y.d}; }
M2 neg(M2 x) { return {-x.a, -x.b, -x.c, -x.d}; }
// Swaps the diagonal, negates the rest and divides by a determinant that the caller computes and
// that must not be 0.
M2 inv2(M2 x, double det)
{
    const double k = 1.0 / det;
    return {x.d * k, -x.b * k, -x.c * k, x.a * k};
}

// row and col name the upper left element of the 2x2 block.
M2 block(const double* m, int row, int col)
{
    return {cm(m, row, col), cm(m, row, col + 1), cm(m, row + 1, col), cm(m, row + 1, col + 1)};
}

void putBlock(double* m, int row, int col, M2 x)
{
    cm(m, row, col) = x.a;
    cm(m, row, col + 1) = x.b;
    cm(m, row + 1, col) = x.c;
    cm(m, row + 1, col + 1) = x.d;
}

}  // namespace

void MultiplyMatricesColumnMajor(double* out, const double* a, const double* b)
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += cm(a, row, k) * cm(b, k, col);
            // Written while later passes still read a and b, which is why out has to be separate
            // storage.
            cm(out, row, col) = s;
        }
}

void InvertMatrixByBlocks(double* out, const double* in)
{
    // The input is split as [[P, Q], [R, S]]. A matrix can be invertible and still stop at the
    // test of P: one that swaps x and z has P = [[0, 0], [0, 1]] with determinant 0.
    const M2 P = block(in, 0, 0);
    const double det = P.a * P.d - P.b * P.c;
    if (det == 0.0)
        return;
    const M2 Q = block(in, 0, 2), R = block(in, 2, 0), S = block(in, 2, 2);
    const M2 Pi = inv2(P, det);
    // S - R * inverse(P) * Q is what remains of S after P is eliminated; its inverse is the lower
    // right block of the result and enters the other three.
    const M2 schur = sub(S, mul(mul(R, Pi), Q));
    // The Schur complement's determinant is not tested.
    const M2 Si = inv2(schur, schur.a * schur.d - schur.b * schur.c);
    const M2 PiQ = mul(Pi, Q);
    const M2 RPi = mul(R, Pi);
    double result[16];
    putBlock(result, 2, 2, Si);
    putBlock(result, 0, 2, neg(mul(PiQ, Si)));
    putBlock(result, 2, 0, neg(mul(Si, RPi)));
    putBlock(result, 0, 0, add(Pi, mul(mul(PiQ, Si), RPi)));
    // The blocks of in were copied before this write, so out may be the same array as in.
    std::memcpy(out, result, sizeof result);
}

void LoadIdentityMatrix(double* matrix)
{
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void CopyMatrix(double* destination, const double* source)
{
    // memmove allows the two arrays to overlap.
    std::memmove(destination, source, 16 * sizeof(double));
}

void MatrixFromRotationAngles(double* out, const double* angleX, const double* angleY,
                              const double* angleZ, const double* centreX,
                              const double* centreY, const double* centreZ)
{
    double base[16], baseInv[16];
    LoadIdentityMatrix(base);
    base[12] = *centreX;
    base[13] = *centreY;
    base[14] = *centreZ;
    LoadIdentityMatrix(baseInv);
    // base is a pure translation whose leading block is the identity, so the inversion goes
    // through and yields the shift by minus the centre.
    InvertMatrixByBlocks(baseInv, base);

    const double ax = *angleX * kDegToRad, ay = *angleY * kDegToRad, az = *angleZ * kDegToRad;
    double rx[16], ry[16], rz[16];
    LoadIdentityMatrix(rx);
    // In all three matrices a positive angle is right-handed: 90 degrees takes y to z in rx, z to
    // x in ry and x to y in rz.
    cm(rx, 1, 1) = cm(rx, 2, 2) = std::cos(ax);
    cm(rx, 2, 1) = std::sin(ax);
    cm(rx, 1, 2) = -std::sin(ax);
    LoadIdentityMatrix(ry);
    cm(ry, 0, 0) = cm(ry, 2, 2) = std::cos(ay);
    cm(ry, 0, 2) = std::sin(ay);
    cm(ry, 2, 0) = -std::sin(ay);
    LoadIdentityMatrix(rz);
    cm(rz, 0, 0) = cm(rz, 1, 1) = std::cos(az);
    cm(rz, 1, 0) = std::sin(az);
    cm(rz, 0, 1) = -std::sin(az);

    // With column vectors the rightmost factor acts first, so a point is turned about z, then y,
    // then x. t1 can take the last product because that one reads only t3 and baseInv.
    double t1[16], t2[16], t3[16];
    MultiplyMatricesColumnMajor(t1, base, rx);
    MultiplyMatricesColumnMajor(t2, t1, ry);
    MultiplyMatricesColumnMajor(t3, t2, rz);
    MultiplyMatricesColumnMajor(t1, t3, baseInv);
    CopyMatrix(out, t1);
}

void TransformPointByMatrix(const double* m, float& x, float& y, float& z)
{
    // All three inputs are saved first, since x is overwritten before y and z are computed.
    const double px = x, py = y, pz = z;
    x = static_cast<float>(px * m[0] + py * m[4] + pz * m[8] + m[12]);
    y = static_cast<float>(px * m[1] + py * m[5] + pz * m[9] + m[13]);
    z = static_cast<float>(px * m[2] + py * m[6] + pz * m[10] + m[14]);
}

void TransformPointByMatrix(const double* matrix, float* xyz)
{
    TransformPointByMatrix(matrix, xyz[0], xyz[1], xyz[2]);
}

// ---------------------------------------------------------------- Matrix_ops

void MakeIdentityMatrix(double matrix[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = 0.0;
    for (int i = 0; i < 4; ++i)
        matrix[i][i] = 1.0;
}

void MultiplyMatrices4x4(const double a[4][4], const double b[4][4], double out[4][4])
{
    // Collecting in t keeps a and b intact until the last element has been read.
    double t[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[r][k] * b[k][c];
            t[r][c] = s;
        }
    std::memcpy(out, t, sizeof t);
}

void TransformPoint3x4(const double matrix[4][4], const double point[3], double out[3])
{
    // The copies let out be the same array as point.
    const double x = point[0], y = point[1], z = point[2];
    for (int i = 0; i < 3; ++i)
        out[i] = matrix[i][0] * x + matrix[i][1] * y + matrix[i][2] * z + matrix[i][3];
}
