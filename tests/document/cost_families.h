#pragma once
// Legal files whose reading or opening once cost a product of their sizes:
// project files within the project reader's limits (decorative tiles on one
// wall zone, doors among long slanted walls, many doors in one wall, large
// elements), an element database whose first row is wide and one of many
// elements with ids of their own. The cost families bench opens them in the
// document, the window bench in the real program, and the document tests
// check smaller ones of the same kinds.
// Header only.
//
// The project files name the catalogue they are opened with (CostCatalogue):
// its database id, a door, a large element and two tiles; SampleCatalogue()
// gives the names of the sample catalogue's, and the caller fills in its
// database id (a checksum of the database file) and the tiles' sizes, which
// decide how many cells the wall zone of the tiles family has.
//
//   costfamilies::CostCatalogue names = costfamilies::SampleCatalogue();
//   names.databaseId = doc.Model().ElementBase()->GetDatabaseId();
//   std::string file = costfamilies::OpeningsInOneWall(names, 1000);

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/document/project_file_bytes.h"
#include "tests/walls/plan_families.h"

namespace costfamilies {

struct CostElement {
    std::int32_t id = 0;
    std::string name;
    std::string code;  // its synchronisation code
};

struct CostCatalogue {
    std::int32_t databaseId = 0;
    CostElement door;    // set into walls (order kind 3)
    CostElement large;   // stands on the floor
    CostElement lamp;    // hangs from the ceiling, with a light point
    std::string zoneTile;    // laid on the wall zone
    std::string insertTile;  // put into its cells
    int cellWidth = 0;       // mm, the zone tile's size (its grid's cells)
    int cellHeight = 0;
};

// The sample catalogue's door and bath; its tiles' names and sizes are the
// caller's to fill in, as is the database id.
inline CostCatalogue SampleCatalogue()
{
    CostCatalogue c;
    c.door = {23, "Door Porta 80", "10023"};
    c.large = {1, "Bath Lina 170", "10001"};
    c.lamp = {32, "Ceiling lamp Disco 40", "10032"};
    return c;
}

// The project reader's limits the families reach (document/ProjectFile.h):
// 10,000 elements, 100,000 entries of each tiles list, elements of 10 m,
// 500 walls (walls/WallsBlock.h).
inline constexpr int kElementsLimit = 10'000;
inline constexpr int kEntriesLimit = 100'000;
inline constexpr float kLargestElement = 10'000.0f;
inline constexpr int kWallsLimit = 500;

// A wall element record: its plan position from wall millimetres (the file's
// plan frame is scale 1 and offset 0, so a plan unit is a millimetre less
// the 150 the plan keeps around the room).
inline projectbytes::Element Placed(const CostElement& e, double x, double y, float angle, float sx, float sy,
                                    float sz, float elevation = 0.0f)
{
    projectbytes::Element r(e.id, e.name, e.code, static_cast<float>(x - 150.0), static_cast<float>(y - 150.0));
    r.angle = angle;
    r.size[0] = sx;
    r.size[1] = sy;
    r.size[2] = sz;
    r.elevation = elevation;
    r.colours = false;
    return r;
}

inline std::string Project(const CostCatalogue& c, const std::string& wallsBlock,
                           const std::vector<projectbytes::Element>& elements, const std::string& tiles = {})
{
    using namespace projectbytes;
    return Header(105, c.databaseId) + Str("WALLS_DATA") + wallsBlock + Elements(105, elements) + Reflection(0.89f) +
           (tiles.empty() ? std::string() : TilesSection(tiles));
}

// The angle an element set into a wall from a to b takes (its footprint's
// width along the wall).
inline float AlongWall(const Point3& a, const Point3& b)
{
    const double degrees = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi;
    return static_cast<float>(std::fmod(360.0 - degrees, 360.0));
}

// A point `t` of the way along the wall a-b, in the middle of its thickness
// (walls lie to the right of their direction).
inline Point3 InWall(const Point3& a, const Point3& b, double t, double thickness)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    return planfamilies::P(a.x + t * dx + dy / length * thickness / 2, a.y + t * dy - dx / length * thickness / 2);
}

// `inserts` decorative tiles in as many cells of one wall zone: one wall
// whose lower zone has the zone tile laid and a cell for each of them (at
// most 1,000 cells along the wall, as many rows as that needs). Each is the
// insert tile, or the tile `tileOf(i)` names.
inline std::string InsertedTiles(const CostCatalogue& c, int inserts,
                                 const std::function<std::string(int)>& tileOf = {})
{
    using namespace projectbytes;
    const int columns = std::min(inserts, 1000), rows = (inserts + columns - 1) / columns;
    const double length = (columns + 1.0) * c.cellWidth;
    Wall w(-length / 2, 0, length / 2, 0);
    w.lower = static_cast<float>((rows + 1.0) * c.cellHeight);
    w.decor = 0.0f;
    w.height = w.lower;
    std::vector<Inserted> cells;
    cells.reserve(static_cast<std::size_t>(inserts));
    for (int i = 0; i < inserts; ++i)
        cells.emplace_back(0, "SCIANA_PLYTKI", i / columns, i % columns, tileOf ? tileOf(i) : c.insertTile);
    const std::string tiles =
        WallTilesPart({WallTiles(0, {Zone("SCIANA_PLYTKI", c.zoneTile)})}) + InsertedTiles(cells);
    return Project(c, Walls(105, {w}), {}, tiles);
}

// `doors` doors spread over `walls` parallel 45-degree walls across the
// plan (780 mm apart, as the editor's range allows 500 of them), each set
// into its wall; `size` (mm) gives them that width and depth (0: the
// catalogue door's 880 x 150).
inline std::string DoorsAmongSlantedWalls(const CostCatalogue& c, int doors, int walls, float size = 0.0f)
{
    planfamilies::Family f{"", "", planfamilies::Diagonals(walls, 780), 100};
    const float width = size > 0 ? size : 880.0f, depth = size > 0 ? size : 150.0f;
    const int perWall = (doors + walls - 1) / walls;
    std::vector<projectbytes::Element> elements;
    elements.reserve(static_cast<std::size_t>(doors));
    for (int i = 0; i < doors; ++i) {
        const planfamilies::Line& l = f.lines[static_cast<std::size_t>(i % walls)];
        const Point3 at = InWall(l.start, l.end, (i / walls + 0.5) / perWall, f.thickness);
        elements.push_back(Placed(c.door, at.x, at.y, AlongWall(l.start, l.end), width, depth, 2070.0f));
    }
    return Project(c, planfamilies::Block(f), elements);
}

// `doors` doors side by side in one straight wall, 1 m apart (the wall as
// long as they need, up to the plan's 400 m, then two to a metre).
inline std::string OpeningsInOneWall(const CostCatalogue& c, int doors, float size = 0.0f)
{
    const double length = std::min(390'000.0, 1000.0 * (doors + 1));
    const Point3 a = planfamilies::P(-length / 2, 0), b = planfamilies::P(length / 2, 0);
    planfamilies::Family f{"", "", {{a, b}}, 150};
    std::vector<projectbytes::Element> elements;
    elements.reserve(static_cast<std::size_t>(doors));
    for (int i = 0; i < doors; ++i) {
        const Point3 at = InWall(a, b, (i + 0.5) / doors, f.thickness);
        elements.push_back(Placed(c.door, at.x, at.y, AlongWall(a, b), size > 0 ? size : 800.0f,
                                  size > 0 ? size : 150.0f, 2070.0f));
    }
    return Project(c, planfamilies::Block(f), elements);
}

// `count` elements of 10 x 10 m turned by 30 degrees, standing in one room
// of 100 x 100 m (overlapping one another, as nothing stops a file).
inline std::string LargeElements(const CostCatalogue& c, int count)
{
    planfamilies::Family f{"", "", planfamilies::Closed({planfamilies::P(0, 0), planfamilies::P(100'000, 0),
                                                         planfamilies::P(100'000, 100'000),
                                                         planfamilies::P(0, 100'000)}),
                           150};
    std::vector<projectbytes::Element> elements;
    elements.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = 10'000 + 80'000.0 * ((i * 37) % 101) / 100.0, y = 10'000 + 80'000.0 * ((i * 53) % 97) / 96.0;
        elements.push_back(Placed(c.large, x, y, 30.0f, kLargestElement, kLargestElement, 850.0f));
    }
    return Project(c, planfamilies::Block(f), elements);
}

// `entries` floor textures in the file of `rooms` square rooms of 2 x 2 m
// (a floor zone each, in rows of ten; 125 are the 500 walls a file may hold): first zones the rooms do not have,
// each named once, then the rooms' own zones last, so that each of those is
// found only after all the others. Their textures are ones the catalogue
// does not know.
inline std::string FloorTextureEntries(const CostCatalogue& c, int entries, int rooms = 125)
{
    using namespace projectbytes;
    std::vector<Wall> walls;
    for (int r = 0; r < rooms; ++r) {
        const double x = (r % 10) * 3000.0, y = (r / 10) * 3000.0;
        walls.emplace_back(x, y, x + 2000, y);
        walls.emplace_back(x + 2000, y, x + 2000, y + 2000);
        walls.emplace_back(x + 2000, y + 2000, x, y + 2000);
        walls.emplace_back(x, y + 2000, x, y);
    }
    std::vector<FloorTexture> textures;
    textures.reserve(static_cast<std::size_t>(entries));
    const int own = std::min(rooms, entries);
    for (int i = 0; i < entries; ++i) {
        const int zone = i < entries - own ? rooms + i : i - (entries - own);
        textures.emplace_back("PODLOGA" + std::to_string(zone), "floor/texture" + std::to_string(i) + ".jpg", 45,
                              300, 300);
    }
    return Header(105, c.databaseId) + Str("WALLS_DATA") + Walls(105, walls) + Elements(105, {}) +
           FloorTextures(textures) + Reflection(0.89f);
}

// A large room for the lighting view: `count` baths in rows on its floor
// (each casts shadows) under `lamps` ceiling lamps (each a light of the
// photo with a shadow map of its own), spread over it in two rows.
inline std::string LitRoom(const CostCatalogue& c, int count, int lamps)
{
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count / 2.0)))), rows = (count + columns - 1) / columns;
    const double width = columns * 1900.0 + 1000, depth = rows * 950.0 + 1000;
    planfamilies::Family f{"", "",
                           planfamilies::Closed({planfamilies::P(0, 0), planfamilies::P(width, 0),
                                                 planfamilies::P(width, depth), planfamilies::P(0, depth)}),
                           150};
    std::vector<projectbytes::Element> elements;
    elements.reserve(static_cast<std::size_t>(count + lamps));
    for (int i = 0; i < count; ++i)
        elements.push_back(
            Placed(c.large, 500 + 1900.0 * (i % columns), 500 + 950.0 * (i / columns), 0.0f, 1700.0f, 750.0f, 560.0f));
    const int perRow = (lamps + 1) / 2;
    for (int i = 0; i < lamps; ++i) {
        const double x = width * (i % perRow + 0.5) / perRow, y = depth * (i / perRow + 0.5) / 2;
        elements.push_back(Placed(c.lamp, x - 200, y - 200, 0.0f, 400.0f, 400.0f, 100.0f, 2400.0f));
    }
    return Project(c, planfamilies::Block(f), elements);
}

// An element table whose first row has `columns` cells before the table's
// own (which are last, so that every look-up of a field by its name passes
// them all), followed by `rows` rows of a single cell: the first row of
// `text`'s ELEMENTY table widened, the rows added after its last row. The
// other tables are left as they are. Empty when `text` has no such table.
inline std::string WidenElementTable(const std::string& text, int columns, int rows)
{
    const std::size_t table = text.find("<TABLE name=\"ELEMENTY\">");
    const std::size_t firstRow = table == std::string::npos ? table : text.find("<TR>", table);
    const std::size_t end = firstRow == std::string::npos ? firstRow : text.find("</TABLE>", firstRow);
    if (end == std::string::npos)
        return {};
    std::string cells;
    cells.reserve(static_cast<std::size_t>(columns) * 24);
    for (int i = 0; i < columns; ++i)
        cells += "<TD name=\"X" + std::to_string(i) + "\"></TD>";
    std::string more;
    more.reserve(static_cast<std::size_t>(rows) * 32);
    for (int i = 0; i < rows; ++i)
        more += "<TR><TD name=\"X0\">" + std::to_string(i) + "</TD></TR>\n";
    std::string out = text;
    out.insert(end, more);
    out.insert(firstRow + 4, cells);
    return out;
}

// The rows of `table` in `text` (each from "<TR>" to its "</TR>"), and where
// the table's rows begin and end; false when it has none.
inline bool TableRows(const std::string& text, const std::string& table, std::vector<std::string>& rows,
                      std::size_t& begin, std::size_t& end)
{
    const std::size_t at = text.find("<TABLE name=\"" + table + "\">");
    if (at == std::string::npos)
        return false;
    begin = text.find('>', at) + 1;
    end = text.find("</TABLE>", begin);
    if (end == std::string::npos)
        return false;
    rows.clear();
    for (std::size_t r = text.find("<TR>", begin); r != std::string::npos && r < end; r = text.find("<TR>", r + 4)) {
        const std::size_t close = text.find("</TR>", r);
        if (close == std::string::npos || close > end)
            return false;
        rows.push_back(text.substr(r, close + 5 - r));
    }
    return !rows.empty();
}

// The value of the cell `name` in `row` set to `value`; the row as it was
// when it has no such cell.
inline std::string WithCell(std::string row, const std::string& name, const std::string& value)
{
    const std::string open = "<TD name=\"" + name + "\">";
    const std::size_t at = row.find(open);
    if (at == std::string::npos)
        return row;
    const std::size_t from = at + open.size();
    const std::size_t to = row.find("</TD>", from);
    return to == std::string::npos ? row : row.replace(from, to - from, value);
}

// A database of `elements` elements, each with an id of its own that is not
// its place in the list, a layer of two textures and a colour scheme of its
// own: the element, texture, layer and scheme tables of `text` (the sample's)
// made of `elements` rows each, modelled on its own rows. Empty when `text`
// lacks one of them.
inline std::string ElementsWithIdsOfTheirOwn(const std::string& text, int elements)
{
    std::string out = text;
    // Each table replaced in turn, from the last in the text to the first, so
    // that the places found stay right.
    struct Table {
        const char* name;
        std::vector<std::string> rows;
        std::size_t begin = 0, end = 0;
    };
    std::vector<Table> tables = {{"ELEMENTY", {}}, {"TEKSTURY", {}}, {"WARSTWY_N", {}}, {"KOLORYSTYKI", {}}};
    for (Table& t : tables)
        if (!TableRows(out, t.name, t.rows, t.begin, t.end))
            return {};
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.begin > b.begin; });
    for (const Table& t : tables) {
        const std::string name = t.name;
        std::string made = "\n";
        made.reserve(static_cast<std::size_t>(elements) * (t.rows[0].size() + 16));
        for (int i = 0; i < elements; ++i) {
            const std::string& model = t.rows[static_cast<std::size_t>(i) % t.rows.size()];
            const std::string n = std::to_string(i);
            std::string row;
            if (name == "ELEMENTY") {
                row = WithCell(model, "ID", std::to_string(100'000 + i));
                row = WithCell(row, "NAME", "Element " + n);
                row = WithCell(row, "KOD_SYNCHRONIZACJI", std::to_string(900'000 + i));
                row = WithCell(row, "KOLORYSTYKI", std::to_string(300'000 + i) + ";");
            } else if (name == "TEKSTURY") {
                row = WithCell(model, "ID", std::to_string(500'000 + i));
            } else if (name == "WARSTWY_N") {
                row = "<TR>\n<TD name=\"LayerName\">L</TD>\n<TD name=\"ObjectID\">" + std::to_string(100'000 + i) +
                      "</TD>\n<TD name=\"TextureID\">" + std::to_string(500'000 + (i * 7) % elements) + ";" +
                      std::to_string(500'000 + (i * 13) % elements) + ";</TD>\n</TR>";
            } else {
                row = WithCell(model, "KOLORYSTYKA_ID", std::to_string(300'000 + i));
            }
            made += row;
            made += '\n';
        }
        out.replace(t.begin, t.end - t.begin, made);
    }
    return out;
}

}  // namespace costfamilies
