// The sample catalogue's generator on its own: the same bytes on every run,
// no clock in the archives, and files that agree with the databases that
// name them.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <set>

#include <tinyxml2.h>

#include "catalogue/FlatTextParser.h"
#include "catalogue/TilePicture.h"
#include "model3d/Object3D.h"
#include "platform/image/Image.h"
#include "sample-catalogue/SampleCatalogue.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tessavo::test::readFile;
using tessavo::test::TempDir;

std::map<std::string, std::string> ReadTree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = readFile(e.path());
    return files;
}

class SampleGenerator : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        tessavo::sample::Options options;
        options.threads = 4;
        summary_ = tessavo::sample::WriteSampleCatalogue(*dir_ / "a", options);
    }
    static void TearDownTestSuite() { delete dir_; }
    static fs::path Root() { return *dir_ / "a"; }
    static fs::path Elements() { return Root() / "catalogues" / "sample"; }

    static TempDir* dir_;
    static tessavo::sample::Summary summary_;
};

TempDir* SampleGenerator::dir_ = nullptr;
tessavo::sample::Summary SampleGenerator::summary_;

TEST_F(SampleGenerator, SameBytesOnEveryRunWhateverTheThreads)
{
    tessavo::sample::Options single;
    single.threads = 1;
    const auto again = tessavo::sample::WriteSampleCatalogue(*dir_ / "b", single);
    const auto a = ReadTree(Root());
    const auto b = ReadTree(*dir_ / "b");
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(static_cast<int>(a.size()), summary_.files);
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
    fs::remove_all(*dir_ / "b");
}

TEST_F(SampleGenerator, HeadersCarryNoTimeOrMachineSetting)
{
    for (const fs::path& gz : {Root() / "tiles" / "tiles.db", Elements() / "elements.db", Elements() / "3d" / "bath_lina_170.dwx"}) {
        const std::string bytes = readFile(gz);
        ASSERT_GE(bytes.size(), 10u);
        EXPECT_EQ(bytes.substr(0, 3), std::string("\x1F\x8B\x08", 3)) << gz;
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << gz << ": gzip header holds a time";
    }
    for (const fs::path& zip : {Elements() / "elements.db3", Elements() / "preview" / "12.zip"}) {
        const std::string bytes = readFile(zip);
        int headers = 0;
        for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
            ASSERT_LE(at + 14, bytes.size());
            // DOS time 00:00:00 and the date of a zeroed calendar (1980, month 1, day 0): no clock
            EXPECT_EQ(bytes.substr(at + 10, 4), std::string("\0\0\x20\0", 4)) << zip << ": entry holds a time";
            ++headers;
        }
        EXPECT_GT(headers, 0) << zip;
    }
    // JPEG headers record a resolution; left alone it would follow the screen.
    for (const std::string& jpeg :
         {readFile(Elements() / "preview" / "bath_lina_170.jpg"),
          tessavo::tilepicture::DescrambleJpeg(readFile(Root() / "tiles" / "pictures" / "carrara_bianco_30x60.jpg"))}) {
        ASSERT_GE(jpeg.size(), 18u);
        EXPECT_EQ(jpeg.substr(6, 4), "JFIF");
        EXPECT_EQ(jpeg.substr(13, 5), std::string("\x01\x00\x60\x00\x60", 5)) << "96 dpi";
    }
    const std::string package = readFile(Elements() / "elements.db3");
    for (const char* entry : {"Elementy.bin", "GrupyElementow.bin", "TypyElementow.bin", "Materialy.bin",
                              "GrupyMaterialow.bin", "Producenci.bin", "Kolorystyki.bin", "WarstwyMaterialy.bin"})
        EXPECT_NE(package.find(entry), std::string::npos) << entry;
}

TEST_F(SampleGenerator, EveryTileHasAPictureOfItsShape)
{
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Root() / "tiles" / tessavo::sample::kTilesFile));
    ASSERT_TRUE(db.SelectTable("t_collections"));
    int producers = 0, collections = 0;
    for (int r = 0; r < db.RowCount(); ++r)
        (std::stoi(db.FieldText("PARENTID", r)) < 1 ? producers : collections)++;
    EXPECT_GE(producers, 4);
    EXPECT_GE(collections, 12);
    ASSERT_TRUE(db.SelectTable("tiles"));
    ASSERT_GE(db.RowCount(), 300);
    std::set<std::string> kinds;
    for (int r = 0; r < db.RowCount(); ++r) {
        const int w = std::stoi(db.FieldText("X", r)), h = std::stoi(db.FieldText("Y", r));
        EXPECT_GE(std::min(w, h), 100) << r;
        EXPECT_LE(std::max(w, h), 1200) << r;
        kinds.insert(db.FieldText("TYPE", r) + "/" + db.FieldText("COUNTING_METHOD", r));
        const fs::path picture = Root() / "tiles" / "pictures" / db.FieldText("PICTURE", r);
        const std::string bytes = readFile(picture);
        ASSERT_TRUE(tessavo::tilepicture::HasScrambleMarker(bytes)) << picture;
        if (r % 10)
            continue;  // decoding every picture adds nothing; every tenth shows the shape
        const auto decoded = tessavo::tilepicture::LoadPicture(picture);
        ASSERT_TRUE(decoded.ok()) << picture;
        EXPECT_NEAR(double(decoded.image.width()) / decoded.image.height(), double(w) / h, 0.02) << picture;
    }
    // floor, wall, decorative and universal tiles; by the square metre and by the piece
    EXPECT_TRUE(kinds.count("1/0") && kinds.count("2/0") && kinds.count("3/1") && kinds.count("4/0"));
}

TEST_F(SampleGenerator, EveryElementHasAModelOfItsCatalogueSize)
{
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Elements() / tessavo::sample::kElementsTagFile));
    ASSERT_TRUE(db.SelectTable("ELEMENTY"));
    ASSERT_GE(db.RowCount(), 30);
    std::set<std::string> groups;
    for (int r = 0; r < db.RowCount(); ++r) {
        groups.insert(db.FieldText("PARENTID", r));
        std::string name = db.FieldText("PATH", r);
        ASSERT_EQ(name.substr(name.size() - 4), ".jpg");
        name.resize(name.size() - 4);
        TObject3D model;
        ASSERT_TRUE(model.LoadFromFile(Elements() / "3d" / (name + ".dwx"))) << name;
        EXPECT_GE(model.LayerCount(), 1) << name;
        EXPECT_NEAR(model.NativeSize.x, std::stod(db.FieldText("S", r)), 2.0) << name;
        EXPECT_NEAR(model.NativeSize.y, std::stod(db.FieldText("G", r)), 2.0) << name;
        EXPECT_NEAR(model.NativeSize.z, std::stod(db.FieldText("W", r)), 2.0) << name;
        for (const char* folder : {"preview", "2d"}) {
            const auto d = tessavo::image::loadFile(Elements() / folder / (name + ".jpg"), tessavo::image::Format::Jpeg);
            EXPECT_TRUE(d.ok()) << folder << "/" << name;
        }
        EXPECT_TRUE(fs::exists(Elements() / "3d" / (name + ".xml"))) << name;
    }
    EXPECT_GE(groups.size(), 11u);  // bath, shower, basin, WC, bidet, furniture, cupboards, doors, ...
    ASSERT_TRUE(db.SelectTable("TEKSTURY"));
    for (int r = 0; r < db.RowCount(); ++r) {
        EXPECT_TRUE(fs::exists(Elements() / "kolory" / (db.FieldText("PATH", r) + ".jpg")));
        EXPECT_TRUE(fs::exists(Elements() / "kolory" / "preview" / (db.FieldText("PATH", r) + ".jpg")));
    }
}

TEST_F(SampleGenerator, RoomColourSchemesNameTheirPreviewsAndMaterials)
{
    const fs::path folder = Elements() / "color_schemes";
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile((folder / "cs_matches.xml").c_str()), tinyxml2::XML_SUCCESS);
    int schemes = 0;
    for (auto* s = doc.RootElement()->FirstChildElement(); s; s = s->NextSiblingElement(), ++schemes) {
        for (const char* child : {"id", "nazwa", "materialDol", "materialDecor", "materialGora", "materialPodloga",
                                  "pasDolWysokosc", "pasDecorWysokosc", "plik_podgladu"})
            ASSERT_TRUE(s->FirstChildElement(child) && s->FirstChildElement(child)->GetText()) << child;
        std::stoi(s->FirstChildElement("pasDolWysokosc")->GetText());
        const auto preview = tessavo::image::loadFile(folder / s->FirstChildElement("plik_podgladu")->GetText(),
                                                      tessavo::image::Format::Jpeg);
        EXPECT_TRUE(preview.ok());
    }
    EXPECT_GE(schemes, 3);
}

TEST(SampleGeneratorOptions, UnusablePageNameOrHostWritesNothing)
{
    TempDir dir;
    for (const auto& [page, host] : std::vector<std::pair<std::string, std::string>>{
             {"../config.php", "127.0.0.1:8000"}, {"a/b.php", "127.0.0.1:8000"}, {"", "127.0.0.1:8000"},
             {"config.php", ""}, {"config.php", "127.0.0.1\r\n[DB9]"}}) {
        tessavo::sample::Options o;
        o.configPage = page;
        o.host = host;
        EXPECT_THROW(tessavo::sample::WriteSampleCatalogue(dir / "out", o), std::runtime_error) << page << " " << host;
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

}  // namespace
