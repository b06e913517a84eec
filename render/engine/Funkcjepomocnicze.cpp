#include "render/engine/Funkcjepomocnicze.h"

#include "geometry/Overlap.h"
#include "render/PhotoScene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <utility>

namespace {

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// (m * (v, 1)).xyz divided by its w; 1e6 stands in for 1 / 0.
void transformDivide(const double m[16], const double v[3], double out[3]) {
    const double w = m[3] * v[0] + m[7] * v[1] + m[11] * v[2] + m[15];
    const double k = w == 0.0 ? 1000000.0 : 1.0 / w;
    for (int r = 0; r < 3; ++r) out[r] = (m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r]) * k;
}

}  // namespace

bool InvertMatrix4x4(double out[16], const double in[16]) {
    double rows[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) {
            rows[i][c] = in[4 * c + i];
            rows[i][4 + c] = i == c ? 1.0 : 0.0;
        }
    }
    double* r0 = rows[0];
    double* r1 = rows[1];
    double* r2 = rows[2];
    double* r3 = rows[3];

    // Column 0: bottom-up pairwise pivoting, only strictly larger magnitudes move.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0) return false;
    {
        const double m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        for (int c = 1; c < 8; ++c) {
            r1[c] -= m1 * r0[c];
            r2[c] -= m2 * r0[c];
            r3[c] -= m3 * r0[c];
        }
    }
    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0) return false;
    {
        const double m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        for (int c = 2; c < 8; ++c) {
            r2[c] -= m2 * r1[c];
            r3[c] -= m3 * r1[c];
        }
    }
    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0) return false;
    {
        const double m3 = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c) r3[c] -= m3 * r2[c];
    }
    if (r3[3] == 0.0) return false;

    // Back substitution on the right halves.
    {
        const double s = 1.0 / r3[3];
        for (int c = 4; c < 8; ++c) r3[c] *= s;
    }
    {
        const double m2 = r2[3], s = 1.0 / r2[2];
        for (int c = 4; c < 8; ++c) r2[c] = s * (r2[c] - r3[c] * m2);
        const double m1 = r1[3];
        for (int c = 4; c < 8; ++c) r1[c] -= r3[c] * m1;
        const double m0 = r0[3];
        for (int c = 4; c < 8; ++c) r0[c] -= r3[c] * m0;
    }
    {
        const double m1 = r1[2], s = 1.0 / r1[1];
        for (int c = 4; c < 8; ++c) r1[c] = s * (r1[c] - r2[c] * m1);
        const double m0 = r0[2];
        for (int c = 4; c < 8; ++c) r0[c] -= r2[c] * m0;
    }
    {
        const double m0 = r0[1], s = 1.0 / r0[0];
        for (int c = 4; c < 8; ++c) r0[c] = s * (r0[c] - r1[c] * m0);
    }
    const double* finalRows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) out[4 * c + i] = finalRows[i][4 + c];
    return true;
}

void CopyMatrixValues(double destination[16], const double source[16]) {
    for (int i = 0; i < 16; ++i) destination[i] = source[i];
}

void ClearMatrixTranslation(double matrix[16]) {
    matrix[12] = 0.0;
    matrix[13] = 0.0;
    matrix[14] = 0.0;
}

void MultiplyGLMatrices(double result[16], const double a[16], const double b[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            result[c * 4 + r] = sum;
        }
}

bool AreVectorsParallel(const double a[3], const double b[3]) {
    double c[3];
    cross(a, b, c);
    const double squared = dot(c, c);
    if (!(squared > 0.0)) return true;
    return std::sqrt(squared) < 0.01;
}

double TriangleArea(const float t[9]) {
    const double e1[3] = {double(t[3]) - t[0], double(t[4]) - t[1], double(t[5]) - t[2]};
    const double e2[3] = {double(t[6]) - t[0], double(t[7]) - t[1], double(t[8]) - t[2]};
    double c[3];
    cross(e1, e2, c);
    return 0.5 * length(c);
}

bool ArePlanesEqual(const double p[4], const double q[4]) {
    double c[3];
    cross(p, q, c);
    if (!(length(c) < 0.001)) return false;
    // The point of p nearest the origin, measured against both planes.
    const double point[3] = {-p[3] * p[0], -p[3] * p[1], -p[3] * p[2]};
    const double onP = dot(p, point) + p[3];
    const double onQ = dot(q, point) + q[3];
    return std::fabs(onP - onQ) < 0.001;
}

bool ProjectBoxToScreen(const double mv[16], const double p[16], const double inv[16], const double box[6],
                        const double region[4]) {
    double centre[3] = {(box[0] + box[1]) / 2.0, (box[2] + box[3]) / 2.0, (box[4] + box[5]) / 2.0};
    double half[3] = {(box[1] - box[0]) / 2.0, (box[3] - box[2]) / 2.0, (box[5] - box[4]) / 2.0};
    for (double& h : half)
        if (h == 0.0) h = 0.001;

    const double eye[3] = {mv[0] * centre[0] + mv[4] * centre[1] + mv[8] * centre[2] + mv[12],
                           mv[1] * centre[0] + mv[5] * centre[1] + mv[9] * centre[2] + mv[13],
                           mv[2] * centre[0] + mv[6] * centre[1] + mv[10] * centre[2] + mv[14]};
    double n[3];
    transformDivide(p, eye, n);
    const double x0 = region[0], x1 = region[1], y0 = region[2], y1 = region[3];
    if (x0 <= n[0] && n[0] <= x1 && y0 <= n[1] && n[1] <= y1 && -1.0 <= n[2] && n[2] <= 1.0) return true;

    // The region's volume in world space, as twelve triangles against the box.
    double corners[8][3];
    for (int i = 0; i < 8; ++i) {
        const double v[3] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? 1.0 : -1.0};
        transformDivide(inv, v, corners[i]);
    }
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        const int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : tris) {
            double triangle[3][3];
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a) triangle[k][a] = corners[t[k]][a];
            if (TriangleBoxOverlap(centre, half, triangle)) return true;
        }
    }
    return false;
}

void PlaneFromFace(const float f[12], double plane[4]) {
    const double c0[3] = {f[0], f[1], f[2]};
    double e1[3] = {double(f[3]) - c0[0], double(f[4]) - c0[1], double(f[5]) - c0[2]};
    const double e3[3] = {double(f[9]) - c0[0], double(f[10]) - c0[1], double(f[11]) - c0[2]};
    if (length(e1) < 1e-8)
        for (int a = 0; a < 3; ++a) e1[a] = e3[a];
    const double e2[3] = {double(f[6]) - c0[0], double(f[7]) - c0[1], double(f[8]) - c0[2]};
    double n[3];
    cross(e1, e2, n);
    if (length(n) < 1e-8) cross(e1, e3, n);
    const double len = length(n);
    if (len < 1e-8) {
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0;
        return;
    }
    for (double& v : n) v /= len;
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = -dot(n, c0);
}

void PlaneFromFace(const MFace& face, double plane[4]) {
    const float corners[12] = {face.corners[0].x, face.corners[0].y, face.corners[0].z,
                               face.corners[1].x, face.corners[1].y, face.corners[1].z,
                               face.corners[2].x, face.corners[2].y, face.corners[2].z,
                               face.corners[3].x, face.corners[3].y, face.corners[3].z};
    PlaneFromFace(corners, plane);
}

int CountMirrorSurfaces(const std::deque<ObiektSceny>& objects) {
    int count = 0;
    for (const ObiektSceny& o : objects) {
        if (o.reflect == 0) continue;
        if (o.mirror == 1) count += 1;
        if (o.mirrorTarget == 1) count += 2;
    }
    return count;
}

int CountMirrorSurfaces() { return CountMirrorSurfaces(PhotoSceneObjects()); }

namespace {

void cubeFaceProjection(double nearPlane, double farPlane) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

void SetCubeFaceCameraByRotation(int face, double x, double y, double z, double nearPlane, double farPlane) {
    struct Turn {
        float zAngle, angle, axisX, axisY;
    };
    static const Turn turns[6] = {{180, 90, 0, 1}, {180, -90, 0, 1}, {0, -90, 1, 0},
                                  {0, 90, 1, 0},   {180, 180, 0, 1}, {180, 0, 0, 1}};
    if (face < 0 || face > 5) return;
    cubeFaceProjection(nearPlane, farPlane);
    const Turn& t = turns[face];
    glRotatef(t.zAngle, 0.0f, 0.0f, 1.0f);
    glRotatef(t.angle, t.axisX, t.axisY, 0.0f);
    glTranslatef(static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(-z));
}

void SetCubeFaceCameraByLookAt(int face, double x, double y, double z, double nearPlane, double farPlane) {
    static const double views[6][6] = {{1, 0, 0, 0, -1, 0},  {-1, 0, 0, 0, -1, 0}, {0, 1, 0, 0, 0, 1},
                                       {0, -1, 0, 0, 0, -1}, {0, 0, 1, 0, -1, 0},  {0, 0, -1, 0, -1, 0}};
    if (face < 0 || face > 5) return;
    cubeFaceProjection(nearPlane, farPlane);
    const double* v = views[face];
    gluLookAt(x, y, z, x + v[0], y + v[1], z + v[2], v[3], v[4], v[5]);
}

bool MirrorMatrix(const double plane[4], double out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
    const double len = length(plane);
    if (!(len > 0.0)) return false;
    // Householder reflection: x' = x - 2 (n.x + d) n with the plane normalised.
    // It needs no frame of the plane, so every normal works.
    const double n[3] = {plane[0] / len, plane[1] / len, plane[2] / len};
    const double d = plane[3] / len;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[4 * c + r] = (r == c ? 1.0 : 0.0) - 2.0 * n[r] * n[c];
    for (int r = 0; r < 3; ++r) out[12 + r] = -2.0 * d * n[r];
    return true;
}

void MultMirrorMatrix(const double plane[4]) {
    double m[16];
    if (MirrorMatrix(plane, m)) glMultMatrixd(m);
}
