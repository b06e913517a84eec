/*
 * Builds a quantised, indexed DWX model from quads and serialises it. The steps share Definition,
 * Placement, Scale and BasePoint. Faces put in Definition.vcF are turned by TransformQuad if need
 * be, then welded by BuildDwxPart, which copies their coordinates, so turning has to come first.
 * ComputeBounds reads the finished corners and has to precede SetBasePoint; ComputeDwxScale has to
 * precede EncodeDwx, which rejects the initial scale of 0. WriteDwxFile encodes everything in
 * memory before it touches the disk.
 */
#include "model3d/KlasaDwx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/Macierz.h"
#include "model3d/Dwx.h"
#include "platform/files/ReplaceFile.h"

namespace {

// Vertex counts, face counts and vertex indices take three bytes in the file. U24 drops higher
// bits silently, so EncodeDwx checks against this limit first.
constexpr std::uint32_t kMaxU24 = 0xFFFFFF;

// v rounded to float and widened again. Out of line on purpose: g++ 12 at -O2
// packs the sine and cosine of a rotation into one vector and drops an inline
// (double)(float) pair, so a turned model differed in the last bit.
[[gnu::noinline]] double RoundedToFloat(double v)
{
    return static_cast<float>(v);
}

// A NaN is equal to another NaN and greater than any number. Plain < would make a NaN equivalent
// to every number, which is not the strict weak ordering std::sort and std::lower_bound require.
bool LessWithNaNLast(float a, float b)
{
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return !na && nb;
    return a < b;
}

// Little-endian writer into a growing buffer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : buf(out) {}
    void U8(std::uint8_t v) { buf.push_back(v); }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    // Takes 32 bits but writes only the low 16, low byte first: 0x0102 becomes 02 01. U24 and I32
    // rely on this when they pass a wider value and add the upper part themselves.
    void U16(std::uint32_t v)
    {
        buf.push_back(static_cast<std::uint8_t>(v));
        buf.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U24(std::uint32_t v)
    {
        U16(v);
        buf.push_back(static_cast<std::uint8_t>(v >> 16));
    }
    void I32(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        U16(u);
        U16(u >> 16);
    }
    void F32(float v)
    {
        std::int32_t bits;
        // Copies the bit pattern; a cast would convert the value instead. 1.0f has the bits
        // 0x3F800000 and is written as 00 00 80 3F.
        std::memcpy(&bits, &v, 4);
        I32(bits);
    }
    void F64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            buf.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Zeros(std::size_t n) { buf.insert(buf.end(), n, 0); }
    // A 32-byte name field, zero-padded; a longer name keeps its first 32 bytes.
    void Name(const std::string& s)
    {
        const std::size_t n = std::min(s.size(), kDwxNameSize);
        buf.insert(buf.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        Zeros(kDwxNameSize - n);
    }

private:
    // A reference, so the caller's vector has to outlive the writer.
    std::vector<std::uint8_t>& buf;
};

// Tenths of a millimetre for a 16-bit header field; clamped (and reported) when
// the value does not fit.
std::int16_t HeaderTenths(double tenths, bool& clamped)
{
    // Truncates towards zero before the range tests, so 32767.9 still fits as 32767 and is not
    // reported as clamped. The tests keep the final cast within 16 bits.
    const double t = std::trunc(tenths);
    if (std::isnan(t)) {
        clamped = true;
        return 0;
    }
    if (t > 32767.0) {
        clamped = true;
        return 32767;
    }
    if (t < -32768.0) {
        clamped = true;
        return -32768;
    }
    return static_cast<std::int16_t>(t);
}

// Names, values and record lists of one entity kind are parallel vectors; EncodeDwx indexes all
// three with the same group number.
template <class T>
bool GroupsConsistent(const std::vector<std::string>& names, const std::vector<std::int32_t>& values,
                      const std::vector<std::vector<T>>& groups)
{
    return names.size() == groups.size() && values.size() == groups.size();
}

bool CountFits(std::size_t n) { return n <= static_cast<std::size_t>(INT32_MAX); }

}  // namespace

bool PunktVSort::operator()(const CpunktF& a, const CpunktF& b) const
{
    // Each coordinate is compared both ways round: if neither is less, they tie and the next
    // coordinate decides. Going through LessWithNaNLast makes this hold for NaN too. -0.0 and 0.0
    // tie, so BuildDwxPart welds them.
    if (LessWithNaNLast(a.x, b.x))
        return true;
    if (LessWithNaNLast(b.x, a.x))
        return false;
    if (LessWithNaNLast(a.y, b.y))
        return true;
    if (LessWithNaNLast(b.y, a.y))
        return false;
    return LessWithNaNLast(a.z, b.z);
}

void DefinicjaObiektu::Clear()
{
    for (int i = 0; i < 3; ++i) {
        BoundsMin[i] = 1e38f;
        BoundsMax[i] = -1e38f;
    }
    MeshNames.clear();
    for (int k = 0; k < 4; ++k) {
        GroupNames[k].clear();
        GroupValues[k].clear();
    }
    vcF.clear();
    vcV.clear();
    Circles.clear();
    Lines.clear();
    Polylines.clear();
    Arcs.clear();
    MeshColors.clear();
    MeshTextureNames.clear();
}

KlasaDwx::KlasaDwx() { MakeIdentityMatrix(Placement); }

void KlasaDwx::SetPlacementRotations(const std::vector<CRotateAxis>& rotations)
{
    MakeIdentityMatrix(Placement);
    // Runs from the last rotation to the first, multiplying each on the right, so rotations[0]
    // ends up nearest the point and acts first. Reversing the loop would change the result
    // whenever the axes differ.
    for (std::size_t i = rotations.size(); i-- > 0;) {
        const CRotateAxis& r = rotations[i];
        const double rad = r.Angle * 0.017453292519943295;
        const double s = RoundedToFloat(std::sin(rad));
        const double c = RoundedToFloat(std::cos(rad));
        double m[4][4];
        MakeIdentityMatrix(m);
        switch (r.Axis) {
        case 0: m[1][1] = c; m[1][2] = -s; m[2][1] = s; m[2][2] = c; break;
        case 1: m[0][0] = c; m[0][2] = s; m[2][0] = -s; m[2][2] = c; break;
        // With 90 degrees about Z, s is 1 and c practically 0, so (1, 0, 0) turns to (0, 1, 0).
        case 2: m[0][0] = c; m[0][1] = -s; m[1][0] = s; m[1][1] = c; break;
        // An unknown axis leaves m the identity, so the entry has no effect.
        default: break;
        }
        MultiplyMatrices4x4(Placement, m, Placement);
    }
}

void KlasaDwx::TransformPoint(CpunktF& p) const
{
    // The product is worked out in double and narrowed once per coordinate.
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    TransformPoint3x4(Placement, in, out);
    p = {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

void KlasaDwx::TransformQuad(CfaceF& face) const
{
    for (CpunktF& c : face.Corners)
        TransformPoint(c);
}

bool KlasaDwx::BuildDwxPart(int meshIndex)
{
    if (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= Definition.vcF.size())
        return false;
    // Works on a copy and stores both results at the end, so an allocation that fails midway
    // leaves the model as it was.
    std::vector<CfaceF> faces = Definition.vcF[static_cast<std::size_t>(meshIndex)];
    std::vector<CpunktF> points;
    points.reserve(faces.size() * 4);
    for (const CfaceF& f : faces)
        for (const CpunktF& c : f.Corners)
            points.push_back(c);
    // Sorting, removing duplicates and looking up all have to use this one order. Two quads with a
    // common edge give 8 corners, of which 6 points remain.
    const PunktVSort less;
    std::sort(points.begin(), points.end(), less);
    points.erase(std::unique(points.begin(), points.end(),
                             [&](const CpunktF& a, const CpunktF& b) {
                                 // Equality is taken from the order, not from operator==, under
                                 // which a NaN differs from itself and such corners would never
                                 // merge.
                                 return !less(a, b) && !less(b, a);
                             }),
                 points.end());
    for (CfaceF& f : faces)
        for (int k = 0; k < 4; ++k) {
            // The search always hits, because every corner went into the list and only equivalents
            // were removed.
            const auto it = std::lower_bound(points.begin(), points.end(), f.Corners[k], less);
            f.VertexIndices[k] = static_cast<std::int32_t>(it - points.begin());
        }
    // The list is appended, not stored at meshIndex, so it matches its mesh only if meshes are
    // built in order, once each.
    Definition.vcV.push_back(std::move(points));
    Definition.vcF[static_cast<std::size_t>(meshIndex)] = std::move(faces);
    return true;
}

void KlasaDwx::GetCoordinateRange(double& largest, double& smallest) const
{
    // With no corners these start values are returned, and ComputeDwxScale then arrives at a scale
    // of 0.1.
    largest = -10000000.0;
    smallest = 10000000.0;
    for (const auto& mesh : Definition.vcF)
        for (const CfaceF& f : mesh)
            for (const CpunktF& c : f.Corners)
                for (const float v : {c.x, c.y, c.z}) {
                    // The running value has to be the first argument: std::max and std::min return
                    // it when the comparison with a NaN is false, so NaN coordinates are passed
                    // over.
                    largest = std::max(largest, static_cast<double>(v));
                    smallest = std::min(smallest, static_cast<double>(v));
                }
}

void KlasaDwx::ComputeDwxScale()
{
    double largest, smallest;
    GetCoordinateRange(largest, smallest);
    double extent = std::fabs(largest) > std::fabs(smallest) ? std::fabs(largest)
                                                              : std::fabs(smallest);
    // Keeps the quotient below at 1 or more; an extent of 500000 would otherwise truncate to a
    // scale of 0. Coordinates too large for the resulting 0.1 are refused later by
    // QuantiseDwxCoordinate.
    if (extent > 320000.0)
        extent = 320000.0;
    if (!(extent > 0.0)) {
        // Every coordinate is 0 (or unusable): any scale stores them alike.
        Scale = 1.0f;
        return;
    }
    // Truncating to tenths keeps the largest coordinate within 32000 steps: extent 300 gives 1066,
    // scale 106.6, and 300 is stored as 31980. The cap of 1e18 keeps the cast to 64 bits defined
    // when the extent is tiny.
    const double steps = std::min(std::trunc(320000.0 / extent), 1e18);
    Scale = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(steps)) * 0.1);
}

void KlasaDwx::ComputeBounds()
{
    for (const auto& mesh : Definition.vcF)
        for (const CfaceF& f : mesh)
            for (const CpunktF& c : f.Corners) {
                const float v[3] = {c.x, c.y, c.z};
                for (int i = 0; i < 3; ++i) {
                    // The bounds only grow, so corners moved after an earlier call leave their old
                    // positions in them until Clear. A NaN fails the comparison and leaves the
                    // bound alone.
                    Definition.BoundsMin[i] = std::min(Definition.BoundsMin[i], v[i]);
                    Definition.BoundsMax[i] = std::max(Definition.BoundsMax[i], v[i]);
                }
            }
}

bool KlasaDwx::SetBasePoint(int mode, float* point)
{
    // With no mesh or no welded list there is nothing to place: the base point and header stay
    // unchanged, and this counts as success.
    if (Definition.vcF.empty() || Definition.vcV.empty())
        return true;
    const float* mn = Definition.BoundsMin;
    const float* mx = Definition.BoundsMax;
    const double hx = (static_cast<double>(mx[0]) - mn[0]) * 0.5;
    const double hy = (static_cast<double>(mx[1]) - mn[1]) * 0.5;
    const double hz = (static_cast<double>(mx[2]) - mn[2]) * 0.5;
    const double cx = (static_cast<double>(mx[0]) + mn[0]) * 0.5;
    const double cy = (static_cast<double>(mx[1]) + mn[1]) * 0.5;
    const double cz = (static_cast<double>(mx[2]) + mn[2]) * 0.5;

    bool clamped = false;
    // Adds half a tenth, then HeaderTenths truncates towards zero: 1.26 gives 13, -1.26 gives -12.
    // Any clamped value sets the flag that turns the final result to false.
    auto tenths = [&](double v) { return HeaderTenths(v * 10.0 + 0.5, clamped); };
    auto set = [&](double x, double y, double z, std::int16_t h0, std::int16_t h1,
                   std::int16_t h2) {
        BasePoint[0] = static_cast<float>(x);
        BasePoint[1] = static_cast<float>(y);
        BasePoint[2] = static_cast<float>(z);
        HeaderValues[0] = h0;
        HeaderValues[1] = h1;
        HeaderValues[2] = h2;
    };
    switch (mode) {
    case 0: {
        if (!point)
            return true;
        // The shifted point is also written back to the caller's array, so a second call with the
        // same array shifts it again.
        point[0] = static_cast<float>(point[0] - cx);
        point[1] = static_cast<float>(point[1] - cy);
        point[2] = static_cast<float>(point[2] - cz);
        set(point[0], point[1], point[2], tenths(point[0]), tenths(point[1]), tenths(point[2]));
        break;
    }
    // Takes minimum x, maximum y and minimum z from the bounds themselves. Its header values are
    // truncated without the added half, unlike the other modes.
    case 1:
        set(mn[0], mx[1], mn[2], HeaderTenths(mn[0] * 10.0, clamped),
            HeaderTenths(mx[1] * 10.0, clamped), HeaderTenths(mn[2] * 10.0, clamped));
        break;
    case 2: set(-hx, hy, hz, tenths(-hx), tenths(hy), tenths(hz)); break;
    case 3: set(0, 0, -hz, 0, 0, tenths(-hz)); break;
    case 4: set(0, 0, hz, 0, 0, tenths(hz)); break;
    case 5: set(0, hy, -hz, 0, tenths(hy), tenths(-hz)); break;
    case 6: set(0, hy, hz, 0, tenths(hy), tenths(hz)); break;
    // Other modes leave the base point and header as they were and return true.
    default: break;
    }
    return !clamped;
}

int DwxSign(std::int32_t v) { return (v > 0) - (v < 0); }

bool QuantiseDwxCoordinate(float c, float scale, std::int16_t& out)
{
    const long double v = static_cast<long double>(c) * static_cast<long double>(scale);
    // Has to come before the cast to int32, which is undefined for NaN, infinity or values out of
    // range.
    if (!std::isfinite(v) || std::fabs(v) > 40000.0L)
        return false;
    const auto t = static_cast<std::int32_t>(v);
    // The half takes its sign from the truncated value, so 1.5 gives 2, -1.5 gives -2 and 0.9
    // gives 0. Rounding can leave the range, as 32767.5 becomes 32768, hence the second test. On
    // failure out is not written.
    const long double r = std::trunc(v + 0.5L * DwxSign(t));
    if (r > 32767.0L || r < -32768.0L)
        return false;
    out = static_cast<std::int16_t>(r);
    return true;
}

DwxError KlasaDwx::EncodeDwx(std::vector<std::uint8_t>& out) const
{
    const DefinicjaObiektu& d = Definition;
    const std::size_t meshes = d.vcF.size();
    // The checks up to the clear below leave out untouched when they fail. Errors found later, in
    // the mesh loop, leave it partly filled, so its content counts only when None is returned.
    if (d.MeshNames.size() != meshes || d.vcV.size() != meshes || d.MeshColors.size() != meshes)
        return DwxError::InconsistentModel;
    if (!GroupsConsistent(d.GroupNames[DwxCircles], d.GroupValues[DwxCircles], d.Circles) ||
        !GroupsConsistent(d.GroupNames[DwxLines], d.GroupValues[DwxLines], d.Lines) ||
        !GroupsConsistent(d.GroupNames[DwxPolylines], d.GroupValues[DwxPolylines], d.Polylines) ||
        !GroupsConsistent(d.GroupNames[DwxArcs], d.GroupValues[DwxArcs], d.Arcs))
        return DwxError::InconsistentModel;
    if (!(std::isfinite(Scale) && Scale > 0.0f))
        return DwxError::ValueOutOfRange;
    if (!CountFits(meshes))
        return DwxError::ValueOutOfRange;

    out.clear();
    ByteWriter w(out);
    w.U8('D');
    w.U8('W');
    w.U8('X');
    w.U8(203);
    for (std::int16_t h : HeaderValues)
        w.I16(h);

    // Every group of the four entity kinds starts with the same head: name, value, record count.
    // Each kind's section opens with its group count, so a kind without groups still writes a
    // zero.
    auto groupHead = [&](int kind, std::size_t g, std::size_t records) {
        w.Name(d.GroupNames[kind][g]);
        w.I32(d.GroupValues[kind][g]);
        w.I32(static_cast<std::int32_t>(records));
    };
    w.I32(static_cast<std::int32_t>(d.Circles.size()));
    for (std::size_t g = 0; g < d.Circles.size(); ++g) {
        groupHead(DwxCircles, g, d.Circles[g].size());
        for (const CCircle& c : d.Circles[g]) {
            for (double v : c.Centre) w.F64(v);
            w.F64(c.Radius);
            for (double v : c.Direction) w.F64(v);
        }
    }
    w.I32(static_cast<std::int32_t>(d.Lines.size()));
    for (std::size_t g = 0; g < d.Lines.size(); ++g) {
        groupHead(DwxLines, g, d.Lines[g].size());
        for (const CLine& l : d.Lines[g])
            for (double v : l.Values) w.F64(v);
    }
    w.I32(static_cast<std::int32_t>(d.Polylines.size()));
    for (std::size_t g = 0; g < d.Polylines.size(); ++g) {
        groupHead(DwxPolylines, g, d.Polylines[g].size());
        for (const CPoly& p : d.Polylines[g]) {
            // The point count comes before the flag and values; each point then takes 32 bytes,
            // three doubles and eight extra bytes.
            w.I32(static_cast<std::int32_t>(p.Points.size()));
            w.U8(p.Flag);
            for (double v : p.Values) w.F64(v);
            for (const CPolyPoint& q : p.Points) {
                for (double v : q.Point) w.F64(v);
                for (std::uint8_t b : q.Extra) w.U8(b);
            }
        }
    }
    w.I32(static_cast<std::int32_t>(d.Arcs.size()));
    for (std::size_t g = 0; g < d.Arcs.size(); ++g) {
        groupHead(DwxArcs, g, d.Arcs[g].size());
        for (const CArc& a : d.Arcs[g])
            for (double v : a.Values) w.F64(v);
    }

    w.F32(Scale);
    for (float v : BasePoint)
        w.F32(v);
    w.I32(static_cast<std::int32_t>(meshes));
    for (std::size_t k = 0; k < meshes; ++k) {
        const auto& faces = d.vcF[k];
        const auto& vertices = d.vcV[k];
        // Tested before the counts are narrowed to three bytes. Since each index is below the
        // vertex count, this covers the indices as well.
        if (vertices.size() > kMaxU24 || faces.size() > kMaxU24)
            return DwxError::ValueOutOfRange;
        w.Name(d.MeshNames[k]);
        w.I32(d.MeshColors[k]);
        w.Zeros(kDwxMeshReservedSize);
        w.Name(k < d.MeshTextureNames.size() ? d.MeshTextureNames[k] : std::string());
        w.I16(1);
        w.I16(1);
        w.U24(static_cast<std::uint32_t>(vertices.size()));
        for (const CpunktF& v : vertices)
            for (float c : {v.x, v.y, v.z}) {
                std::int16_t q;
                if (!QuantiseDwxCoordinate(c, Scale, q))
                    return DwxError::ValueOutOfRange;
                w.I16(q);
            }
        w.U24(static_cast<std::uint32_t>(faces.size()));
        // All edge flags of the mesh come first, then all its indices, so these two loops cannot
        // be merged without changing the file layout.
        for (const CfaceF& f : faces)
            w.U8(f.EdgeFlags);
        for (const CfaceF& f : faces)
            for (std::int32_t i : f.VertexIndices) {
                // Also catches a mesh with faces whose vertex list is empty, since the default
                // indices of 0 are then out of range.
                if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
                    return DwxError::InconsistentModel;
                w.U24(static_cast<std::uint32_t>(i));
            }
    }
    return DwxError::None;
}

DwxError KlasaDwx::WriteDwxFile(const std::filesystem::path& path) const
{
    std::vector<std::uint8_t> bytes;
    if (DwxError e = EncodeDwx(bytes); e != DwxError::None)
        return e;

    // Write beside the target and rename over it only when everything is on disk.
    tessavo::platform::TempFileBeside temp(path);
    if (!temp.ok())
        return DwxError::WriteFailed;
    // Sync comes before the rename, so the new name does not replace the old file while the data
    // may still be unwritten.
    bool ok = temp.Write(bytes.data(), bytes.size()) && temp.Sync();
    // mkstemp makes the file private; a model file is an ordinary document.
    if (ok)
        (void)temp.SetMode(0644);
    // Close stands on the left so that it runs even after a failed write; its own failure also
    // prevents the rename.
    ok = temp.Close() && ok;
    if (!ok || !temp.RenameOver(path))
        return DwxError::WriteFailed;
    return DwxError::None;
}
