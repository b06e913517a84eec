// The cupboard project file: a hand-written file read into the designer and
// written back byte for byte, the older versions, empty designs, and files
// that promise more than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>

#include "catalogue/ElemBase.h"
#include "cupboards/CupboardProjectFile.h"
#include "tests/cupboards/designer_fixture.h"
#include "tests/support/temp_dir.h"
#include "walls/WallOpenings.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

namespace fs = std::filesystem;
using namespace tessavo::cupboards;

namespace {

// Little-endian pieces of a file, written out by hand.
std::string I32(std::uint32_t v)
{
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}
std::string F32(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return I32(u);
}
std::string F64(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return I32(static_cast<std::uint32_t>(u)) + I32(static_cast<std::uint32_t>(u >> 32));
}
std::string Str(const std::string& s) { return I32(static_cast<std::uint32_t>(s.size())) + s; }

constexpr double kSavedAt = 45292.75;  // 1 January 2024, 18:00

std::string Header(std::uint32_t version, std::uint32_t count, const std::string& magic = kCupboardProjectMagic,
                   const std::string& copyright = "Copyright Tessavo.")
{
    return Str(magic) + Str(copyright) + F64(kSavedAt) + I32(version) + Str("ELEMS_DATA") + I32(count);
}

// A door (id 2) and a base cupboard (id 1) of the newest form, in the order
// the designer draws them (the lower top first). Their catalogue elements
// have no models here, so their colour sections are empty: the layers'
// colours and textures go round on GL (cupboard_save_gl_test).
std::string Record(int id, std::uint32_t scheme, const std::string& code, float size[3], float x, float y,
                   float elevation)
{
    return I32(static_cast<std::uint32_t>(id)) + I32(scheme) + Str("cupboard" + std::to_string(id)) + Str(code) +
           F32(90.0f) + F32(0.0f) + F32(size[0]) + F32(size[1]) + F32(size[2]) + F32(x) + F32(y) + F32(elevation) +
           Str("COLOURS_SECTION") + I32(0);
}
std::string DoorRecord()
{
    float size[3] = {600.0f, 20.0f, 700.0f};
    return Record(2, 7, "S2", size, 4500.0f, 300.0f, 10.0f);
}
std::string BaseRecord()
{
    float size[3] = {600.0f, 560.0f, 720.0f};
    return Record(1, 0xFFFFFFFF, "S1", size, 4790.0f, 300.0f, 0.0f);
}
std::string Fixture() { return Header(105, 2) + DoorRecord() + BaseRecord(); }

class ProjectFile : public cupboardtest::Designer {
protected:
    void SetUp() override
    {
        Designer::SetUp();
        // The catalogue: ids 1 (base cupboard) and 2 (door), 3 (unused).
        auto db = std::make_unique<TElemBase>(nullptr);
        for (auto [type, width, depth, height] : {std::tuple{0, 600.f, 560.f, 720.f}, std::tuple{7, 600.f, 20.f, 700.f},
                                                  std::tuple{5, 590.f, 500.f, 20.f}}) {
            const int id = static_cast<int>(db->Elements->Count()) + 1;
            auto* c = new cupboardtest::CatalogueCupboard(id, "cupboard" + std::to_string(id), type, width, depth,
                                                          height);
            c->DropModel();
            db->Elements->Add(c);
        }
        doc->Services().SetElementDatabase(std::move(db));
    }
    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::vector<TElementEx*> Placed() const
    {
        std::vector<TElementEx*> v;
        for (TElement* e : designer->Cupboards()->Items())
            v.push_back(dynamic_cast<TElementEx*>(e));
        return v;
    }
    tessavo::test::TempDir dir;
};

}  // namespace

TEST_F(ProjectFile, AHandWrittenFileReadsAndWritesBackByteForByte)
{
    ASSERT_TRUE(designer->ReadProjectFile(Write("kitchen.cpf", Fixture())));
    const std::vector<TElementEx*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    TElementEx* base = placed[1];
    EXPECT_EQ(base->GetBaseData()->Id, 1);
    EXPECT_FLOAT_EQ(base->X, 4790.0f);
    EXPECT_FLOAT_EQ(base->Y, 300.0f);
    EXPECT_FLOAT_EQ(base->Angle, 90.0f);
    EXPECT_FLOAT_EQ(base->SizeY, 560.0f);
    EXPECT_EQ(base->ColourSchemeId, -1);
    EXPECT_EQ(placed[0]->ColourSchemeId, 7);
    EXPECT_FLOAT_EQ(placed[0]->Elevation, 10.0f);

    EXPECT_EQ(EncodeCupboardProject(placed, kSavedAt), Fixture());

    // The file written by the designer: the same, saved now.
    const fs::path again = dir.path() / "again.cpf";
    ASSERT_TRUE(designer->WriteProjectFile(again));
    CupboardProject read;
    ASSERT_EQ(ReadCupboardProject(again, read), CupboardFileError::None);
    EXPECT_NEAR(read.savedAt, CurrentFileDateTime(), 1.0 / 24);
    std::string bytes = Fixture();
    std::ifstream in(again, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(written.size(), bytes.size());
    EXPECT_EQ(written.substr(0, 49), bytes.substr(0, 49));
    EXPECT_EQ(written.substr(57), bytes.substr(57));
}

TEST_F(ProjectFile, OlderVersionsAndOtherSpellings)
{
    // 102: no synchronisation code, no colours; 104: the code, no colours.
    const std::string entry102 = Str("KORPUS") + Str("") + I32(100) + I32(100);
    const std::string record102 = I32(1) + I32(0xFFFFFFFF) + Str("cupboard1") + F32(0) + F32(0) + F32(600) +
                                  F32(560) + F32(720) + F32(4790) + F32(0) + F32(0) + Str("COLOURS_SECTION") +
                                  I32(static_cast<std::uint32_t>(entry102.size())) + entry102;
    const std::string record104 = I32(2) + I32(0xFFFFFFFF) + Str("x") + Str("code") + F32(0) + F32(0) + F32(600) +
                                  F32(20) + F32(700) + F32(4500) + F32(0) + F32(10);  // and no colour section
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t placed;
        bool loaded;  // what the read says: the file holds records
    };
    const Case cases[] = {
        {"version 102", Header(102, 1) + record102, 1, true},
        {"version 104 without a colour section", Header(104, 1) + record104, 1, true},
        {"magic and marker in lower case",
         Str("revevozudozorozuduzavor") + Str("(c)") + F64(0) + I32(105) + Str("elems_data") + I32(1) + BaseRecord(),
         1, true},
        {"a version beyond 105 reads as 105", Header(300, 1) + BaseRecord(), 1, true},
        {"a record of a cupboard the catalogue lacks", Header(105, 1) + I32(99) + BaseRecord().substr(4), 0, true},
        // Valid, but nothing was loaded.
        {"an empty design", Header(105, 0), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        designer->Clear();
        EXPECT_EQ(designer->ReadProjectFile(Write("old.cpf", c.bytes)), c.loaded);
        EXPECT_EQ(designer->LastReadError(), CupboardFileError::None);
        EXPECT_EQ(Placed().size(), c.placed);
    }
    EXPECT_EQ(designer->LastReadSkipped(), 0);
}

// A cupboard that stands in a wall (order kind 3) is listed by the wall it
// overlaps once read, as when it is placed by hand; others are not.
TEST_F(ProjectFile, AnInWallCupboardIsGivenToTheWallsItOverlaps)
{
    TWalls* walls = TObjectsManagerTestAccess::Walls(*doc);
    TWallSegment* wall = walls->AddSegment(Point3{0, 0, 0, 0}, Point3{4000, 0, 0, 0}, 0, 150.0, 2600.0, 0);
    ASSERT_NE(wall, nullptr);
    doc->SceneFollower().FitViewToWalls();  // the walls' plan regions
    auto* niche = new cupboardtest::CatalogueCupboard(4, "niche", 0, 600, 150, 700);
    niche->GetBaseData()->OrderKind = 3;
    auto* plain = new cupboardtest::CatalogueCupboard(5, "plain", 0, 600, 150, 700);
    doc->Services().GetElementDatabase()->Elements->Add(niche);
    doc->Services().GetElementDatabase()->Elements->Add(plain);
    // Where the wall stands: its middle, in the millimetres its regions lie in.
    const float x = 2000.0f, y = 0.0f;
    float size[3] = {600.0f, 150.0f, 700.0f};
    for (const auto& [id, listed] : {std::pair{5, 0}, std::pair{4, 1}}) {
        SCOPED_TRACE(id);
        designer->Clear();
        ASSERT_TRUE(designer->ReadProjectFile(Write("wall.cpf", Header(105, 1) + Record(id, 0xFFFFFFFF, "S", size, x,
                                                                                        y, 0.0f))));
        ASSERT_EQ(Placed().size(), 1u);
        EXPECT_EQ(wall->Openings->Count(), listed);
        if (listed) {
            EXPECT_EQ(wall->Openings->GetAt(0), TObjectsManager::ElementOpening(Placed()[0]));
        }
    }
}

TEST_F(ProjectFile, FilesThatPromiseMoreThanTheyHoldAreRefusedWhole)
{
    const std::string good = Fixture();
    // Every cut of the file short of its end is refused, except where the
    // last record may be read as one without its colour section (the older
    // form; what follows the last record is not read).
    const std::size_t withoutLastSection = good.size() - (4 + 15 + 4);
    for (std::size_t n = 0; n < good.size(); ++n) {
        CupboardProject p;
        const CupboardFileError e = DecodeCupboardProject(std::string_view(good).substr(0, n), p);
        if (e == CupboardFileError::None) {
            ASSERT_GE(n, withoutLastSection) << n;
            ASSERT_EQ(p.records.size(), 2u);
            EXPECT_FALSE(p.records.back().HasColoursSection);
        }
    }
    const std::string base = BaseRecord();
    struct Case {
        const char* what;
        std::string bytes;
        CupboardFileError error;
    };
    const Case cases[] = {
        {"nothing", "", CupboardFileError::Truncated},
        {"another file", Str("TESSAVOPROJECT") + I32(105), CupboardFileError::BadMagic},
        {"a magic of two gigabytes", I32(0x7FFFFFFF) + "REVEVO", CupboardFileError::BadMagic},
        {"no marker", Str(kCupboardProjectMagic) + Str("c") + F64(0) + I32(105) + Str("ELEMS"),
         CupboardFileError::BadMarker},
        {"four billion records", Header(105, 0xFFFFFFFF) + base, CupboardFileError::BadCount},
        {"more records than the limit", Header(105, 1001) + std::string(1001 * 60, '\0'), CupboardFileError::BadCount},
        {"a name running past the end", Header(105, 1) + I32(1) + I32(0) + I32(0x7FFFFFF0) + std::string(64, 'x'),
         CupboardFileError::BadRecord},
        {"a colour section longer than the file",
         Header(105, 1) + base.substr(0, base.find("COLOURS_SECTION") + 15) + I32(0x7FFFFFFF) + "xx",
         CupboardFileError::BadRecord},
        {"a negative colour section", Header(105, 1) + base.substr(0, base.find("COLOURS_SECTION") + 15) + I32(-8),
         CupboardFileError::BadRecord},
        {"a layer entry running out of its section",
         Header(105, 1) + base.substr(0, base.find("COLOURS_SECTION") + 15) + I32(10) + Str("KORPUS") + "xx",
         CupboardFileError::BadRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CupboardProject p;
        EXPECT_EQ(DecodeCupboardProject(c.bytes, p), c.error);
        // The designer takes nothing of it.
        designer->Clear();
        EXPECT_FALSE(designer->ReadProjectFile(Write("bad.cpf", c.bytes)));
        EXPECT_EQ(designer->Cupboards()->Count(), 0);
    }
    // Too large to be a design: not even read.
    const fs::path big = dir.path() / "big.cpf";
    { std::ofstream create(big); }
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(kMaxCupboardProjectBytes) + 1);
    CupboardProject p;
    EXPECT_EQ(ReadCupboardProject(big, p), CupboardFileError::TooLarge);
    EXPECT_EQ(ReadCupboardProject(dir.path() / "missing.cpf", p), CupboardFileError::OpenFailed);
}

TEST_F(ProjectFile, WhatIsWrittenReadsBackAsItWas)
{
    TElementEx* base = Part(0, 600, 560, 720, 4790, -1200, 0);
    TElementEx* shelf = Part(5, 590, 500, 20, 4500, -1200, 300);
    base->SetAngle(90.0f);
    shelf->ColourSchemeId = 4;
    doc->SceneFollower().RebuildScene();
    const fs::path file = dir.path() / "run.cpf";
    ASSERT_TRUE(designer->WriteProjectFile(file));

    designer->Clear();
    // The parts made here have the ids of the catalogue's first two.
    ASSERT_TRUE(designer->ReadProjectFile(file));
    const std::vector<TElementEx*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    for (TElementEx* e : placed) {
        if (e->GetBaseData()->CupboardType == 0) {
            EXPECT_FLOAT_EQ(e->Y, -1200.0f);
            EXPECT_FLOAT_EQ(e->Angle, 90.0f);
        } else {
            EXPECT_EQ(e->ColourSchemeId, 4);
            EXPECT_FLOAT_EQ(e->Elevation, 300.0f);
        }
    }
}
