#include "model3d/Object3DLayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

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

// Averages the normals of the corners that share one point. In member order,
// each member takes the mean of the normals (its own included) whose dot
// product with its own lies within [threshold, 1.01], normalised, and that
// mean replaces the normal of every member it took. Members with equal
// normals act alike, so the work goes by classes of equal normals: a step
// makes the classes it took one, and costs a pass over the classes left, not
// over the members (a point where thousands of faces meet stays fast).
void AverageSharedCorner(Punkt* const* normals, std::size_t m, float threshold)
{
    auto unit = [](Punkt s) {
        const float q = static_cast<float>(s.x * s.x + s.y * s.y + s.z * s.z);
        if (q != 0.0f) {
            const float len = std::sqrt(q);
            if (len != 0.0f) {
                s.x /= len;
                s.y /= len;
                s.z /= len;
            }
        }
        return s;
    };
    // The few corners of an ordinary point: every pair, with no bookkeeping.
    if (m <= 16) {
        Punkt* chosen[16];
        for (std::size_t j = 0; j < m; ++j) {
            const Punkt nj = *normals[j];
            Punkt s = nj;
            std::size_t count = 0;
            for (std::size_t i = 0; i < m; ++i) {
                const float d = static_cast<float>(Dot(*normals[i], nj));
                if (d <= 1.01 && d >= threshold) {
                    s += *normals[i];
                    chosen[count++] = normals[i];
                }
            }
            if (count == 0)
                continue;
            const double n = static_cast<double>(count);
            s = unit({s.x / n, s.y / n, s.z / n});
            for (std::size_t k = 0; k < count; ++k)
                *chosen[k] = s;
        }
        return;
    }

    struct NormalClass {
        Punkt value;
        double count;
        std::size_t parent;   // itself while live
    };
    std::vector<NormalClass> classes;
    std::vector<std::size_t> memberClass(m);
    std::map<std::array<std::uint64_t, 3>, std::size_t> byBits;
    for (std::size_t i = 0; i < m; ++i) {
        const Punkt& n = *normals[i];
        const std::array<std::uint64_t, 3> key = {std::bit_cast<std::uint64_t>(n.x),
                                                  std::bit_cast<std::uint64_t>(n.y),
                                                  std::bit_cast<std::uint64_t>(n.z)};
        auto [it, added] = byBits.try_emplace(key, classes.size());
        if (added)
            classes.push_back({n, 0.0, classes.size()});
        classes[it->second].count += 1.0;
        memberClass[i] = it->second;
    }
    auto find = [&](std::size_t c) {
        while (classes[c].parent != c) {
            classes[c].parent = classes[classes[c].parent].parent;
            c = classes[c].parent;
        }
        return c;
    };

    std::vector<std::size_t> live(classes.size());
    for (std::size_t c = 0; c < live.size(); ++c)
        live[c] = c;
    std::vector<std::size_t> chosen;
    for (std::size_t j = 0; j < m; ++j) {
        const Punkt nj = classes[find(memberClass[j])].value;
        Punkt s = nj;
        double total = 0.0;
        chosen.clear();
        for (std::size_t c : live) {
            const Punkt& ni = classes[c].value;
            const float d = static_cast<float>(Dot(ni, nj));
            if (d <= 1.01 && d >= threshold) {
                s += ni * classes[c].count;
                total += classes[c].count;
                chosen.push_back(c);
            }
        }
        if (chosen.empty())
            continue;
        s = unit({s.x / total, s.y / total, s.z / total});
        const std::size_t keep = chosen.front();
        classes[keep].value = s;
        classes[keep].count = total;
        if (chosen.size() > 1) {
            for (std::size_t k = 1; k < chosen.size(); ++k)
                classes[chosen[k]].parent = keep;
            std::erase_if(live, [&](std::size_t c) { return classes[c].parent != c; });
        }
    }
    for (std::size_t i = 0; i < m; ++i)
        *normals[i] = classes[find(memberClass[i])].value;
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
    faces.clear();
    faces.shrink_to_fit();
    store.Clear(keepFaces);
}

namespace {

// Room for one more face in the list, grown geometrically: taken before the
// face is made or adopted, so a failure leaves no face outside the list.
void GrowListForOne(std::vector<TFace3D*>& faces)
{
    if (faces.size() == faces.capacity())
        faces.reserve(std::max<std::size_t>(8, faces.size() * 2));
}

}  // namespace

TFace3D* TObject3DLayer::AppendNewFace()
{
    GrowListForOne(faces);
    TFace3D* face = store.Make();
    faces.push_back(face);
    return face;
}

void TObject3DLayer::ReserveFaces(std::size_t n)
{
    if (n <= faces.size())
        return;
    faces.reserve(n);
    store.Reserve(n - faces.size());
}

void TObject3DLayer::AddQuad(const Point3& c0, const Point3& c1, const Point3& c2,
                             const Point3& c3)
{
    TFace3D* face = AppendNewFace();
    face->Corners[0] = c0;
    face->Corners[1] = c1;
    face->Corners[2] = c2;
    face->Corners[3] = c3;
    face->UpdateEdgeMask();
    face->ComputeNormal();
}

void TObject3DLayer::AddFace(TFace3D* face, bool takeOwnership)
{
    if (!face)
        return;
    face->UpdateEdgeMask();
    if (takeOwnership) {
        GrowListForOne(faces);
        store.Adopt(face);
        faces.push_back(face);
    } else {
        AppendNewFace()->CopyGeometryFrom(*face);
    }
}

std::unique_ptr<TFace3D> TObject3DLayer::RemoveFace(int i)
{
    if (i < 0 || i >= FaceCount())
        return nullptr;
    auto it = faces.begin() + i;
    TFace3D* face = *it;
    std::unique_ptr<TFace3D> out = store.ReleaseAdopted(face);
    if (!out)
        out = std::make_unique<TFace3D>(std::move(*face));
    faces.erase(it);
    if (faces.empty())
        store.Clear();  // nothing left in the blocks but copies already handed out
    return out;
}

std::size_t TObject3DLayer::FaceBytes() const
{
    return store.BytesHeld() + faces.capacity() * sizeof(TFace3D*);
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
    std::vector<Punkt*> group;
    std::size_t begin = 0;
    while (begin < corners.size()) {
        std::size_t end = begin + 1;
        while (end < corners.size() && corners[end].x == corners[begin].x &&
               corners[end].y == corners[begin].y && corners[end].z == corners[begin].z)
            ++end;
        if (end - begin >= 2) {
            group.clear();
            for (std::size_t i = begin; i < end; ++i)
                group.push_back(corners[i].normal);
            AverageSharedCorner(group.data(), group.size(), t);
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
