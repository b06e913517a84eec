#pragma once
// The lighting engine's matrix, plane, visibility and camera helpers.
//
// Matrices are 16 doubles in OpenGL column order (element 4c + r is row r of
// column c, translation in 12..14). Vectors are 3 doubles, planes 4 doubles
// (a x + b y + c z + d = 0), boxes 6 doubles (minX, maxX, minY, maxY, minZ,
// maxZ), screen regions 4 doubles (x0, x1, y0, y1) in normalised device
// coordinates. A float face is 12 floats (four corners), a float triangle 9.
// Nothing here allocates or keeps state; the cube-face cameras and
// MultMirrorMatrix change the current GL matrices, the rest are pure.

#include <deque>

struct MFace;
class ObiektSceny;

// Gauss-Jordan with row exchanges on strictly larger pivots. False, leaving out
// untouched, when a pivot is exactly 0.
bool InvertMatrix4x4(double out[16], const double in[16]);
void CopyMatrixValues(double destination[16], const double source[16]);
// Elements 12, 13, 14 to 0.
void ClearMatrixTranslation(double matrix[16]);
// result = a x b (b acts first on a vector). result must not be a or b.
void MultiplyGLMatrices(double result[16], const double a[16], const double b[16]);

// |a x b| < 0.01 (absolute, so it depends on the lengths); true for a zero cross.
bool AreVectorsParallel(const double a[3], const double b[3]);
double TriangleArea(const float triangle[9]);
// Same plane within 0.001, also when seen from the other side (unit normals).
bool ArePlanesEqual(const double p[4], const double q[4]);

// Whether the box may be seen through the region with this camera. inverse is
// the inverse of projection x modelview.
bool ProjectBoxToScreen(const double modelview[16], const double projection[16], const double inverse[16],
                        const double box[6], const double region[4]);

// The plane of a face with a unit normal, or (0, 0, 0, 0) for a degenerate face.
void PlaneFromFace(const float face[12], double plane[4]);
void PlaneFromFace(const MFace& face, double plane[4]);

// Mirror render targets a scene needs: per object with reflect not 0, 1 for
// mirror == 1 and 2 for mirrorTarget == 1.
int CountMirrorSurfaces(const std::deque<ObiektSceny>& objects);
// The same for the current photo scene.
int CountMirrorSurfaces();

// A 90-degree square camera at the eye looking along cube face 0..5 (+X, -X,
// +Y, -Y, +Z, -Z). Both load the projection, then leave the modelview current.
void SetCubeFaceCameraByRotation(int face, double x, double y, double z, double nearPlane, double farPlane);
void SetCubeFaceCameraByLookAt(int face, double x, double y, double z, double nearPlane, double farPlane);

// The reflection about the plane, for any non-zero normal (it is normalised).
// False, with the identity in out, for a zero normal.
bool MirrorMatrix(const double plane[4], double out[16]);
// Multiplies the current GL matrix by MirrorMatrix(plane); a zero normal leaves it.
void MultMirrorMatrix(const double plane[4]);
