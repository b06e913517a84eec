#pragma once
// TFaceStore: the faces of a mesh layer, kept column by column. A face holds
// the numbers of its four corner points, its corners' edge flags and its
// normal; the points are the layer's, shared by the corners that lie on them
// (a mesh read from a model file keeps the file's points, each corner refers
// to one). What most faces do without takes no room until a face has it:
// source face numbers, texture coordinates, vertex normals that differ from
// the face normal (a value the corners at a point share kept once), names
// (each distinct name kept once).
//
// TFaceRef is one face of a store as its users read it, with accessors named
// as the fields of a face on its own (TFace3D); TFaceRange the faces in order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "geometry/Punkt.h"
#include "model3d/Face3D.h"

namespace facestore {

// Memory for the columns. A column of a few megabytes or more starts on a
// 2 MB boundary and is offered to the kernel for huge pages: a large model
// read into fresh memory then costs a few hundred page faults instead of tens
// of thousands (about a third of its load).
void* Allocate(std::size_t bytes);
void Free(void* p, std::size_t bytes) noexcept;

template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <typename U>
    friend bool operator==(const Allocator&, const Allocator<U>&) noexcept
    {
        return true;
    }
};

// A column of the store: one value per face (or per point).
template <typename T>
using Column = std::vector<T, Allocator<T>>;

// A column as a store holds it: shared with the stores copied from it (and
// they with it) until one of them changes it, which then takes a copy of its
// own first. A copy of a store costs a pointer a column; a placed copy of a
// model holds only what it changed. Read through the const functions; the
// column to change comes from Mutable(). Stores that share a column belong
// to one thread at a time.
template <typename T>
class SharedColumn {
public:
    const Column<T>& Get() const { return p ? *p : Empty(); }
    std::size_t size() const { return p ? p->size() : 0; }
    bool empty() const { return !p || p->empty(); }
    const T& operator[](std::size_t i) const { return (*p)[i]; }
    const T* data() const { return p ? p->data() : nullptr; }
    typename Column<T>::const_iterator begin() const { return Get().begin(); }
    typename Column<T>::const_iterator end() const { return Get().end(); }
    // The column to change, this store's own.
    Column<T>& Mutable()
    {
        if (!p)
            p = std::make_shared<Column<T>>();
        else if (p.use_count() > 1)
            p = std::make_shared<Column<T>>(*p);
        return *p;
    }
    void Set(Column<T> values) { p = std::make_shared<Column<T>>(std::move(values)); }
    // This store's share let go (the memory freed by the last to hold it).
    void Reset() { p.reset(); }
    // Bytes of the column's room, divided among the stores that share it.
    std::size_t BytesShare() const
    {
        return p ? p->capacity() * sizeof(T) / static_cast<std::size_t>(p.use_count()) : 0;
    }
    bool SharedWith(const SharedColumn& other) const { return p && p == other.p; }

private:
    static const Column<T>& Empty()
    {
        static const Column<T> none;
        return none;
    }
    std::shared_ptr<Column<T>> p;
};

}  // namespace facestore

// What a store's faces give GL when they are drawn, summed up: two stores
// with equal digests draw the same (their points, corners, normals and
// texture coordinates agree, but for a chance of one in 2^128).
struct TFaceDigest {
    std::uint64_t a = 0;
    std::uint64_t b = 0;

    friend constexpr bool operator==(const TFaceDigest&, const TFaceDigest&) = default;
};

class TFaceStore {
public:
    using CornerPoints = std::array<std::uint32_t, 4>;
    using EdgeFlags = std::array<std::uint8_t, 4>;
    using TexCoords = std::array<TTexCoord, 4>;
    // A corner's vertex normal reference when it is the face normal.
    static constexpr std::uint32_t kFaceNormal = 0xFFFFFFFFu;

    std::size_t Size() const { return corners.size(); }
    // Every face and point gone, the memory freed.
    void Clear();
    // Room for faces and points still to come.
    void Reserve(std::size_t faces, std::size_t newPoints);

    // ---- adding faces

    // A point for the corners of faces still to come; its number.
    std::uint32_t AddPoint(const Punkt& p)
    {
        if (points.size() >= kFaceNormal)
            TooManyPoints();
        digestKnown = false;
        points.Mutable().push_back(p);
        return static_cast<std::uint32_t>(points.size() - 1);
    }
    // A face over points already added (numbers below PointCount()), its
    // corners' edge flags and source face number; its normal worked out from
    // the corners.
    void AppendOnPoints(const CornerPoints& c, const EdgeFlags& e, int sourceNumber = -1)
    {
        PushFace(c, e, FaceNormalOf(points[c[0]], points[c[1]], points[c[2]], points[c[3]]), sourceNumber);
    }
    // A face of four new points: corners with their edge flags, and its normal.
    void AppendCorners(const Point3 (&c)[4], const Punkt& normal);
    // A copy of a face on its own, with its name or without.
    void Append(const TFace3D& face, bool withName);
    // Face f made a copy of the face on its own (four new points; the old
    // ones stay), with its name or without.
    void Replace(std::size_t f, const TFace3D& face, bool withName);
    // The faces of another store, points shared as they are there; the
    // names left behind. The columns are shared with the other store until
    // either changes one (facestore::SharedColumn).
    void CopyFrom(const TFaceStore& other);
    void SetSourceFaceNumber(std::size_t f, int number);

    // ---- reading

    std::size_t PointCount() const { return points.size(); }
    const facestore::Column<Punkt>& Points() const { return points.Get(); }
    const Punkt& PointOf(std::size_t f, int k) const { return points[corners[f][static_cast<std::size_t>(k)]]; }
    // Values, not places: a face changes through the store or the layer only.
    const Point3 Corner(std::size_t f, int k) const
    {
        const Punkt& p = PointOf(f, k);
        return Point3{p.x, p.y, p.z, edges[f][static_cast<std::size_t>(k)]};
    }
    void Corners(std::size_t f, Point3 (&out)[4]) const
    {
        for (int k = 0; k < 4; ++k)
            out[k] = Corner(f, k);
    }
    const CornerPoints& CornerPointsOf(std::size_t f) const { return corners[f]; }
    const Punkt& Normal(std::size_t f) const { return normals[f]; }
    const Punkt& VertexNormal(std::size_t f, int k) const
    {
        if (vertexNormalRefs.empty())
            return normals[f];
        const std::uint32_t r = vertexNormalRefs[f][static_cast<std::size_t>(k)];
        return r == kFaceNormal ? normals[f] : vertexNormals[r];
    }
    bool HasVertexNormals() const { return !vertexNormalRefs.empty(); }
    const TTexCoord TexCoord(std::size_t f, int k) const
    {
        return texCoords.empty() ? TTexCoord{} : texCoords[f][static_cast<std::size_t>(k)];
    }
    bool HasTexCoords() const { return !texCoords.empty(); }
    // Bit k set when corner k's edge flag is 0.
    int EdgeMask(std::size_t f) const;
    int SourceFaceNumber(std::size_t f) const { return sourceNumbers.empty() ? -1 : sourceNumbers[f]; }
    const std::string& Name(std::size_t f) const;
    // The face as a face on its own.
    TFace3D Copy(std::size_t f, bool withName) const;
    // Bytes held: every column's room and the names; a column shared with
    // other stores counts its share.
    std::size_t BytesHeld() const;
    // Whether the faces' corners are held once for both stores (shared
    // since one was copied from the other, and changed by neither).
    bool SharesCornersWith(const TFaceStore& other) const { return corners.SharedWith(other.corners); }
    // The digest of what the faces draw, worked out once after each change
    // (a pass over the columns).
    TFaceDigest DrawDigest() const;

    // ---- editing

    // Every point, moved by the function (a point is moved once however many
    // corners lie on it).
    template <typename Move>
    void MovePoints(Move move)
    {
        digestKnown = false;
        for (Punkt& p : points.Mutable())
            move(p);
    }
    // Face normals worked out from the corners again, each corner's vertex
    // normal the face normal.
    void ComputeFlatNormals();
    // The texture coordinates of a face; the first face given any makes room
    // for every face's (zero until set).
    void SetTexCoords(std::size_t f, const TexCoords& t);
    // Vertex normals from outside: one reference per corner (kFaceNormal or a
    // number in the values), and the distinct values.
    void SetVertexNormals(facestore::Column<CornerPoints> refs, facestore::Column<Punkt> values);
    // The vertex normals of a store with the same faces: its references
    // (shared with it) and its values, each mapped by the function.
    template <typename Map>
    void TakeVertexNormalsOf(const TFaceStore& other, Map map)
    {
        digestKnown = false;
        vertexNormalRefs = other.vertexNormalRefs;
        if (other.vertexNormals.empty()) {
            vertexNormals.Reset();
            return;
        }
        facestore::Column<Punkt> values;
        values.reserve(other.vertexNormals.size());
        for (const Punkt& v : other.vertexNormals)
            values.push_back(map(v));
        vertexNormals.Set(std::move(values));
    }
    // The face taken out; the faces after it move up by one. Its points stay.
    void Erase(std::size_t f);

private:
    [[noreturn]] static void TooManyPoints();
    void PushFace(const CornerPoints& c, const EdgeFlags& e, const Punkt& normal, int sourceNumber)
    {
        digestKnown = false;
        corners.Mutable().push_back(c);
        edges.Mutable().push_back(e);
        normals.Mutable().push_back(normal);
        // The optional columns keep step with the faces once they exist.
        if (!sourceNumbers.empty())
            sourceNumbers.Mutable().push_back(sourceNumber);
        else if (sourceNumber != -1)
            SetSourceFaceNumber(corners.size() - 1, sourceNumber);
        if (!texCoords.empty() || !vertexNormalRefs.empty() || !nameRefs.empty())
            ExtendOptionalColumns();
    }
    void ExtendOptionalColumns();
    // Face f's optional values from the face on its own.
    void SetOptionalValues(std::size_t f, const TFace3D& face, bool withName);
    std::uint32_t NameRef(const std::string& name);

    facestore::SharedColumn<Punkt> points;
    facestore::SharedColumn<CornerPoints> corners;
    facestore::SharedColumn<EdgeFlags> edges;
    facestore::SharedColumn<Punkt> normals;
    facestore::SharedColumn<std::int32_t> sourceNumbers;     // empty: every face -1
    facestore::SharedColumn<TexCoords> texCoords;            // empty: every face's all zero
    facestore::SharedColumn<CornerPoints> vertexNormalRefs;  // empty: every corner the face normal
    facestore::SharedColumn<Punkt> vertexNormals;
    facestore::SharedColumn<std::uint32_t> nameRefs;         // empty: no face named; 0 none, n names[n - 1]
    std::vector<std::string> names;
    // DrawDigest's last answer, while no change came since.
    mutable TFaceDigest digest;
    mutable bool digestKnown = false;
};

// One face of a store. Valid while the store keeps its faces as they are: a
// face added or taken out may move the columns.
class TFaceRef {
public:
    TFaceRef(const TFaceStore& store, std::size_t index) : s(&store), i(index) {}

    // Values, not places: a face changes through its layer (ReplaceFace).
    const Point3 Corner(int k) const { return s->Corner(i, k); }
    const std::array<Point3, 4> Corners() const
    {
        return {s->Corner(i, 0), s->Corner(i, 1), s->Corner(i, 2), s->Corner(i, 3)};
    }
    const Punkt& Normal() const { return s->Normal(i); }
    const Punkt& VertexNormal(int k) const { return s->VertexNormal(i, k); }
    const TTexCoord TexCoord(int k) const { return s->TexCoord(i, k); }
    int EdgeMask() const { return s->EdgeMask(i); }
    int SourceFaceNumber() const { return s->SourceFaceNumber(i); }
    const std::string& Name() const { return s->Name(i); }
    std::size_t Index() const { return i; }

    // As the face on its own works them out (TFace3D).
    void GetThreeDistinctCorners(Point3& a, Point3& b, Point3& c) const;
    bool HasCoincidentEdge() const;
    double GetArea() const;
    // The face on its own, name included.
    TFace3D Copy() const { return s->Copy(i, true); }

    // So that code written for face pointers reads the same.
    const TFaceRef* operator->() const { return this; }

private:
    const TFaceStore* s;
    std::size_t i;
};

// The faces of a store in order.
class TFaceRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TFaceRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TFaceRef;

        iterator() = default;
        iterator(const TFaceStore* s, std::size_t i) : s(s), i(i) {}
        TFaceRef operator*() const { return TFaceRef(*s, i); }
        iterator& operator++()
        {
            ++i;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++i;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i == b.i; }

    private:
        const TFaceStore* s = nullptr;
        std::size_t i = 0;
    };

    explicit TFaceRange(const TFaceStore& store) : s(&store) {}
    iterator begin() const { return iterator(s, 0); }
    iterator end() const { return iterator(s, s->Size()); }
    std::size_t size() const { return s->Size(); }
    bool empty() const { return s->Size() == 0; }
    TFaceRef operator[](std::size_t i) const { return TFaceRef(*s, i); }
    TFaceRef front() const { return TFaceRef(*s, 0); }

private:
    const TFaceStore* s;
};
