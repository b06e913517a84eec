#include "model3d/Object3DLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/Macierz.h"

namespace {

// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

TObject3DLayer::TObject3DLayer()
{
    Reset(false);
    Params.TextureManager = nullptr;
    Params.Visible = true;
    Params.SmoothingThreshold = 0.9f;
    Shared = false;
    LoadIdentityMatrix(InverseRotationMatrix);
    LoadIdentityMatrix(RotationMatrix);
    PhotoRenderValue = 0.0f;
}

TObject3DLayer::~TObject3DLayer() { Reset(false); }

void TObject3DLayer::Reset(bool keepFaces)
{
    Params.Name.clear();
    Params.Index = 0;
    for (float& c : Params.Color)
        c = 0.0f;
    Params.Transparency = 100;
    Params.OpacityOverride = 100;
    Params.UnitFactor = 0.001f;
    Params.TextureId = 0;
    Params.TextureName1.clear();
    Params.TextureName2.clear();
    Params.ModelTextureName.clear();
    ClearFaces(keepFaces);
    TextureWidth = -1;
    TextureHeight = -1;
    SurfaceLength = 0.0f;
}

void TObject3DLayer::ClearFaces(bool keepFaces)
{
    if (keepFaces) {
        // Whoever asked to keep the faces holds them elsewhere: let go without deleting.
        for (auto& f : faces)
            (void)f.release();
    }
    faces.clear();
    faces.shrink_to_fit();
}

void TObject3DLayer::AddQuad(const Point3& c0, const Point3& c1, const Point3& c2,
                             const Point3& c3)
{
    auto face = std::make_unique<TFace3D>();
    face->Corners[0] = c0;
    face->Corners[1] = c1;
    face->Corners[2] = c2;
    face->Corners[3] = c3;
    face->UpdateEdgeMask();
    face->ComputeNormal();
    faces.push_back(std::move(face));
}

void TObject3DLayer::AddFace(TFace3D* face, bool takeOwnership)
{
    if (!face)
        return;
    face->UpdateEdgeMask();
    if (takeOwnership) {
        faces.emplace_back(face);
    } else {
        auto copy = std::make_unique<TFace3D>();
        copy->CopyGeometryFrom(*face);
        faces.push_back(std::move(copy));
    }
}

std::unique_ptr<TFace3D> TObject3DLayer::RemoveFace(int i)
{
    if (i < 0 || i >= FaceCount())
        return nullptr;
    auto it = faces.begin() + i;
    std::unique_ptr<TFace3D> out = std::move(*it);
    faces.erase(it);
    return out;
}

void TObject3DLayer::ComputeFlatNormals()
{
    for (auto& f : faces)
        f->ComputeNormal();
}

void TObject3DLayer::ComputeSmoothNormals()
{
    ComputeFlatNormals();

    struct CornerRef {
        double x, y, z;
        Punkt* normal;
    };
    std::vector<CornerRef> corners;
    corners.reserve(faces.size() * 4);
    for (auto& f : faces)
        for (int k = 0; k < 4; ++k) {
            const Point3& p = f->Corners[k];
            // A NaN corner equals nothing, not even itself: it forms no group.
            if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
                continue;
            corners.push_back({p.x, p.y, p.z, &f->VertexNormals[k]});
        }
    // Stable: coincident corners keep face order, then corner order.
    std::stable_sort(corners.begin(), corners.end(), [](const CornerRef& a, const CornerRef& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    });

    const float t = Params.SmoothingThreshold;
    std::vector<Punkt*> chosen;
    std::size_t begin = 0;
    while (begin < corners.size()) {
        std::size_t end = begin + 1;
        while (end < corners.size() && corners[end].x == corners[begin].x &&
               corners[end].y == corners[begin].y && corners[end].z == corners[begin].z)
            ++end;
        if (end - begin >= 2) {
            for (std::size_t j = begin; j < end; ++j) {
                const Punkt nj = *corners[j].normal;
                Punkt s = nj;
                chosen.clear();
                for (std::size_t i = begin; i < end; ++i) {
                    const Punkt ni = *corners[i].normal;
                    const float d = static_cast<float>(Dot(ni, nj));
                    if (d <= 1.01 && d >= t) {
                        s += ni;
                        chosen.push_back(corners[i].normal);
                    }
                }
                if (!chosen.empty()) {
                    const double n = static_cast<double>(chosen.size());
                    s = {s.x / n, s.y / n, s.z / n};
                }
                const float q = static_cast<float>(s.x * s.x + s.y * s.y + s.z * s.z);
                if (q != 0.0f) {
                    const float len = std::sqrt(q);
                    if (len != 0.0f) {
                        s.x /= len;
                        s.y /= len;
                        s.z /= len;
                    }
                }
                for (Punkt* n : chosen)
                    *n = s;
            }
        }
        begin = end;
    }
}

void TObject3DLayer::MirrorX(float mirrorX, float /*unused*/)
{
    const double a = mirrorX;
    for (auto& f : faces) {
        for (Point3& c : f->Corners)
            c.x = c.x + (a - c.x) * 2.0;
        f->ComputeNormal();
    }
}

void TObject3DLayer::ApplyRotation(float ax, float ay, float az, const double centre[3])
{
    const double x = ax, y = ay, z = az;
    double m[16];
    MatrixFromRotationAngles(m, &x, &y, &z, &centre[0], &centre[1], &centre[2]);
    CopyMatrix(RotationMatrix, m);
    InvertMatrixByBlocks(InverseRotationMatrix, m);
    for (auto& f : faces)
        for (Point3& c : f->Corners) {
            float p[3] = {static_cast<float>(c.x), static_cast<float>(c.y),
                          static_cast<float>(c.z)};
            TransformPointByMatrix(m, p);
            c.x = p[0];
            c.y = p[1];
            c.z = p[2];
        }
}

bool TObject3DLayer::GetFacePlanePoints(int faceNumber, Point3& a, Point3& b, Point3& c) const
{
    if (faceNumber < 0 || faceNumber >= FaceCount())
        return false;
    const TFace3D& f = *faces[static_cast<std::size_t>(faceNumber)];
    Point3 p[3] = {f.Corners[0], f.Corners[1], f.Corners[2]};
    for (int j = 0; j < 3; ++j) {
        const Point3& next = p[(j + 1) % 3];
        if (next.x == p[j].x && next.y == p[j].y && next.z == p[j].z) {
            p[j] = f.Corners[3];
            break;
        }
    }
    a = p[0];
    b = p[1];
    c = p[2];
    return true;
}

TLayerBounds TObject3DLayer::GetBounds(bool throughMatrix, int& zExtent, int& zMin) const
{
    float maxX = -100000.0f, maxY = -100000.0f, maxZ = -100000.0f;
    float minX = 100000.0f, minY = 100000.0f, minZ = 100000.0f;
    for (const auto& f : faces)
        for (const Point3& c : f->Corners) {
            float p[3] = {static_cast<float>(c.x), static_cast<float>(c.y),
                          static_cast<float>(c.z)};
            if (throughMatrix)
                TransformPointByMatrix(RotationMatrix, p);
            if (p[0] > maxX) maxX = p[0];
            if (p[1] > maxY) maxY = p[1];
            if (p[2] > maxZ) maxZ = p[2];
            if (p[0] < minX) minX = p[0];
            if (p[1] < minY) minY = p[1];
            if (p[2] < minZ) minZ = p[2];
        }
    TLayerBounds r;
    r.Left = TruncToInt(minX);
    r.Top = TruncToInt(minY);
    r.Right = TruncToInt(maxX);
    r.Bottom = TruncToInt(maxY);
    zExtent = TruncToInt(std::fabs(maxZ - minZ));
    zMin = TruncToInt(minZ);
    return r;
}

double TObject3DLayer::GetSurfaceArea(double divisor) const
{
    const double d = divisor == 0.0 ? 1.0 : divisor;
    double sum = 0.0;
    for (const auto& f : faces)
        sum += f->GetArea() / d;
    return sum;
}

TTileObject3DLayer::TTileObject3DLayer(TTile* tile) : Tile(tile) { Shared = true; }

TTileObject3DLayer::~TTileObject3DLayer() = default;
