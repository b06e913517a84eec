#pragma once
// Matrices. Three storage conventions live side by side and must not be mixed:
//  - Macierz4x4: row-major, points are row vectors, translation in m[12..14];
//  - the "Shadow_matrixes" functions: double[16] column-major (OpenGL layout),
//    points are column vectors, translation in m[12..14];
//  - the "Matrix_ops" functions: double[4][4] row-major, points are column
//    vectors, translation in column 3 (m[0][3], m[1][3], m[2][3]).
// Macierz3x3 (three Punkt rows) serves the line operations.

#include "geometry/Punkt.h"

class Macierz4x4 {
public:
    double m[16];

    Macierz4x4();                          // identity
    explicit Macierz4x4(const double* values);  // 16 doubles in storage order

    double& at(int row, int col) { return m[4 * row + col]; }
    double at(int row, int col) const { return m[4 * row + col]; }

    Macierz4x4 operator*(const Macierz4x4& b) const;

    // Each of these multiplies in front (M := X * M): with row vectors the
    // transform added last acts first on a point.
    void Translate(Punkt t);
    void RotateAboutAxis(double angleDegrees, Punkt axis);
    void RotateAboutPoint(double angleDegrees, Punkt axis, Punkt centre);

    // The inverse, or the identity when elimination meets an exactly zero pivot.
    Macierz4x4 Inverted() const;

    // Rows X, Y, Z (w = 0) and the origin O (w = 1).
    static Macierz4x4 FromAxes(Punkt X, Punkt Y, Punkt Z, Punkt O);

    // [x y z 1] * M without dividing by w'.
    Punkt TransformPoint(Punkt p) const;
    // [x y z 1] * M divided by w'.
    Punkt TransformPointDivW(Punkt p) const;

    friend bool operator==(const Macierz4x4&, const Macierz4x4&) = default;
};

class Macierz3x3 {
public:
    Punkt r0, r1, r2;

    Macierz3x3() = default;
    Macierz3x3(Punkt row0, Punkt row1, Punkt row2) : r0(row0), r1(row1), r2(row2) {}

    double Determinant() const;
    // The inverse; a copy of this matrix unchanged when |det| <= 1e-7.
    Macierz3x3 Inverted() const;

    friend bool operator==(const Macierz3x3&, const Macierz3x3&) = default;
};

// Row vector times matrix: p.x*r0 + p.y*r1 + p.z*r2.
Punkt operator*(Punkt p, const Macierz3x3& m);

// ---- Shadow_matrixes: double[16], column-major, column vectors ----

// out := a * b; out must be neither a nor b.
void MultiplyMatricesColumnMajor(double* out, const double* a, const double* b);
// out := inverse of in by 2x2 blocks; out is left untouched when the leading
// 2x2 block (elements 0, 1, 4, 5) is singular.
void InvertMatrixByBlocks(double* out, const double* in);
// out := T(c) * Rx * Ry * Rz * T(-c), angles in degrees.
void MatrixFromRotationAngles(double* out, const double* angleX, const double* angleY,
                              const double* angleZ, const double* centreX,
                              const double* centreY, const double* centreZ);
// (x, y, z, 1) through the matrix, computed in double and stored back as floats.
void TransformPointByMatrix(const double* matrix, float& x, float& y, float& z);
void TransformPointByMatrix(const double* matrix, float* xyz);
void LoadIdentityMatrix(double* matrix);
void CopyMatrix(double* destination, const double* source);

// ---- Matrix_ops: double[4][4], row-major, column vectors ----

void MakeIdentityMatrix(double matrix[4][4]);
// out := a * b; out may be a or b.
void MultiplyMatrices4x4(const double a[4][4], const double b[4][4], double out[4][4]);
// out[i] = row_i . (x, y, z, 1) for rows 0 to 2.
void TransformPoint3x4(const double matrix[4][4], const double point[3], double out[3]);
