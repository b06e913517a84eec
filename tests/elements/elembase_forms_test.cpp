// The element database read from a local copy in both forms: the same small
// catalogue as a tag-format database and as a dataset package gives the same
// elements, groups, textures and layer links; packages that lack a file.
#include "catalogue/CatalogueDatasets.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/testing/ZipArchiveWriter.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "resources/Tlumaczenie.h"
#include "tests/elements/small_catalogue.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace fs = std::filesystem;
using namespace tessavo::test;
using tessavo::platform::DatasetErrc;
using tessavo::platform::DatasetError;

namespace {

// Writes a small catalogue into a private cache folder, reads it through TElemBase as a tag-format
// file and as a package, and compares the results after flattening them into rows of plain values.
// Further tests cover the folder and file names taken from the record, the choice of form by file
// name, and packages that are incomplete or broken. The record steers each read: its folder and
// file name must be set and the file written before the database is constructed, since the
// constructor does the reading. The dataset tests use TDataModule3 directly, one step below the
// database.
struct LocalCatalogue : ::testing::Test {
    TempDir home;
    // Declared after home because its value is built from that path; members are set up in the
    // order they are declared.
    ScopedEnv cache{"XDG_CACHE_HOME", (home / "cache").string()};
    TParametryBaz record;
    fs::path folder;

    void SetUp() override
    {
        record.Offline = true;  // read the local copy, fetch nothing
        record.LocalDir = "cat1/";
        // Asked for here and not in a member initialiser, so that XDG_CACHE_HOME already points
        // into the temporary home.
        folder = GetTempDirectoryPath() / "cat1";
        fs::create_directories(folder);
    }
    // The database is given the address of the shared record, not its own, so a later call changes
    // the file name in the record that an earlier database was built from.
    std::unique_ptr<TElemBase> Read(const std::string& fileName, const std::string& bytes)
    {
        record.FileName = fileName;
        writeFile(folder / fileName, bytes);
        return std::make_unique<TElemBase>(&record);
    }
    std::unique_ptr<TElemBase> ReadTagFormat() { return Read("elementy.db", SmallCatalogue().TagFormatText()); }
    std::unique_ptr<TElemBase> ReadPackage()
    {
        record.FileName = "elementy.db3";
        EXPECT_TRUE(SmallCatalogue().WritePackage(folder / "elementy.db3"));
        return std::make_unique<TElemBase>(&record);
    }
};

using ElementRow = std::tuple<int, std::string, std::string, std::string, float, float, float, float, int, int,
                              std::string, float, int, std::string, fs::path, fs::path, std::string>;
using TextureRow = std::tuple<int, std::string, std::string, std::string, float, float, std::string>;
using LinkRow = std::tuple<std::string, int, bool>;
using GroupRow = std::tuple<int, int, std::string>;

// Flattens the elements to tuples so that two databases can be compared with one equality and no
// pointers are involved. Row order is the order of the element list, so a difference in order
// counts as a difference.
std::vector<ElementRow> Elements(const TElemBase& db)
{
    std::vector<ElementRow> rows;
    for (TElement* e : db.Elements->Items()) {
        TElementDaneBazowe* b = e->GetBaseData();
        std::string textures;
        // Packs the texture links into one string, name=id with ! after a default: a default
        // texture 1 on KORPUS becomes KORPUS=1!; and one without a layer name starts with the
        // equals sign.
        for (const auto& t : e->GetObjectTextures()->Entries())
            textures += t->Name + "=" + std::to_string(t->Texture->Id) + (t->Default ? "!" : "") + ";";
        // Guid and database id are checked against the element's own database here and are not put
        // in the row.
        EXPECT_EQ(e->DatabaseGuid, db.Guid);
        EXPECT_EQ(b->DatabaseId, static_cast<int32_t>(db.DatabaseId));
        rows.emplace_back(b->Id, b->Name, b->Producer, b->GroupId, b->SizeX, b->SizeY, b->SizeZ,
                          b->InsertionHeight, b->BelowFloor, b->OrderKind, b->Description, b->Price,
                          b->CupboardType, b->SyncCode, e->GetModelPath(), e->GetPreviewPath(), textures);
    }
    return rows;
}

std::vector<TextureRow> Textures(const TElemBase& db)
{
    std::vector<TextureRow> rows;
    for (const auto& t : db.Textures)
        rows.emplace_back(t->Id, t->Name, t->TextureFilePath, t->PreviewFilePath, t->Width, t->Height,
                          t->CategoryName);
    return rows;
}

// Sorts by id, then parent, then name, so the comparison does not hang on the order in which the
// container yields its groups.
std::vector<GroupRow> Groups(const TElemBase& db)
{
    std::vector<GroupRow> rows;
    for (const auto& [name, g] : db.Groups)
        rows.emplace_back(g->Id, g->ParentId, name);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<LinkRow> Links(const TElemBase& db)
{
    std::vector<LinkRow> rows;
    for (const auto& l : db.LayerLinks)
        rows.emplace_back(l->LayerName, l->TextureId, l->Default);
    return rows;
}

// Turns a translated text into the CP1250 bytes that the catalogue strings are compared in, so
// expected names follow the translation table and are not spelt out here.
std::string Text(int number)
{
    return tessavo::QStringToCp1250(_TLUM.GetText(number));
}

TEST_F(LocalCatalogue, BothFormsReadToTheSameCatalogue)
{
    auto tag = ReadTagFormat();
    auto pkg = ReadPackage();
    ASSERT_EQ(tag->ReadStatus(), TElemBase::Status::Read);
    ASSERT_EQ(pkg->ReadStatus(), TElemBase::Status::Read) << pkg->ErrorText();

    // Equality alone would also hold if both forms were read wrongly in the same way or came out
    // empty, so the tag-format rows are then checked against fixed values.
    EXPECT_EQ(Elements(*tag), Elements(*pkg));
    EXPECT_EQ(Textures(*tag), Textures(*pkg));
    EXPECT_EQ(Groups(*tag), Groups(*pkg));
    EXPECT_EQ(Links(*tag), Links(*pkg));

    // And what they read is the catalogue.
    const auto rows = Elements(*tag);
    ASSERT_EQ(rows.size(), 3u);  // the inactive element is left out
    // The last field shows three links: KORPUS with texture 1 as default, KORPUS with texture 2,
    // and texture 2 as default under an empty layer name. The two paths must come out below the
    // local data folder.
    const ElementRow bath{1, "A wanna", "Kolo", "2", 1700, 750, 600, 0, 0, 1, "170x75, akryl", 1250.5f,
                          kNoCupboardType, "123", folder / "3d/wanna.dwx", folder / "preview/wanna.jpg",
                          "KORPUS=1!;KORPUS=2;=2!;"};
    EXPECT_EQ(rows[0], bath);
    EXPECT_EQ(std::get<7>(rows[1]), 0.0f);  // below the floor: height 0 with the flag
    EXPECT_EQ(std::get<8>(rows[1]), 1);
    EXPECT_EQ(std::get<9>(rows[1]), 3);
    EXPECT_EQ(std::get<10>(rows[1]), "ceramika");
    EXPECT_EQ(std::get<12>(rows[1]), 2);  // the cupboard column
    EXPECT_EQ(std::get<10>(rows[2]), "40x30");
    EXPECT_EQ(std::get<9>(rows[2]), 2);

    const auto textures = Textures(*tag);
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(std::get<1>(textures[0]), "Bialy polysk");
    EXPECT_EQ(std::get<2>(textures[0]), (folder / "kolory/bialy.jpg").string());
    EXPECT_EQ(std::get<3>(textures[0]), (folder / "kolory/preview/bialy.jpg").string());
    EXPECT_EQ(std::get<6>(textures[0]), "KOLORY");
    // The first texture has its category as plain text, while these three must carry translated
    // names, numbers 47, 45 and 46 in the table.
    EXPECT_EQ(std::get<6>(textures[1]), Text(47));
    EXPECT_EQ(std::get<6>(textures[2]), Text(45));
    EXPECT_EQ(std::get<6>(textures[3]), Text(46));

    EXPECT_EQ(Links(*tag), (std::vector<LinkRow>{{"FLOOR", 3, true}, {"WALLS0", 3, true}, {"WALLS0", 4, false}}));
    EXPECT_EQ(tag->GetDatabaseId(), tag->DatabaseId);
    // Zero is the id of a database made without a record, so a database that was read must have
    // another one, and IsDatabaseId must refuse zero.
    EXPECT_NE(tag->DatabaseId, 0u);
    EXPECT_TRUE(tag->IsDatabaseId(static_cast<int32_t>(tag->DatabaseId)));
    EXPECT_FALSE(tag->IsDatabaseId(0));
}

TEST_F(LocalCatalogue, APackageCarriesColourSchemesForItsElements)
{
    auto pkg = ReadPackage();
    // The scheme for element 1 has id 1001 and the element's name. Its pairs must be reachable
    // both inside the scheme and by key 1001 in the database's own list.
    const TKolorystyka s = pkg->GetColorScheme(1001);
    EXPECT_EQ(s.Name, "A wanna");
    ASSERT_EQ(s.Pairs.Count(), 2);
    EXPECT_EQ(s.Pairs.Items[0].LayerName, "KORPUS");
    EXPECT_EQ(s.Pairs.Items[0].MaterialId, 1);
    EXPECT_EQ(SelectSchemePairs(*pkg->LayerMaterialPairs, 1001).Count(), 2);
    TElement* bath = pkg->FindElementById(1, false);
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(bath->GetColourSchemes()->Count(), 1);
    // The tag format has none.
    auto tag = ReadTagFormat();
    EXPECT_EQ(tag->GetColorScheme(1001).Id, -1);
}

TEST_F(LocalCatalogue, ANewDataFolderGetsItsSubFoldersAndAGeneratedNameWhenNoneIsGiven)
{
    record.LocalDir.clear();
    record.FileName = "elementy.db";
    TElemBase db(&record);  // offline without a local file: nothing to read
    ASSERT_EQ(record.LocalDir.rfind("DESIGN_DATA_", 0), 0u);
    // The prefix DESIGN_DATA_ is 12 characters long, so the number starts at index 12; stoi reads
    // the digits and ignores what follows them.
    const int number = std::stoi(record.LocalDir.substr(12));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 65535);
    // The database writes the generated name back into the record, and the data folder is built
    // from it. Appending an empty part gives the expected path a closing separator, which counts
    // when paths are compared.
    EXPECT_EQ(db.DataFolder, GetTempDirectoryPath() / record.LocalDir / "");
    for (const char* sub : {"3d", "2d", "preview", "kolory/preview", "Cabinets/tmp"})
        EXPECT_TRUE(fs::is_directory(db.DataFolder / sub)) << sub;
}

TEST_F(LocalCatalogue, AFolderOrFileNameThatLeavesTheCacheIsRefused)
{
    // One step up from the folder under the cache. The read must end as BadDatabase before a
    // directory is made, which is why the disk and the empty DataFolder are both checked.
    record.LocalDir = "../outside/";
    record.FileName = "elementy.db";
    TElemBase db(&record);
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::BadDatabase);
    EXPECT_FALSE(fs::exists(home / "cache/outside"));
    EXPECT_TRUE(db.DataFolder.empty());
    // A database file name with folders keeps its last part only.
    record.LocalDir = "cat1/";
    writeFile(folder / "e.db", SmallCatalogue().TagFormatText());
    // Cut down to e.db, this name leads to the file just written in cat1, and the three elements
    // prove that this file was read.
    record.FileName = "../../e.db";
    TElemBase named(&record);
    EXPECT_EQ(named.Elements->Count(), 3);
}

TEST_F(LocalCatalogue, WithoutARecordTheDatabaseIsEmpty)
{
    // NotRead differs from an empty result of Read: without a record no reading is attempted, yet
    // Elements exists and can be counted.
    TElemBase db(nullptr);
    EXPECT_TRUE(db.DataFolder.empty());
    EXPECT_EQ(db.GetDatabaseId(), 0u);
    EXPECT_EQ(db.Elements->Count(), 0);
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::NotRead);
}

TEST_F(LocalCatalogue, TheNameDecidesTheForm)
{
    // ".DB3" in capitals is not a package: the zip is then read as tag format (nothing in it).
    record.FileName = "ELEMENTY.DB3";
    // A real package under this name, so the zero elements with status Read come from the choice
    // of form and not from a bad file.
    ASSERT_TRUE(SmallCatalogue().WritePackage(folder / "ELEMENTY.DB3"));
    TElemBase upper(&record);
    EXPECT_EQ(upper.Elements->Count(), 0);
    EXPECT_EQ(upper.ReadStatus(), TElemBase::Status::Read);
    // The name does not end in .db3 but contains it, and that is enough for the package form: all
    // three elements are found.
    record.FileName = "x.db3.old";
    ASSERT_TRUE(SmallCatalogue().WritePackage(folder / "x.db3.old"));
    TElemBase inside(&record);
    EXPECT_EQ(inside.Elements->Count(), 3);
}

TEST(CatalogueDatasets, CreatedOpenAndEmptyWithTheirFields)
{
    TDataModule3 m;
    for (const auto& entry : TDataModule3::kFiles) {
        // kFiles pairs a file name with a pointer to a member of the module, so this loop reaches
        // the datasets in the table without naming them; the file name in the messages tells which
        // one failed.
        const auto& ds = m.*entry.Dataset;
        EXPECT_TRUE(ds.Active()) << entry.FileName;
        EXPECT_TRUE(ds.IsEmpty()) << entry.FileName;
        EXPECT_TRUE(ds.HasKeyIndex()) << entry.FileName;
        EXPECT_FALSE(ds.LogChanges()) << entry.FileName;
    }
    EXPECT_EQ(m.ClientDataSetElementy.FieldCount(), 22);
    EXPECT_EQ(m.ClientDataSetMaterialy.FieldCount(), 17);
    EXPECT_EQ(m.ClientDataSetProducenci.FieldCount(), 10);
    EXPECT_EQ(m.ClientDataSetElementy.FieldByName("OPIS").Size(), 480);
    EXPECT_EQ(m.ClientDataSetKolorystyki.FieldByName("CENA").DataType(), tessavo::platform::FieldType::Currency);
    // This dataset is expected to have no fields at all, unlike the ones counted above.
    EXPECT_EQ(m.ClientDataSetColorSheme.FieldCount(), 0);
    EXPECT_NE(CreateDataModule3(), nullptr);
}

TEST(CatalogueDatasets, APackageWithoutOneFileStopsThereAndLeavesNothingBehind)
{
    TempDir home;
    ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
    // Takes the complete catalogue minus one file, so the missing Kolorystyki.bin is the sole
    // reason for the load to stop.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, xml] : SmallCatalogue().DatasetFiles())
        if (name != "Kolorystyki.bin")
            entries.emplace_back(name, xml);
    ASSERT_TRUE(tessavo::testing::WriteZipArchive(home / "p.db3", entries));

    TDataModule3 m;
    // The error code is checked as well as the type, because another dataset error, such as one
    // from bad content, would also be caught here. FAIL guards against a load that returns
    // normally.
    try {
        m.LoadCatalogue(home / "p.db3");
        FAIL() << "a missing dataset file must stop the load";
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.code(), DatasetErrc::FileOpen);
    }
    // The six datasets before it were loaded, the two after it not.
    EXPECT_EQ(m.ClientDataSetProducenci.RecordCount(), 2u);
    // Five raw records here against three elements in the finished database: loading the datasets
    // leaves nothing out, and the selection comes later.
    EXPECT_EQ(m.ClientDataSetElementy.RecordCount(), 5u);
    EXPECT_TRUE(m.ClientDataSetKolorystyki.IsEmpty());
    EXPECT_TRUE(m.ClientDataSetParyWarstwIMaterialow.IsEmpty());
    // The private unpacking folder is gone.
    for (const auto& entry : fs::directory_iterator(GetTempDirectoryPath()))
        ADD_FAILURE() << "left behind: " << entry.path();

    // Something that is no archive at all unpacks nothing.
    writeFile(home / "junk.db3", "<html>error</html>");
    EXPECT_THROW(m.LoadCatalogue(home / "junk.db3"), DatasetError);
}

TEST_F(LocalCatalogue, ABrokenPackageLeavesTheDatabaseEmpty)
{
    std::vector<std::pair<std::string, std::string>> entries;
    // Materialy.bin is present but its content breaks off inside the first tag, so the package
    // opens and the failure comes from reading that dataset.
    for (const auto& [name, xml] : SmallCatalogue().DatasetFiles())
        entries.emplace_back(name, name == "Materialy.bin" ? std::string("<DATAPACKET") : xml);
    record.FileName = "zle.db3";
    ASSERT_TRUE(tessavo::testing::WriteZipArchive(folder / "zle.db3", entries));
    TElemBase db(&record);
    // LoadCatalogue throws on a bad package, but here the constructor must return and report the
    // failure through the status and the error text.
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::BadDatabase);
    EXPECT_FALSE(db.ErrorText().empty());
    // Elementy.bin itself is intact, so a count of zero shows that a failed load does not leave a
    // half-filled catalogue.
    EXPECT_EQ(db.Elements->Count(), 0);
    EXPECT_TRUE(db.Textures.empty());
}

}  // namespace
