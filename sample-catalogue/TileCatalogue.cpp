// The sample tile catalogue: four producers, twelve collections of 25 tiles
// each, their tag-format database and their scrambled pictures.
#include "sample-catalogue/Internal.h"
#include "sample-catalogue/Patterns.h"

#include "catalogue/TilePicture.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "platform/codepage/NoCase.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessavo::sample {

namespace {

// The target for each collection, not a cap: four colours in five sizes give 20 field tiles, and
// decors and borders fill up the remaining five. A collection whose field tiles alone reached 25
// or more would get no decors.
constexpr int kTilesPerCollection = 25;

struct Colourway {
    const char* name;
    QColor base;
    QColor accent;
    // Empty for materials without chips; BuildTiles then derives the single palette colour of a
    // decor from the accent.
    std::vector<QColor> palette;
};

struct Size {
    int w, h;    // millimetres
    // The tables below use 1, 2 and 4; type 3 is given by BuildTiles to decors and borders.
    int type;    // 1 floor, 2 wall, 3 decorative, 4 universal
};

struct Collection {
    // Must be spelt exactly as in Producers(): the two are matched by text when the parent id is
    // looked up.
    const char* producer;
    const char* name;
    // First part of the picture file name, used as it stands without AsciiFileName, so it must
    // already be in file name form. BuildTiles also tests it to pick out two collections that are
    // drawn differently.
    const char* slug;
    PatternKind kind;
    std::vector<Colourway> colours;
    std::vector<Size> sizes;
    double pricePerM2;           // of the first size; others scale a little with size
    double chipMm = 25.0;        // mosaics
    // Last in an aggregate filled by position, so a row that sets it must spell out chipMm too, as
    // the terrazzo row does with 25.0.
    bool commaPrices = false;    // this producer writes prices with a decimal comma
};

struct Producer {
    int id;
    const char* name;
};

const std::vector<Producer>& Producers()
{
    // These ids share the ID column of t_collections with the collections, which start at 101, so
    // they must stay below that.
    static const std::vector<Producer> p = {
        {1, "Ceramika Wisła"}, {2, "Terra Nova"}, {3, "Aqua Mosaic"}, {4, "Studio Glaze"}};
    return p;
}

const std::vector<Collection>& Collections()
{
    using K = PatternKind;
    // Built once, on the first call. The position in this list sets the collection id (101 +
    // index) and, through the running tile count, the tile ids, seeds and decor variants.
    // Appending a collection leaves the earlier ones as they are; inserting or moving one
    // renumbers the tiles after it and changes their patterns. Each entry needs at least one
    // colour and one size, since BuildTiles reads sizes[0] and takes a remainder by the number of
    // colours.
    static const std::vector<Collection> c = {
        {"Ceramika Wisła", "Carrara", "carrara", K::Marble,
         {{"Bianco", {244, 243, 239}, {128, 132, 140}, {}},
          {"Grigio", {206, 207, 205}, {92, 94, 98}, {}},
          {"Perla", {236, 230, 219}, {150, 138, 120}, {}},
          {"Ghiaccio", {232, 238, 242}, {110, 128, 140}, {}}},
         {{300, 600, 2}, {600, 600, 1}, {600, 1200, 4}, {300, 300, 1}, {450, 900, 4}}, 119.0},
        {"Ceramika Wisła", "Nero Marquina", "marquina", K::Marble,
         {{"Nero", {28, 28, 30}, {225, 225, 222}, {}},
          {"Antracite", {58, 60, 64}, {200, 200, 196}, {}},
          {"Blu Notte", {30, 38, 58}, {205, 210, 220}, {}},
          {"Verde", {24, 52, 42}, {210, 220, 210}, {}}},
         {{300, 600, 2}, {600, 600, 1}, {600, 1200, 4}, {300, 300, 1}, {200, 200, 4}}, 149.0},
        {"Ceramika Wisła", "Calacatta Oro", "calacatta", K::Marble,
         {{"Oro", {246, 243, 236}, {176, 140, 72}, {}},
          {"Bronzo", {238, 232, 222}, {140, 100, 60}, {}},
          {"Argento", {245, 245, 245}, {150, 150, 156}, {}},
          {"Crema", {240, 228, 205}, {170, 130, 80}, {}}},
         {{300, 600, 2}, {600, 600, 1}, {600, 1200, 4}, {450, 900, 4}, {250, 750, 2}}, 189.0},
        {"Terra Nova", "Rovere", "rovere", K::Wood,
         {{"Naturale", {196, 156, 108}, {128, 88, 52}, {}},
          {"Miele", {214, 170, 110}, {150, 100, 50}, {}},
          {"Grigio", {168, 160, 150}, {104, 96, 88}, {}},
          {"Sbiancato", {222, 208, 186}, {168, 148, 120}, {}}},
         {{200, 1200, 1}, {150, 900, 1}, {200, 600, 1}, {300, 1200, 4}, {150, 600, 1}}, 99.0},
        {"Terra Nova", "Noce", "noce", K::Wood,
         {{"Scuro", {110, 72, 44}, {58, 34, 20}, {}},
          {"Classico", {140, 96, 60}, {80, 50, 30}, {}},
          {"Wenge", {76, 56, 44}, {36, 26, 20}, {}},
          {"Ambra", {160, 104, 56}, {96, 56, 28}, {}}},
         {{200, 1200, 1}, {150, 900, 1}, {200, 600, 1}, {300, 1200, 4}, {100, 600, 1}}, 109.0},
        // Polish names, in the tile names and the picture addresses alike
        {"Terra Nova", "Źródło", "Źródło", K::Cotto,
         {{"Ceglany", {186, 92, 58}, {140, 60, 40}, {}},
          {"Słomkowy", {214, 168, 112}, {170, 120, 76}, {}},
          {"Różany", {196, 118, 100}, {130, 70, 58}, {}},
          {"Piaskowy", {220, 196, 160}, {180, 150, 110}, {}}},
         {{200, 200, 1}, {300, 300, 1}, {150, 300, 4}, {100, 200, 4}, {400, 400, 1}}, 79.0},
        {"Aqua Mosaic", "Laguna", "laguna", K::Mosaic,
         {{"Azzurro", {70, 140, 190}, {200, 200, 196}, {{60, 130, 185}, {90, 160, 205}, {40, 100, 160}, {140, 190, 220}}},
          {"Turchese", {40, 160, 160}, {205, 205, 200}, {{30, 150, 150}, {70, 180, 175}, {20, 120, 125}, {150, 210, 205}}},
          {"Blu", {30, 60, 130}, {190, 190, 190}, {{25, 55, 125}, {45, 80, 150}, {20, 40, 100}, {90, 120, 180}}},
          {"Bianco", {236, 238, 240}, {170, 170, 170}, {{240, 242, 244}, {225, 228, 232}, {210, 215, 220}}}},
         {{300, 300, 4}, {100, 100, 4}, {200, 200, 4}, {150, 150, 4}, {327, 305, 2}}, 210.0, 25.0, true},
        {"Aqua Mosaic", "Pixel", "pixel", K::Mosaic,
         {{"Mix Caldo", {200, 120, 80}, {215, 210, 200}, {{220, 120, 70}, {240, 190, 90}, {180, 80, 60}, {250, 230, 200}}},
          {"Mix Freddo", {90, 130, 170}, {210, 210, 210}, {{80, 130, 180}, {120, 180, 170}, {200, 210, 220}, {60, 80, 120}}},
          {"Mix Grigio", {140, 140, 140}, {220, 220, 220}, {{80, 80, 82}, {140, 140, 142}, {200, 200, 200}, {240, 240, 240}}},
          {"Mix Verde", {100, 150, 90}, {215, 215, 205}, {{90, 150, 80}, {150, 190, 110}, {40, 100, 60}, {200, 220, 170}}}},
         {{300, 300, 4}, {100, 100, 4}, {200, 200, 4}, {150, 150, 4}, {327, 305, 2}}, 230.0, 15.0, true},
        {"Aqua Mosaic", "Terrazzo Veneziano", "terrazzo", K::Terrazzo,
         {{"Bianco", {232, 230, 224}, {120, 120, 120}, {{60, 60, 60}, {170, 160, 150}, {200, 120, 90}, {240, 240, 235}}},
          {"Grigio", {168, 168, 166}, {60, 60, 60}, {{40, 40, 40}, {230, 230, 228}, {120, 118, 115}, {200, 160, 120}}},
          {"Rosa", {230, 200, 190}, {150, 90, 80}, {{190, 100, 90}, {250, 240, 235}, {120, 110, 105}, {220, 160, 140}}},
          {"Nero", {50, 50, 52}, {220, 220, 220}, {{230, 230, 230}, {140, 140, 140}, {200, 180, 150}, {90, 90, 90}}}},
         {{600, 600, 1}, {400, 400, 1}, {300, 600, 4}, {600, 1200, 1}, {200, 200, 4}}, 139.0, 25.0, true},
        {"Studio Glaze", "Pastel", "pastel", K::Glaze,
         {{"Menta", {178, 222, 200}, {120, 160, 140}, {}},
          {"Cipria", {236, 200, 196}, {180, 140, 136}, {}},
          {"Cielo", {186, 210, 232}, {120, 150, 180}, {}},
          {"Vaniglia", {244, 232, 196}, {190, 170, 130}, {}}},
         {{100, 100, 2}, {150, 150, 2}, {200, 200, 4}, {200, 250, 2}, {250, 400, 2}}, 69.0},
        {"Studio Glaze", "Metro", "metro", K::Glaze,
         {{"Bianco Lucido", {246, 246, 244}, {190, 190, 190}, {}},
          {"Nero Lucido", {30, 30, 32}, {90, 90, 90}, {}},
          {"Verde Bottiglia", {30, 90, 60}, {20, 60, 40}, {}},
          {"Grigio Perla", {190, 192, 194}, {140, 142, 144}, {}}},
         {{100, 200, 2}, {100, 300, 2}, {150, 300, 2}, {100, 100, 2}, {200, 400, 2}}, 59.0},
        {"Studio Glaze", "Ornamento", "ornamento", K::Glaze,
         {{"Blu", {236, 234, 226}, {40, 70, 130}, {{120, 150, 190}}},
          {"Nero", {238, 236, 230}, {35, 35, 35}, {{150, 150, 150}}},
          {"Terracotta", {240, 232, 218}, {170, 80, 50}, {{220, 170, 120}}},
          {"Oliva", {236, 232, 214}, {90, 100, 50}, {{180, 180, 120}}}},
         {{200, 200, 4}, {150, 150, 4}, {250, 250, 4}, {300, 300, 1}, {100, 100, 2}}, 129.0},
    };
    return c;
}

struct TileRow {
    int id;
    int collectionId;
    std::string name;
    std::string picture;
    int w, h, type, counting;
    // Finished text, with the decimal sign already chosen for the producer.
    std::string price;
    PatternSpec pattern;
};

// Lower case for ASCII letters only (UTF-8 bytes pass unchanged), blanks as "_".
std::string AsciiFileName(const std::string& utf8)
{
    // "Bianco Lucido" becomes "bianco_lucido", while "Różany" becomes "różany" with its Polish
    // letters untouched.
    std::string file = tessavo::platform::LowerAscii(utf8);
    std::replace(file.begin(), file.end(), ' ', '_');
    return file;
}

std::string SizeText(int w, int h)
{
    // Whole centimetres are written without a decimal part: 300 x 600 gives "30x60", 327 x 305
    // gives "32.7x30.5". The text goes into both the tile name and the file name.
    auto cm = [](int mm) { return mm % 10 ? Decimal(mm / 10.0, 1) : std::to_string(mm / 10); };
    return cm(w) + "x" + cm(h);
}

std::vector<TileRow> BuildTiles()
{
    std::vector<TileRow> rows;
    // Runs on across all collections, so tile ids are unique in the whole database and not just
    // within one collection.
    int id = 1;
    const auto& cols = Collections();
    for (std::size_t ci = 0; ci < cols.size(); ++ci) {
        const Collection& col = cols[ci];
        const int collectionId = 101 + static_cast<int>(ci);
        int made = 0;
        // Both passes below go through this helper, which keeps the id, the seed and the count in
        // step. It takes the pattern by value, so setting the seed leaves the caller's copy alone.
        auto add = [&](const std::string& name, const std::string& file, const Size& s, int counting, double price,
                       PatternSpec pattern) {
            std::string priceText = Decimal(price, 2);
            // Relies on Decimal having written a dot: replace() throws if find() comes back with
            // npos.
            if (col.commaPrices)
                priceText.replace(priceText.find('.'), 1, ",");
            // Set before id++ in the next statement, so the seed belongs to this tile's own id:
            // tile 1 gets 1031, tile 2 gets 1062. Tiles with otherwise equal patterns still differ
            // in their seed.
            pattern.seed = 1000u + static_cast<std::uint64_t>(id) * 31u;
            rows.push_back({id++, collectionId, name, file, s.w, s.h, s.type, counting, priceText, pattern});
            ++made;
        };
        // the field tiles: every colour in every size
        for (const Colourway& cw : col.colours)
            for (const Size& s : col.sizes) {
                PatternSpec pattern;
                pattern.kind = col.kind;
                pattern.base = cw.base;
                pattern.accent = cw.accent;
                pattern.palette = cw.palette;
                pattern.chipMm = col.chipMm;  // a small mosaic tile shows its real chips
                // Wrapped in std::string because comparing two char pointers would compare
                // addresses, not text.
                if (col.kind == PatternKind::Glaze && std::string(col.slug) == "metro")
                    pattern.bevelMm = 4.0;
                // Sizes of type 2 stay plain glaze, here the 100 x 100 tile; the other four carry
                // the ornament on a glaze ground.
                if (std::string(col.slug) == "ornamento" && s.type != 2) {
                    pattern.kind = PatternKind::Decor;
                    pattern.ground = PatternKind::Glaze;
                    // Size index plus colour index, 0 to 7 here. The pointer differences are valid
                    // only because both loops bind references to the vectors' own elements; loop
                    // variables held by value would break this.
                    pattern.variant = static_cast<int>(&s - col.sizes.data()) + static_cast<int>(&cw - col.colours.data());
                }
                const double area = s.w * s.h / 1e6;
                // The factor grows with the logarithm of the area: 300 x 600 is 0.18 square
                // metres, so log2(2) = 1 and the factor is 1.25, turning 119 into 148.75. At 600 x
                // 1200 it is log2(5), a factor of about 1.58 and a price of about 188.08.
                const double price = col.pricePerM2 * (1.0 + 0.25 * std::log2(1.0 + area / 0.18));
                const std::string file = std::string(col.slug) + "_" + AsciiFileName(cw.name) + "_" + SizeText(s.w, s.h);
                add(std::string(col.name) + " " + cw.name + " " + SizeText(s.w, s.h), file + ".jpg", s, 0, price, pattern);
            }
        // decors and borders, sold by the piece, worked in the collection's
        // material: decors in its first size, borders as horizontal strips as
        // long as its widest wall tile (20 to 60 cm)
        int borderLength = 200;
        // Goes by width alone, whatever the tile's type: widths of 200, 150 and 300 give 300, and
        // a list with nothing between 200 and 600 keeps the starting 200.
        for (const Size& s : col.sizes)
            if (s.w <= 600)
                borderLength = std::max(borderLength, s.w);
        // add() raises made, which ends the loop. With 20 field tiles d runs from 0 to 4: decor,
        // border, decor, border, decor.
        for (int d = 0; made < kTilesPerCollection; ++d) {
            // Wraps round, so with four colours the first and the fifth piece share a colour; the
            // number in the name and file name keeps them apart.
            const Colourway& cw = col.colours[d % col.colours.size()];
            const bool border = d % 2 == 1;
            const Size s = border ? Size{borderLength, 100, 3}
                                  : Size{col.sizes[0].w, col.sizes[0].h, 3};
            PatternSpec pattern;
            pattern.kind = border ? PatternKind::Border : PatternKind::Decor;
            pattern.ground = col.kind;
            pattern.base = cw.base;
            pattern.accent = cw.accent;
            pattern.chipMm = col.chipMm;
            if (col.kind == PatternKind::Mosaic || col.kind == PatternKind::Terrazzo)
                pattern.palette = cw.palette;  // the chips
            else
                pattern.palette = {cw.palette.empty() ? cw.accent.lighter(140) : cw.palette.front()};
            // Adding the collection's index starts each collection at a different variant, so the
            // same piece number does not repeat one variant everywhere.
            pattern.variant = d + static_cast<int>(ci);
            const std::string kind = border ? "Listello" : "Decor";
            std::string file = std::string(col.slug) + "_" + (border ? "listello_" : "decor_") + std::to_string(d + 1) + ".jpg";
            add(std::string(col.name) + " " + kind + " " + std::to_string(d + 1) + " " + cw.name, file, s, 1,
                border ? 24.0 + 3 * d : 39.0 + 4 * d, pattern);
        }
    }
    // Names need only be unique within a collection, hence the id in the key, but pictures must be
    // unique overall because they all go into one folder. A size listed twice in one collection
    // would be caught here.
    std::set<std::string> names, pictures;
    for (const TileRow& t : rows)
        if (!names.insert(std::to_string(t.collectionId) + "/" + t.name).second || !pictures.insert(t.picture).second)
            throw std::logic_error("sample tiles: duplicate tile " + t.name);
    return rows;
}

}  // namespace

void WriteTileCatalogue(TreeWriter& out, const Options& options, Summary& summary)
{
    // Comes first, so a duplicate throws before anything has been written.
    const std::vector<TileRow> tiles = BuildTiles();
    tessavo::testing::FlatTextWriter db;
    db.SetDate("2026-01-15");
    // The values of each AddRow follow the column order of the AddTable above it; changing one
    // means changing the other.
    db.AddTable("base_info", {"BASE_NAME", "LAST_CHANGES"});
    db.AddRow({"Sample tiles", "2026-01-15 12:00"});
    db.AddTable("t_collections", {"ID", "PARENTID", "NAME", "PRODUCER"});
    for (const Producer& p : Producers())
        db.AddRow({std::to_string(p.id), "0", Ansi(p.name), Ansi(p.name)});
    const auto& cols = Collections();
    for (std::size_t ci = 0; ci < cols.size(); ++ci) {
        // Producers are the top rows with parent 0. A collection whose producer matches none would
        // keep 0 and stand among them.
        int parent = 0;
        for (const Producer& p : Producers())
            if (std::string(p.name) == cols[ci].producer)
                parent = p.id;
        // The same 101 + index as in BuildTiles, which the COLLECTION column of the tiles refers
        // to; the two must change together.
        db.AddRow({std::to_string(101 + ci), std::to_string(parent), Ansi(cols[ci].name), Ansi(cols[ci].producer)});
    }
    db.AddTable("tiles", {"ID", "COLLECTION", "NAME", "PICTURE", "X", "Y", "PRICE", "TYPE", "COUNTING_METHOD"});
    // COUNTING_METHOD is 0 for field tiles, whose price comes from the rate per square metre, and
    // 1 for decors and borders sold by the piece.
    for (const TileRow& t : tiles)
        db.AddRow({std::to_string(t.id), std::to_string(t.collectionId), Ansi(t.name), Ansi(t.picture), std::to_string(t.w),
                   std::to_string(t.h), t.price, std::to_string(t.type), std::to_string(t.counting)});
    out.Write(std::string("tiles/") + kTilesFile, tessavo::testing::FlatTextWriter::Gzip(db.Text()));

    // Each call reads just its own tile from a constant list and writes a path that the duplicate
    // check has proved unique, so the order of the calls does not matter. The writer is the one
    // object they share and change.
    ParallelFor(static_cast<int>(tiles.size()), options.threads, [&](int i) {
        const TileRow& t = tiles[static_cast<std::size_t>(i)];
        const QImage img = DrawTile(t.pattern, t.w, t.h, TilePixelDensity(t.w, t.h));
        // Scrambling works on the finished JPEG bytes, so it has to come after encoding. The path
        // uses the UTF-8 name, whereas the PICTURE column holds it passed through Ansi.
        out.Write(std::string("tiles/pictures/") + t.picture, tessavo::tilepicture::ScrambleJpeg(Jpeg(img, 86)));
    });

    // Counted from the lists themselves, so the note below follows when a producer or collection
    // is added.
    summary.producers = static_cast<int>(Producers().size());
    summary.collections = static_cast<int>(cols.size());
    summary.tiles = static_cast<int>(tiles.size());
    summary.notes.push_back("tiles: " + std::to_string(summary.producers) + " producers, " +
                            std::to_string(summary.collections) + " collections, " + std::to_string(summary.tiles) +
                            " tiles with scrambled pictures");
}

}  // namespace tessavo::sample
