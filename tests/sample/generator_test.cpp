// The sample catalogue's generator on its own: the same bytes on every run,
// no clock in the archives, and files that agree with the databases that
// name them.
#include <gtest/gtest.h>

#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include <tinyxml2.h>

#include "catalogue/FlatTextParser.h"
#include "catalogue/TilePicture.h"
#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/codepage/CodePage.h"
#include "platform/image/Image.h"
#include "sample-catalogue/SampleCatalogue.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tessavo::test::readFile;
using tessavo::test::TempDir;

// Keys are paths relative to the root with forward slashes, so trees written under different roots
// compare key by key. Only regular files are entered, so an empty directory makes no difference to
// a comparison.
std::map<std::string, std::string> ReadTree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = readFile(e.path());
    return files;
}

// A text of the databases (Windows-1250) as a file name (UTF-8).
fs::path FileOf(const std::string& ansi) { return tessavo::PathFromAnsi(ansi); }

// A picture that fails to decode comes back as a null image, so callers test isNull() before they
// measure anything.
QImage Picture(const fs::path& file)
{
    const auto decoded = tessavo::tilepicture::LoadPicture(file);
    return decoded.ok() ? decoded.image : QImage();
}

// Mean colour of a rectangle of a picture.
QColor MeanColour(const QImage& image, const QRect& area)
{
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    // The rectangle must lie within the image, as nothing here clips it. Means are truncated to
    // whole numbers, and an empty rectangle gives an invalid QColor rather than a division by
    // zero.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++n) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
// For example (200, 200, 200) and (190, 205, 200) are 15 apart. The limits in the tests below are
// on this scale.
int ColourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The grout lines of a mosaic picture that run down it, not counting the
// half lines at its edges: columns most of whose pixels have the grout's
// colour (taken from the picture's left edge).
int InnerGroutLines(const QImage& image)
{
    // This holds only for a picture whose first pixel column is grout, which is so when half a
    // grout line runs along the edge.
    const QColor grout = MeanColour(image, QRect(0, 0, 1, image.height()));
    int lines = 0;
    bool inLine = false;
    // Skips the half lines at both edges. A picture 300 pixels wide loses 10 columns on each side;
    // one 40 wide would lose only 1 by the division, so the minimum of 2 applies.
    const int margin = std::max(2, image.width() / 30);
    for (int x = margin; x < image.width() - margin; ++x) {
        int near = 0;
        for (int y = 0; y < image.height(); ++y)
            near += ColourDistance(QColor(image.pixel(x, y)), grout) < 40;
        // More than 70 percent of the column has to match: in a picture 200 pixels high, at least
        // 141 pixels. The crossing grout lines alone therefore don't make a column through the
        // chips count.
        const bool groutColumn = near > image.height() * 7 / 10;
        // Counts only the step from a chip column to a grout column, so a line three pixels wide
        // is one line and not three.
        lines += groutColumn && !inLine;
        inLine = groutColumn;
    }
    return lines;
}

// The catalogue is written once for the whole suite and every test reads the same tree under "a".
// A test must leave that tree as it is; those that write do so in sibling directories and remove
// them at the end.
class SampleGenerator : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that the directory is made when the suite starts and given up in
        // TearDownTestSuite, not during the destruction of statics.
        dir_ = new TempDir();
        tessavo::sample::Options options;
        // Four threads here against one in SameBytesOnEveryRunWhateverTheThreads: that test means
        // something only while the two numbers differ.
        options.threads = 4;
        summary_ = tessavo::sample::WriteSampleCatalogue(*dir_ / "a", options);
    }
    static void TearDownTestSuite() { delete dir_; }
    static fs::path Root() { return *dir_ / "a"; }
    static fs::path Elements() { return Root() / "catalogues" / "sample"; }

    static TempDir* dir_;
    // What the generator reported about the shared tree. Its file count is checked against the
    // files found on disk and against the count reported by a copy.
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
    // Equal sizes are needed as well as the loop: the loop looks up only the names of the first
    // tree, so an extra file in the second would otherwise pass unseen.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(static_cast<int>(a.size()), summary_.files);
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the
        // contents of two binary files.
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
    fs::remove_all(*dir_ / "b");
}

// A copy of a tree written with other options is the tree those options
// write: the same files and bytes, and the configuration page (the one file
// the options change) naming its own server under its own name.
TEST_F(SampleGenerator, ACopyWithOtherOptionsIsTheTreeTheyWrite)
{
    tessavo::sample::Options other;
    other.host = "localhost:4711";
    other.configPage = "other.ini";
    // The page of the copy's own name is put there beforehand with other text, so the copy has to
    // replace it. Any of the old text left over would fail the byte comparison below.
    fs::create_directories(*dir_ / "copied" / "config");
    { std::ofstream(*dir_ / "copied" / "config" / "other.ini") << "an older page"; }
    const auto copied = tessavo::sample::CopySampleCatalogue(Root(), *dir_ / "copied", other);
    auto written = ReadTree(Root());
    const auto copy = ReadTree(*dir_ / "copied");
    EXPECT_EQ(copied.files, summary_.files);
    // What the other options write in place of the first tree's page.
    std::string page = written.at("config/config.php");
    // The expected tree is built from the first one: its page is taken out, edited, and put back
    // under the new name. All other files must be copied unchanged.
    written.erase("config/config.php");
    int hosts = 0;
    // The search text is 21 characters with its line end, which is the length replaced. Searching
    // from the start each time still ends, because the replacement doesn't contain the text
    // searched for. The loop counts replacements in hosts.
    for (std::size_t at; (at = page.find("HOST=127.0.0.1:8000\r\n")) != std::string::npos; ++hosts)
        page.replace(at, 21, "HOST=localhost:4711\r\n");
    EXPECT_EQ(hosts, 3) << "both element databases and the tiles name the server";
    written["config/other.ini"] = page;
    ASSERT_EQ(copy.size(), written.size()) << "the first tree's own page is not copied";
    for (const auto& [name, bytes] : written) {
        auto it = copy.find(name);
        ASSERT_NE(it, copy.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs from the tree written with the same options";
    }
    // Nothing to copy from, or options no tree may have: an error, nothing written.
    EXPECT_THROW(tessavo::sample::CopySampleCatalogue(*dir_ / "none", *dir_ / "nowhere", other), std::runtime_error);
    EXPECT_FALSE(fs::exists(*dir_ / "nowhere"));
    // Starts from options that just worked, so the page name is the only thing that can cause the
    // error.
    tessavo::sample::Options bad = other;
    bad.configPage = "../escape";
    EXPECT_THROW(tessavo::sample::CopySampleCatalogue(Root(), *dir_ / "bad", bad), std::runtime_error);
    EXPECT_FALSE(fs::exists(*dir_ / "bad"));
    fs::remove_all(*dir_ / "copied");
}

TEST_F(SampleGenerator, HeadersCarryNoTimeOrMachineSetting)
{
    for (const fs::path& gz : {Root() / "tiles" / "tiles.db", Elements() / "elements.db", Elements() / "3d" / "bath_lina_170.dwx"}) {
        const std::string bytes = readFile(gz);
        ASSERT_GE(bytes.size(), 10u);
        // The gzip magic number, then 8 for deflate. The length is given with the literal, as it
        // must be for the zero bytes in the next check, where a plain C string would end at once.
        EXPECT_EQ(bytes.substr(0, 3), std::string("\x1F\x8B\x08", 3)) << gz;
        // Bytes 4 to 7 of a gzip header are the modification time, and zero there means that no
        // time is recorded.
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << gz << ": gzip header holds a time";
    }
    for (const fs::path& zip : {Elements() / "elements.db3", Elements() / "preview" / "12.zip"}) {
        const std::string bytes = readFile(zip);
        int headers = 0;
        // Walks the local file headers by their signature, moving on 4 bytes after each hit so
        // that the same one isn't found again.
        for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
            // The time and date fields are bytes 10 to 13 of a local header, so 14 bytes must be
            // there to read. The date bytes 20 00 are the little-endian number 0x0020: only bit 5
            // is set, which is month 1 with year and day zero.
            ASSERT_LE(at + 14, bytes.size());
            // DOS time 00:00:00 and the date of a zeroed calendar (1980, month 1, day 0): no clock
            EXPECT_EQ(bytes.substr(at + 10, 4), std::string("\0\0\x20\0", 4)) << zip << ": entry holds a time";
            ++headers;
        }
        // Without a single header found the loop would have checked nothing and the test would
        // still pass.
        EXPECT_GT(headers, 0) << zip;
    }
    // JPEG headers record a resolution; left alone it would follow the screen.
    for (const std::string& jpeg :
         {readFile(Elements() / "preview" / "bath_lina_170.jpg"),
          tessavo::tilepicture::DescrambleJpeg(readFile(Root() / "tiles" / "pictures" / "carrara_bianco_30x60.jpg"))}) {
        // The density fields end at byte 17, hence at least 18 bytes. Byte 13 is the unit, 1 for
        // dots per inch, followed by two big-endian numbers, each 0x0060, which is 96. Tile
        // pictures are stored scrambled, so the second one is descrambled before its header can be
        // read.
        ASSERT_GE(jpeg.size(), 18u);
        EXPECT_EQ(jpeg.substr(6, 4), "JFIF");
        EXPECT_EQ(jpeg.substr(13, 5), std::string("\x01\x00\x60\x00\x60", 5)) << "96 dpi";
    }
    // A zip keeps its entry names uncompressed in its headers, so a plain search through the bytes
    // finds them without unpacking the package.
    const std::string package = readFile(Elements() / "elements.db3");
    for (const char* entry : {"Elementy.bin", "GrupyElementow.bin", "TypyElementow.bin", "Materialy.bin",
                              "GrupyMaterialow.bin", "Producenci.bin", "Kolorystyki.bin", "WarstwyMaterialy.bin"})
        EXPECT_NE(package.find(entry), std::string::npos) << entry;
}

TEST_F(SampleGenerator, EveryTileHasAPictureOfItsShape)
{
    // RowCount and FieldText work on the table selected last. The reads after each SelectTable
    // belong to that table, so a select must not be moved past them.
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Root() / "tiles" / tessavo::sample::kTilesFile));
    ASSERT_TRUE(db.SelectTable("t_collections"));
    // One table holds both levels: a row with PARENTID below 1 is counted as a producer, any other
    // as a collection.
    int producers = 0, collections = 0;
    for (int r = 0; r < db.RowCount(); ++r)
        (std::stoi(db.FieldText("PARENTID", r)) < 1 ? producers : collections)++;
    EXPECT_GE(producers, 4);
    EXPECT_GE(collections, 12);
    ASSERT_TRUE(db.SelectTable("tiles"));
    ASSERT_GE(db.RowCount(), 300);
    // Collects the pairs of TYPE and COUNTING_METHOD that occur, such as "3/1", so that the end of
    // the test can ask for combinations and not just for single values.
    std::set<std::string> kinds;
    for (int r = 0; r < db.RowCount(); ++r) {
        const int w = std::stoi(db.FieldText("X", r)), h = std::stoi(db.FieldText("Y", r));
        // Bounds on the shorter and the longer side, so they hold whichever way round the tile is
        // entered.
        EXPECT_GE(std::min(w, h), 100) << r;
        EXPECT_LE(std::max(w, h), 1200) << r;
        kinds.insert(db.FieldText("TYPE", r) + "/" + db.FieldText("COUNTING_METHOD", r));
        const fs::path picture = Root() / "tiles" / "pictures" / FileOf(db.FieldText("PICTURE", r));
        const std::string bytes = readFile(picture);
        // The marker is checked on every picture; only the costlier decoding below is limited to a
        // selection of them.
        ASSERT_TRUE(tessavo::tilepicture::HasScrambleMarker(bytes)) << picture;
        // Row 20 is decoded because 20 % 10 is 0, row 7 only if its type is 3. Any other row stops
        // here.
        if (r % 10 && db.FieldText("TYPE", r) != "3")
            continue;  // every tenth field tile, and every decor and border, shows the shape
        const auto decoded = tessavo::tilepicture::LoadPicture(picture);
        ASSERT_TRUE(decoded.ok()) << picture;
        // Compares proportions, not pixel sizes, so the picture may have any resolution: a tile of
        // 300 by 600 needs a ratio of 0.5, give or take 0.02.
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
        std::string name = FileOf(db.FieldText("PATH", r)).string();
        // The extension is checked before it is cut off, since the bare stem then names the model,
        // its XML file, the preview and the plan symbol in their own folders.
        ASSERT_EQ(name.substr(name.size() - 4), ".jpg");
        name.resize(name.size() - 4);
        TObject3D model;
        ASSERT_TRUE(model.LoadFromFile(Elements() / "3d" / (name + ".dwx"))) << name;
        EXPECT_GE(model.LayerCount(), 1) << name;
        // S, G and W are the catalogue's sizes along the model's x, y and z axes. A difference of
        // up to 2 units is accepted.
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
        // PATH in this table has no extension, unlike in ELEMENTY, so it is added here.
        const fs::path file = FileOf(db.FieldText("PATH", r) + ".jpg");
        EXPECT_TRUE(fs::exists(Elements() / "kolory" / file)) << file;
        EXPECT_TRUE(fs::exists(Elements() / "kolory" / "preview" / file)) << file;
    }
}

TEST_F(SampleGenerator, BordersAreStripsAndSmallMosaicsShowTheirChips)
{
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Root() / "tiles" / tessavo::sample::kTilesFile));
    ASSERT_TRUE(db.SelectTable("tiles"));
    // the chip pitch of each mosaic collection, in millimetres
    const std::map<std::string, int> chips = {{"Laguna", 25}, {"Pixel", 15}};
    int borders = 0, mosaics = 0;
    for (int r = 0; r < db.RowCount(); ++r) {
        const std::string name = db.FieldText("NAME", r);
        const int w = std::stoi(db.FieldText("X", r)), h = std::stoi(db.FieldText("Y", r));
        // Borders are recognised by the word in their name and not by TYPE, because type 3 covers
        // decors as well.
        if (name.find("Listello") != std::string::npos) {
            ++borders;
            EXPECT_GE(w, 2 * h) << name << ": a border runs along the wall";
        }
        // The first word of the tile's name is the key into chips. A name without a space is used
        // whole, as find then gives npos.
        const auto chip = chips.find(name.substr(0, name.find(' ')));
        // Leaves only the small plain tiles of the two mosaic collections; decors, borders and
        // tiles wider than 150 mm have no chip count checked.
        if (chip == chips.end() || db.FieldText("TYPE", r) == "3" || w > 150)
            continue;
        ++mosaics;
        const QImage picture = Picture(Root() / "tiles" / "pictures" / FileOf(db.FieldText("PICTURE", r)));
        ASSERT_FALSE(picture.isNull()) << name;
        // With half a grout line at each edge, n chips have n - 1 lines between them. A width of
        // 150 at a pitch of 25 gives 6 chips and 5 lines; 100 at 15 gives 6.67, rounded to 7 chips
        // and 6 lines. The check allows one line either way.
        const int expected = static_cast<int>(std::lround(double(w) / chip->second)) - 1;
        EXPECT_NEAR(InnerGroutLines(picture), expected, 1) << name << ": chips of " << chip->second << " mm";
    }
    // The minimums make sure that both filters above matched rows; a renamed collection would
    // otherwise leave nothing to check.
    EXPECT_GE(borders, 12);
    EXPECT_GE(mosaics, 8);
}

namespace {

// Unpacks gzip data in memory. Input shorter than two bytes or not starting with 0x1f is returned
// unchanged, so plain files can be passed as well.
std::string Inflated(const std::string& bytes)
{
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x1f)
        return bytes;
    z_stream zs{};
    // 15 is the largest window, and adding 16 tells zlib to expect a gzip header and trailer
    // instead of its own.
    inflateInit2(&zs, 15 + 16);
    std::string out(1 << 20, '\0');
    std::string result;
    // zlib's pointer isn't const by default, but inflate only reads its input, so the cast changes
    // nothing in bytes.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    // The same 1 MiB buffer is refilled on each turn, and what inflate left unused is subtracted
    // before appending. The loop ends at Z_STREAM_END but also on an error, and then the result
    // holds what had come out until that point.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        result.append(out.data(), out.size() - zs.avail_out);
    }
    inflateEnd(&zs);
    return result;
}

// Every corner of every face of the named layers (all layers: empty list).
std::vector<Point3> Corners(const TObject3D& model, const std::vector<std::string>& layers = {})
{
    // A corner shared by several faces appears once for each of them, which does no harm to the
    // range and position checks made with it. A layer name that isn't in the model gives an empty
    // list, not an error.
    std::vector<Point3> out;
    for (int i = 0; i < model.LayerCount(); ++i) {
        const TObject3DLayer* layer = model.Layer(i);
        if (!layers.empty() && std::find(layers.begin(), layers.end(), layer->GetName()) == layers.end())
            continue;
        for (const auto& face : layer->Faces())
            for (const Point3& c : face->Corners())
                out.push_back(c);
    }
    return out;
}

}  // namespace

TEST_F(SampleGenerator, ModelsAreTheirOwnAndShapedAsNamed)
{
    // no two elements share a model (two bidets were once the same box)
    std::map<std::string, std::string> models;
    for (const auto& e : fs::directory_iterator(Elements() / "3d"))
        if (e.path().extension() == ".dwx") {
            // Models are compared unpacked, so two equal ones are found even if their compressed
            // bytes should differ.
            const std::string bytes = Inflated(readFile(e.path()));
            // Each model is compared with those read before it, which covers every pair once.
            for (const auto& [other, otherBytes] : models)
                EXPECT_NE(bytes, otherBytes) << e.path().filename() << " is " << other;
            models[e.path().filename().string()] = bytes;
        }
    EXPECT_GE(models.size(), 30u);

    // Rounded models leave the front corners of their footprint empty: the
    // oval bath, the bowls of the basins, WCs and bidets.
    for (const char* name : {"bath_ovale_175", "basin_mini_50", "basin_ovo_60", "umywalka_źródło_55", "wc_levo",
                             "wc_compact_solo", "bidet_levo", "bidet_solo"}) {
        SCOPED_TRACE(name);
        TObject3D model;
        ASSERT_TRUE(model.LoadFromFile(Elements() / "3d" / (std::string(name) + ".dwx")));
        // The front is the side at y = 0. For a model 600 wide and 400 deep the forbidden areas
        // are y below 32 with x below 48 or above 552. A plain box has corners there and fails.
        const double w = model.NativeSize.x, d = model.NativeSize.y;
        int inCorners = 0;
        for (const Point3& c : Corners(model))
            inCorners += c.y < 0.08 * d && (c.x < 0.08 * w || c.x > 0.92 * w);
        EXPECT_EQ(inCorners, 0);
    }

    // The layers come in the order the generator writes them, whichever order
    // a compiler evaluates the arguments of one call in.
    TObject3D bath;
    ASSERT_TRUE(bath.LoadFromFile(Elements() / "3d" / "bath_lina_170.dwx"));
    std::vector<std::string> layers;
    for (int i = 0; i < bath.LayerCount(); ++i)
        layers.push_back(bath.Layer(i)->GetName());
    EXPECT_EQ(layers, (std::vector<std::string>{"WANNA", "WANNA_WNETRZE", "BATERIA"}));
}

TEST_F(SampleGenerator, LampsAloneCarryLightPointsUnderTheirShades)
{
    // The lighting view lights a room from its models' light points: the
    // lamps have one each, centred just under the shade (inside it, its
    // light would stay there) and shining along the vertical; nothing else
    // lights.
    std::set<std::string> lit;
    for (const auto& e : fs::directory_iterator(Elements() / "3d")) {
        if (e.path().extension() != ".dwx")
            continue;
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        TObject3D model;
        ASSERT_TRUE(model.LoadFromFile(e.path()));
        // Points are added up over all groups, so a model that has groups but no points in them
        // still counts as unlit.
        std::size_t points = 0;
        for (const auto& group : model.CircleGroups)
            points += group.size();
        if (points == 0)
            continue;
        lit.insert(name);
        // Having exactly one group with one point is what allows CircleGroups[0][0] to be read
        // below.
        ASSERT_EQ(model.CircleGroups.size(), 1u);
        ASSERT_EQ(model.GroupNames.size(), 1u);
        ASSERT_EQ(points, 1u);
        // The bounds start inverted so that the first corner replaces them. If the model had no
        // KLOSZ layer they would stay so, and the height check would fail: no lamp hangs above 1e9
        // - 10.
        Point3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (const Point3& c : Corners(model, {"KLOSZ"})) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
        const CCircle& light = model.CircleGroups[0][0];
        EXPECT_NEAR(light.Centre[0], (lo.x + hi.x) / 2, 2.0);
        EXPECT_NEAR(light.Centre[1], (lo.y + hi.y) / 2, 2.0);
        // The light may touch the shade's lower edge or hang less than 10 below it. With that edge
        // at 2200, a height of 2195 passes while 2201 and 2190 fail.
        EXPECT_LE(light.Centre[2], lo.z);
        EXPECT_GT(light.Centre[2], lo.z - 10);
        EXPECT_EQ(light.Direction[0], 0.0);
        EXPECT_EQ(light.Direction[1], 0.0);
        // The absolute value accepts a direction straight up as well as straight down.
        EXPECT_EQ(std::abs(light.Direction[2]), 1.0);
    }
    // Every model with a light point was entered in the set, so equality shows both that these two
    // are lit and that no other model is.
    EXPECT_EQ(lit, (std::set<std::string>{"lamp_disco_40", "lamp_globo"}));
}

TEST_F(SampleGenerator, FittingsSitWhereTheyBelong)
{
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Elements() / tessavo::sample::kElementsTagFile));
    ASSERT_TRUE(db.SelectTable("ELEMENTY"));
    std::map<std::string, int> row;
    for (int r = 0; r < db.RowCount(); ++r)
        row[db.FieldText("PATH", r)] = r;
    // the countertop basin stands on the worktop
    ASSERT_TRUE(row.count("basin_mini_50.jpg") && row.count("worktop_linea_120.jpg"));
    const int basin = row["basin_mini_50.jpg"], worktop = row["worktop_linea_120.jpg"];
    // WWSTAW is the height at which an element is set and W its own height. A worktop set at 800
    // and 40 thick would need the basin at 840.
    EXPECT_EQ(std::stoi(db.FieldText("WWSTAW", basin)),
              std::stoi(db.FieldText("WWSTAW", worktop)) + std::stoi(db.FieldText("W", worktop)));

    // A window's handles sit on the frame, beside the glass, not on it.
    for (const char* name : {"window_90x120", "window_60x60", "window_120x150"}) {
        SCOPED_TRACE(name);
        TObject3D model;
        ASSERT_TRUE(model.LoadFromFile(Elements() / "3d" / (std::string(name) + ".dwx")));
        std::vector<std::pair<double, double>> panes;  // x ranges of the glass
        for (int i = 0; i < model.LayerCount(); ++i)
            if (model.Layer(i)->GetName() == "SZYBA")
                for (const auto& face : model.Layer(i)->Faces()) {
                    double x0 = 1e9, x1 = -1e9;
                    for (const Point3& c : face->Corners())
                        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
                    // Keeps the faces seen from the front. The narrow ones are the edges of a
                    // pane, and their x range says nothing about where the glass lies.
                    if (x1 - x0 > 50)
                        panes.push_back({x0, x1});
                }
        const std::vector<Point3> handles = Corners(model, {"KLAMKA"});
        ASSERT_FALSE(handles.empty());
        ASSERT_FALSE(panes.empty());
        // The glass range is narrowed by 1 at each end, so a handle may touch its border: for a
        // pane from 50 to 400, x = 50.5 is accepted and x = 52 is not. The asserts above keep
        // these loops from running over nothing.
        for (const Point3& c : handles)
            for (const auto& [x0, x1] : panes)
                EXPECT_FALSE(c.x > x0 + 1 && c.x < x1 - 1) << "handle corner at x " << c.x << " over the glass";
    }

    // The shower cabin's front leaves a way in: its glass covers the width
    // but for a gap of at least 30 cm.
    TObject3D cabin;
    ASSERT_TRUE(cabin.LoadFromFile(Elements() / "3d" / "cabin_vetro_90.dwx"));
    std::vector<std::pair<double, double>> front;
    for (int i = 0; i < cabin.LayerCount(); ++i)
        if (cabin.Layer(i)->GetName() == "SZYBA")
            for (const auto& face : cabin.Layer(i)->Faces()) {
                double x0 = 1e9, x1 = -1e9, y1 = -1e9;
                for (const Point3& c : face->Corners())
                    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
                // Takes only faces that lie wholly within the first 40 units of depth. A side wall
                // reaches further back, so its largest y rules it out.
                if (y1 < 40)
                    front.push_back({x0, x1});
            }
    // The sweep below needs the ranges in order of their left ends, otherwise it would see gaps
    // that a later range fills.
    std::sort(front.begin(), front.end());
    // Measures gaps from left to right; covered is how far glass has reached. In a cabin 900 wide
    // with glass at 0 to 300 and 620 to 900, the second range opens a gap of 320, which is enough.
    // Starting at 0 counts a gap at the left edge too.
    double covered = 0, widestGap = 0;
    for (const auto& [x0, x1] : front) {
        widestGap = std::max(widestGap, x0 - covered);
        // The maximum keeps a range lying inside an earlier one from moving the covered end back.
        covered = std::max(covered, x1);
    }
    // The loop sees only gaps in front of a range, so the one between the last glass and the right
    // edge is added here.
    widestGap = std::max(widestGap, cabin.NativeSize.x - covered);
    EXPECT_GE(widestGap, 300);
}

TEST_F(SampleGenerator, PlanSymbolsAreOutlinedAndDoorsShowTheirSwing)
{
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Elements() / tessavo::sample::kElementsTagFile));
    ASSERT_TRUE(db.SelectTable("ELEMENTY"));
    for (int r = 0; r < db.RowCount(); ++r) {
        std::string name = FileOf(db.FieldText("PATH", r)).string();
        name.resize(name.size() - 4);
        SCOPED_TRACE(name);
        const auto plan = tessavo::image::loadFile(Elements() / "2d" / (name + ".jpg"), tessavo::image::Format::Jpeg);
        ASSERT_TRUE(plan.ok());
        const QImage& img = plan.image;
        // white round it (the transparent colour), dark outlines inside
        EXPECT_GE(QColor(img.pixel(0, 0)).lightness(), 245);
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += QColor(img.pixel(x, y)).lightness() < 120;
        EXPECT_GT(dark, 0);
        // two pixels per centimetre; a door reaches over its swing in front of it
        const double w = std::stod(db.FieldText("S", r)), d = std::stod(db.FieldText("G", r));
        // The picture has a margin of 10 mm on each side: a width of 900 gives 920 * 0.2 = 184
        // pixels, give or take 2.
        EXPECT_NEAR(img.width(), (w + 20) * 0.2, 2);
        // Group 7 holds the doors. One 900 wide needs a picture at least 160 pixels high, far more
        // than its depth alone would give. Other elements get their depth plus margins but no less
        // than 8 pixels: a depth of 10 would give 6 and so comes out as 8.
        if (db.FieldText("PARENTID", r) == "7")
            EXPECT_GE(img.height(), (w - 100) * 0.2);
        else
            EXPECT_NEAR(img.height(), std::max(8.0, (d + 20) * 0.2), 2);
    }
}

TEST_F(SampleGenerator, RoomColourSchemesShowTheirMaterials)
{
    // the materials' pictures, by synchronisation code "M-<id>"
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Elements() / tessavo::sample::kElementsTagFile));
    ASSERT_TRUE(db.SelectTable("TEKSTURY"));
    std::map<std::string, QColor> material;
    for (int r = 0; r < db.RowCount(); ++r) {
        const auto swatch = tessavo::image::loadFile(Elements() / "kolory" / FileOf(db.FieldText("PATH", r) + ".jpg"),
                                                     tessavo::image::Format::Jpeg);
        ASSERT_TRUE(swatch.ok());
        // The key is built in the form in which the schemes name their materials, so their texts
        // can be looked up directly.
        material["M-" + db.FieldText("ID", r)] = MeanColour(swatch.image, swatch.image.rect());
    }

    const fs::path folder = Elements() / "color_schemes";
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile((folder / "cs_matches.xml").c_str()), tinyxml2::XML_SUCCESS);
    int schemes = 0;
    for (auto* s = doc.RootElement()->FirstChildElement(); s; s = s->NextSiblingElement(), ++schemes) {
        // GetText() returns null for an element without text, and the lines below pass its result
        // straight to std::stoi and to map keys. These asserts have to come before them.
        for (const char* child : {"id", "nazwa", "materialDol", "materialDecor", "materialGora", "materialPodloga",
                                  "pasDolWysokosc", "pasDecorWysokosc", "plik_podgladu"})
            ASSERT_TRUE(s->FirstChildElement(child) && s->FirstChildElement(child)->GetText()) << child;
        EXPECT_GT(std::stoi(s->FirstChildElement("pasDolWysokosc")->GetText()), 0);
        // Makes the operator[] lookups below safe from adding an unknown code with an invalid
        // colour.
        for (const char* code : {"materialDol", "materialDecor", "materialGora", "materialPodloga"})
            ASSERT_TRUE(material.count(s->FirstChildElement(code)->GetText())) << code;
        const auto preview = tessavo::image::loadFile(folder / s->FirstChildElement("plik_podgladu")->GetText(),
                                                      tessavo::image::Format::Jpeg);
        ASSERT_TRUE(preview.ok());
        // The rectangles sampled below are in pixels of a 240 by 180 picture, so another size
        // would both move them off their surfaces and risk reading outside the image.
        ASSERT_EQ(preview.image.size(), QSize(240, 180));
        // the room seen through its open front: the top of the back wall in the
        // upper band's material, the floor in front in the floor's
        const QColor top = material[s->FirstChildElement("materialGora")->GetText()];
        const QColor floor = material[s->FirstChildElement("materialPodloga")->GetText()];
        // A small patch around the middle of the picture's width, averaged to even out pattern and
        // noise. The limit of 45 is the sum over three channels, so about 15 for each.
        EXPECT_LT(ColourDistance(MeanColour(preview.image, QRect(110, 34, 20, 6)), top), 45)
            << s->FirstChildElement("id")->GetText();
        EXPECT_LT(ColourDistance(MeanColour(preview.image, QRect(100, 168, 40, 8)), floor), 45)
            << s->FirstChildElement("id")->GetText();
    }
    EXPECT_GE(schemes, 3);
}

// The cupboard designer's stickers: elements of cupboard type 8, each with
// colour schemes whose pictures are there and whose materials the element
// offers on the scheme's layers. The designer puts such a part against the
// side of a base cupboard (type 0) and keeps it only within 50 mm of that
// cupboard's width and height: a sticker is thin, and a base cupboard of
// about its depth and of its height is there.
TEST_F(SampleGenerator, StickersAreSideDecorsOfCupboardsWithTheirSchemesPictures)
{
    // The tables form a chain that is loaded into maps first: an element lists its schemes, a
    // scheme its pairs, a pair names a layer and a material, and WARSTWY_N says which textures the
    // element offers on that layer.
    FlatTextParser db;
    ASSERT_TRUE(db.LoadDatabaseFile(Elements() / tessavo::sample::kElementsTagFile));
    std::map<std::string, std::string> pairsOfScheme;  // id -> pair ids
    ASSERT_TRUE(db.SelectTable("KOLORYSTYKI"));
    for (int r = 0; r < db.RowCount(); ++r)
        pairsOfScheme[db.FieldText("KOLORYSTYKA_ID", r)] = db.FieldText("PARY_WARSTW_I_MATERIALOW", r);
    std::map<std::string, std::pair<std::string, std::string>> pairs;  // id -> layers, materials
    ASSERT_TRUE(db.SelectTable("PARY_WARSTW_I_MATERIALOW"));
    for (int r = 0; r < db.RowCount(); ++r)
        pairs[db.FieldText("PARY_WARSTW_I_MATERIALOW_ID", r)] = {db.FieldText("WARSTWY", r), db.FieldText("MATERIALY_ID", r)};
    std::map<std::pair<std::string, std::string>, std::string> offered;  // (element, layer) -> textures
    ASSERT_TRUE(db.SelectTable("WARSTWY_N"));
    // The semicolon put in front lets a whole number be searched for between two separators. In
    // "12;5;" turned into ";12;5;" the text ";5;" is found, but ";2;" is not.
    for (int r = 0; r < db.RowCount(); ++r)
        offered[{db.FieldText("ObjectID", r), db.FieldText("LayerName", r)}] = ";" + db.FieldText("TextureID", r);

    // Taken from the columns S, G and W, in that order.
    struct Size {
        double w, d, h;
    };
    std::vector<Size> cupboards;
    std::vector<std::pair<std::string, Size>> stickers;
    ASSERT_TRUE(db.SelectTable("ELEMENTY"));
    for (int r = 0; r < db.RowCount(); ++r) {
        const Size size{std::stod(db.FieldText("S", r)), std::stod(db.FieldText("G", r)), std::stod(db.FieldText("W", r))};
        const std::string type = db.FieldText("CupboardType", r);
        // Cupboards and stickers are gathered in one pass and matched only after it, because a
        // cupboard may come in a later row than the sticker that needs it.
        if (type == "0")
            cupboards.push_back(size);
        if (type != "8")
            continue;
        const std::string id = db.FieldText("ID", r);
        SCOPED_TRACE(db.FieldText("NAME", r));
        stickers.emplace_back(db.FieldText("NAME", r), size);
        int schemes = 0;
        // Cuts the list off at each semicolon: "3;7;" gives 3 and then 7, and schemes ends at 2.
        // An entry counts only if a semicolon follows it.
        for (std::string list = db.FieldText("KOLORYSTYKI", r); list.find(';') != std::string::npos;
             list.erase(0, list.find(';') + 1), ++schemes) {
            const std::string scheme = list.substr(0, list.find(';'));
            SCOPED_TRACE("scheme " + scheme);
            EXPECT_FALSE(Picture(Elements() / "preview" / ("scheme_" + scheme + ".jpg")).isNull());
            ASSERT_TRUE(pairsOfScheme.count(scheme));
            // Only the first pair of the scheme is followed. If the text has no semicolon, all of
            // it is the pair's id.
            const std::string pairId = pairsOfScheme[scheme].substr(0, pairsOfScheme[scheme].find(';'));
            ASSERT_TRUE(pairs.count(pairId));
            const auto& [layer, material] = pairs[pairId];
            // A layer the element doesn't offer gives an empty string here, which then fails the
            // search and is reported with its layer and material.
            const std::string& onLayer = offered[std::make_pair(id, layer)];
            EXPECT_NE(onLayer.find(";" + material + ";"), std::string::npos)
                << layer << " does not offer material " << material;
        }
        EXPECT_GE(schemes, 4);
    }
    ASSERT_GE(stickers.size(), 1u);
    for (const auto& entry : stickers) {
        const Size& sticker = entry.second;
        SCOPED_TRACE(entry.first);
        EXPECT_LE(sticker.w, 50.0);
        // The sticker lies along the cupboard's side, so its depth is held against the cupboard's
        // depth and not its width. For a sticker 560 deep and 720 high, a cupboard 510 to 610 deep
        // and 670 to 770 high will do, and one such is enough.
        EXPECT_TRUE(std::any_of(cupboards.begin(), cupboards.end(), [&](const Size& c) {
            return std::abs(c.d - sticker.d) <= 50 && c.h >= sticker.h - 50 && c.h <= sticker.h + 50;
        })) << "no cupboard to carry it";
    }
}

TEST_F(SampleGenerator, PolishNamesAreInTheCatalogue)
{
    // Names and file names with Polish letters, in the code page in the
    // databases, so that downloads of such files are exercised end to end.
    auto polish = [](const std::string& ansi) {
        // char may be signed, and then no value would reach 0x80. The cast makes the test hold for
        // the code page's upper half on every platform.
        return std::any_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    struct Column {
        fs::path file;
        const char* table;
        const char* column;
    };
    for (const Column& c : {Column{Root() / "tiles" / tessavo::sample::kTilesFile, "tiles", "PICTURE"},
                            Column{Root() / "tiles" / tessavo::sample::kTilesFile, "tiles", "NAME"},
                            Column{Elements() / tessavo::sample::kElementsTagFile, "ELEMENTY", "PATH"},
                            Column{Elements() / tessavo::sample::kElementsTagFile, "ELEMENTY", "NAME"},
                            Column{Elements() / tessavo::sample::kElementsTagFile, "TEKSTURY", "PATH"}}) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        FlatTextParser db;
        ASSERT_TRUE(db.LoadDatabaseFile(c.file));
        ASSERT_TRUE(db.SelectTable(c.table));
        int count = 0;
        for (int r = 0; r < db.RowCount(); ++r)
            if (polish(db.FieldText(c.column, r))) {
                ++count;
                // valid Windows-1250 that reads back to UTF-8 with the letters
                EXPECT_NE(tessavo::Cp1250ToUtf8(db.FieldText(c.column, r)), db.FieldText(c.column, r));
            }
        // Each column needs a Polish text of its own, so one in NAME doesn't make up for none in
        // PATH.
        EXPECT_GE(count, 1);
    }
    // The databases hold these names in the code page; on disk the files must carry the letters
    // themselves.
    EXPECT_TRUE(fs::exists(Root() / "tiles" / "pictures" / "Źródło_różany_20x20.jpg"));
    EXPECT_TRUE(fs::exists(Elements() / "3d" / "umywalka_źródło_55.dwx"));
}

TEST(SampleGeneratorOptions, UnusablePageNameOrHostWritesNothing)
{
    TempDir dir;
    // Page names that climb out of the directory, name a subdirectory or are empty, then an empty
    // host and one with a line break. The host is written into the page on a HOST= line, so the
    // break would start a new line there, here one that looks like a section.
    for (const auto& [page, host] : std::vector<std::pair<std::string, std::string>>{
             {"../config.php", "127.0.0.1:8000"}, {"a/b.php", "127.0.0.1:8000"}, {"", "127.0.0.1:8000"},
             {"config.php", ""}, {"config.php", "127.0.0.1\r\n[DB9]"}}) {
        tessavo::sample::Options o;
        o.configPage = page;
        o.host = host;
        EXPECT_THROW(tessavo::sample::WriteSampleCatalogue(dir / "out", o), std::runtime_error) << page << " " << host;
        // The check requires that options are judged before even the output directory is made. All
        // cases share "out", so a directory left by one would fail the later ones as well.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

}  // namespace
