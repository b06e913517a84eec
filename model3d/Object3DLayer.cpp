#include "model3d/Object3DLayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "geometry/Macierz.h"
#include "model3d/ScratchMemory.h"
#include "platform/hash/Fnv.h"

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

// Slots for an open-addressing table of up to keys keys: a power of two,
// at least one and a half per key.
std::size_t TableSlots(std::size_t keys)
{
    return std::bit_ceil(std::max<std::size_t>(16, keys + keys / 2 + 1));
}

constexpr std::uint32_t kNoCorner = 0xFFFFFFFFu;

bool SameBits(const Punkt& a, const Punkt& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

// The positions of a layer's points, each numbered when first met, in an
// open-addressing table. The table starts with room for a position per face
// (a closed mesh of quads has about as many points as faces, one of triangles
// half as many) and doubles when two thirds full. Positions are equal when
// their coordinates compare equal (0 and -0 alike; NaN is never looked up).
class PointGroups {
public:
    struct Group {
        double x, y, z;
        std::uint32_t first;  // corners of the point, chained in corner order
        std::uint32_t last;
    };

    PointGroups(std::size_t faces, std::size_t points)
        : slotCount(TableSlots(faces)),
          slots(std::make_unique<ScratchArray<std::uint64_t>>(slotCount, true)),
          groups(points, false)
    {
    }

    // A hash of the point. Adding 0 turns -0 into 0, so equal points hash alike.
    static std::uint64_t Hash(double x, double y, double z)
    {
        return tessavo::platform::SpreadWords(std::bit_cast<std::uint64_t>(x + 0.0),
                                              std::bit_cast<std::uint64_t>(y + 0.0),
                                              std::bit_cast<std::uint64_t>(z + 0.0));
    }

    // Starts fetching the slot where a search for this hash begins.
    void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&(*slots)[hash & (slotCount - 1)]); }

    // The number of the point's group (of that hash); a new group, with no
    // corners yet, when the point is new.
    std::uint32_t Find(const Punkt& p, std::uint64_t hash)
    {
        if (size + 1 > slotCount / 3 * 2)
            Grow();
        // Per slot: a tag from the hash in the high half, the group number + 1
        // in the low half; 0 for a free slot. The tag spares reading the
        // group of almost every other point met on the way.
        const std::uint64_t tag = hash & kTagBits;
        const std::size_t mask = slotCount - 1;
        ScratchArray<std::uint64_t>& table = *slots;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t e = table[i];
            if (e == 0) {
                table[i] = tag | (std::uint64_t{size} + 1);
                groups[size] = {p.x, p.y, p.z, kNoCorner, kNoCorner};
                return size++;
            }
            if ((e & kTagBits) == tag) {
                const std::uint32_t n = static_cast<std::uint32_t>(e) - 1;
                const Group& g = groups[n];
                if (g.x == p.x && g.y == p.y && g.z == p.z)
                    return n;
            }
        }
    }

    // The corner at the end of the group's chain (next holds the chain).
    void Chain(std::uint32_t group, std::uint32_t corner, ScratchArray<std::uint32_t>& next)
    {
        Group& g = groups[group];
        if (g.first == kNoCorner)
            g.first = corner;
        else
            next[g.last] = corner;
        g.last = corner;
    }

    std::size_t Size() const { return size; }
    const Group& operator[](std::size_t i) const { return groups[i]; }
    // The table goes back once every corner is in (the groups stay): its
    // pages serve the next scratch arrays.
    void ReleaseTable() { slots.reset(); }

private:
    static constexpr std::uint64_t kTagBits = 0xFFFFFFFF00000000ULL;

    void Grow()
    {
        slotCount *= 2;
        auto bigger = std::make_unique<ScratchArray<std::uint64_t>>(slotCount, true);
        const std::size_t mask = slotCount - 1;
        for (std::uint32_t n = 0; n < size; ++n) {
            const Group& g = groups[n];
            const std::uint64_t hash = Hash(g.x, g.y, g.z);
            std::size_t i = hash & mask;
            while ((*bigger)[i] != 0)
                i = (i + 1) & mask;
            (*bigger)[i] = (hash & kTagBits) | (std::uint64_t{n} + 1);
        }
        slots = std::move(bigger);
    }

    std::size_t slotCount;
    std::unique_ptr<ScratchArray<std::uint64_t>> slots;
    ScratchArray<Group> groups;  // room for every point's own position
    std::uint32_t size = 0;
};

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
        std::uint32_t count;   // members it stands for (below 2^32, so exact as a double too)
        std::uint32_t parent;  // itself while live
    };
    // Classes by the bits of their normal, numbered in the order first met.
    ScratchArray<NormalClass> classes(m, false);
    ScratchArray<std::uint32_t> memberClass(m, false);
    std::uint32_t classCount = 0;
    {
        // Per slot: a tag of the hash in the high half, the class number + 1
        // in the low half; 0 for a free slot. The tag spares most reads of
        // another class's normal.
        const std::size_t slotCount = TableSlots(m);
        ScratchArray<std::uint64_t> slots(slotCount, true);
        auto bits = [](const Punkt& n) {
            return std::array<std::uint64_t, 3>{std::bit_cast<std::uint64_t>(n.x),
                                                std::bit_cast<std::uint64_t>(n.y),
                                                std::bit_cast<std::uint64_t>(n.z)};
        };
        // Members go in batches: the slots of a batch are fetched while the
        // batch before is placed, and the normals of the batch after are
        // fetched too.
        constexpr std::size_t kBatch = 16;
        std::uint64_t hashes[2][kBatch];
        auto fetch = [&](std::size_t first, std::uint64_t* h) {
            const std::size_t n = std::min(kBatch, m - first);
            for (std::size_t i = 0; i < n; ++i) {
                const std::array<std::uint64_t, 3> key = bits(*normals[first + i]);
                h[i] = tessavo::platform::SpreadWords(key[0], key[1], key[2]);
                __builtin_prefetch(&slots[h[i] & (slotCount - 1)]);
                if (first + i + 2 * kBatch < m)
                    __builtin_prefetch(normals[first + i + 2 * kBatch]);
            }
        };
        fetch(0, hashes[0]);
        for (std::size_t first = 0, b = 0; first < m; first += kBatch, b ^= 1) {
            const std::size_t n = std::min(kBatch, m - first);
            if (first + kBatch < m)
                fetch(first + kBatch, hashes[b ^ 1]);
            for (std::size_t i = first; i < first + n; ++i) {
                const Punkt& normal = *normals[i];
                const std::array<std::uint64_t, 3> key = bits(normal);
                const std::uint64_t h = hashes[b][i - first];
                const std::uint64_t tag = h & 0xFFFFFFFF00000000ULL;
                std::uint32_t c = 0;
                for (std::size_t s = h & (slotCount - 1);; s = (s + 1) & (slotCount - 1)) {
                    const std::uint64_t e = slots[s];
                    if (e == 0) {
                        c = classCount++;
                        classes[c] = {normal, 0, c};
                        slots[s] = tag | (std::uint64_t{c} + 1);
                        break;
                    }
                    c = static_cast<std::uint32_t>(e) - 1;
                    if ((e & 0xFFFFFFFF00000000ULL) == tag && bits(classes[c].value) == key)
                        break;
                }
                ++classes[c].count;
                memberClass[i] = c;
            }
        }
    }
    auto find = [&](std::uint32_t c) {
        while (classes[c].parent != c) {
            classes[c].parent = classes[classes[c].parent].parent;
            c = classes[c].parent;
        }
        return c;
    };

    // The live classes in the order first met. A step takes the classes
    // within the threshold into the first of them: the others leave the list
    // in the same pass.
    ScratchArray<std::uint32_t> live(classCount, false);
    std::size_t liveCount = classCount;
    for (std::uint32_t c = 0; c < classCount; ++c)
        live[c] = c;
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    for (std::size_t j = 0; j < m; ++j) {
        const Punkt nj = classes[find(memberClass[j])].value;
        Punkt s = nj;
        double total = 0.0;
        std::uint32_t keep = kNone;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < liveCount; ++k) {
            const std::uint32_t c = live[k];
            const Punkt& ni = classes[c].value;
            const float d = static_cast<float>(Dot(ni, nj));
            if (d <= 1.01 && d >= threshold) {
                const double count = classes[c].count;
                s += ni * count;
                total += count;
                if (keep != kNone) {
                    classes[c].parent = keep;
                    continue;
                }
                keep = c;
            }
            live[kept++] = c;
        }
        liveCount = kept;
        if (keep == kNone)
            continue;
        s = unit({s.x / total, s.y / total, s.z / total});
        classes[keep].value = s;
        classes[keep].count = static_cast<std::uint32_t>(total);
    }
    for (std::size_t i = 0; i < m; ++i)
        *normals[i] = classes[find(memberClass[i])].value;
}

}  // namespace

TObject3DLayer::TObject3DLayer()
{
    Reset();
    Params.TextureManager = nullptr;
    Params.Visible = true;
    Params.SmoothingThreshold = 0.9f;
    Shared = false;
    LoadIdentityMatrix(InverseRotationMatrix);
    LoadIdentityMatrix(RotationMatrix);
    PhotoRenderValue = 0.0f;
}

TObject3DLayer::~TObject3DLayer() = default;

void TObject3DLayer::Reset()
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
    ClearFaces();
    TextureWidth = -1;
    TextureHeight = -1;
    SurfaceLength = 0.0f;
    FacesMappedApart = false;
}

void TObject3DLayer::ClearFaces() { store.Clear(); }

TFaceRef TObject3DLayer::AppendNewFace()
{
    const Point3 origin{0.0, 0.0, 0.0, 1};
    const Point3 corners[4] = {origin, origin, origin, origin};
    store.AppendCorners(corners, Punkt{});
    return Face(FaceCount() - 1);
}

void TObject3DLayer::ReserveFaces(std::size_t n)
{
    if (n <= store.Size())
        return;
    store.Reserve(n - store.Size(), 4 * (n - store.Size()));
}

void TObject3DLayer::AddQuad(const Point3& c0, const Point3& c1, const Point3& c2,
                             const Point3& c3)
{
    const Point3 corners[4] = {c0, c1, c2, c3};
    store.AppendCorners(corners, FaceNormalOf(corners));
}

void TObject3DLayer::AddFace(TFace3D* face, bool takeOwnership)
{
    if (!face)
        return;
    face->UpdateEdgeMask();
    store.Append(*face, takeOwnership);
    if (takeOwnership)
        delete face;
}

void TObject3DLayer::ReplaceFace(int i, const TFace3D& face)
{
    if (i >= 0 && i < FaceCount())
        store.Replace(static_cast<std::size_t>(i), face, true);
}

std::unique_ptr<TFace3D> TObject3DLayer::RemoveFace(int i)
{
    if (i < 0 || i >= FaceCount())
        return nullptr;
    auto out = std::make_unique<TFace3D>(store.Copy(static_cast<std::size_t>(i), true));
    store.Erase(static_cast<std::size_t>(i));
    return out;
}

std::size_t TObject3DLayer::FaceBytes() const { return store.BytesHeld(); }

void TObject3DLayer::CopyFacesFrom(const TObject3DLayer& other)
{
    if (&other != this)
        store.CopyFrom(other.store);
}

void TObject3DLayer::ShiftCorners(const Punkt& by)
{
    store.MovePoints([&by](Punkt& p) {
        p.x -= by.x;
        p.y -= by.y;
        p.z -= by.z;
    });
}

void TObject3DLayer::ComputeFlatNormals() { store.ComputeFlatNormals(); }

void TObject3DLayer::ComputeSmoothNormals()
{
    // Corner c is corner c % 4 of face c / 4.
    const std::size_t faceCount = store.Size();
    const std::size_t cornerCount = faceCount * 4;
    if (cornerCount / 4 != faceCount || cornerCount >= kNoCorner)
        throw std::length_error("too many faces in a layer to smooth");
    store.ComputeFlatNormals();
    if (faceCount == 0)
        return;

    // Every point into the group of its position, once however many corners
    // lie on it; the points go in batches, the table slots of a batch fetched
    // before the first is looked up, so the waits for memory overlap. Then
    // every corner into its point's group, chained in corner order (face
    // order, then corner order).
    const std::size_t pointCount = store.PointCount();
    constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
    ScratchArray<std::uint32_t> groupOfPoint(pointCount, false);
    PointGroups groups(faceCount, pointCount);
    {
        // The points the faces use, marked; a point no face uses (one left by
        // a face taken out) joins nothing.
        for (std::size_t p = 0; p < pointCount; ++p)
            groupOfPoint[p] = kNoGroup;
        for (std::size_t f = 0; f < faceCount; ++f)
            for (const std::uint32_t p : store.CornerPointsOf(f))
                groupOfPoint[p] = 0;
        const auto& points = store.Points();
        constexpr std::size_t kBatch = 64;
        std::uint64_t hashes[2][kBatch];
        auto fetch = [&](std::size_t first, std::uint64_t* h) {
            const std::size_t n = std::min(kBatch, pointCount - first);
            for (std::size_t i = 0; i < n; ++i) {
                const Punkt& p = points[first + i];
                h[i] = PointGroups::Hash(p.x, p.y, p.z);
                groups.Prefetch(h[i]);
            }
        };
        fetch(0, hashes[0]);
        for (std::size_t first = 0, b = 0; first < pointCount; first += kBatch, b ^= 1) {
            const std::size_t n = std::min(kBatch, pointCount - first);
            if (first + kBatch < pointCount)
                fetch(first + kBatch, hashes[b ^ 1]);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t pi = first + i;
                const Punkt& p = points[pi];
                // A NaN point equals nothing, not even itself: it joins no group.
                if (groupOfPoint[pi] == kNoGroup || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
                    groupOfPoint[pi] = kNoGroup;
                    continue;
                }
                groupOfPoint[pi] = groups.Find(p, hashes[b][i]);
            }
        }
    }
    groups.ReleaseTable();
    ScratchArray<std::uint32_t> next(cornerCount, false);
    for (std::size_t f = 0; f < faceCount; ++f) {
        const TFaceStore::CornerPoints& cp = store.CornerPointsOf(f);
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint32_t g = groupOfPoint[cp[k]];
            if (g == kNoGroup)
                continue;
            const auto c = static_cast<std::uint32_t>(f * 4 + k);
            next[c] = kNoCorner;
            groups.Chain(g, c, next);
        }
    }

    // The groups in the order they were found: the chains run through nearby
    // faces, so the normals are read close to where the last group left them.
    // Each corner ends with a reference to its normal; a normal equal to one
    // of the sixteen members before it at the point is not kept again.
    const float t = Params.SmoothingThreshold;
    facestore::Column<TFaceStore::CornerPoints> refs(
        faceCount, {TFaceStore::kFaceNormal, TFaceStore::kFaceNormal, TFaceStore::kFaceNormal,
                    TFaceStore::kFaceNormal});
    facestore::Column<Punkt> values;
    // Touched only as far as the largest group.
    ScratchArray<std::uint32_t> memberCorner(cornerCount, false);
    ScratchArray<Punkt> memberValue(cornerCount, false);
    ScratchArray<Punkt*> members(cornerCount, false);
    ScratchArray<std::uint32_t> memberRef(cornerCount, false);
    for (std::size_t i = 0; i < groups.Size(); ++i) {
        const PointGroups::Group& g = groups[i];
        if (g.first == g.last)
            continue;  // a corner alone keeps its face normal
        std::size_t m = 0;
        for (std::uint32_t c = g.first; c != kNoCorner; c = next[c]) {
            memberCorner[m] = c;
            memberValue[m] = store.Normal(c / 4);
            members[m] = &memberValue[m];
            ++m;
        }
        AverageSharedCorner(&members[0], m, t);
        for (std::size_t j = 0; j < m; ++j) {
            // The same value as a member before it: the same reference. The
            // averaging leaves runs of equal values, so the member just
            // before is tried first.
            std::uint32_t ref = TFaceStore::kFaceNormal;
            if (j > 0 && SameBits(memberValue[j], memberValue[j - 1])) {
                ref = memberRef[j - 1];
            } else {
                const std::size_t from = j > 16 ? j - 16 : 0;
                for (std::size_t e = from; e < j; ++e)
                    if (SameBits(memberValue[e], memberValue[j])) {
                        ref = memberRef[e];
                        break;
                    }
            }
            if (ref == TFaceStore::kFaceNormal) {
                if (values.size() >= TFaceStore::kFaceNormal)
                    throw std::length_error("too many normals in a layer");
                ref = static_cast<std::uint32_t>(values.size());
                values.push_back(memberValue[j]);
            }
            memberRef[j] = ref;
            refs[memberCorner[j] / 4][memberCorner[j] % 4] = ref;
        }
    }
    values.shrink_to_fit();
    store.SetVertexNormals(std::move(refs), std::move(values));
}

void TObject3DLayer::TakeSmoothNormalsOf(const TObject3DLayer& other, const double (&turn)[9])
{
    const double* m = turn;
    store.TakeVertexNormalsOf(other.store, [m](const Punkt& v) {
        const double x = m[0] * v.x + m[1] * v.y + m[2] * v.z;
        const double y = m[3] * v.x + m[4] * v.y + m[5] * v.z;
        const double z = m[6] * v.x + m[7] * v.y + m[8] * v.z;
        const double length = std::sqrt(x * x + y * y + z * z);
        return length > 0.0 ? Punkt{x / length, y / length, z / length} : Punkt{x, y, z};
    });
}

void TObject3DLayer::MirrorX(float mirrorX, float /*unused*/)
{
    const double a = mirrorX;
    store.MovePoints([a](Punkt& c) { c.x = c.x + (a - c.x) * 2.0; });
    store.ComputeFlatNormals();
}

void TObject3DLayer::ApplyRotation(float ax, float ay, float az, const double centre[3])
{
    const double x = ax, y = ay, z = az;
    double m[16];
    MatrixFromRotationAngles(m, &x, &y, &z, &centre[0], &centre[1], &centre[2]);
    CopyMatrix(RotationMatrix, m);
    InvertMatrixByBlocks(InverseRotationMatrix, m);
    store.MovePoints([&m](Punkt& c) {
        float p[3] = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
        TransformPointByMatrix(m, p);
        c.x = p[0];
        c.y = p[1];
        c.z = p[2];
    });
}

bool TObject3DLayer::GetFacePlanePoints(int faceNumber, Point3& a, Point3& b, Point3& c) const
{
    if (faceNumber < 0 || faceNumber >= FaceCount())
        return false;
    const auto f = static_cast<std::size_t>(faceNumber);
    Point3 p[3] = {store.Corner(f, 0), store.Corner(f, 1), store.Corner(f, 2)};
    for (int j = 0; j < 3; ++j) {
        const Point3& next = p[(j + 1) % 3];
        if (next.x == p[j].x && next.y == p[j].y && next.z == p[j].z) {
            p[j] = store.Corner(f, 3);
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
    return BoundsOf(0, store.Size(), throughMatrix, zExtent, zMin);
}

TLayerBounds TObject3DLayer::BoundsOf(std::size_t first, std::size_t end, bool throughMatrix, int& zExtent,
                                      int& zMin) const
{
    float maxX = -100000.0f, maxY = -100000.0f, maxZ = -100000.0f;
    float minX = 100000.0f, minY = 100000.0f, minZ = 100000.0f;
    for (std::size_t f = first; f < end; ++f)
        for (int k = 0; k < 4; ++k) {
            const Punkt& c = store.PointOf(f, k);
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
    for (const TFaceRef f : Faces())
        sum += f.GetArea() / d;
    return sum;
}

TTileObject3DLayer::TTileObject3DLayer(TTile* tile) : Tile(tile) { Shared = true; }

TTileObject3DLayer::~TTileObject3DLayer() = default;
