// DWX model files: every version, gzip, damaged files, and the writer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "model3d/Dwx.h"
#include "model3d/KlasaDwx.h"
#include "model3d/Object3D.h"
#include "tests/model3d/dwx_test_writer.h"
#include "tests/model3d/model_floods.h"
#include "tests/support/temp_dir.h"

namespace {

using tessavo::test::TempDir;
using tessavo::test::TestCircle;
using tessavo::test::TestMesh;
using tessavo::test::TestModel;
using tessavo::test::WriteTestDwx;

// The iterator range keeps every byte, zeros included, so binary content survives the trip through
// std::string that writeFile and the comparisons need.
std::string AsString(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The assertions return from this helper only, so the calling test runs on after a failure here.
// The mode is zlib's: "wb1" picks the fastest compression level. gzwrite answers with the
// uncompressed bytes it took, which is why the result is held against bytes.size().
void WriteGzip(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
               const char* mode = "wb")
{
    gzFile gz = gzopen(path.c_str(), mode);
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    gzclose(gz);
}

// Two meshes: a 100 x 200 square (scale 10) lifted to z 50 and shifted to x 30,
// and a triangle stored with a repeated corner.
TestModel TwoMeshModel(std::uint8_t version)
{
    // Each mesh covers what the other does not: edge flags in the low bits or with high bits set,
    // a texture name or none, a short name or one that fills its field, a quad or a triangle. The
    // expected values in ExpectTwoMeshModel are worked out by hand from these numbers, so the two
    // functions change together.
    TestModel m;
    m.version = version;
    m.scale = 10.0f;
    m.oldEntries = 2;
    // DamagedContentIsRefused adds up its byte offsets from one group with one record in each of
    // these three sections. Other counts here would move its patches onto the wrong fields.
    m.lineGroupsWithOneRecord = 1;
    m.polyGroupsWithOneRecord = 1;
    m.arcGroupsWithOneRecord = 1;
    TestMesh a;
    a.name = "BLAT";
    // Red is the low byte: 0xFF336699 reads back as red 0x99, green 0x66, blue 0x33. The top byte
    // does not become the fourth component, which is expected to be 0.
    a.colour = static_cast<std::int32_t>(0xFF336699);
    a.textureName = "dab.jpg";
    a.vertices = {300, 0, 500, 1300, 0, 500, 1300, 2000, 500, 300, 2000, 500};
    a.faces = {0, 1, 2, 3};
    a.flags = {0x05};
    TestMesh b;
    b.name = std::string(32, 'N');  // a full-length name has no terminator
    b.colour = 0x0000FF;
    // At scale 10 this triangle reaches from z 50 to z 150, while the square lies flat at z 50.
    // The model's height of 100 therefore comes from this mesh alone and its depth of 200 from the
    // square alone, so a size taken from one mesh would show.
    b.vertices = {300, 0, 500, 1300, 0, 500, 300, 0, 1500};
    b.faces = {0, 1, 2, 2};
    // Only the low four bits are edge flags, one for each corner: 0xF8 reads back as 8.
    b.flags = {0xF8};
    m.meshes = {a, b};
    return m;
}

// Takes the version because version 200 alone differs in what it gives back: it stores no edge
// flags, so both masks are 0 there.
void ExpectTwoMeshModel(const TObject3D& o, std::uint8_t version)
{
    ASSERT_EQ(o.LayerCount(), 2);
    const TObject3DLayer& a = *o.Layer(0);
    EXPECT_EQ(a.GetName(), "BLAT");
    EXPECT_EQ(a.Params.Index, 0);
    EXPECT_FLOAT_EQ(a.Params.Color[0], 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(a.Params.Color[1], 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(a.Params.Color[2], 0x33 / 255.0f);
    EXPECT_EQ(a.Params.Color[3], 0.0f);
    EXPECT_EQ(a.Params.ModelTextureName, "dab.jpg");
    ASSERT_EQ(a.FaceCount(), 1);
    // Moved to the origin: the minimum corner (30, 0, 50) becomes (0, 0, 0).
    const TFaceRef fa = a.Face(0);
    // The expected point borrows the edge value of the corner under test, so this compares the
    // coordinates alone; the edges are checked through EdgeMask below.
    EXPECT_EQ(fa.Corner(0), (Point3{0, 0, 0, fa.Corner(0).edge}));
    EXPECT_EQ(fa.Corner(2), (Point3{100, 200, 0, fa.Corner(2).edge}));
    EXPECT_EQ(fa.SourceFaceNumber(), 0);
    EXPECT_NEAR(fa.Normal().z, 1.0, 1e-12);
    EXPECT_EQ(fa.EdgeMask(), version == 200 ? 0 : 5);  // version 200 has no flags: all edges drawn

    const TObject3DLayer& b = *o.Layer(1);
    EXPECT_EQ(b.GetName(), std::string(32, 'N'));
    EXPECT_EQ(b.Params.Color[0], 1.0f);
    ASSERT_EQ(b.FaceCount(), 1);
    EXPECT_EQ(b.Face(0)->SourceFaceNumber(), 1);  // counts on across meshes
    // The last two indices of the triangle are equal, so a triangle is held as a quad whose corner
    // 3 repeats corner 2.
    EXPECT_EQ(b.Face(0)->Corner(3).z, b.Face(0)->Corner(2).z);
    EXPECT_EQ(b.Face(0)->Corner(3).x, b.Face(0)->Corner(2).x);
    EXPECT_EQ(b.Face(0)->EdgeMask(), version == 200 ? 0 : 8);  // high bits of the byte unused
    // The size spans both meshes: x 30 to 130, y 0 to 200, z 50 to 150.
    EXPECT_EQ(o.NativeSize, (TFloat3{100, 200, 100}));
    EXPECT_EQ(o.TargetSize, o.NativeSize);
    EXPECT_EQ(o.Position, TFloat3{});
    EXPECT_FALSE(o.Smooth);
}

TEST(DwxRead, EveryVersionFromAnIndependentWriter)
{
    TempDir dir;
    // 205 and 255 stand for versions above the newest layout: they are accepted and must give the
    // same model as 204.
    for (int v : {200, 201, 202, 203, 204, 205, 255}) {
        SCOPED_TRACE(v);
        const auto version = static_cast<std::uint8_t>(v);
        const std::vector<std::uint8_t> bytes = WriteTestDwx(TwoMeshModel(version));
        TObject3D fromMemory;
        ASSERT_TRUE(fromMemory.ParseDwx(bytes)) << DwxErrorText(fromMemory.LastDwxError());
        ExpectTwoMeshModel(fromMemory, version > 204 ? 204 : version);

        // From a file: plain versions 200..204 are read as they are, others
        // through the loader.
        const auto path = dir / ("model" + std::to_string(v) + ".dwx");
        tessavo::test::writeFile(path, AsString(bytes));
        // Starts as an error on purpose, so that finding None afterwards proves the call set it.
        DwxError e = DwxError::BadMagic;
        // An empty result with the error None means that the file needs no unpacking, which is the
        // case for plain versions 200 to 204. A caller has to look at the error to tell this from
        // a failure.
        EXPECT_EQ(UnpackDwxFile(path, &e).has_value(), v > 204);
        EXPECT_EQ(e, DwxError::None);
        TObject3D fromFile;
        ASSERT_TRUE(fromFile.LoadFromFile(path));
        ExpectTwoMeshModel(fromFile, version > 204 ? 204 : version);
        EXPECT_EQ(fromFile.Name, path.string());
        EXPECT_EQ(fromFile.ModelName, path.string());
        EXPECT_EQ(fromFile.SourceFileName, path.string());
    }
}

// The reader moves the mesh to the origin and computes flat normals while it
// builds; the result must be exactly that of the plain sequence on raw faces.
TEST(DwxRead, SameAsMovingTheRawMeshToTheOrigin)
{
    TestModel m;
    m.version = 203;
    // Dividing by 3.7 leaves rounding in nearly every coordinate. The exact comparisons below then
    // hold only if the reader does the same arithmetic in the same order as the plain sequence.
    m.scale = 3.7f;
    m.circleGroups = {{"G", {TestCircle{{5, 6, 7}, 1, {0, 0, 1}}}}};
    TestMesh mesh;
    mesh.name = "SKOS";
    for (int i = 0; i < 40; ++i) {
        mesh.vertices.push_back(static_cast<std::int16_t>(-3000 + 97 * i));
        mesh.vertices.push_back(static_cast<std::int16_t>(1234 - 61 * (i % 7)));
        // Bent off the straight line, so that every face draws.
        mesh.vertices.push_back(static_cast<std::int16_t>(17 * (i % 5) - 900 + (i * i) % 13));
    }
    // Two vertices no face uses, beyond the others on every side: the
    // extent is that of the corners.
    mesh.vertices.insert(mesh.vertices.end(), {-32000, -32000, -32000, 32000, 32000, 32000});
    // f runs over 0, 2, ... 36, which makes 19 faces in a strip and uses all of the first 40
    // vertices. The order f, f + 1, f + 3, f + 2 goes round each quad, so its last two corners are
    // the next quad's first two.
    for (std::uint32_t f = 0; f + 3 < 40; f += 2) {
        mesh.faces.insert(mesh.faces.end(), {f, f + 1, f + 3, f + 2});
        mesh.flags.push_back(static_cast<std::uint8_t>(f % 16));
    }
    // The same mesh twice checks that face numbers run on from one mesh to the next: 0 to 18, then
    // 19 to 37.
    m.meshes = {mesh, mesh};

    TObject3D read;
    ASSERT_TRUE(read.ParseDwx(WriteTestDwx(m)));

    TObject3D expected;
    expected.GroupNames = {"G"};
    expected.CircleGroups = {{CCircle{{5, 6, 7}, 1, {0, 0, 1}}}};
    int number = 0;
    for (const TestMesh& tm : m.meshes) {
        TObject3DLayer* l = expected.AddNewLayer();
        for (std::size_t f = 0; f < tm.faces.size() / 4; ++f) {
            auto* face = new TFace3D;
            for (int j = 0; j < 4; ++j) {
                const std::size_t v = tm.faces[4 * f + static_cast<std::size_t>(j)] * 3;
                // The scale is widened to double before the division, so the quotient is a double.
                // Dividing in float would give other last digits and fail the exact comparisons.
                face->Corners[j].x = tm.vertices[v] / static_cast<double>(m.scale);
                face->Corners[j].y = tm.vertices[v + 1] / static_cast<double>(m.scale);
                face->Corners[j].z = tm.vertices[v + 2] / static_cast<double>(m.scale);
            }
            face->SourceFaceNumber = number++;
            face->SetEdgeMask(tm.flags[f]);
            l->AddFace(face, true);
        }
    }
    // The move comes before the normals, so that they are computed from the moved corners. Taken
    // from the raw corners they could differ in the last bits.
    expected.MoveToOrigin();
    expected.SetSmoothNormals(false);

    EXPECT_EQ(read.NativeSize, expected.NativeSize);
    // Circles have to move by the same offset as the mesh, or holes would drift away from the
    // faces they belong to.
    EXPECT_EQ(read.CircleGroups[0][0].Centre[0], expected.CircleGroups[0][0].Centre[0]);
    ASSERT_EQ(read.LayerCount(), expected.LayerCount());
    for (int li = 0; li < read.LayerCount(); ++li) {
        ASSERT_EQ(read.Layer(li)->FaceCount(), expected.Layer(li)->FaceCount());
        for (int f = 0; f < read.Layer(li)->FaceCount(); ++f) {
            const TFaceRef a = read.Layer(li)->Face(f);
            const TFaceRef b = expected.Layer(li)->Face(f);
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(a.Corner(j), b.Corner(j));
                EXPECT_EQ(a.VertexNormal(j), b.VertexNormal(j));
            }
            EXPECT_EQ(a.Normal(), b.Normal());
            EXPECT_EQ(a.EdgeMask(), b.EdgeMask());
            EXPECT_EQ(a.SourceFaceNumber(), b.SourceFaceNumber());
        }
    }

    // Neighbouring faces share the file's points (face 0's corner 3 is face
    // 1's corner 0); editing one face leaves the other where it was.
    TObject3DLayer* l = read.Layer(0);
    // Both corners are taken as values before the edit, so they still hold the old coordinates
    // when the faces are compared afterwards.
    const Point3 shared = l->Face(1)->Corner(0);
    const Point3 corner3 = l->Face(0)->Corner(3);
    // Only x, y and z are compared: the edge value belongs to a face's corner and not to the
    // shared point, and these two faces have different masks, 0 and 2.
    ASSERT_TRUE(corner3.x == shared.x && corner3.y == shared.y && corner3.z == shared.z);
    TFace3D edited = l->Face(0).Copy();
    edited.Corners[3].x += 50;
    // A face is edited by copying it out, changing the copy and putting it back. Face 0 then needs
    // a point of its own at corner 3, since writing to the shared one would drag face 1 along.
    l->ReplaceFace(0, edited);
    EXPECT_EQ(l->Face(0)->Corner(3).x, shared.x + 50);
    EXPECT_EQ(l->Face(1)->Corner(0), shared);
}

TEST(DwxRead, MagicVersionAndSmallestFiles)
{
    TestModel m = TwoMeshModel(203);
    m.magic = "dwx";
    TObject3D o;
    EXPECT_TRUE(o.ParseDwx(WriteTestDwx(m)));
    // The magic is accepted in all capitals or all small letters, but not mixed.
    m.magic = "Dwx";
    EXPECT_FALSE(o.ParseDwx(WriteTestDwx(m)));
    EXPECT_EQ(o.LastDwxError(), DwxError::BadMagic);
    m.magic = "DWX";
    // 199 is the value just below the oldest accepted version, so this pins the lower bound.
    m.version = 199;
    EXPECT_FALSE(o.ParseDwx(WriteTestDwx(m)));
    EXPECT_EQ(o.LastDwxError(), DwxError::BadVersion);
    EXPECT_EQ(o.LayerCount(), 2);  // a refused file leaves the earlier model

    struct Case {
        std::uint8_t version;
        std::size_t size;
    };
    // These are the sizes of files with no entities and no meshes. For version 203 it adds up as 4
    // bytes of magic and version, 6 of header, 16 for four empty section counts, 4 of scale, 12 of
    // base point and 4 of mesh count: 46.
    for (const Case c : {Case{203, 46}, Case{204, 27}, Case{201, 31}, Case{202, 43}}) {
        TestModel empty;
        empty.version = c.version;
        const auto bytes = WriteTestDwx(empty);
        ASSERT_EQ(bytes.size(), c.size);
        TObject3D e;
        ASSERT_TRUE(e.ParseDwx(bytes)) << int(c.version);
        EXPECT_EQ(e.LayerCount(), 0);
        // Without a single corner there is no extent to measure, and the size comes out as 200000
        // on each axis instead of zero. Code that uses NativeSize has to expect this for an empty
        // model.
        EXPECT_EQ(e.NativeSize, (TFloat3{200000, 200000, 200000}));
    }
}

TEST(DwxRead, CirclesComeInModelCoordinates)
{
    for (std::uint8_t version : {202, 203}) {
        TestModel m = TwoMeshModel(version);
        // Circle values are not divided by the scale as vertices are: with scale 10, the stored 10
        // still counts as 10. The second direction has length 2, to show that directions are
        // normalised on reading.
        m.circleGroups = {{"OTWORY_Z",
                           {TestCircle{{10, 20, 30}, 4, {0, 0, -1}},
                            TestCircle{{1, 2, 3}, 5, {0, 0, 2}}}}};
        TObject3D o;
        ASSERT_TRUE(o.ParseDwx(WriteTestDwx(m)));
        ASSERT_EQ(o.GroupNames, std::vector<std::string>{"OTWORY_Z"});
        ASSERT_EQ(o.CircleGroups.size(), 1u);
        ASSERT_EQ(o.CircleGroups[0].size(), 2u);
        const CCircle& flipped = o.CircleGroups[0][0];
        // (10, 20, 30) in the frame of (0, 0, -1) is (-10, 20, -30), then moved
        // with the mesh by minus its minimum corner (30, 0, 50).
        EXPECT_DOUBLE_EQ(flipped.Centre[0], -10 - 30);
        EXPECT_DOUBLE_EQ(flipped.Centre[1], 20);
        EXPECT_DOUBLE_EQ(flipped.Centre[2], -30 - 50);
        EXPECT_EQ(flipped.Radius, 4);
        const CCircle& up = o.CircleGroups[0][1];
        EXPECT_EQ(up.Direction[2], 1.0);  // normalised
        EXPECT_DOUBLE_EQ(up.Centre[0], 1 - 30);
    }
}

// Vertex i lies at (i % 1000, i / 1000), so a coordinate tells which vertex was read. Vertex 69999
// is (999, 69); an index cut to 16 bits would be 4463 and give (463, 4).
TEST(DwxRead, Version203CountsBeyondSixteenBits)
{
    TestModel m;
    m.version = 203;
    TestMesh mesh;
    mesh.name = "DUZY";
    const int n = 70000;
    for (int i = 0; i < n; ++i) {
        mesh.vertices.push_back(static_cast<std::int16_t>(i % 1000));
        mesh.vertices.push_back(static_cast<std::int16_t>(i / 1000));
        mesh.vertices.push_back(0);
    }
    // The first face uses indices beyond 65535. The second starts at vertex 0, which puts the
    // model's minimum corner at the origin, so the move to the origin leaves the coordinates equal
    // to the stored ones.
    mesh.faces = {69999, 69998, 68998, 68999, 0, 1, 1001, 1000};
    m.meshes = {mesh};
    TObject3D o;
    ASSERT_TRUE(o.ParseDwx(WriteTestDwx(m))) << DwxErrorText(o.LastDwxError());
    ASSERT_EQ(o.Layer(0)->FaceCount(), 2);
    EXPECT_EQ(o.Layer(0)->Face(0)->Corner(0).x, 999);
    EXPECT_EQ(o.Layer(0)->Face(0)->Corner(0).y, 69);
}

TEST(DwxRead, GzipFiles)
{
    TempDir dir;
    for (std::uint8_t version : {200, 203, 204}) {
        const auto bytes = WriteTestDwx(TwoMeshModel(version));
        const auto path = dir / "packed.dwx";
        WriteGzip(path, bytes);
        DwxError e;
        // Unlike a plain file of the same version, a compressed one does give back bytes, and they
        // equal the uncompressed file exactly.
        const auto unpacked = UnpackDwxFile(path, &e);
        ASSERT_TRUE(unpacked.has_value());
        EXPECT_EQ(*unpacked, bytes);
        TObject3D o;
        ASSERT_TRUE(o.LoadFromFile(path)) << DwxErrorText(o.LastDwxError());
        ExpectTwoMeshModel(o, version);
    }

    // A compressed file cut short is refused and leaves the object as it was.
    const auto bytes = WriteTestDwx(TwoMeshModel(203));
    const auto good = dir / "good.dwx";
    WriteGzip(good, bytes);
    const std::string packed = tessavo::test::readFile(good);
    TObject3D o;
    ASSERT_TRUE(o.LoadFromFile(good));
    TObject3DLayer* before = o.Layer(0);
    // Three kinds of cut: in the middle of the data, just before the last four bytes, where gzip
    // states the uncompressed size, and just after the ten-byte gzip header. In the second case
    // all the content is there, yet the file is still refused.
    for (std::size_t cut : {packed.size() / 2, packed.size() - 4, std::size_t{12}}) {
        const auto bad = dir / "cut.dwx";
        tessavo::test::writeFile(bad, packed.substr(0, cut));
        EXPECT_FALSE(o.LoadFromFile(bad));
        EXPECT_EQ(o.LastDwxError(), DwxError::UnpackFailed);
        ASSERT_EQ(o.LayerCount(), 2);
        // The same layer pointer shows that the model was never taken down and rebuilt, so
        // pointers a caller holds stay good after a refused load.
        EXPECT_EQ(o.Layer(0), before);
        EXPECT_EQ(o.ModelName, good.string());
        EXPECT_EQ(o.Name, bad.string());  // named after the file it was asked to read
    }
}

// Compressed content of any size comes out whole, whatever size the gzip
// trailer states: the trailer of a file of several members tells the last
// member's size only, so the unpacking grows past it. Content beyond the size
// limit is refused, however small its trailer says it is.
TEST(DwxRead, GzipContentOfEverySizeAndMembers)
{
    TempDir dir;
    // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. It takes the top
    // byte because the low bits of such a generator repeat after short periods. Each member gets
    // its own seed, so members lost, repeated or swapped change the result.
    auto pattern = [](std::size_t n, unsigned seed) {
        std::vector<std::uint8_t> b(n);
        std::uint32_t x = seed;
        for (auto& v : b) {
            x = x * 1664525u + 1013904223u;
            v = static_cast<std::uint8_t>(x >> 24);
        }
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::size_t> members;  // bytes in each gzip member
    };
    // The sizes lie on both sides of 65536 and well above it. In {300'001, 10} the last trailer
    // states 10 bytes for a content of 300011, and in {10, 300'001} the first member is the small
    // one.
    const Case cases[] = {
        {"one byte", {1}},
        {"just under the first buffer", {65535}},
        {"just over the first buffer", {65537}},
        {"a large member", {300'001}},
        {"a large member, then a small one", {300'001, 10}},
        {"a small member, then a large one", {10, 300'001}},
        {"many members", {70'000, 1, 200'000, 65'536, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "members.dwx";
        std::vector<std::uint8_t> whole;
        {
            // The inner block closes the stream, and so writes out its buffer, before
            // UnpackDwxFile opens the file. Truncating drops the members of the case before.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            unsigned seed = 1;
            for (std::size_t n : c.members) {
                const auto part = pattern(n, seed++);
                whole.insert(whole.end(), part.begin(), part.end());
                const auto one = dir / "one.gz";
                // Each member is compressed into a file of its own and its bytes are appended:
                // gzip files set end to end are again a valid gzip file, whose content is that of
                // the members in order.
                WriteGzip(one, part, "wb1");
                out << tessavo::test::readFile(one);
            }
        }
        DwxError e = DwxError::None;
        const auto unpacked = UnpackDwxFile(path, &e);
        ASSERT_TRUE(unpacked.has_value()) << DwxErrorText(e);
        EXPECT_EQ(e, DwxError::None);
        EXPECT_TRUE(*unpacked == whole);
    }

    // One byte over the limit, in a big member followed by a small one whose
    // trailer states three bytes: refused.
    const auto path = dir / "big.dwx";
    {
        gzFile gz = gzopen(path.c_str(), "wb1");
        ASSERT_NE(gz, nullptr);
        const std::vector<std::uint8_t> zeros(1 << 20, 0);
        // The first member holds kMaxDwxBytes - 2 bytes and the tail 3, together kMaxDwxBytes + 1.
        // Neither member passes the limit alone, so the unpacking has to count across members.
        std::size_t left = kMaxDwxBytes + 1 - 3;
        while (left > 0) {
            const auto n = static_cast<unsigned>(std::min(left, zeros.size()));
            ASSERT_EQ(gzwrite(gz, zeros.data(), n), static_cast<int>(n));
            left -= n;
        }
        // The file has to be closed before the tail is appended, since gzclose writes the last
        // compressed data and the trailer.
        ASSERT_EQ(gzclose(gz), Z_OK);
        const auto tail = dir / "tail.gz";
        WriteGzip(tail, {1, 2, 3});
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << tessavo::test::readFile(tail);
    }
    DwxError e = DwxError::None;
    EXPECT_FALSE(UnpackDwxFile(path, &e).has_value());
    EXPECT_EQ(e, DwxError::TooLarge);
}

TEST(DwxRead, MissingOrEmptyFiles)
{
    TempDir dir;
    TObject3D o;
    o.Name = "before";
    EXPECT_FALSE(o.LoadFromFile(dir / "none.dwx"));
    EXPECT_EQ(o.LastDwxError(), DwxError::FileMissing);
    // A missing file leaves even Name alone, whereas a damaged one that could be opened, as in
    // GzipFiles, does change it.
    EXPECT_EQ(o.Name, "before");
    tessavo::test::writeFile(dir / "empty.dwx", "");
    EXPECT_FALSE(o.LoadFromFile(dir / "empty.dwx"));
    // A file of no bytes is reported as missing, not as truncated. ParseDwx on an empty span, by
    // contrast, says Truncated, as the next test shows at length 0.
    EXPECT_EQ(o.LastDwxError(), DwxError::FileMissing);
    DwxError e;
    EXPECT_FALSE(UnpackDwxFile(dir / "none.dwx", &e).has_value());
    EXPECT_EQ(e, DwxError::FileMissing);
}

// Every prefix of a valid file is refused and leaves the object exactly as it was.
TEST(DwxRead, TruncatedFilesAreRefusedWholly)
{
    for (std::uint8_t version : {200, 201, 202, 203, 204}) {
        SCOPED_TRACE(int(version));
        TestModel m = TwoMeshModel(version);
        // The circle group lets cuts fall inside circle data too, in the versions that carry it.
        m.circleGroups = {{"G", {TestCircle{{1, 2, 3}, 4, {0, 0, 1}}}}};
        const auto bytes = WriteTestDwx(m);
        TObject3D o;
        ASSERT_TRUE(o.ParseDwx(bytes));
        TObject3DLayer* layer0 = o.Layer(0);
        const auto groups = o.GroupNames;
        // Begins at length 0, so a magic or version that is only partly there also has to count as
        // Truncated, not as BadMagic or BadVersion. It ends one byte short of the whole file,
        // which shows that the last byte is needed.
        for (std::size_t len = 0; len < bytes.size(); ++len) {
            ASSERT_FALSE(o.ParseDwx(std::span(bytes.data(), len))) << "length " << len;
            ASSERT_EQ(o.LastDwxError(), DwxError::Truncated)
                << "length " << len;
            ASSERT_EQ(o.LayerCount(), 2);
            ASSERT_EQ(o.Layer(0), layer0);
            ASSERT_EQ(o.GroupNames, groups);
        }
    }
}

TEST(DwxRead, DamagedContentIsRefused)
{
    const auto good = WriteTestDwx(TwoMeshModel(203));
    // Offsets in the version-203 two-mesh file written above.
    const std::size_t circles = 10;
    // Each bracket is one section with its count, a 40-byte group name and one group's content: 10
    // + 4 + 92 + 137 + 116 puts the scale at 359. The mesh count follows at 375, after 4 bytes of
    // scale and 12 of base point.
    const std::size_t scale = circles + 4 + (4 + 40 + 48) + (4 + 40 + 4 + 1 + 24 + 64) + (4 + 40 + 72);
    const std::size_t meshCount = scale + 16;
    // A mesh starts with 32 bytes of name, 4 of colour, 25 and 32 for two further fields and 4
    // more before its three-byte vertex count, here at 476. Four vertices of 6 bytes put the face
    // count at 503, and the first index at 507 comes after that count and one flag byte.
    const std::size_t vertexCount = meshCount + 4 + 32 + 4 + 25 + 32 + 4;
    const std::size_t faceCount = vertexCount + 3 + 4 * 6;
    const std::size_t firstIndex = faceCount + 3 + 1;

    // Overwrites bytes in a copy and never changes the length, so all the other offsets stay right
    // and the good file can serve every case. The patch has to fit before the end of the file.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Gives the float's bytes in the machine's own order, which matches the file's on a
    // little-endian machine.
    auto f32 = [](float v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        return std::vector<std::uint8_t>(b, b + 4);
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DwxError error;
    };
    // The error tells which check caught the damage. A count with its top bit set is negative and
    // gives BadCount; 0x7FFFFFFF passes as a count but asks for more data than the file has, so it
    // gives Truncated. The mesh has 4 vertices, so index 4 is the first one out of range. The tiny
    // scale is positive and finite, yet still refused.
    const Case cases[] = {
        {"negative circle group count", patched(circles, {0xFF, 0xFF, 0xFF, 0xFF}), DwxError::BadCount},
        {"huge circle group count", patched(circles, {0xFF, 0xFF, 0xFF, 0x7F}), DwxError::Truncated},
        {"scale 0", patched(scale, f32(0.0f)), DwxError::BadScale},
        {"negative scale", patched(scale, f32(-2.0f)), DwxError::BadScale},
        {"NaN scale", patched(scale, f32(std::numeric_limits<float>::quiet_NaN())), DwxError::BadScale},
        {"infinite scale", patched(scale, f32(std::numeric_limits<float>::infinity())), DwxError::BadScale},
        {"tiny scale", patched(scale, f32(1e-38f)), DwxError::BadScale},
        {"negative mesh count", patched(meshCount, {0, 0, 0, 0x80}), DwxError::BadCount},
        {"huge mesh count", patched(meshCount, {0xFF, 0xFF, 0xFF, 0x7F}), DwxError::Truncated},
        {"vertex count past the end", patched(vertexCount, {0xFF, 0xFF, 0xFF}), DwxError::Truncated},
        {"face count past the end", patched(faceCount, {0xFF, 0xFF, 0x00}), DwxError::Truncated},
        {"index at the vertex count", patched(firstIndex, {4, 0, 0}), DwxError::BadIndex},
        {"index far beyond", patched(firstIndex + 9, {0xFF, 0xFF, 0xFF}), DwxError::BadIndex},
    };
    for (const Case& c : cases) {
        TObject3D o;
        // Every case starts from a loaded model, so the layer count afterwards shows that the
        // refusal left it in place.
        ASSERT_TRUE(o.ParseDwx(good));
        EXPECT_FALSE(o.ParseDwx(c.bytes)) << c.what;
        EXPECT_EQ(o.LastDwxError(), c.error) << c.what;
        EXPECT_EQ(o.LayerCount(), 2) << c.what;
    }
    // Trailing bytes after the last mesh are not read.
    auto longer = good;
    longer.push_back(0xAB);
    TObject3D o;
    EXPECT_TRUE(o.ParseDwx(longer));

    // The same index check for the 16-bit layouts.
    TestModel m = TwoMeshModel(201);
    m.meshes[0].faces = {0, 1, 2, 4};
    EXPECT_FALSE(o.ParseDwx(WriteTestDwx(m)));
    EXPECT_EQ(o.LastDwxError(), DwxError::BadIndex);
    m = TwoMeshModel(200);
    // Version 200 has a count of its own for these entries, and a negative one is refused like any
    // other count.
    m.oldEntries = -1;
    EXPECT_FALSE(o.ParseDwx(WriteTestDwx(m)));
    EXPECT_EQ(o.LastDwxError(), DwxError::BadCount);
}

// Faces whose corners lie on one line (or in one point) draw nothing: they
// are left out as the file is read, with the vertices only they use, in every
// layout; the faces kept keep their edges and their numbers in the file, and
// the model's size is that of what it draws.
TEST(DwxRead, FacesThatDrawNothingAreLeftOut)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> face;  // four indices into the vertices below
        bool kept;
    };
    // 0..3 a 10 x 10 square at the origin; 4 the square's centre; 5 on the
    // line through 0 and 1, far off; 6 a unit off that line; 7 above 0.
    const std::vector<std::int16_t> vertices = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0,
                                                5, 5, 0, 900, 0, 0, 5, 1, 0,   0, 0, 10};
    // A face's place in this list is also its number in the file, so the kept ones must come out
    // as 4 to 8. In "out and back, then up" corners 0 and 2 coincide: one diagonal has no length,
    // so a check by the cross product of the diagonals would wrongly drop the face.
    const Case cases[] = {
        {"one point", {2, 2, 2, 2}, false},
        {"two points", {0, 1, 0, 1}, false},
        {"four points on one line", {0, 1, 5, 1}, false},
        {"on a diagonal", {0, 4, 2, 4}, false},
        {"the square", {0, 1, 2, 3}, true},
        {"a triangle with a repeated corner", {0, 1, 2, 2}, true},
        {"a sliver a unit off the line", {0, 1, 6, 6}, true},
        {"out and back, then up", {0, 1, 0, 7}, true},
        {"a bent quad", {0, 1, 2, 7}, true},
    };
    for (std::uint8_t version : {200, 201, 202, 203, 204}) {
        SCOPED_TRACE(int(version));
        TestModel m;
        m.version = version;
        TestMesh a;
        a.name = "A";
        a.vertices = vertices;
        for (const Case& c : cases) {
            a.faces.insert(a.faces.end(), c.face.begin(), c.face.end());
            // The flag is taken before it is added, so face i gets i % 16, and a kept face that
            // took over the flags of a dropped neighbour would be noticed.
            a.flags.push_back(static_cast<std::uint8_t>(a.flags.size() % 16));
        }
        // A second mesh of nothing but faces that draw nothing, far away.
        TestMesh b;
        b.name = "B";
        // If these points counted, the minimum corner would be (-500, -500, -500), and every
        // coordinate of the first mesh would be shifted by 500.
        b.vertices = {-500, -500, -500, -400, -400, -400};
        b.faces = {0, 1, 1, 0};
        b.flags = {0};
        m.meshes = {a, b};
        TObject3D o;
        ASSERT_TRUE(o.ParseDwx(WriteTestDwx(m)));
        // A mesh left with no faces still keeps its layer, so layer numbers go on matching the
        // mesh numbers of the file.
        ASSERT_EQ(o.LayerCount(), 2);
        EXPECT_EQ(o.Layer(1)->GetName(), "B");
        EXPECT_EQ(o.Layer(1)->FaceCount(), 0);
        EXPECT_EQ(o.Layer(1)->FaceStorage().PointCount(), 0u);
        const TObject3DLayer& layer = *o.Layer(0);
        std::vector<int> numbers;
        for (const TFaceRef f : layer.Faces())
            numbers.push_back(f.SourceFaceNumber());
        std::vector<int> expected;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].kept)
                expected.push_back(static_cast<int>(i));
        EXPECT_EQ(numbers, expected);
        for (const TFaceRef f : layer.Faces()) {
            const Case& c = cases[static_cast<std::size_t>(f.SourceFaceNumber())];
            for (int k = 0; k < 4; ++k) {
                // Stored coordinates can be compared directly because the kept faces have their
                // minimum corner at (0, 0, 0) and the scale is the test model's default, which
                // this relies on being 1.
                const std::int16_t* v = &vertices[3 * c.face[static_cast<std::size_t>(k)]];
                EXPECT_EQ(f.Corner(k).x, v[0]) << c.what;
                EXPECT_EQ(f.Corner(k).y, v[1]) << c.what;
                EXPECT_EQ(f.Corner(k).z, v[2]) << c.what;
            }
            if (version >= 201) {
                EXPECT_EQ(f.EdgeMask(), f.SourceFaceNumber() % 16) << c.what;
            }
        }
        // The vertices the kept faces use, no more: 4 and 5 are left out.
        EXPECT_EQ(o.Layer(0)->FaceStorage().PointCount(), 6u);
        // The far line and the far mesh are no part of the model's size.
        EXPECT_EQ(o.NativeSize, (TFloat3{10, 10, 10}));
    }
}

// A file of the largest legal size whose faces all draw nothing costs what
// nothing costs, whichever way they draw nothing; read from gzip, as a server
// sends it.
TEST(DwxRead, AFloodOfFacesThatDrawNothingLoadsAsNothing)
{
    using tessavo::test::FloodKind;
    TempDir dir;
    for (const FloodKind kind : {FloodKind::OnePoint, FloodKind::OneLine}) {
        const std::size_t faces = tessavo::test::FloodFacesWithin(kMaxDwxBytes, kind);
        const auto bytes = tessavo::test::FloodDwx(faces, kind);
        ASSERT_LE(bytes.size(), kMaxDwxBytes);
        // One face takes 13 bytes: a flag byte and four indices of three bytes. A file with one
        // face more would thus pass the limit, so this is the largest flood that can be sent.
        ASSERT_GT(bytes.size() + 13, kMaxDwxBytes);
        const auto path = dir / "flood.dwx";
        ASSERT_TRUE(tessavo::test::WriteGzipFile(path, bytes, 1));
        TObject3D o;
        ASSERT_TRUE(o.LoadFromFile(path)) << DwxErrorText(o.LastDwxError());
        ASSERT_EQ(o.LayerCount(), 1);
        EXPECT_EQ(o.Layer(0)->FaceCount(), 0);
        // Bounds the memory kept afterwards: space set aside for the face count stated in the file
        // must not stay with the layer.
        EXPECT_LT(o.Layer(0)->FaceBytes(), 1024u);
    }
}

// The limit counts the faces that draw, over all meshes: a file of more faces
// than that loads when the rest draw nothing, and one face more that draws is
// refused, leaving the object as it was.
TEST(DwxRead, TheFaceLimitCountsWhatDraws)
{
    using tessavo::test::FloodDwx;
    using tessavo::test::FloodKind;
    TObject3D o;
    ASSERT_TRUE(o.ParseDwx(FloodDwx(kMaxDwxFaces + 1000, FloodKind::OnePoint)));
    EXPECT_EQ(o.Layer(0)->FaceCount(), 0);
    // Exactly kMaxDwxFaces drawing faces are still accepted; the refusal starts at one more.
    ASSERT_TRUE(o.ParseDwx(FloodDwx(kMaxDwxFaces, FloodKind::OneSquare)));
    EXPECT_EQ(static_cast<std::size_t>(o.Layer(0)->FaceCount()), kMaxDwxFaces);
    EXPECT_FALSE(o.ParseDwx(FloodDwx(kMaxDwxFaces + 1, FloodKind::OneSquare)));
    EXPECT_EQ(o.LastDwxError(), DwxError::TooManyFaces);
    EXPECT_EQ(static_cast<std::size_t>(o.Layer(0)->FaceCount()), kMaxDwxFaces);

    // Two meshes that only together pass it.
    TestModel m;
    TestMesh a;
    a.vertices = {0, 0, 0, 10, 0, 0, 10, 10, 0};
    // Each mesh holds half the limit and the second one face more. For an even limit the sum is
    // one over it, though neither mesh comes near it alone.
    for (std::size_t f = 0; f < kMaxDwxFaces / 2; ++f)
        a.faces.insert(a.faces.end(), {0, 1, 2, 2});
    a.flags.assign(kMaxDwxFaces / 2, 0);
    TestMesh b = a;
    b.faces.insert(b.faces.end(), {2, 1, 0, 0});
    b.flags.push_back(0);
    m.meshes = {a, b};
    EXPECT_FALSE(o.ParseDwx(WriteTestDwx(m)));
    EXPECT_EQ(o.LastDwxError(), DwxError::TooManyFaces);
}

// ---- the writer ----

CfaceF Quad(CpunktF a, CpunktF b, CpunktF c, CpunktF d, std::uint8_t flags = 0)
{
    // Fills corners and flags only; the vertex indices are set later by BuildDwxPart. A triangle
    // is passed with its last corner given twice.
    CfaceF f;
    f.Corners[0] = a;
    f.Corners[1] = b;
    f.Corners[2] = c;
    f.Corners[3] = d;
    f.EdgeFlags = flags;
    return f;
}

TEST(KlasaDwx, WeldingIsExactAndSorted)
{
    KlasaDwx k;
    auto& d = k.Definition;
    // The two squares share an edge. Their 8 corners weld to 6 vertices sorted by x, then y, then
    // z, so (1, 0, 0) becomes index 2 and (1, 1, 0) index 3 in both faces.
    d.vcF.push_back({Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}),
                     Quad({1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0})});
    // The second corner is the smallest float above zero, which any welding tolerance would merge
    // with the first.
    d.vcF.push_back({Quad({0, 0, 0}, {std::nextafter(0.0f, 1.0f), 0, 0}, {0, 0, 0}, {0, 0, 0})});
    d.vcF.push_back({Quad({5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5})});
    // An empty mesh still builds and gets its own empty vertex list, which keeps vcV in step with
    // vcF. Only an index past the last mesh gives false.
    d.vcF.push_back({});
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(k.BuildDwxPart(i));
    EXPECT_FALSE(k.BuildDwxPart(4));
    ASSERT_EQ(d.vcV.size(), 4u);

    const std::vector<CpunktF> expected = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    EXPECT_EQ(d.vcV[0], expected);
    EXPECT_EQ(d.vcF[0][0].VertexIndices[1], 2);  // (1, 0, 0) shared by both faces
    EXPECT_EQ(d.vcF[0][1].VertexIndices[0], 2);
    EXPECT_EQ(d.vcF[0][0].VertexIndices[2], 3);
    EXPECT_EQ(d.vcF[0][1].VertexIndices[3], 3);
    EXPECT_EQ(d.vcV[1].size(), 2u);  // one bit apart: two vertices
    EXPECT_EQ(d.vcV[2].size(), 1u);
    for (int i : d.vcF[2][0].VertexIndices)
        EXPECT_EQ(i, 0);
    EXPECT_TRUE(d.vcV[3].empty());
}

TEST(KlasaDwx, ScaleRotationBoundsAndBasePoint)
{
    struct ScaleCase {
        float lo, hi;
        float scale;
    };
    // The scale is 32000 divided by the largest absolute coordinate, cut down to tenths and never
    // below 0.1. For -1000..2000 that is 32000 / 2000 = 16, and for 3 it is 10666.67 cut to
    // 10666.6. For -400000 it would be 0.08 and is raised to 0.1, and with all coordinates zero it
    // is 1.
    for (const ScaleCase c : {ScaleCase{-1000, 2000, 16.0f}, ScaleCase{0, 320000, 0.1f},
                              ScaleCase{-400000, 5, 0.1f}, ScaleCase{0, 3, 10666.6f},
                              ScaleCase{0, 0, 1.0f}}) {
        KlasaDwx k;
        k.Definition.vcF.push_back({Quad({c.lo, 0, 0}, {c.hi, 0, 0}, {0, 0, 0}, {0, 0, 0})});
        k.ComputeDwxScale();
        EXPECT_FLOAT_EQ(k.Scale, c.scale) << c.lo << ".." << c.hi;
    }
    // With no faces at all the scale is the lower limit 0.1, not the 1 of a model whose
    // coordinates are all zero.
    KlasaDwx none;
    none.ComputeDwxScale();
    EXPECT_FLOAT_EQ(none.Scale, 0.1f);

    KlasaDwx r;
    // Each entry is an axis, 0 for x to 2 for z, and an angle in degrees. Setting a list replaces
    // the one before: the turn of -90 degrees must not show in the next check.
    r.SetPlacementRotations({{2, -90.0}});
    CpunktF p{1000, 0, 500};
    r.TransformPoint(p);
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, -1000, 1e-3);
    EXPECT_NEAR(p.z, 500, 1e-3);
    r.SetPlacementRotations({{0, 90.0}, {2, 90.0}});  // about X first, then about Z
    // The point tells the two orders apart: about x first it goes to (0, 0, 1), which the turn
    // about z leaves alone, while about z first it would end at (-1, 0, 0).
    p = {0, 1, 0};
    r.TransformPoint(p);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);
    // An axis outside 0 to 2 is passed over, and the point stays exactly as it was.
    r.SetPlacementRotations({{5, 30.0}});
    p = {1, 2, 3};
    r.TransformPoint(p);
    EXPECT_EQ(p, (CpunktF{1, 2, 3}));

    KlasaDwx b;
    // Every z is well above zero, so a minimum that started out at 0 instead of at the first
    // corner would be caught.
    b.Definition.vcF.push_back({Quad({0, 0, 100}, {0, 0, 200}, {0, 0, 150}, {0, 0, 150})});
    b.ComputeBounds();
    EXPECT_EQ(b.Definition.BoundsMin[2], 100);
    EXPECT_EQ(b.Definition.BoundsMax[2], 200);

    struct BaseCase {
        int mode;
        float base[3];
        std::int16_t header[3];
    };
    // The box runs from the origin to (1000, 600, 2000). The header holds the base point in tenths
    // as 16-bit integers. Negative values come out one nearer to zero, -500 as -4999 and -1000 as
    // -9999, which is what adding a half and then cutting off the fraction gives. Mode 7 leaves
    // everything at zero and still returns true.
    for (const BaseCase c : {BaseCase{1, {0, 600, 0}, {0, 6000, 0}},
                             BaseCase{2, {-500, 300, 1000}, {-4999, 3000, 10000}},
                             BaseCase{3, {0, 0, -1000}, {0, 0, -9999}},
                             BaseCase{6, {0, 300, 1000}, {0, 3000, 10000}},
                             BaseCase{7, {0, 0, 0}, {0, 0, 0}}}) {
        KlasaDwx k;
        k.Definition.vcF.push_back({Quad({0, 0, 0}, {1000, 600, 2000}, {0, 0, 0}, {0, 0, 0})});
        k.BuildDwxPart(0);
        // The bounds have to be computed before SetBasePoint, whose results are made up of the
        // sides and middles of that box.
        k.ComputeBounds();
        EXPECT_TRUE(k.SetBasePoint(c.mode, nullptr));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(k.BasePoint[i], c.base[i]) << "mode " << c.mode;
            EXPECT_EQ(k.HeaderValues[i], c.header[i]) << "mode " << c.mode;
        }
    }
    KlasaDwx m0;
    m0.Definition.vcF.push_back({Quad({0, 0, 0}, {1000, 600, 2000}, {0, 0, 0}, {0, 0, 0})});
    m0.BuildDwxPart(0);
    m0.ComputeBounds();
    // Mode 0 works on the point the caller passes and writes to it: given the middle of the box,
    // its x changes from 500 to 0.
    float point[3] = {500, 300, 1000};
    EXPECT_TRUE(m0.SetBasePoint(0, point));
    EXPECT_EQ(point[0], 0);
    EXPECT_EQ(m0.HeaderValues[2], 0);

    // Beyond +-3276.7 mm the 16-bit header cannot hold the tenths: clamped, reported.
    KlasaDwx big;
    big.Definition.vcF.push_back({Quad({-5000, 0, 0}, {100, 4000, 0}, {0, 0, 0}, {0, 0, 0})});
    big.BuildDwxPart(0);
    big.ComputeBounds();
    // False here only reports the clamping. The float base point is set in full, and just the
    // 16-bit header values are cut: -50000 to -32768 and 40000 to 32767.
    EXPECT_FALSE(big.SetBasePoint(1, nullptr));
    EXPECT_EQ(big.HeaderValues[0], -32768);
    EXPECT_EQ(big.HeaderValues[1], 32767);
    EXPECT_EQ(big.BasePoint[0], -5000);
}

TEST(KlasaDwx, Quantisation)
{
    struct Case {
        float c;
        float scale;
        std::int16_t stored;
    };
    // The cases pin two rules: halves round away from zero (2.5 to 3, -2.5 to -3), and a scaled
    // value smaller than one becomes 0, so 0.7 gives 0 and not 1.
    for (const Case c : {Case{2.5f, 1, 3}, Case{-2.5f, 1, -3}, Case{2.4f, 1, 2}, Case{0.7f, 1, 0},
                         Case{-0.7f, 1, 0}, Case{1.5f, 1, 2}, Case{320000, 0.1f, 32000},
                         Case{-320000, 0.1f, -32000}}) {
        // 99 is none of the expected results, so the cases that expect 0 also prove that the
        // output was written.
        std::int16_t q = 99;
        ASSERT_TRUE(QuantiseDwxCoordinate(c.c, c.scale, q)) << c.c;
        EXPECT_EQ(q, c.stored) << c.c;
    }
    std::int16_t q;
    // 400000 x 0.1 = 40000 does not fit 16 bits, and it is refused instead of clamped, unlike the
    // header values of SetBasePoint.
    EXPECT_FALSE(QuantiseDwxCoordinate(400000, 0.1f, q));
    EXPECT_FALSE(QuantiseDwxCoordinate(std::numeric_limits<float>::quiet_NaN(), 1, q));
    EXPECT_EQ(DwxSign(-7), -1);
    EXPECT_EQ(DwxSign(0), 0);
    EXPECT_EQ(DwxSign(9), 1);
}

// A model built in memory, exported the way the cupboard designer does it, and
// read back.
TEST(KlasaDwx, RoundTripThroughTheReader)
{
    TObject3D model;
    struct LayerSpec {
        const char* name;
        std::int32_t colour;
        double x0, z0;
    };
    const LayerSpec specs[] = {{"KORPUS", 0x102030, 0, 0}, {"FRONT_DAB", 0xC0FFEE, 600, 10}};
    for (const LayerSpec& s : specs) {
        TObject3DLayer* l = model.AddNewLayer();
        l->SetName(s.name);
        // Three sloping quads side by side, each 100.25 wide, a value that float holds exactly.
        // The fourth value of each point is its edge flag, varied so that different masks make the
        // round trip.
        for (int i = 0; i < 3; ++i) {
            const double x = s.x0 + 100.25 * i;
            l->AddQuad({x, 0, s.z0, 1}, {x + 100.25, 0, s.z0, 0}, {x + 100.25, 580, s.z0 + 720, 1},
                       {x, 580, s.z0 + 720, static_cast<std::uint8_t>(i % 2)});
        }
        l->AddQuad({s.x0, 0, 0, 1}, {s.x0 + 50, 0, 0, 1}, {s.x0, 40, 0, 0}, {s.x0, 40, 0, 0});
    }

    KlasaDwx k;
    for (int li = 0; li < model.LayerCount(); ++li) {
        const TObject3DLayer* l = model.Layer(li);
        // The names, colours, textures and faces are parallel lists with the mesh number as their
        // index, so each mesh has to add to them in the same order.
        k.Definition.MeshNames.push_back(l->GetName() + "_" + std::to_string(li));
        std::vector<CfaceF> faces;
        for (const auto& f : l->Faces()) {
            CfaceF q;
            for (int c = 0; c < 4; ++c)
                q.Corners[c] = {static_cast<float>(f->Corner(c).x), static_cast<float>(f->Corner(c).y),
                                static_cast<float>(f->Corner(c).z)};
            q.EdgeFlags = static_cast<std::uint8_t>(f->EdgeMask());
            // No rotation has been set, so this must leave the quad as it is, or the comparison
            // with the source model would fail.
            k.TransformQuad(q);
            faces.push_back(q);
        }
        k.Definition.vcF.push_back(faces);
        // Builds the vertex list and indices of the mesh just added, so the faces have to be in
        // vcF first and li has to be the index they got.
        k.BuildDwxPart(li);
        k.Definition.MeshTextureNames.push_back(li == 1 ? "dab_naturalny.jpg" : "");
    }
    for (const LayerSpec& s : specs)
        k.Definition.MeshColors.push_back(s.colour);
    // The scale, the bounds and the base point cover the whole model, so they wait until every
    // mesh is in. Only then can the file be written.
    k.ComputeDwxScale();
    k.ComputeBounds();
    EXPECT_TRUE(k.SetBasePoint(1, nullptr));

    TempDir dir;
    const auto path = dir / "szafki.dwx";
    ASSERT_EQ(k.WriteDwxFile(path), DwxError::None);
    const std::string bytes = tessavo::test::readFile(path);
    EXPECT_EQ(bytes.substr(0, 4), "DWX\xCB");

    TObject3D back;
    ASSERT_TRUE(back.LoadFromFile(path)) << DwxErrorText(back.LastDwxError());
    ASSERT_EQ(back.LayerCount(), 2);
    // The size of one stored unit. The largest coordinate is 900.75, which gives scale 35.5 and a
    // step of about 0.028. Rounding moves a value by at most half a step, and one below a whole
    // step is stored as 0, so a full step of tolerance covers both.
    const double step = 1.0 / k.Scale;
    for (int li = 0; li < 2; ++li) {
        const TObject3DLayer& a = *model.Layer(li);
        const TObject3DLayer& b = *back.Layer(li);
        EXPECT_EQ(b.GetName(), std::string(specs[li].name) + "_" + std::to_string(li));
        const auto c = static_cast<std::uint32_t>(specs[li].colour);
        EXPECT_FLOAT_EQ(b.Params.Color[0], (c & 0xFF) / 255.0f);
        EXPECT_FLOAT_EQ(b.Params.Color[1], ((c >> 8) & 0xFF) / 255.0f);
        EXPECT_FLOAT_EQ(b.Params.Color[2], ((c >> 16) & 0xFF) / 255.0f);
        EXPECT_EQ(b.Params.ModelTextureName, li == 1 ? "dab_naturalny.jpg" : "");
        ASSERT_EQ(b.FaceCount(), a.FaceCount());
        for (int f = 0; f < a.FaceCount(); ++f) {
            EXPECT_EQ(b.Face(f)->EdgeMask(), a.Face(f)->EdgeMask());
            for (int corner = 0; corner < 4; ++corner) {
                // The source model's minimum corner is the origin already.
                EXPECT_NEAR(b.Face(f)->Corner(corner).x, a.Face(f)->Corner(corner).x, step);
                EXPECT_NEAR(b.Face(f)->Corner(corner).y, a.Face(f)->Corner(corner).y, step);
                EXPECT_NEAR(b.Face(f)->Corner(corner).z, a.Face(f)->Corner(corner).z, step);
            }
        }
    }
}

// The cupboard export's turn of -90 degrees about z, byte for byte. The sine
// and cosine are rounded to float before use, so the point (0, 30) turns into
// (30, 30 x 6.123234e-17f): its y, the base point's y, is 1.8369703e-15
// (1f 5e 04 27), not the 1.8369702e-15 of the unrounded cosine.
TEST(KlasaDwx, RotatedModelByteForByte)
{
    KlasaDwx k;
    k.SetPlacementRotations({{2, -90.0}});
    // The turn takes (x, y) to (y, -x) with a tiny residue. The corner (100, 0) gets x 6.1e-15,
    // which is stored as 0 but sorts after the exact 0 of the first corner. Without the residue, y
    // -100 would put it first and change the vertex order and the indices below.
    CfaceF face = Quad({0, 0, 0}, {100, 0, 0}, {100, 30, 0}, {0, 30, 0}, 0x0B);
    k.TransformQuad(face);
    k.Definition.MeshNames.push_back("KORPUS_0");
    k.Definition.vcF.push_back({face});
    ASSERT_TRUE(k.BuildDwxPart(0));
    k.Definition.MeshColors.push_back(-1);
    k.ComputeDwxScale();
    k.ComputeBounds();
    EXPECT_TRUE(k.SetBasePoint(1, nullptr));

    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(k.EncodeDwx(bytes), DwxError::None);
    // Each literal is given its length because a std::string made from the bare literal would end
    // at its first zero byte. The numbers are little-endian: -100 x 320 = -32000 is 0x8300,
    // written 00 83, and 30 x 320 = 9600 is 0x2580, written 80 25.
    const std::string expected = std::string("DWX\xCB", 4)
        + std::string(6, '\0')                        // header: tenths of (0, ~0, 0)
        + std::string(16, '\0')                       // four empty entity sections
        + std::string("\x00\x00\xA0\x43", 4)          // scale 320 (extent 100)
        + std::string("\x00\x00\x00\x00", 4)          // base point x: min x
        + std::string("\x1F\x5E\x04\x27", 4)          // base point y: max y
        + std::string("\x00\x00\x00\x00", 4)          // base point z: min z
        + std::string("\x01\x00\x00\x00", 4)          // one mesh
        + std::string("KORPUS_0") + std::string(24, '\0')
        + std::string("\xFF\xFF\xFF\xFF", 4)
        + std::string(25, '\0') + std::string(32, '\0')
        + std::string("\x01\x00\x01\x00", 4)
        + std::string("\x04\x00\x00", 3)              // four vertices in x, y, z order:
        + std::string("\x00\x00\x00\x00\x00\x00", 6)  //   (0, 0, 0)
        + std::string("\x00\x00\x00\x83\x00\x00", 6)  //   (6.1e-15, -100, 0): y -32000
        + std::string("\x80\x25\x00\x83\x00\x00", 6)  //   (30, -100, 0): x 9600
        + std::string("\x80\x25\x00\x00\x00\x00", 6)  //   (30, 1.8e-15, 0)
        + std::string("\x01\x00\x00", 3) + std::string("\x0B", 1)
        + std::string("\x00\x00\x00\x01\x00\x00\x02\x00\x00\x03\x00\x00", 12);
    EXPECT_EQ(AsString(bytes), expected);
}

TEST(KlasaDwx, WriterRefusesWhatTheFileCannotHold)
{
    TempDir dir;
    const auto path = dir / "old.dwx";
    tessavo::test::writeFile(path, "previous");

    KlasaDwx empty;
    empty.ComputeDwxScale();
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(empty.EncodeDwx(bytes), DwxError::None);
    EXPECT_EQ(bytes.size(), 46u);
    TObject3D o;
    EXPECT_TRUE(o.ParseDwx(bytes));

    // Builds a model of one triangle that can be written, with x as its farthest corner. Each case
    // below then breaks one thing, so the error can only come from that.
    auto oneMesh = [](float x) {
        auto k = std::make_unique<KlasaDwx>();
        k->Definition.MeshNames = {"A"};
        k->Definition.vcF.push_back({Quad({x, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1})});
        k->BuildDwxPart(0);
        k->Definition.MeshColors = {-1};
        k->ComputeDwxScale();
        return k;
    };
    auto noColour = oneMesh(10);
    noColour->Definition.MeshColors.clear();
    EXPECT_EQ(noColour->WriteDwxFile(path), DwxError::InconsistentModel);
    // The scale cannot go below 0.1, so 400000 becomes 40000, too large for a 16-bit coordinate.
    auto tooFar = oneMesh(400000);
    EXPECT_EQ(tooFar->WriteDwxFile(path), DwxError::ValueOutOfRange);
    auto noScale = oneMesh(10);
    noScale->Scale = 0;
    EXPECT_EQ(noScale->WriteDwxFile(path), DwxError::ValueOutOfRange);
    auto badIndex = oneMesh(10);
    // The triangle has three vertices, so only the indices 0 to 2 exist. The writer has to check
    // them itself, since they can be changed after BuildDwxPart.
    badIndex->Definition.vcF[0][0].VertexIndices[2] = 7;
    EXPECT_EQ(badIndex->WriteDwxFile(path), DwxError::InconsistentModel);
    EXPECT_EQ(tessavo::test::readFile(path), "previous");  // a refused write leaves the old file
    EXPECT_EQ(oneMesh(10)->WriteDwxFile(dir / "no-such-folder" / "x.dwx"), DwxError::WriteFailed);

    // Writing over an existing file is allowed once the model is valid, and the count below finds
    // that one file alone in the folder, after the failed writes as well.
    ASSERT_EQ(oneMesh(10)->WriteDwxFile(path), DwxError::None);
    EXPECT_TRUE(o.LoadFromFile(path));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

}  // namespace
