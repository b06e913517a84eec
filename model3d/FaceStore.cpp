/*
 * Keeps the faces of a layer as parallel columns, where row f of each per-face column belongs to
 * face f, while points, smoothed normals and names sit in lists that the rows refer to by number.
 * Texture coordinates, vertex normals, names and source numbers are optional: their columns stay
 * empty until a face needs a value other than the default, and are then filled for all faces. A
 * face's corner row has to exist before its optional values are set. Changes to drawn data clear
 * digestKnown, so that DrawDigest sums the columns again only when needed.
 */
#include "model3d/FaceStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

template <typename T, typename A>
std::size_t Held(const std::vector<T, A>& v)
{
    // Capacity rather than size, so memory reserved but not yet filled is counted too.
    return v.capacity() * sizeof(T);
}

template <typename T>
std::size_t Held(const facestore::SharedColumn<T>& c)
{
    return c.BytesShare();
}

template <typename T, typename A>
void Free(std::vector<T, A>& v)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<T, A>().swap(v);
}

template <typename T>
void Free(facestore::SharedColumn<T>& c)
{
    c.Reset();
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// 2 * 2 MiB = 4 MiB: a column of that size or more starts on a 2 MiB boundary, a smaller one has
// the default alignment.
constexpr std::size_t kLargeColumnBytes = 2 * kHugePage;

std::align_val_t ColumnAlignment(std::size_t bytes)
{
    // Allocate and Free both derive the alignment from the byte count. Aligned delete must get the
    // alignment used by new, so Free has to be given the same count as Allocate.
    return std::align_val_t{bytes >= kLargeColumnBytes ? kHugePage : __STDCPP_DEFAULT_NEW_ALIGNMENT__};
}

// Values kept apart unless their bits are equal: a stored value comes back
// exactly as it was given (-0 stays -0).
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool SameBits(const Punkt& a, const Punkt& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

// Two sums of 64-bit words with different multipliers and rotations, so
// that a pair of columns that collides in one is all but sure to differ in
// the other.
class DigestSum {
public:
    void Add(std::uint64_t w)
    {
        // The running value goes into each step, so the same words in another order give another
        // sum.
        a = std::rotl((a ^ w) * 0x9E3779B97F4A7C15ull, 27);
        b = std::rotl((b + w) * 0xC2B2AE3D27D4EB4Full, 31) ^ (b >> 29);
    }
    template <typename T>
    void AddColumn(const facestore::SharedColumn<T>& column)
    {
        AddColumn(column.Get());
    }
    template <typename T, typename A>
    void AddColumn(const std::vector<T, A>& column)
    {
        // The length goes in first, so that a value moved from the end of one column to the start
        // of the next changes the sum, and an empty column still leaves its mark.
        Add(column.size());
        const auto* bytes = reinterpret_cast<const unsigned char*>(column.data());
        const std::size_t n = column.size() * sizeof(T);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            Add(w);
        }
        if (i < n) {
            // A tail of 1 to 7 bytes is padded with zeros: 12 bytes make one full word and one
            // half filled. The length added above tells padding from real zeros.
            std::uint64_t w = 0;
            std::memcpy(&w, bytes + i, n - i);
            Add(w);
        }
    }
    TFaceDigest Value() const
    {
        // Each step can be undone (a shift folded in, an odd multiplier), so different sums stay
        // different while their bits are spread over the whole word.
        auto mix = [](std::uint64_t x) {
            x ^= x >> 33;
            x *= 0xFF51AFD7ED558CCDull;
            x ^= x >> 33;
            x *= 0xC4CEB9FE1A85EC53ull;
            return x ^ (x >> 33);
        };
        return {mix(a), mix(b ^ 0x5851F42D4C957F2Dull)};
    }

private:
    std::uint64_t a = 0x243F6A8885A308D3ull;
    std::uint64_t b = 0x13198A2E03707344ull;
};

}  // namespace

void* facestore::Allocate(std::size_t bytes)
{
    void* p = ::operator new(bytes, ColumnAlignment(bytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kLargeColumnBytes)
        (void)madvise(p, bytes, MADV_HUGEPAGE);  // only advice: refused, the column works as it is
#endif
    return p;
}

void facestore::Free(void* p, std::size_t bytes) noexcept { ::operator delete(p, ColumnAlignment(bytes)); }

void TFaceStore::Clear()
{
    digestKnown = false;
    Free(points);
    Free(corners);
    Free(edges);
    Free(normals);
    Free(sourceNumbers);
    Free(texCoords);
    Free(vertexNormalRefs);
    Free(vertexNormals);
    Free(nameRefs);
    Free(names);
}

void TFaceStore::Reserve(std::size_t faces, std::size_t newPoints)
{
    points.Mutable().reserve(points.size() + newPoints);
    // The room asked for comes on top of the faces already there: 100 faces held and 50 announced
    // reserve 150 rows.
    const std::size_t n = corners.size() + faces;
    corners.Mutable().reserve(n);
    edges.Mutable().reserve(n);
    normals.Mutable().reserve(n);
    // The optional columns grow with the faces once they are there.
    if (!sourceNumbers.empty())
        sourceNumbers.Mutable().reserve(n);
    if (!texCoords.empty())
        texCoords.Mutable().reserve(n);
    if (!vertexNormalRefs.empty())
        vertexNormalRefs.Mutable().reserve(n);
    if (!nameRefs.empty())
        nameRefs.Mutable().reserve(n);
}

void TFaceStore::TooManyPoints() { throw std::length_error("too many points in a layer"); }

void TFaceStore::ExtendOptionalColumns()
{
    // The corner column sets the row count, so it must have grown already. New rows get the
    // defaults: the marker for the face's own normal, and 0 for no name.
    const std::size_t n = corners.size();
    if (!texCoords.empty())
        texCoords.Mutable().resize(n);
    if (!vertexNormalRefs.empty())
        vertexNormalRefs.Mutable().resize(n, {kFaceNormal, kFaceNormal, kFaceNormal, kFaceNormal});
    if (!nameRefs.empty())
        nameRefs.Mutable().resize(n, 0);
}

void TFaceStore::AppendCorners(const Point3 (&c)[4], const Punkt& normal)
{
    CornerPoints ref;
    EdgeFlags e;
    for (std::size_t j = 0; j < 4; ++j) {
        ref[j] = AddPoint(Punkt{c[j].x, c[j].y, c[j].z});
        e[j] = c[j].edge;
    }
    PushFace(ref, e, normal, -1);
}

void TFaceStore::Append(const TFace3D& face, bool withName)
{
    AppendCorners(face.Corners, face.Normal);
    // The row was just added with source number -1; the face's real number and the other optional
    // values go into it now.
    SetOptionalValues(corners.size() - 1, face, withName);
}

void TFaceStore::Replace(std::size_t f, const TFace3D& face, bool withName)
{
    digestKnown = false;
    for (std::size_t k = 0; k < 4; ++k) {
        const Point3& c = face.Corners[k];
        // Only the row's references change. Points used by the old corners stay in the list, as
        // removing one would shift the numbers held by other rows.
        const std::uint32_t point = AddPoint(Punkt{c.x, c.y, c.z});
        corners.Mutable()[f][k] = point;
        edges.Mutable()[f][k] = c.edge;
    }
    normals.Mutable()[f] = face.Normal;
    SetOptionalValues(f, face, withName);
}

void TFaceStore::SetOptionalValues(std::size_t f, const TFace3D& face, bool withName)
{
    digestKnown = false;
    SetSourceFaceNumber(f, face.SourceFaceNumber);
    bool anyTexCoord = false;
    for (const TTexCoord& t : face.TexCoords)
        anyTexCoord = anyTexCoord || !SameBits(t.u, 0.0) || !SameBits(t.v, 0.0);
    // Once the column exists, zeros are written too; otherwise a replaced face would keep its old
    // coordinates.
    if (anyTexCoord || !texCoords.empty())
        SetTexCoords(f, {face.TexCoords[0], face.TexCoords[1], face.TexCoords[2], face.TexCoords[3]});
    for (std::size_t k = 0; k < 4; ++k) {
        const Punkt& n = face.VertexNormals[k];
        // A corner normal with the same bits as the face normal takes no entry of its own, only
        // the marker, which also overwrites what a replaced face had there.
        if (SameBits(n, face.Normal)) {
            if (!vertexNormalRefs.empty())
                vertexNormalRefs.Mutable()[f][k] = kFaceNormal;
            continue;
        }
        // kFaceNormal is the marker, so no stored normal may get that number as its position.
        if (vertexNormals.size() >= kFaceNormal)
            throw std::length_error("too many normals in a layer");
        if (vertexNormalRefs.empty())
            vertexNormalRefs.Mutable().assign(corners.size(), {kFaceNormal, kFaceNormal, kFaceNormal, kFaceNormal});
        const auto ref = static_cast<std::uint32_t>(vertexNormals.size());
        vertexNormalRefs.Mutable()[f][k] = ref;
        vertexNormals.Mutable().push_back(n);
    }
    const std::string none;
    // Without a name the reference becomes 0, which also clears the name of a replaced face.
    const std::string& name = withName ? face.Name : none;
    if (!name.empty() && nameRefs.empty())
        nameRefs.Mutable().assign(corners.size(), 0);
    if (!nameRefs.empty()) {
        const std::uint32_t ref = name.empty() ? 0 : NameRef(name);
        nameRefs.Mutable()[f] = ref;
    }
}

void TFaceStore::CopyFrom(const TFaceStore& other)
{
    // Names are not taken over, so the faces of the copy are nameless. The other store must not be
    // this one, because its columns are emptied first.
    Clear();
    points = other.points;
    corners = other.corners;
    edges = other.edges;
    normals = other.normals;
    sourceNumbers = other.sourceNumbers;
    texCoords = other.texCoords;
    vertexNormalRefs = other.vertexNormalRefs;
    vertexNormals = other.vertexNormals;
    // What is drawn came over whole.
    digest = other.digest;
    digestKnown = other.digestKnown;
}

void TFaceStore::SetSourceFaceNumber(std::size_t f, int number)
{
    // An empty column means -1 for every face. Giving face 1 of three the number 7 creates -1, 7,
    // -1. The digest stays valid, as source numbers are not part of it.
    if (sourceNumbers.empty()) {
        if (number == -1)
            return;
        sourceNumbers.Mutable().reserve(corners.Get().capacity());
        sourceNumbers.Mutable().assign(corners.size(), -1);
    }
    sourceNumbers.Mutable()[f] = number;
}

int TFaceStore::EdgeMask(std::size_t f) const
{
    const EdgeFlags& e = edges[f];
    // Flags 1, 0, 1, 0 give 2 + 8 = 10, the same rule as TFace3D::UpdateEdgeMask.
    return (e[0] == 0 ? 1 : 0) | (e[1] == 0 ? 2 : 0) | (e[2] == 0 ? 4 : 0) | (e[3] == 0 ? 8 : 0);
}

const std::string& TFaceStore::Name(std::size_t f) const
{
    static const std::string none;
    if (nameRefs.empty() || nameRefs[f] == 0)
        return none;
    // References count from 1 because 0 means no name: reference 3 is names[2].
    return names[nameRefs[f] - 1];
}

std::uint32_t TFaceStore::NameRef(const std::string& name)
{
    // Equal names share one entry. The search runs through the whole list, so its cost grows with
    // the number of different names.
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end())
        return static_cast<std::uint32_t>(it - names.begin()) + 1;
    names.push_back(name);
    return static_cast<std::uint32_t>(names.size());
}

TFace3D TFaceStore::Copy(std::size_t f, bool withName) const
{
    TFace3D face;
    for (int k = 0; k < 4; ++k) {
        face.Corners[k] = Corner(f, k);
        face.TexCoords[k] = TexCoord(f, k);
        face.VertexNormals[k] = VertexNormal(f, k);
    }
    face.Normal = normals[f];
    face.SourceFaceNumber = SourceFaceNumber(f);
    // Made from the flags, so a mask stored in the original face with bits above the low four does
    // not come back.
    face.EdgeMask = EdgeMask(f);
    if (withName)
        face.Name = Name(f);
    return face;
}

std::size_t TFaceStore::BytesHeld() const
{
    std::size_t bytes = Held(points) + Held(corners) + Held(edges) + Held(normals) + Held(sourceNumbers) +
                        Held(texCoords) + Held(vertexNormalRefs) + Held(vertexNormals) + Held(nameRefs) +
                        Held(names);
    // A short name is taken to lie inside the string object, already counted above. With 32-byte
    // strings, capacity 15 adds nothing and capacity 40 adds 41.
    for (const std::string& n : names)
        bytes += n.capacity() + 1 > sizeof(std::string) ? n.capacity() + 1 : 0;
    return bytes;
}

TFaceDigest TFaceStore::DrawDigest() const
{
    if (!digestKnown) {
        DigestSum sum;
        // Edge flags, source numbers and names are left out: stores differing only in those have
        // equal digests. The order of points and faces does count.
        sum.AddColumn(points);
        sum.AddColumn(corners);
        sum.AddColumn(normals);
        sum.AddColumn(texCoords);
        sum.AddColumn(vertexNormalRefs);
        sum.AddColumn(vertexNormals);
        digest = sum.Value();
        digestKnown = true;
    }
    return digest;
}

void TFaceStore::ComputeFlatNormals()
{
    digestKnown = false;
    const Punkt* p = points.data();
    const std::size_t n = corners.size();
    // Every normal is made again: a column shared with another store is
    // not copied first.
    facestore::Column<Punkt> made;
    made.reserve(n);
    const CornerPoints* c = corners.data();
    for (std::size_t f = 0; f < n; ++f)
        made.push_back(FaceNormalOf(p[c[f][0]], p[c[f][1]], p[c[f][2]], p[c[f][3]]));
    normals.Set(std::move(made));
    // With no references left, every corner falls back to its new face normal.
    Free(vertexNormalRefs);
    Free(vertexNormals);
}

void TFaceStore::SetTexCoords(std::size_t f, const TexCoords& t)
{
    digestKnown = false;
    if (texCoords.empty()) {
        texCoords.Mutable().reserve(corners.Get().capacity());
        texCoords.Mutable().resize(corners.size());
    }
    texCoords.Mutable()[f] = t;
}

void TFaceStore::SetVertexNormals(facestore::Column<CornerPoints> refs, facestore::Column<Punkt> values)
{
    digestKnown = false;
    // The two belong together: each reference is a position in values or kFaceNormal, with one row
    // per face. Nothing is checked here.
    vertexNormalRefs.Set(std::move(refs));
    vertexNormals.Set(std::move(values));
}

void TFaceStore::Erase(std::size_t f)
{
    digestKnown = false;
    // Later faces move down one row in every filled column alike, so face 2 becomes face 1 when
    // face 1 goes. Points, smoothed normals and names keep their places, because the remaining
    // rows refer to them by position.
    auto erase = [f](auto& column) {
        if (!column.empty()) {
            auto& own = column.Mutable();
            own.erase(own.begin() + static_cast<std::ptrdiff_t>(f));
        }
    };
    erase(corners);
    erase(edges);
    erase(normals);
    erase(sourceNumbers);
    erase(texCoords);
    erase(vertexNormalRefs);
    erase(nameRefs);
    if (corners.empty())
        Clear();  // a store emptied face by face starts again from nothing
}

void TFaceRef::GetThreeDistinctCorners(Point3& a, Point3& b, Point3& c) const
{
    // The corners are gathered from the columns into a local array, so the results are copies and
    // stay valid when the store changes.
    Point3 k[4];
    s->Corners(i, k);
    ThreeDistinctCornersOf(k, a, b, c);
}

bool TFaceRef::HasCoincidentEdge() const
{
    Point3 k[4];
    s->Corners(i, k);
    return HasCoincidentEdgeOf(k);
}

double TFaceRef::GetArea() const
{
    Point3 k[4];
    s->Corners(i, k);
    return AreaOf(k);
}
