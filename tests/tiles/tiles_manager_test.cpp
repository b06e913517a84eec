/*
 * Drives the tile catalogue managers from end to end: a test writes a flat-text database, plain or
 * gzip, into a temporary folder, loads it and compares the resulting tree, the reported messages
 * and the error state. The local tests use one manager with its folders set by hand, and the
 * online ones first read a config file that fills those settings and then go through a replaceable
 * download hook. Helpers turn nodes or whole trees into strings, so one comparison covers content
 * and order together. A config file is used up by a successful read, so it is written again before
 * the next one. The download hook is shared by all managers and has to be reset at the end of a
 * test that sets it.
 */
#include "catalogue/TilesManager.h"
#include "catalogue/CatalogueDownloads.h"
#include "platform/codepage/NoCase.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"
#include "tests/tiles/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;
using namespace tiles_test;
using tessavo::testing::FlatTextWriter;

namespace {

// Lists direct children only, in stored order, so comparing the result with a vector checks the
// sorting as well as the content.
std::vector<std::string> childNames(const TTileTreeNode* node) {
    std::vector<std::string> v;
    for (const auto& c : node->Children()) v.push_back(c->GetData()->name);
    return v;
}

std::vector<std::string> tileNames(const TTileTreeNode* node) {
    std::vector<std::string> v;
    for (const auto& t : node->Tiles()) v.push_back(t->name);
    return v;
}

// Matches the exact bytes of the name and returns the first hit, or nullptr. The node keeps
// ownership, so the pointer is good only while the tree lives.
const TTileTreeNode* child(const TTileTreeNode* node, const std::string& name) {
    for (const auto& c : node->Children())
        if (c->GetData()->name == name) return c.get();
    return nullptr;
}

// Records what the callbacks reported, as text numbers.
struct Reports {
    std::vector<std::string> events;
    // Both callbacks capture this object by address, so it has to stay alive and in place during
    // every load of the manager it is attached to.
    void attach(TTilesManager& m) {
        m.SetOnStart([this](int32_t min, int32_t max, const QString& text) {
            events.push_back("start " + number(text) + " " + std::to_string(min) + ".." + std::to_string(max));
        });
        m.SetOnFinish([this](const QString& text) { events.push_back("finish " + number(text)); });
    }
    // Turns a translated message back into its number, which keeps the expectations independent of
    // the language in use. A text that is none of the four comes back as "?" plus the text, so a
    // failed comparison shows what was really reported.
    static std::string number(const QString& text) {
        for (int n : {74, 75, 76, 77})
            if (text == _TLUM.GetText(n)) return std::to_string(n);
        return "?" + text.toStdString();
    }
};

}  // namespace

// Gives each test its own temporary folder and a manager that points into it. The catalogue folder
// is only a path here; it appears on disk when a test writes into it.
class TilesManagerTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path folder = dir / "tiles";

    std::unique_ptr<TTilesManagerCustom2> localManager() {
        auto m = std::make_unique<TTilesManagerCustom2>();
        // Joining with an empty path adds a trailing separator, so the folder settings end in a
        // slash.
        m->baseFolder = folder / "";
        m->picturesFolder = folder / "TILESPICT" / "";
        m->databaseFileName = "tiles.db";
        // The local tests fetch nothing from this host. It is set so that they can check that host
        // and remote folder are handed on to each tile.
        m->remoteHost = "pictures.example:8080";
        m->remotePicturesFolder = "/pict/";
        return m;
    }
};

TEST_F(TilesManagerTest, BuildsThePrunedSortedTreeFromPlainAndGzipFiles) {
    // Both passes use the same file name, so the second overwrites the first and the name gives no
    // hint whether the content is compressed.
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        catalogueWriter(sampleCollections(), sampleTiles()).WriteFile(folder / "tiles.db", gzip);
        auto m = localManager();
        Reports reports;
        reports.attach(*m);
        ASSERT_TRUE(m->LoadDatabase()) << m->LastError();
        // A successful load reports exactly one start (text 77, range 0 to 1) and one finish (text
        // 75). A failed one ends with text 76 instead.
        EXPECT_EQ(reports.events, (std::vector<std::string>{"start 77 0..1", "finish 75"}));
        EXPECT_EQ(m->lastChange, QDateTime(QDate(2024, 5, 1), QTime(10, 20)));

        TTileTreeNode* root = m->GetTileTree()->GetRoot();
        EXPECT_EQ(root->GetData()->name, "Ceramika");
        EXPECT_EQ(root->GetData()->id, -1);
        EXPECT_EQ(tileNames(root), (std::vector<std::string>{"Root tile"}));  // COLLECTION -1
        // "Nobody" and "Empty" hold no tile and are gone; the loop row is skipped.
        ASSERT_EQ(childNames(root), (std::vector<std::string>{"Opoczno"}));
        // The assertion above has already ended the test if "Opoczno" is absent, so the lookup
        // can't give nullptr here.
        const TTileTreeNode* producer = child(root, "Opoczno");
        EXPECT_EQ(producer->GetData()->id, 1);
        EXPECT_EQ(producer->NodeId(), 1);
        ASSERT_EQ(childNames(producer), (std::vector<std::string>{"Bianco"}));
        const TTileTreeNode* bianco = child(producer, "Bianco");
        EXPECT_EQ(bianco->GetData()->producer, "Opoczno");
        EXPECT_EQ(childNames(bianco), (std::vector<std::string>{"Mini"}));
        EXPECT_EQ(child(bianco, "Mini")->ChildCount(), 0);
        // Sorted by name, ASCII case folded; no tile for an empty or escaping picture.
        EXPECT_EQ(tileNames(bianco), (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));

        const TTile* alpha = bianco->Tiles()[0].get();
        const TTile* beta = bianco->Tiles()[1].get();
        const TTile* gamma = bianco->Tiles()[2].get();
        EXPECT_EQ(alpha->id, 102);
        EXPECT_EQ(alpha->width, 300);
        EXPECT_EQ(alpha->height, 300);
        EXPECT_EQ(alpha->type, 1);
        EXPECT_EQ(alpha->countingMethod, 1);
        EXPECT_FLOAT_EQ(alpha->price, 12.5f);
        EXPECT_FLOAT_EQ(gamma->price, 12.5f);  // "12,50" and "12.50" alike
        // A number that can't be read becomes 0 and the tile is kept; only an unusable picture
        // path drops a tile.
        EXPECT_FLOAT_EQ(beta->price, 0.0f);    // "abc"
        EXPECT_EQ(beta->width, 0);             // "x"
        EXPECT_EQ(alpha->GetNode(), bianco);
        EXPECT_EQ(alpha->picturePath, folder / "TILESPICT" / "b" / "alpha.jpg");
        EXPECT_EQ(alpha->remoteHost, "pictures.example:8080");
        EXPECT_EQ(alpha->remoteFolder, "/pict/");
    }
}

TEST_F(TilesManagerTest, LargeCatalogueKeepsEveryTileWithItsOwnFieldsInNameOrder) {
    // Large enough that the file is inflated while parsed and the nodes sort
    // on two threads.
    std::vector<Collection> collections = {{"1", "0", "Producer", "Producer"}};
    for (int c = 0; c < 40; ++c) collections.push_back({std::to_string(100 + c), "1", "C" + std::to_string(c), "Producer"});
    std::vector<Tile> tiles;
    // A fixed seed and unsigned arithmetic, which wraps at 2^32 by definition, give the same
    // catalogue on every run. Callers shift the value right by 8 because the low bits of such a
    // generator repeat after very short periods.
    unsigned seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int t = 0; t < 40'000; ++t) {
        std::string name;
        // Names are 3 to 22 letters long.
        for (int k = 0, n = 3 + static_cast<int>((next() >> 8) % 20); k < n; ++k) {
            // The values 0 to 25 give a to z and 26 to 51 give A to Z, so 27 becomes 'B'. Mixed
            // case matters: a sort by plain byte value would put every capital first and fail the
            // order check below.
            const unsigned v = (next() >> 8) % 52;
            name += static_cast<char>(v < 26 ? 'a' + v : 'A' + v - 26);
        }
        const std::string id = std::to_string(t + 1);
        // The ID is also stored as the width, so a row whose columns were mixed with those of
        // another row shows up when the two are compared after loading.
        tiles.push_back({std::to_string(100 + (next() >> 8) % 40), "p/" + id + ".jpg", name, id, id, "1", "1", "1", "0"});
    }
    catalogueWriter(collections, tiles).WriteFile(folder / "tiles.db", true);
    auto m = localManager();
    ASSERT_TRUE(m->LoadDatabase()) << m->LastError();
    const TTileTreeNode* producer = child(m->GetTileTree()->GetRoot(), "Producer");
    ASSERT_NE(producer, nullptr);
    size_t count = 0;
    for (const auto& node : producer->Children()) {
        const auto& list = node->Tiles();
        for (size_t i = 0; i < list.size(); ++i) {
            const TTile* t = list[i].get();
            ASSERT_EQ(t->GetNode(), node.get());
            // IDs start at 1, so the tile with ID 1 came from tiles[0]. This finds the source row
            // whatever place sorting gave the tile.
            const Tile& source = tiles[static_cast<size_t>(t->id - 1)];
            ASSERT_EQ(t->name, source.name);
            ASSERT_EQ(std::to_string(t->width), source.id);
            ASSERT_EQ(node->GetData()->id, std::stoi(source.collection));
            if (i > 0) {
                // Less or equal, not strictly less, because two names may be the same once case is
                // ignored.
                ASSERT_LE(tessavo::platform::CompareAsciiNoCase(list[i - 1]->name, t->name), 0) << i;
            }
        }
        count += list.size();
    }
    // The loop checks only tiles that arrived. The total is what reveals a lost or repeated one.
    EXPECT_EQ(count, tiles.size());
}

namespace {

// The whole tree as text: every node with its data and tiles, in tree order.
void dump(const TTileTreeNode* node, const std::filesystem::path& pictures, std::string& out, int depth = 0) {
    // The indent encodes the depth: a node at depth 2 starts with two spaces and its tiles with
    // three. Two trees with the same names but different nesting therefore give different text.
    const TTileTreeNodeData* d = node->GetData();
    out += std::string(static_cast<size_t>(depth), ' ') + d->name + "|" + d->producer + "|" + std::to_string(d->id) + "\n";
    // Picture paths are written without the leading pictures folder, so a tile shows "/p/1.jpg".
    // Taking the smaller of the two lengths keeps substr from throwing when a path is shorter than
    // the folder.
    for (const auto& t : node->Tiles())
        out += std::string(static_cast<size_t>(depth) + 1, ' ') + t->name + "|" + std::to_string(t->id) + "|" +
               std::to_string(t->width) + "x" + std::to_string(t->height) + "|" + std::to_string(t->type) + "|" +
               std::to_string(t->countingMethod) + "|" + std::to_string(t->price) + "|" +
               t->picturePath.native().substr(std::min(pictures.native().size(), t->picturePath.native().size())) + "\n";
    for (const auto& c : node->Children()) dump(c.get(), pictures, out, depth + 1);
}

// A catalogue large enough to be inflated while it is read: nested
// collections, one number given to two collections, 30,000 tiles with names
// that repeat.
tessavo::testing::FlatTextWriter largeCatalogue(bool tilesFirst) {
    std::vector<Collection> collections = {{"1", "0", "Producer", "Producer"}, {"2", "0", "Other", "Other"}};
    // Odd numbers go under producer 1 and even ones under producer 2, so collection 100 belongs to
    // "Other".
    for (int c = 0; c < 30; ++c) collections.push_back({std::to_string(100 + c), c % 2 ? "1" : "2", "C" + std::to_string(c), "P"});
    // Both twins carry number 500 and hang below collection 100. They are a third level of the
    // tree and the case where one tile row matches two nodes.
    for (int k = 0; k < 2; ++k) collections.push_back({"500", "100", "Twin " + std::to_string(k), "P"});
    std::vector<Tile> tiles;
    unsigned seed = 5;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int t = 0; t < 30'000; ++t) {
        // Of the 33 values, 32 selects the twins. The rest wrap at 30, so 31 gives collection 101,
        // and collections 100 and 101 receive about twice as many tiles as the others.
        const unsigned r = (next() >> 8) % 33;
        const std::string collection = r == 32 ? "500" : std::to_string(100 + r % 30);
        const std::string id = std::to_string(t + 1);
        // With 5000 possible names for 30,000 tiles, a name occurs about six times. Tiles with
        // equal names must come out in the same order however the file was read, or the dumps
        // differ.
        const std::string name = "T" + std::to_string((next() >> 8) % 5000);
        // Prices use a decimal comma and one or two digits after it: 12 and 5 give "12,5", which
        // reads as 12.5.
        const std::string price = std::to_string((next() >> 8) % 300) + "," + std::to_string((next() >> 8) % 100);
        tiles.push_back({collection, "p/" + id + ".jpg", name, id, std::to_string(100 + t % 7), "200", price,
                         std::to_string(t % 4), std::to_string(t % 2)});
    }
    tessavo::testing::FlatTextWriter w;
    w.SetDate("2024-05-01");
    w.AddTable("base_info", {"BASE_NAME", "LAST_CHANGES"});
    w.AddRow({"Large", "2024-05-01"});
    // Called exactly once, before or after the tiles table is added, which is how tilesFirst
    // decides the order of the tables in the file.
    auto addCollections = [&] {
        w.AddTable("t_collections", {"ID", "PARENTID", "NAME", "PRODUCER"});
        for (const auto& c : collections) w.AddRow({c.id, c.parentId, c.name, c.producer});
    };
    if (!tilesFirst) addCollections();
    w.AddTable("tiles", {"COLLECTION", "PICTURE", "NAME", "ID", "X", "Y", "PRICE", "TYPE", "COUNTING_METHOD"});
    for (const auto& t : tiles) w.AddRow({t.collection, t.picture, t.name, t.id, t.x, t.y, t.price, t.type, t.countingMethod});
    if (tilesFirst) addCollections();
    return w;
}

}  // namespace

// A large gzip catalogue's tree is begun while the file is still being
// inflated; it must come out as the tree of the whole text, also when the
// reader has to start again the plain way (a file of two gzip members) and
// when the tiles come before the collections.
TEST_F(TilesManagerTest, ATreeBegunWhileReadingIsTheTreeOfTheWholeText) {
    for (const bool tilesFirst : {false, true}) {
        SCOPED_TRACE(tilesFirst ? "tiles first" : "collections first");
        const tessavo::testing::FlatTextWriter w = largeCatalogue(tilesFirst);
        const std::string text = w.Text();
        std::string expected;
        {
            // The uncompressed file sets the reference. Both compressed forms of the same text are
            // measured against this dump.
            writeFile(folder / "tiles.db", text);
            auto m = localManager();
            ASSERT_TRUE(m->LoadDatabase()) << m->LastError();
            dump(m->GetTileTree()->GetRoot(), folder / "TILESPICT", expected);
        }
        // With 30,000 tiles at more than ten characters each, a near-empty tree can't pass as the
        // reference and make the comparisons below meaningless.
        ASSERT_GT(expected.size(), 30'000u * 10);
        // The cut is at a byte position and may fall inside a row. The gzip format lets members
        // follow one another, and their contents join to the original text.
        const size_t half = text.size() / 2;
        for (const auto& [what, bytes] :
             {std::pair<std::string, std::string>{"one gzip member", FlatTextWriter::Gzip(text)},
              {"two gzip members", FlatTextWriter::Gzip(text.substr(0, half)) + FlatTextWriter::Gzip(text.substr(half))}}) {
            SCOPED_TRACE(what);
            ASSERT_GT(bytes.size(), 64u * 1024);  // inflated while it is read
            writeFile(folder / "tiles.db", bytes);
            auto m = localManager();
            ASSERT_TRUE(m->LoadDatabase()) << m->LastError();
            std::string got;
            dump(m->GetTileTree()->GetRoot(), folder / "TILESPICT", got);
            // Compared as a bool, because EXPECT_EQ would print two strings of over 300,000
            // characters on a mismatch.
            EXPECT_TRUE(got == expected);
        }
    }
    // A catalogue whose repeated numbers would make too many tiles (twenty
    // collections share the number of every tile) fails the same way read at
    // once or while it is inflated.
    std::vector<Collection> twins = {{"1", "0", "P", "P"}, {"100", "1", "C", "P"}};
    // The 3000 tile rows below all name collection 500, so twenty nodes with that number would
    // need 60,000 tiles.
    for (int k = 0; k < 20; ++k) twins.push_back({"500", "100", "Twin " + std::to_string(k), "P"});
    std::vector<Tile> shared;
    unsigned seed = 11;
    for (int t = 0; t < 3000; ++t) {
        std::string name;  // letters at random, so that the file stays large compressed
        for (int k = 0; k < 40; ++k) name += static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 8) % 26);
        shared.push_back({"500", "p/" + name + ".jpg", name, std::to_string(t), "1", "1", "1", "1", "0"});
    }
    const std::string tooMany = catalogueWriter(twins, shared).Text();
    // 120,000 random letters carry about 4.7 bits each, roughly 70,500 bytes even when well
    // compressed, which is over the 65,536 needed. Repetitive names would shrink below it and the
    // gzip pass would no longer be inflated while it is read.
    ASSERT_GT(FlatTextWriter::Gzip(tooMany).size(), 64u * 1024);
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        writeFile(folder / "tiles.db", gzip ? FlatTextWriter::Gzip(tooMany) : tooMany);
        auto m = localManager();
        EXPECT_FALSE(m->LoadDatabase());
        EXPECT_EQ(m->LastError(), "tile catalogue is too large");
        EXPECT_FALSE(m->HasTileTree());
    }
}

TEST_F(TilesManagerTest, WithoutBaseInfoTheRootHasTheDefaultName) {
    catalogueWriter(sampleCollections(), sampleTiles(), "").WriteFile(folder / "tiles.db", false);
    auto m = localManager();
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(m->LoadDatabase());
    // The name is a byte string in which 0xA3 stands alone, so it is not valid UTF-8 and has to be
    // compared as bytes. The hex escape ends before Y because Y is not a hex digit.
    EXPECT_EQ(m->GetTileTree()->GetRoot()->GetData()->name, "P\xA3YTKI");
    // One second of slack allows for a stored time with coarser resolution than the clock read
    // before the load.
    EXPECT_GE(m->lastChange, before.addSecs(-1));
}

TEST_F(TilesManagerTest, AnUnreadableDateTakesTheCurrentMoment) {
    // The date has slashes instead of the year-first form with dashes. That costs only the date;
    // the load itself still succeeds.
    catalogueWriter(sampleCollections(), sampleTiles(), "X", "01/05/2024").WriteFile(folder / "tiles.db", false);
    auto m = localManager();
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(m->LoadDatabase());
    EXPECT_GE(m->lastChange, before.addSecs(-1));
}

TEST_F(TilesManagerTest, CatalogueThatGivesNoTreeFailsCleanly) {
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
    };
    // This text is a well-formed database with a tiles table but no collections, so the refusal
    // has to come from the absent table and not from the format.
    const std::string noCollections = [] {
        tessavo::testing::FlatTextWriter w;
        w.AddTable("tiles", {"COLLECTION"});
        w.AddRow({"1"});
        return w.Text();
    }();
    // Each entry must make the whole load fail. Unlike a bad number in a tile row, which becomes
    // 0, the collection ID "1x" is not replaced by a default: it rejects the catalogue.
    const Case cases[] = {
        {"no database file", ""},
        {"not a database", "just some text"},
        {"no t_collections table", noCollections},
        {"empty t_collections table", catalogueWriter({}, sampleTiles()).Text()},
        {"nested collection with a broken ID",
         catalogueWriter({{"1", "0", "P", "P"}, {"10", "1", "C", "P"}, {"1x", "10", "Bad", "P"}}, sampleTiles()).Text()},
        {"parent numbers nested deeper than the bound", [] {
             std::vector<Collection> chain{{"1", "0", "P", "P"}};
             // Each row names the one before it as its parent, giving a single chain five levels
             // longer than the bound.
             for (int i = 2; i <= TTilesManager_DatabaseVersion1::kMaxNestingDepth + 5; ++i)
                 chain.push_back({std::to_string(i), std::to_string(i - 1), "C" + std::to_string(i), "P"});
             return catalogueWriter(chain, sampleTiles()).Text();
         }()},
        {"repeated numbers that would multiply the tree", [] {
             // Ten rows for each of seven levels: 10^7 nodes if every copy were filled.
             std::vector<Collection> rows;
             // Just 70 rows are written, so the row count is no reason to refuse them. The growth
             // comes from each of the ten nodes on one level receiving all ten rows of the next:
             // 10, 100, 1000 and so on.
             for (int level = 1; level <= 7; ++level)
                 for (int k = 0; k < 10; ++k)
                     rows.push_back({std::to_string(level), std::to_string(level - 1), "L", "P"});
             return catalogueWriter(rows, sampleTiles()).Text();
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file left from the previous case would be loaded in place of the absent one. The
        // folder is created again so that the first case meets an existing but empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (!c.bytes.empty()) writeFile(folder / "tiles.db", c.bytes);
        auto m = localManager();
        Reports reports;
        reports.attach(*m);
        EXPECT_FALSE(m->LoadDatabase());
        EXPECT_FALSE(m->HasTileTree());  // no partly built tree stays behind
        EXPECT_FALSE(m->LastError().empty());
        EXPECT_EQ(reports.events, (std::vector<std::string>{"start 77 0..1", "finish 76"}));
    }
}

TEST_F(TilesManagerTest, WithoutTheNamedFileTheFirstDbFileOfTheFolderIsLoaded) {
    // The file that should lose is written first, so creation order can't explain the result. The
    // winner also has an upper-case extension and is compressed, which shows that neither keeps a
    // file from being found.
    catalogueWriter(sampleCollections(), sampleTiles(), "second").WriteFile(folder / "b.db", false);
    catalogueWriter(sampleCollections(), sampleTiles(), "first").WriteFile(folder / "a.DB", true);
    writeFile(folder / "c.txt", "not a catalogue");
    auto m = localManager();
    m->databaseFileName = "missing.db";
    ASSERT_TRUE(m->LoadDatabase());
    EXPECT_EQ(m->GetTileTree()->GetRoot()->GetData()->name, "first");
}

TEST(TilesNumbers, FixedFormatReading) {
    using namespace tessavo::tiles;
    struct IntCase {
        const char* text;
        int32_t value;
    };
    // Surrounding blanks, one sign and leading zeros are accepted, but the whole text must then be
    // digits: "12a" gives 0, not 12. The largest 32-bit value is still read, and a larger number
    // gives 0 instead of wrapping.
    for (const IntCase& c : {IntCase{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"", 0}, {"12a", 0}, {"1.5", 0},
                             {"99999999999", 0}, {"+-3", 0}, {"007", 7}, {"4 2", 0}, {"2147483647", 2147483647}}) {
        EXPECT_EQ(ReadInteger(c.text), c.value) << c.text;
    }
    // Starting from 5 shows that a refused text leaves the output untouched. The strict form
    // reports failure by its result, where ReadInteger gives 0 for both "0" and nonsense.
    int32_t v = 5;
    EXPECT_FALSE(ReadStrictInteger("1x", v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(ReadStrictInteger("-1", v));
    EXPECT_EQ(v, -1);

    struct PriceCase {
        const char* text;
        float value;
    };
    // Comma and dot both work as the decimal mark, but not together: "1.234,5" gives 0. A minus is
    // accepted with a dot and not with a comma, so "-2.5" is read and "-2,5" gives 0.
    for (const PriceCase& c : {PriceCase{"12,50", 12.5f}, {"12.50", 12.5f}, {" 3 ", 3.0f}, {"abc", 0.0f},
                               {"", 0.0f}, {"-2.5", -2.5f}, {"-2,5", 0.0f}, {"1.234,5", 0.0f}, {"inf", 0.0f}, {"+-2", 0.0f}, {".5", 0.5f}, {"5.", 5.0f},
                               {",", 0.0f}, {"007,50", 7.5f}, {"1,5,0", 0.0f}, {"0.1", 0.1f}}) {
        EXPECT_FLOAT_EQ(ReadPrice(c.text), c.value) << c.text;
    }

    // A date without a time means the start of that day in local time.
    EXPECT_EQ(ReadCatalogueDate("2024-05-01"), QDate(2024, 5, 1).startOfDay());
    EXPECT_EQ(ReadCatalogueDate("2024-05-01T10:20:30"), QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30)));
    EXPECT_FALSE(ReadCatalogueDate("01.05.2024").isValid());
    EXPECT_FALSE(ReadCatalogueDate("").isValid());

    // Backslashes count as separators, so catalogue paths written with them still find their
    // files.
    EXPECT_EQ(SafeRelativePath("a\\b.jpg"), std::filesystem::path("a/b.jpg"));
    EXPECT_EQ(SafeRelativePath("x..y.jpg"), std::filesystem::path("x..y.jpg"));
    // An empty result means refusal. Any whole ".." component is enough, even in "a\..\b", which
    // would end inside the folder, while two dots within a name such as "x..y.jpg" are harmless.
    for (const char* bad : {"", "/etc/passwd", "\\abs", "../x", "a/../../x", "a\\..\\b", ".."})
        EXPECT_TRUE(SafeRelativePath(bad).empty()) << bad;
}

// ---------------------------------------------------------------- online parameters

class OnlineParametersTest : public ::testing::Test {
protected:
    // Members are initialised in this order, and both the cache setting and the expected folder
    // are built from dir, so dir has to stay first. The environment is set before m_ is
    // constructed.
    TempDir dir;
    ScopedEnv cache{"XDG_CACHE_HOME", (dir / "cache").string()};
    std::filesystem::path temp = dir / "cache" / "tessavo";
    TTilesManagerCustom3 m_;

    // Puts the file where the reader looks for a fetched one. [TILESDB] comes last, so the given
    // lines belong to it, and [MAIN] stands for a section that has to be passed over.
    void writeConfig(const std::string& tilesdb) {
        writeFile(temp / "config.php", "[MAIN]\r\nCOUNT=1\r\n[TILESDB]\r\n" + tilesdb);
    }
};

TEST_F(OnlineParametersTest, TilesDbSectionIsReadAndTheFileConsumed) {
    writeConfig(
        "NAME=Tiles online\r\nHOST=127.0.0.1:9\r\nREMOTEDATAPATH=/data/\r\nREMOTEPICTURESPATH=/pict/\r\n"
        "FILENAME=tiles.db.gz\r\nLOCALDIR= cat\\tiles \r\nOFFLINE=1\r\n");
    TTilesManagerCustom3 m;
    std::string error;
    // The host passed here does not end up in the parameters; the HOST line of the section does.
    ASSERT_TRUE(ReadOnlineBaseParameters(m, "host", "/config/", "config.php", &error)) << error;
    const auto& p = m.OnlineParameters();
    EXPECT_EQ(p.name, "Tiles online");
    EXPECT_EQ(p.host, "127.0.0.1:9");
    EXPECT_EQ(p.remoteDataPath, "/data/");
    EXPECT_EQ(p.remotePicturesPath, "/pict/");
    EXPECT_EQ(p.fileName, "tiles.db.gz");
    EXPECT_EQ(p.localFileName, "tiles.db.gz");
    EXPECT_TRUE(p.offline);
    // The blanks around LOCALDIR are trimmed and its backslash becomes a folder level, so "
    // cat\tiles " ends as cat/tiles below the cache folder.
    EXPECT_EQ(p.localFolder, temp / "cat" / "tiles" / "");
    EXPECT_EQ(m.baseFolder, p.localFolder);
    EXPECT_EQ(m.picturesFolder, temp / "cat" / "tiles" / "TILESPICT" / "");
    EXPECT_FALSE(std::filesystem::exists(temp / "config.php"));

    // Defaults: everything empty, online, the cache folder itself.
    writeConfig("");
    // A new manager is needed, because values left from the first read could hide a missing
    // default.
    TTilesManagerCustom3 d;
    ASSERT_TRUE(ReadOnlineBaseParameters(d, "", "", "config.php"));
    EXPECT_FALSE(d.OnlineParameters().offline);
    EXPECT_EQ(d.OnlineParameters().host, "");
    EXPECT_EQ(d.OnlineParameters().localFolder, temp / "");
}

TEST_F(OnlineParametersTest, MissingFileOrEscapingNamesAreRefused) {
    TTilesManagerCustom3 m;
    const auto before = m.baseFolder;
    std::string error;
    EXPECT_FALSE(ReadOnlineBaseParameters(m, "", "/config/", "config.php", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // FILENAME has to be a bare name. "sub/tiles.db" would stay inside the folder and is refused
    // all the same, as is a backslash.
    for (const char* bad : {"FILENAME=../tiles.db\r\n", "FILENAME=sub/tiles.db\r\n", "FILENAME=..\r\n",
                            "FILENAME=a\\b.db\r\n"}) {
        SCOPED_TRACE(bad);
        writeConfig(bad);
        EXPECT_FALSE(ReadOnlineBaseParameters(m, "", "/config/", "config.php", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(m.baseFolder, before);  // nothing changed
    }
    // A local folder never leads out of the cache folder.
    for (const char* dir : {"LOCALDIR=../../elsewhere\r\n", "LOCALDIR=/elsewhere\r\n", "LOCALDIR=C:\\elsewhere\r\n"}) {
        SCOPED_TRACE(dir);
        writeConfig(dir);
        ASSERT_TRUE(ReadOnlineBaseParameters(m, "", "/config/", "config.php", &error)) << error;
        // LOCALDIR is treated differently from FILENAME: the parts that lead out are dropped and
        // the read succeeds, so all three spellings end in the same folder. The loop variable
        // hides the fixture's dir, but temp was computed from the fixture's own.
        EXPECT_EQ(m.OnlineParameters().localFolder, temp / "elsewhere" / "");
    }
}

TEST_F(OnlineParametersTest, Custom3DownloadsUnlessOffline) {
    struct Call {
        std::string host, path;
        std::filesystem::path local;
    };
    std::vector<Call> calls;
    // The manager is never given this hook directly; it finds it through the shared setting. The
    // lambda holds a reference to calls, so it must not remain installed after the test ends.
    SetCatalogueDownloads({.DownloadFrom = [&](const std::string& host, const std::string& path,
                                                 const std::filesystem::path& local, TDownloadKind) {
        calls.push_back({host, path, local});
        // What the server would have sent.
        catalogueWriter(sampleCollections(), sampleTiles(), "Downloaded").WriteFile(local, true);
        return true;
    }});
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        // The online pass leaves a tiles.db behind, which the offline pass would load. Removing it
        // makes the offline load fail, as expected there.
        std::filesystem::remove_all(temp / "t");
        calls.clear();
        writeConfig(std::string("HOST=127.0.0.1:9\r\nREMOTEDATAPATH=/data/\r\nREMOTEPICTURESPATH=/pict/\r\n"
                                "FILENAME=tiles.db\r\nLOCALDIR=t\r\nOFFLINE=") +
                    (offline ? "1" : "0") + "\r\n");
        TTilesManagerCustom3 m;
        ASSERT_TRUE(ReadOnlineBaseParameters(m, "", "", "config.php"));
        Reports reports;
        reports.attach(m);
        const bool loaded = m.LoadDatabase();
        if (offline) {
            // Offline skips the download step completely: no call is made and its start message,
            // text 74, does not appear.
            EXPECT_TRUE(calls.empty());
            EXPECT_FALSE(loaded);  // nothing local yet
            EXPECT_EQ(reports.events, (std::vector<std::string>{"start 77 0..1", "finish 76"}));
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].host, "127.0.0.1:9");
            // The remote path is REMOTEDATAPATH followed directly by FILENAME, so the slash
            // between them comes from the setting.
            EXPECT_EQ(calls[0].path, "/data/tiles.db");
            EXPECT_EQ(calls[0].local.parent_path(), temp / "t");  // fetched beside the catalogue
            EXPECT_TRUE(std::filesystem::exists(temp / "t" / "tiles.db"));
            // The download goes to a different name than the catalogue, and only tiles.db remains
            // afterwards. A transfer that breaks off therefore can't damage the copy in use.
            EXPECT_FALSE(std::filesystem::exists(calls[0].local));
            EXPECT_EQ(m.DownloadError(), "");
            ASSERT_TRUE(loaded) << m.LastError();
            EXPECT_EQ(m.GetTileTree()->GetRoot()->GetData()->name, "Downloaded");
            // Download and load each report their own pair, one after the other: 74 and 75 for the
            // fetch, then 77 and 75 for reading the file.
            EXPECT_EQ(reports.events,
                      (std::vector<std::string>{"start 74 0..1", "finish 75", "start 77 0..1", "finish 75"}));
            const TTile* t = m.GetTileTree()->GetRoot()->Tiles().front().get();
            EXPECT_EQ(t->remoteHost, "127.0.0.1:9");
            EXPECT_EQ(t->remoteFolder, "/pict/");
            EXPECT_EQ(t->picturePath, temp / "t" / "TILESPICT" / "r" / "root.jpg");
        }
    }
    SetCatalogueDownloads({});
}

TEST_F(OnlineParametersTest, ABadOrFailedDownloadKeepsTheLocalCatalogue) {
    // Written once, before the loop. If one case damaged or replaced it, that case and the ones
    // after it would fail.
    catalogueWriter(sampleCollections(), sampleTiles(), "Old copy").WriteFile(temp / "t" / "tiles.db", true);
    struct Case {
        const char* what;
        std::string served;  // what lands in the file
        bool result;         // what the download reports
    };
    // A download that reports success is not enough. The second entry even has the right format
    // but no collections, so the fetched file must be shown to give a tree before it may replace
    // the old one.
    const Case cases[] = {
        {"error page with status 200", "<html><body>Service unavailable</body></html>", true},
        {"database without collections", tessavo::testing::FlatTextWriter().Text(), true},
        {"failed download", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCatalogueDownloads({.DownloadFrom =
            [&c](const std::string&, const std::string&, const std::filesystem::path& local, TDownloadKind) {
                if (c.result) writeFile(local, c.served);
                return c.result;
            }});
        writeConfig("HOST=127.0.0.1:9\r\nREMOTEDATAPATH=/data/\r\nFILENAME=tiles.db\r\nLOCALDIR=t\r\n");
        // m_ is used for all the cases, so each load also has to replace the tree and the state
        // left by the one before. Without an OFFLINE line the manager counts as online and tries
        // the download.
        ASSERT_TRUE(ReadOnlineBaseParameters(m_, "", "", "config.php"));
        ASSERT_TRUE(m_.LoadDatabase()) << m_.LastError();
        EXPECT_EQ(m_.GetTileTree()->GetRoot()->GetData()->name, "Old copy");
        // The two errors are separate: the load succeeds from the old copy, while DownloadError
        // still tells that the update failed.
        EXPECT_FALSE(m_.DownloadError().empty());
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(temp / "t")) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"tiles.db"});  // nothing else left behind
    }
    SetCatalogueDownloads({});
}
