#include "model3d/Dwx.h"

#include "platform/files/ReplaceFile.h"

#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

// Little-endian reader over the bytes of a model file. Every read checks the
// bytes left; a failed read leaves the position where it was. Models are
// decoded from one buffer in memory, not from a TStream as the other formats
// are (CheckedReader.h): the mesh loops check a whole block of indices or
// vertices once and then decode it in place (the Unchecked reads and Here()),
// which a stream, with a virtual read and a copy per value, cannot do at the
// speed model loading needs. So this second checked reader stays, for spans.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data)
        : p(data.data()), end(data.data() + data.size())
    {
    }

    std::size_t Left() const { return static_cast<std::size_t>(end - p); }
    const std::uint8_t* Here() const { return p; }
    bool Has(std::size_t n) const { return Left() >= n; }
    // n items of size bytes each fit in what is left (no overflow for any n).
    bool HasItems(std::uint64_t n, std::size_t size) const
    {
        return size == 0 || n <= Left() / size;
    }
    bool Skip(std::size_t n)
    {
        if (!Has(n))
            return false;
        p += n;
        return true;
    }
    bool U8(std::uint8_t& v)
    {
        if (!Has(1))
            return false;
        v = *p++;
        return true;
    }
    bool U16(std::uint32_t& v)
    {
        if (!Has(2))
            return false;
        v = UncheckedU16();
        return true;
    }
    bool U24(std::uint32_t& v)
    {
        if (!Has(3))
            return false;
        v = UncheckedU24();
        return true;
    }
    bool I32(std::int32_t& v)
    {
        if (!Has(4))
            return false;
        std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) |
                          (static_cast<std::uint32_t>(p[3]) << 24);
        v = static_cast<std::int32_t>(u);
        p += 4;
        return true;
    }
    bool F32(float& v)
    {
        std::int32_t bits;
        if (!I32(bits))
            return false;
        std::memcpy(&v, &bits, 4);
        return true;
    }
    bool F64(double& v)
    {
        if (!Has(8))
            return false;
        std::uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = (u << 8) | p[i];
        std::memcpy(&v, &u, 8);
        p += 8;
        return true;
    }
    // A 32-byte name field: up to the first zero byte or the end of the field.
    bool Name(std::string& s)
    {
        if (!Has(kDwxNameSize))
            return false;
        const auto* z = static_cast<const std::uint8_t*>(std::memchr(p, 0, kDwxNameSize));
        const std::size_t len = z ? static_cast<std::size_t>(z - p) : kDwxNameSize;
        s.assign(reinterpret_cast<const char*>(p), len);
        p += kDwxNameSize;
        return true;
    }

    // For loops whose total size was checked beforehand.
    std::uint32_t UncheckedU16()
    {
        const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
        p += 2;
        return v;
    }
    std::uint32_t UncheckedU24()
    {
        const std::uint32_t v = static_cast<std::uint32_t>(p[0]) |
                                (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16);
        p += 3;
        return v;
    }
    std::int16_t UncheckedI16() { return static_cast<std::int16_t>(UncheckedU16()); }

private:
    const std::uint8_t* p;
    const std::uint8_t* end;
};

struct MeshCounts {
    std::size_t drawn = 0;   // faces that draw
    std::size_t points = 0;  // the vertices they use
    std::vector<std::uint8_t> drawnFaces;  // per face: whether it draws
};

// What a parse produces before it replaces the object's content. A model is read
// twice: a first pass checks everything, counts the faces that draw (a face
// whose corners lie on one line draws nothing) and measures the extent of
// their corners without building anything; the second builds those faces
// already moved to the origin, with their normals, while each face is at hand.
// What a model costs in memory follows the faces that draw, not the file's
// counts.
struct ParsedModel {
    bool build = false;
    double shift[3] = {0, 0, 0};  // subtracted from every corner when building
    std::vector<std::unique_ptr<TObject3DLayer>> layers;
    // Extent of all face corners as the object measures it (float bounds
    // starting at +-100000); filled by the first pass.
    float min[3] = {100000.0f, 100000.0f, 100000.0f};
    float max[3] = {-100000.0f, -100000.0f, -100000.0f};
    std::vector<std::string> groupNames;
    std::vector<std::vector<CCircle>> circleGroups;
    // The faces that draw, over all meshes, and each mesh's faces and
    // points that draw; filled by the first pass, read by the second.
    std::size_t drawableFaces = 0;
    std::vector<MeshCounts> meshCounts;
};

// One mesh's vertices and faces as the file holds them, both checked to be
// there: three 16-bit values a vertex, four 16- or 24-bit indices a face.
struct MeshBytes {
    std::span<const std::uint8_t> vertices;
    std::span<const std::uint8_t> faces;
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    bool layout203 = false;

    void Vertex(std::uint32_t i, std::int32_t (&xyz)[3]) const
    {
        const std::uint8_t* p = vertices.data() + static_cast<std::size_t>(i) * 6;
        for (int a = 0; a < 3; ++a)
            xyz[a] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * a] | (p[2 * a + 1] << 8)));
    }
    // Whether the face over these (checked) indices draws anything.
    bool Drawn(const std::uint32_t (&index)[4]) const
    {
        std::int32_t corners[4][3];
        for (int k = 0; k < 4; ++k)
            Vertex(index[k], corners[k]);
        return DwxFaceDrawable(corners);
    }
    // Every index checked; the vertices of the faces that draw marked in
    // `used` (one entry per vertex), those faces counted, and whether each
    // face draws put in `drawnFaces` (one entry per face).
    DwxError MarkDrawn(std::vector<std::uint8_t>& used, std::vector<std::uint8_t>& drawnFaces,
                       std::size_t& drawn) const
    {
        ByteReader in(faces);
        drawn = 0;
        drawnFaces.assign(faceCount, 0);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            std::uint32_t index[4];
            for (std::uint32_t& i : index) {
                i = layout203 ? in.UncheckedU24() : in.UncheckedU16();
                if (i >= vertexCount)
                    return DwxError::BadIndex;
            }
            if (!Drawn(index))
                continue;
            ++drawn;
            drawnFaces[f] = 1;
            for (const std::uint32_t i : index)
                used[i] = 1;
        }
        return DwxError::None;
    }
};

constexpr std::size_t kGroupHeadSize = kDwxNameSize + 4 + 4;  // name, value, record count

DwxError ReadCount(ByteReader& in, std::int32_t& n, std::size_t minItemSize)
{
    if (!in.I32(n))
        return DwxError::Truncated;
    if (n < 0)
        return DwxError::BadCount;
    if (!in.HasItems(static_cast<std::uint64_t>(n), minItemSize))
        return DwxError::Truncated;
    return DwxError::None;
}

// Groups of fixed-size records that the reader does not keep (lines, arcs).
DwxError SkipFixedSection(ByteReader& in, std::size_t recordSize)
{
    std::int32_t groups;
    if (DwxError e = ReadCount(in, groups, kGroupHeadSize); e != DwxError::None)
        return e;
    for (std::int32_t g = 0; g < groups; ++g) {
        std::int32_t records;
        if (!in.Skip(kDwxNameSize + 4))
            return DwxError::Truncated;
        if (DwxError e = ReadCount(in, records, recordSize); e != DwxError::None)
            return e;
        in.Skip(static_cast<std::size_t>(records) * recordSize);
    }
    return DwxError::None;
}

DwxError ReadEntitySections(ByteReader& in, ParsedModel& out)
{
    // Circles are kept, with their centres brought into model coordinates.
    std::int32_t groups;
    if (DwxError e = ReadCount(in, groups, kGroupHeadSize); e != DwxError::None)
        return e;
    out.groupNames.reserve(static_cast<std::size_t>(groups));
    out.circleGroups.reserve(static_cast<std::size_t>(groups));
    for (std::int32_t g = 0; g < groups; ++g) {
        std::string name;
        std::int32_t records;
        if (!in.Name(name) || !in.Skip(4))
            return DwxError::Truncated;
        if (DwxError e = ReadCount(in, records, sizeof(CCircle)); e != DwxError::None)
            return e;
        out.groupNames.push_back(std::move(name));
        auto& list = out.circleGroups.emplace_back();
        list.reserve(static_cast<std::size_t>(records));
        for (std::int32_t r = 0; r < records; ++r) {
            CCircle c;
            in.F64(c.Centre[0]);
            in.F64(c.Centre[1]);
            in.F64(c.Centre[2]);
            in.F64(c.Radius);
            in.F64(c.Direction[0]);
            in.F64(c.Direction[1]);
            in.F64(c.Direction[2]);
            const double p[3] = {c.Centre[0], c.Centre[1], c.Centre[2]};
            ExtrusionToWorld(p, c.Direction, c.Centre);
            list.push_back(c);
        }
    }

    if (DwxError e = SkipFixedSection(in, kDwxLineSize); e != DwxError::None)
        return e;

    // Polylines: point count, a flag byte, three doubles, then 32 bytes per point.
    if (DwxError e = ReadCount(in, groups, kGroupHeadSize); e != DwxError::None)
        return e;
    for (std::int32_t g = 0; g < groups; ++g) {
        std::int32_t records;
        if (!in.Skip(kDwxNameSize + 4))
            return DwxError::Truncated;
        if (DwxError e = ReadCount(in, records, 4 + 1 + 24); e != DwxError::None)
            return e;
        for (std::int32_t r = 0; r < records; ++r) {
            std::int32_t points;
            if (DwxError e = ReadCount(in, points, 32); e != DwxError::None)
                return e;
            if (!in.Skip(1 + 24) || !in.HasItems(static_cast<std::uint64_t>(points), 32))
                return DwxError::Truncated;
            in.Skip(static_cast<std::size_t>(points) * 32);
        }
    }

    return SkipFixedSection(in, kDwxArcSize);
}

// The model block: scale, base point, meshes. The 203 layout has an int32 mesh
// count and 24-bit counts and indices; the others a byte, 16 bits.
DwxError ReadModelBlock(ByteReader& in, int version, bool layout203, ParsedModel& out)
{
    float scale = 1.0f;
    if (!in.F32(scale) || !in.Skip(12))
        return DwxError::Truncated;
    // Vertices are divided by the scale: it must be positive, finite and leave
    // the largest 16-bit value within float range.
    if (!(std::isfinite(scale) && scale > 0.0f && 32768.0 / scale <= FLT_MAX))
        return DwxError::BadScale;

    const std::size_t countSize = layout203 ? 3 : 2;
    const std::size_t minMeshSize =
        kDwxNameSize + 4 + kDwxMeshReservedSize + kDwxNameSize + 4 + 2 * countSize;
    std::int32_t meshCount = 0;
    if (layout203) {
        if (DwxError e = ReadCount(in, meshCount, minMeshSize); e != DwxError::None)
            return e;
    } else {
        std::uint8_t n;
        if (!in.U8(n))
            return DwxError::Truncated;
        meshCount = n;
        if (!in.HasItems(static_cast<std::uint64_t>(meshCount), minMeshSize))
            return DwxError::Truncated;
    }
    const bool hasFlags = layout203 || version >= 201;
    const double s = scale;

    if (out.build)
        out.layers.reserve(static_cast<std::size_t>(meshCount));
    std::vector<std::uint8_t> used;  // first pass: the vertices some face that draws refers to
    int faceNumber = 0;
    for (std::int32_t k = 0; k < meshCount; ++k) {
        std::string name, textureName;
        std::int32_t colour;
        if (!in.Name(name) || !in.I32(colour) || !in.Skip(kDwxMeshReservedSize) ||
            !in.Name(textureName) || !in.Skip(4))
            return DwxError::Truncated;
        std::unique_ptr<TObject3DLayer> layer;
        if (out.build) {
            layer = std::make_unique<TObject3DLayer>();
            layer->Params.Index = k;
            layer->SetName(name);
            layer->Params.ModelTextureName = textureName;
            const auto c = static_cast<std::uint32_t>(colour);
            layer->Params.Color[0] = static_cast<float>(c & 0xFF) / 255.0f;
            layer->Params.Color[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
            layer->Params.Color[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
            layer->Params.Color[3] = 0.0f;
        }

        std::uint32_t vertexCount;
        if (!(layout203 ? in.U24(vertexCount) : in.U16(vertexCount)))
            return DwxError::Truncated;
        if (!in.HasItems(vertexCount, 6))
            return DwxError::Truncated;
        // Three 16-bit values a vertex, read where they lie once the faces are known.
        const std::span<const std::uint8_t> vertexBytes(in.Here(), static_cast<std::size_t>(vertexCount) * 6);
        in.Skip(vertexBytes.size());

        std::uint32_t faceCount;
        if (!(layout203 ? in.U24(faceCount) : in.U16(faceCount)))
            return DwxError::Truncated;
        const std::size_t faceSize = (hasFlags ? 1 : 0) + 4 * countSize;
        if (!in.HasItems(faceCount, faceSize))
            return DwxError::Truncated;
        // The flag bytes, one per face, are read where they lie.
        const std::uint8_t* flags = in.Here();
        if (hasFlags)
            in.Skip(faceCount);
        // The faces' indices, read where they lie once they are checked.
        const std::span<const std::uint8_t> faceBytes(in.Here(), static_cast<std::size_t>(faceCount) * 4 * countSize);
        const MeshBytes mesh{vertexBytes, faceBytes, vertexCount, faceCount, layout203};
        if (!out.build) {
            // First pass: indices checked, the faces that draw counted and
            // the extent measured over the vertices they use, nothing made.
            used.assign(vertexCount, 0);
            std::size_t drawn = 0;
            MeshCounts& counts = out.meshCounts.emplace_back();
            if (DwxError e = mesh.MarkDrawn(used, counts.drawnFaces, drawn); e != DwxError::None)
                return e;
            in.Skip(faceBytes.size());
            if (drawn > kMaxDwxFaces - out.drawableFaces)
                return DwxError::TooManyFaces;
            out.drawableFaces += drawn;
            counts.drawn = drawn;
            // A coordinate grows with its 16-bit value (the scale is
            // positive), so the extent over the used vertices is that of
            // their smallest and largest values.
            std::int32_t lo[3] = {INT16_MAX, INT16_MAX, INT16_MAX};
            std::int32_t hi[3] = {INT16_MIN, INT16_MIN, INT16_MIN};
            bool any = false;
            for (std::uint32_t i = 0; i < vertexCount; ++i) {
                if (!used[i])
                    continue;
                std::int32_t xyz[3];
                mesh.Vertex(i, xyz);
                any = true;
                ++counts.points;
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], xyz[a]);
                    hi[a] = std::max(hi[a], xyz[a]);
                }
            }
            for (int a = 0; any && a < 3; ++a) {
                const float low = static_cast<float>(static_cast<double>(lo[a]) / s);
                const float high = static_cast<float>(static_cast<double>(hi[a]) / s);
                if (high > out.max[a]) out.max[a] = high;
                if (low < out.min[a]) out.min[a] = low;
            }
            continue;
        }
        // The mesh's points are the layer's, moved to the origin: those of
        // the faces that draw, as the faces first use them. Each such face
        // refers to four of them, the edges its flag byte leaves undrawn
        // cleared; a face that draws nothing is left out, and the faces kept
        // keep their numbers in the file.
        MeshCounts& counts = out.meshCounts[static_cast<std::size_t>(k)];
        TFaceStore& store = layer->FaceStorage();
        store.Reserve(counts.drawn, counts.points);
        const double* m = out.shift;
        constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
        std::vector<std::uint32_t> pointOf(vertexCount, kUnused);
        for (std::uint32_t f = 0; f < faceCount; ++f, ++faceNumber) {
            std::uint32_t index[4];
            for (std::uint32_t& i : index) {
                i = layout203 ? in.UncheckedU24() : in.UncheckedU16();
                if (i >= vertexCount)  // checked by the first pass already
                    return DwxError::BadIndex;
            }
            if (!counts.drawnFaces[f])
                continue;
            TFaceStore::CornerPoints c;
            for (std::size_t j = 0; j < 4; ++j) {
                std::uint32_t& point = pointOf[index[j]];
                if (point == kUnused) {
                    std::int32_t xyz[3];
                    mesh.Vertex(index[j], xyz);
                    const double x = static_cast<double>(xyz[0]) / s;
                    const double y = static_cast<double>(xyz[1]) / s;
                    const double z = static_cast<double>(xyz[2]) / s;
                    point = store.AddPoint(Punkt{x - m[0], y - m[1], z - m[2]});
                }
                c[j] = point;
            }
            // Flag bit k set: the edge from corner k is not drawn.
            TFaceStore::EdgeFlags e = {1, 1, 1, 1};
            if (hasFlags)
                for (std::size_t k = 0; k < 4; ++k)
                    e[k] = (flags[f] >> k) & 1 ? 0 : 1;
            store.AppendOnPoints(c, e, faceNumber);
        }
        std::vector<std::uint8_t>().swap(counts.drawnFaces);
        out.layers.push_back(std::move(layer));
    }
    return DwxError::None;
}

DwxError ParseModel(std::span<const std::uint8_t> data, bool force203, ParsedModel& out)
{
    ByteReader in(data);
    std::uint8_t magic[3];
    for (auto& m : magic)
        if (!in.U8(m))
            return DwxError::Truncated;
    const bool upper = magic[0] == 'D' && magic[1] == 'W' && magic[2] == 'X';
    const bool lower = magic[0] == 'd' && magic[1] == 'w' && magic[2] == 'x';
    if (!force203 && !upper && !lower)
        return DwxError::BadMagic;
    std::uint8_t version;
    if (!in.U8(version))
        return DwxError::Truncated;
    if (!force203 && version < 200)
        return DwxError::BadVersion;
    if (!in.Skip(6))  // base point in tenths of a millimetre, not used
        return DwxError::Truncated;

    const bool layout203 = force203 || version == 203;
    if (version == 200 || version == 201) {
        if (!force203) {
            std::int32_t n;
            if (DwxError e = ReadCount(in, n, 12); e != DwxError::None)
                return e;
            in.Skip(static_cast<std::size_t>(n) * 12);
        }
    }
    if (layout203 || version == 202) {
        if (DwxError e = ReadEntitySections(in, out); e != DwxError::None)
            return e;
    }
    return ReadModelBlock(in, version, layout203, out);
}

bool ReadWholeFile(const std::filesystem::path& fileName, std::vector<std::uint8_t>& out,
                   DwxError& error)
{
    std::ifstream f(fileName, std::ios::binary);
    if (!f) {
        error = DwxError::OpenFailed;
        return false;
    }
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size < 0) {
        error = DwxError::OpenFailed;
        return false;
    }
    if (static_cast<std::uint64_t>(size) > kMaxDwxBytes) {
        error = DwxError::TooLarge;
        return false;
    }
    f.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !f.read(reinterpret_cast<char*>(out.data()), size)) {
        error = DwxError::OpenFailed;
        return false;
    }
    return true;
}

// The size the content of the file will have unpacked, as far as it tells:
// a gzip file's trailer holds it (modulo 4 GiB, and for the last member only);
// any other file goes through unchanged. Bounded by the limit (plus the byte
// that shows it was passed) and by what deflate can make of the file's bytes,
// so a trailer that lies costs no more memory than the file could fill.
std::size_t ExpectedUnpackedSize(const std::filesystem::path& fileName)
{
    constexpr std::size_t kMinimum = std::size_t{1} << 16;
    constexpr std::size_t kLimit = kMaxDwxBytes + 1;
    std::error_code ec;
    const std::uintmax_t fileBytes = std::filesystem::file_size(fileName, ec);
    if (ec)
        return kMinimum;
    std::ifstream f(fileName, std::ios::binary);
    unsigned char head[2] = {0, 0};
    unsigned char trailer[4] = {0, 0, 0, 0};
    f.read(reinterpret_cast<char*>(head), 2);
    const bool gzip = f && head[0] == 0x1F && head[1] == 0x8B && fileBytes >= 18;
    if (!gzip)
        return static_cast<std::size_t>(std::clamp<std::uintmax_t>(fileBytes + 1, kMinimum, kLimit));
    f.seekg(static_cast<std::streamoff>(fileBytes - 4));
    f.read(reinterpret_cast<char*>(trailer), 4);
    if (!f)
        return kMinimum;
    const std::uint32_t stated = std::uint32_t{trailer[0]} | std::uint32_t{trailer[1]} << 8 |
                                 std::uint32_t{trailer[2]} << 16 | std::uint32_t{trailer[3]} << 24;
    // Deflate makes at most about 1032 bytes of every byte it reads.
    const std::uintmax_t most = fileBytes > kLimit / 1032 ? kLimit : fileBytes * 1032;
    const std::uintmax_t expected = std::min<std::uintmax_t>(std::uintmax_t{stated} + 1, most);
    return static_cast<std::size_t>(std::clamp<std::uintmax_t>(expected, kMinimum, kLimit));
}

// gzip content unpacked (any other file unchanged), up to the size limit. The
// buffer starts at the size the file states and, if the content goes on,
// doubles (never beyond the limit and the byte past it), so a large model is
// inflated in place and not copied again and again.
bool LoadThroughGzip(const std::filesystem::path& fileName, std::vector<std::uint8_t>& out,
                     DwxError& error)
{
    const std::size_t expected = ExpectedUnpackedSize(fileName);
    gzFile gz = gzopen(fileName.c_str(), "rb");
    if (!gz) {
        error = DwxError::OpenFailed;
        return false;
    }
    (void)gzbuffer(gz, 1u << 17);  // fewer, larger reads of the compressed file
    constexpr std::size_t kLimit = kMaxDwxBytes + 1;
    constexpr std::size_t kMostPerRead = std::size_t{1} << 30;  // gzread counts in int
    out.clear();
    out.resize(expected);
    std::size_t at = 0;
    bool ok = true;
    for (;;) {
        if (at == out.size()) {
            if (at >= kLimit) {
                error = DwxError::TooLarge;
                ok = false;
                break;
            }
            out.resize(std::min(kLimit, out.size() * 2));
        }
        const std::size_t want = std::min(out.size() - at, kMostPerRead);
        const int n = gzread(gz, out.data() + at, static_cast<unsigned>(want));
        if (n < 0) {
            error = DwxError::UnpackFailed;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    if (ok) {
        out.resize(at);
        // A compressed stream cut short reads as a clean end; zlib says so here.
        int code = Z_OK;
        gzerror(gz, &code);
        if (code != Z_OK) {
            error = DwxError::UnpackFailed;
            ok = false;
        } else if (out.size() > kMaxDwxBytes) {
            error = DwxError::TooLarge;
            ok = false;
        }
    }
    gzclose(gz);
    if (!ok) {
        out.clear();
        out.shrink_to_fit();
    }
    return ok;
}

}  // namespace

bool DwxFaceDrawable(const std::int32_t (&corners)[4][3])
{
    // Every corner on the line through the first one and the first corner
    // apart from it (the cross products are exact: the differences of
    // 16-bit values multiply within 64 bits).
    const std::int32_t* a = corners[0];
    int k = 1;
    while (k < 4 && corners[k][0] == a[0] && corners[k][1] == a[1] && corners[k][2] == a[2])
        ++k;
    if (k == 4)
        return false;
    const std::int64_t d[3] = {corners[k][0] - a[0], corners[k][1] - a[1], corners[k][2] - a[2]};
    for (int j = k + 1; j < 4; ++j) {
        const std::int64_t e[3] = {corners[j][0] - a[0], corners[j][1] - a[1], corners[j][2] - a[2]};
        if (d[1] * e[2] - d[2] * e[1] != 0 || d[2] * e[0] - d[0] * e[2] != 0 || d[0] * e[1] - d[1] * e[0] != 0)
            return true;
    }
    return false;
}

const char* DwxErrorText(DwxError e)
{
    switch (e) {
    case DwxError::None: return "no error";
    case DwxError::FileMissing: return "model file missing or empty";
    case DwxError::OpenFailed: return "model file cannot be opened or read";
    case DwxError::TooLarge: return "model file too large";
    case DwxError::UnpackFailed: return "compressed model file is damaged";
    case DwxError::BadMagic: return "not a DWX model file";
    case DwxError::BadVersion: return "unsupported DWX version";
    case DwxError::Truncated: return "model file ends before its declared content";
    case DwxError::BadCount: return "negative count in model file";
    case DwxError::BadIndex: return "face refers to a vertex the mesh does not have";
    case DwxError::BadScale: return "model file has an unusable scale";
    case DwxError::TooManyFaces: return "model file has more faces than a model may have";
    case DwxError::InconsistentModel: return "model meshes, names, colours or vertex lists disagree";
    case DwxError::ValueOutOfRange: return "a model value does not fit its file field";
    case DwxError::WriteFailed: return "model file could not be written";
    }
    return "unknown error";
}

bool DwxFileExistsNotEmpty(const std::filesystem::path& fileName)
{
    return tessavo::platform::FileExistsNotEmpty(fileName);
}

std::optional<std::vector<std::uint8_t>> UnpackDwxFile(const std::filesystem::path& fileName,
                                                       DwxError* error)
{
    DwxError e = DwxError::None;
    std::optional<std::vector<std::uint8_t>> result;
    if (!DwxFileExistsNotEmpty(fileName)) {
        e = DwxError::FileMissing;
    } else {
        std::uint8_t head[4] = {0, 0, 0, 0};
        std::ifstream f(fileName, std::ios::binary);
        f.read(reinterpret_cast<char*>(head), 4);
        // Compressed files (and unknown versions) go through memory; a plain file
        // of a known version is read as it is.
        if (head[3] < 200 || head[3] > 204) {
            std::vector<std::uint8_t> data;
            if (LoadThroughGzip(fileName, data, e))
                result = std::move(data);
        }
    }
    if (error)
        *error = e;
    return result;
}

void VectorCross(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void VectorNormalize(double v[3])
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len >= 0.0001) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    } else {  // also a NaN length
        v[0] = 0;
        v[1] = 0;
        v[2] = 1;
    }
}

double VectorNormalizedDot(double a[3], double b[3])
{
    VectorNormalize(a);
    VectorNormalize(b);
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void ExtrusionToWorld(const double p[3], double n[3], double out[3])
{
    double z[3] = {0, 0, 1};
    const double d = VectorNormalizedDot(n, z);
    double a[3];
    if (d * d > 0.9998) {
        a[0] = n[2];
        a[1] = 0;
        a[2] = 0;
    } else {
        VectorCross(z, n, a);
        VectorNormalize(a);
    }
    double b[3];
    VectorCross(n, a, b);
    VectorNormalize(b);
    const double px = p[0], py = p[1], pz = p[2];
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] * px + b[i] * py + n[i] * pz;
}

namespace {

bool ParseAndCommit(TObject3D& object, std::span<const std::uint8_t> data, bool force203,
                    DwxError& error)
{
    ParsedModel scan;
    error = ParseModel(data, force203, scan);
    if (error != DwxError::None)
        return false;
    ParsedModel parsed;
    parsed.build = true;
    parsed.meshCounts = std::move(scan.meshCounts);
    for (int a = 0; a < 3; ++a)
        parsed.shift[a] = scan.min[a];
    error = ParseModel(data, force203, parsed);
    if (error != DwxError::None)  // cannot happen after a clean first pass
        return false;
    // Only a complete model replaces what the object held.
    object.ClearLayers();
    object.GroupNames = std::move(parsed.groupNames);
    object.CircleGroups = std::move(parsed.circleGroups);
    object.Layers.reserve(parsed.layers.size());
    for (auto& layer : parsed.layers)
        object.Layers.push_back(layer.release());
    // Faces came already moved to the origin with flat normals; the sizes are
    // the measured extent and the circles move with the mesh.
    const double* m = parsed.shift;
    object.NativeSize = {std::fabs(scan.max[0] - scan.min[0]), std::fabs(scan.max[1] - scan.min[1]),
                         std::fabs(scan.max[2] - scan.min[2])};
    object.TargetSize = object.NativeSize;
    for (auto& group : object.CircleGroups)
        for (CCircle& circle : group)
            for (int a = 0; a < 3; ++a)
                circle.Centre[a] -= m[a];
    object.Smooth = false;
    return true;
}

}  // namespace

bool TObject3D::ParseDwx(std::span<const std::uint8_t> data)
{
    return ParseAndCommit(*this, data, false, lastDwxError);
}

bool TObject3D::ParseDwx203(std::span<const std::uint8_t> data)
{
    return ParseAndCommit(*this, data, true, lastDwxError);
}

bool TObject3D::LoadFromFile(const std::filesystem::path& fileName)
{
    if (!DwxFileExistsNotEmpty(fileName)) {
        lastDwxError = DwxError::FileMissing;
        return false;
    }
    DwxError error = DwxError::None;
    std::optional<std::vector<std::uint8_t>> data = UnpackDwxFile(fileName, &error);
    if (!data && error == DwxError::None) {
        std::vector<std::uint8_t> plain;
        if (ReadWholeFile(fileName, plain, error))
            data = std::move(plain);
    }
    // Objects loaded from files are known by the file's name, loaded or not.
    Name = fileName.string();
    if (!data) {
        lastDwxError = error;
        return false;
    }
    SourceFileName = fileName.string();
    const bool ok = ParseDwx(*data);
    if (ok)
        ModelName = fileName.string();
    return ok;
}
