// The sample element catalogue: groups, elements with their models, previews,
// plan symbols and layer-texture files, textures and materials, layer links of
// the floor and the walls, colour schemes; written as a tag-format database
// and as a dataset package over one shared set of files.
#include "sample-catalogue/Internal.h"
#include "sample-catalogue/Models.h"
#include "sample-catalogue/RoomPreview.h"
#include "sample-catalogue/Patterns.h"
#include "sample-catalogue/Solids.h"

#include "catalogue/testing/FlatTextWriter.h"
#include "catalogue/testing/ZipArchiveWriter.h"
#include "platform/dataset/Dataset.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessavo::sample {

namespace {

using tessavo::platform::Dataset;
using tessavo::platform::FieldType;
using tessavo::platform::FieldValue;

// ---- textures and materials ------------------------------------------------

struct Texture {
    // Elements, pairs and room schemes refer to a texture by this number, and it also seeds the
    // swatch picture and forms the synchronisation code. Zero is not used as an id, because Dress
    // takes 0 to mean that nothing has been chosen yet.
    int id;
    const char* name;   // UTF-8; "_" reads as a blank
    const char* path;   // file name without ".jpg" below kolory/ (UTF-8; the databases hold it in the code page)
    PatternKind kind;
    QColor base, accent;
    // Previews scale a picture by w alone, on models and on room surfaces alike; h goes to the two
    // databases. Every row has w equal to h, so a texture that is not square would be the first
    // whose previews ignore one of its sizes.
    int w, h;           // size of one picture on the surface, mm
    const char* group;  // empty: the reader's naming rule decides
    // Zero is written to the package as an empty field instead of a group number. Any other value
    // has to be an id of MaterialGroups(), with group holding that same group's name, because the
    // tag-format database stores the name and the package stores the number.
    int groupId;        // material group in the package
    // SurfaceOf passes this on for room pictures. Dress does not read it, so a model preview
    // wearing the same texture gets the swatch and its width but no tile flag.
    bool tiled = false; // laid as tiles of w x h: previews draw the grout
};

// The master table of textures. A row added here gets its picture files and its database rows
// without further code, but the room or an element can take it only once its id is also put in a
// layer list, a pair or the floor and wall lists.
const std::vector<Texture>& Textures()
{
    using K = PatternKind;
    // Built once, on the first call, and then shared, so the references and the pointers from
    // TextureById stay valid for the rest of the run.
    static const std::vector<Texture> t = {
        {1, "Biały_połysk", "bialy_polysk", K::Glaze, {250, 250, 250}, {215, 215, 215}, 400, 400, "Kolory", 1},
        {2, "Chrom", "chrom", K::Glaze, {205, 210, 216}, {110, 115, 122}, 400, 400, "Metal", 2},
        {3, "Dąb_naturalny", "dab_naturalny", K::Wood, {200, 160, 112}, {128, 88, 50}, 600, 600, "Drewno", 3},
        {4, "Orzech", "orzech", K::Wood, {132, 88, 54}, {70, 44, 26}, 600, 600, "Drewno", 3},
        {5, "Wenge", "wenge", K::Wood, {82, 62, 48}, {38, 28, 22}, 600, 600, "Drewno", 3},
        {6, "Antracyt_mat", "antracyt_mat", K::Glaze, {72, 74, 78}, {50, 52, 56}, 400, 400, "Kolory", 1},
        {7, "Beton", "beton", K::Cotto, {166, 166, 162}, {120, 120, 118}, 800, 800, "Kamień", 4},
        {8, "Marmur_biały", "marmur_biały", K::Marble, {242, 242, 238}, {130, 134, 140}, 800, 800, "Kamień", 4},
        {9, "Szary_mat", "szary_mat", K::Glaze, {152, 152, 152}, {120, 120, 120}, 400, 400, "Kolory", 1},
        {10, "Szkło_satyna", "szklo_satyna", K::Glaze, {222, 236, 236}, {190, 210, 210}, 400, 400, "Szkło", 5},
        {11, "Ściana_biała", "sciana_biala", K::Glaze, {244, 242, 236}, {225, 222, 215}, 1000, 1000, "", 0},
        {12, "Ściana_szałwia", "Ściana_szałwia", K::Glaze, {170, 186, 160}, {140, 156, 130}, 1000, 1000, "", 0},
        {13, "Płytka_biała", "plytka_biala", K::Glaze, {238, 238, 234}, {200, 200, 196}, 300, 300, "", 0, true},
        {14, "Płytka_szara", "płytka_szara", K::Marble, {190, 190, 188}, {100, 100, 104}, 600, 600, "", 0, true},
        {15, "Płytka_ścienna_biała", "płytka_ścienna_biała", K::Glaze, {246, 246, 243}, {214, 214, 210}, 250, 250, "",
         0, true},
        {16, "Płytka_ścienna_szałwia", "płytka_ścienna_szałwia", K::Glaze, {160, 182, 152}, {120, 140, 112}, 250, 250,
         "", 0, true},
        {17, "Mozaika_listwa", "mozaika_listwa", K::Mosaic, {70, 120, 150}, {214, 214, 208}, 300, 300, "", 0},
    };
    return t;
}

// Ids and names must agree with groupId and group in Textures(). Row 3 there, for example, says
// "Drewno" and 3, and this table has to give 3 the same name, or the two databases would sort the
// material differently.
const std::vector<std::pair<int, const char*>>& MaterialGroups()
{
    static const std::vector<std::pair<int, const char*>> g = {
        {1, "Kolory"}, {2, "Metal"}, {3, "Drewno"}, {4, "Kamień"}, {5, "Szkło"}};
    return g;
}

// ---- groups ------------------------------------------------------------------

struct Group {
    // A parent of 0 marks a top-level group. Group 12 has parent 6, so the cupboards appear
    // beneath the furniture. The id also names the group's preview archive, so group 12 is served
    // as "12.zip".
    int id, parent;
    const char* name;
};

const std::vector<Group>& Groups()
{
    static const std::vector<Group> g = {
        {1, 0, "Baths"},     {2, 0, "Showers"}, {3, 0, "Washbasins"}, {4, 0, "WCs"},
        {5, 0, "Bidets"},    {6, 0, "Furniture"}, {7, 0, "Doors"},    {8, 0, "Windows"},
        {9, 0, "Mirrors"},   {10, 0, "Lamps"},  {11, 0, "Radiators"}, {12, 6, "Cupboards"},
    };
    return g;
}

// ---- elements ----------------------------------------------------------------

struct LayerTextures {
    // Compared exactly with the part names of the built model, so a spelling that differs from the
    // one used by the model builder silently leaves the part to the "*" entry or without a
    // texture. "*" stands for the parts that no other entry names.
    const char* layer;
    std::vector<int> textures;  // the first one is the default
};

// One row drives everything written for an element: model, preview, plan symbol, layer-texture
// file, and its records in both databases. The rows are aggregates filled by position, so a new
// field belongs at the end with a default value, as shownOn has, or each existing row must be
// edited.
struct ElementDef {
    // Must be unique and must stay clear of 900, which the package gives to the room's own record.
    // The codes are derived from it: element 14 gets 10014 as synchronisation code and "P-1014" as
    // producer code. An odd id also means that the model file is compressed.
    int id;
    int group;
    const char* name;
    const char* producer;
    // Must be unique, since the model, the layer-texture file, the preview and the plan symbol are
    // all stored under this name and a repeated one would address the same files. It may hold
    // Polish letters: the files are named in UTF-8, while the databases and archive entries get
    // the code page form.
    const char* file;         // model and preview name without extension
    double insertion;         // mm above the floor
    int order;                // ORDER column: 2 for elements set into walls
    double price;
    // Zero is a real type, used by the base cupboards, which is why absence is -1 and the tests
    // below are for >= 0. A negative value is written as an empty cell in the tag format and as an
    // empty field in the package.
    int cupboardType;         // -1: none
    // Display text, copied as it stands. The numeric dimensions in the databases are measured on
    // the built model, so the two may differ: the door labelled 80x207 is built with 880 and 2070.
    const char* sizeText;
    const char* description;
    const char* colourText;
    // Called several times for one element: for its files, for its bounds in each database and
    // perhaps for a scheme preview, in part from ParallelFor. It therefore has to return the same
    // model each time and must not rely on shared changing state.
    std::function<Model()> build;
    std::vector<LayerTextures> layers;
    // Ids from Schemes(). Order among the elements matters as well, because the first element that
    // lists a scheme is the one shown in that scheme's preview.
    std::vector<int> schemes;  // colour schemes (in both databases)
    // What its previews show, when not its model alone (a side decor on the
    // side of a cupboard).
    std::function<Model()> shownOn = {};
};

// The master table of elements. Its order decides the order of database rows and archive entries,
// and which element represents a colour scheme. The lambdas capture nothing, so they can be stored
// in the static table and called at any later time.
const std::vector<ElementDef>& Elements()
{
    // The exact name wins over "*" whatever the order of the entries, because Dress makes a
    // separate pass for each. A part named BATERIA therefore gets texture 2, and the other
    // sanitary parts get texture 1.
    const std::vector<LayerTextures> sanitary = {{"*", {1}}, {"BATERIA", {2}}};
    // Position in each list matters: the first id is the default, so an undressed choice gives oak
    // fronts (3), a white body (1), an anthracite worktop (6) and chrome handles (2). The
    // materials that schemes 1 to 3 put on these layers are all contained in the lists.
    const std::vector<LayerTextures> cupboard = {{"FRONT", {3, 4, 5, 1, 6}}, {"KORPUS", {1, 6, 9}},
                                                 {"BLAT", {6, 8, 7, 3}}, {"UCHWYT", {2}}};
    static const std::vector<ElementDef> e = {
        {1, 1, "Bath Lina 170", "Aquaform", "bath_lina_170", 0, 0, 1899, -1, "170x75", "acrylic bath", "white",
         [] { return Bath(1700, 750); }, sanitary, {}},
        {2, 1, "Bath Lina 160", "Aquaform", "bath_lina_160", 0, 0, 1699, -1, "160x70", "acrylic bath", "white",
         [] { return Bath(1600, 700); }, sanitary, {}},
        {3, 1, "Bath Ovale 175 freestanding", "Aquaform", "bath_ovale_175", 0, 0, 4999, -1, "175x80",
         "freestanding oval bath on feet", "white", [] { return OvalBath(1750, 800); }, sanitary, {}},
        {4, 2, "Shower tray Piatto 90", "Aquaform", "tray_piatto_90", 0, 0, 649, -1, "90x90", "stone resin tray",
         "white", [] { return ShowerTray(900, 900); }, sanitary, {}},
        {5, 2, "Shower cabin Vetro 90", "Aquaform", "cabin_vetro_90", 0, 0, 2899, -1, "90x90x210",
         "8 mm safety glass", "chrome", [] { return ShowerCabin(900, 900); },
         {{"SZYBA", {10}}, {"RAMA", {2}}, {"*", {1}}}, {}},
        {6, 2, "Walk-in screen Aria 120", "Aquaform", "walkin_aria_120", 0, 0, 1999, -1, "120x200",
         "8 mm safety glass", "chrome", [] { return WalkInScreen(1200); }, {{"SZYBA", {10}}, {"RAMA", {2}}}, {}},
        {7, 3, "Washbasin Ovo 60", "Ceramika Polna", "basin_ovo_60", 820, 0, 549, -1, "60x45", "wall washbasin",
         "white", [] { return WallBasin(600, 450, 160); }, sanitary, {}},
        {8, 3, "Washbasin Quadro 80", "Ceramika Polna", "basin_quadro_80", 820, 0, 799, -1, "80x46",
         "furniture washbasin", "white", [] { return FurnitureBasin(800, 460, 170); }, sanitary, {}},
        {9, 3, "Countertop basin Mini 50", "Ceramika Polna", "basin_mini_50", 890, 0, 459, -1, "50x38",
         "countertop basin for the Linea worktop, tall mixer", "white", [] { return CountertopBasin(500, 380, 140); }, sanitary, {}},
        {10, 4, "WC Compact Solo", "Ceramika Polna", "wc_compact_solo", 0, 0, 899, -1, "36x65", "close-coupled WC",
         "white", [] { return FloorWC(); }, sanitary, {}},
        {11, 4, "WC Wall-hung Levo", "Ceramika Polna", "wc_levo", 40, 0, 1099, -1, "36x53", "rimless, soft-close seat",
         "white", [] { return WallHungWC(); }, sanitary, {}},
        {12, 5, "Bidet Levo", "Ceramika Polna", "bidet_levo", 80, 0, 699, -1, "36x53", "wall-hung bidet", "white",
         [] { return WallHungBidet(); }, sanitary, {}},
        {13, 5, "Bidet Solo", "Ceramika Polna", "bidet_solo", 0, 0, 599, -1, "36x53", "floor bidet", "white",
         [] { return FloorBidet(); }, sanitary, {}},
        {14, 12, "Vanity unit Linea 60", "Meble Łazienkowe", "vanity_linea_60", 0, 0, 1290, 0, "60x46x85",
         "two drawers, soft close", "oak", [] { return BaseCupboard(600, 460, 850, 1, 2, true); }, cupboard, {1, 2, 3}},
        {15, 12, "Vanity unit Linea 80", "Meble Łazienkowe", "vanity_linea_80", 0, 0, 1590, 0, "80x46x85",
         "two doors", "oak", [] { return BaseCupboard(800, 460, 850, 2, 1, true); }, cupboard, {1, 2, 3}},
        {16, 12, "Vanity unit Linea 100", "Meble Łazienkowe", "vanity_linea_100", 0, 0, 1890, 0, "100x46x85",
         "two doors, one drawer", "oak", [] { return BaseCupboard(1000, 460, 850, 2, 2, true); }, cupboard, {1, 2, 3}},
        {17, 12, "Drawer unit Linea 40", "Meble Łazienkowe", "drawers_linea_40", 0, 0, 990, 0, "40x46x85",
         "three drawers", "oak", [] { return BaseCupboard(400, 460, 850, 1, 3, false); }, cupboard, {1, 2}},
        {18, 12, "Tall cupboard Linea 40", "Meble Łazienkowe", "tall_linea_40", 0, 0, 1490, 2, "40x35x180",
         "one door, five shelves", "oak", [] { return BaseCupboard(400, 350, 1800, 1, 1, false); }, cupboard, {1, 2}},
        {19, 12, "Wall cupboard Linea 60", "Meble Łazienkowe", "wall_linea_60", 1450, 0, 790, 4, "60x30x70",
         "two doors", "oak", [] { return WallCupboard(600, 300, 700, false); }, cupboard, {1, 2}},
        {20, 12, "Mirror cabinet Linea 80", "Meble Łazienkowe", "mirror_cabinet_80", 1400, 0, 1190, 4, "80x15x70",
         "two mirror doors", "white", [] { return WallCupboard(800, 150, 700, true); },
         {{"LUSTRO", {10}}, {"KORPUS", {1, 6}}}, {}},
        // No part of the cupboard designer: it puts nothing on top of a
        // cupboard, and a part of type 8 goes against a cupboard's side.
        {21, 6, "Worktop Linea 120", "Meble Łazienkowe", "worktop_linea_120", 850, 0, 690, -1, "120x50x4",
         "worktop for countertop basins", "graphite", [] { return Panel(1200, 500, 40, "BLAT", kGraphite); },
         {{"BLAT", {6, 8, 7, 3}}}, {4, 5}},
        {22, 6, "Backing panel Linea 60", "Meble Łazienkowe", "backing_linea_60", 0, 0, 190, 15, "60x1.8x85",
         "back panel behind a base cupboard", "white", [] { return Panel(600, 18, 850, "PANEL", kWhite); },
         {{"PANEL", {1, 6, 3}}}, {}},
        {23, 7, "Door Porta 80", "Porta Drzwi", "door_porta_80", 0, 2, 1190, -1, "80x207", "interior door, oak veneer",
         "oak", [] { return Door(880, 2070); }, {{"SKRZYDLO", {3, 4, 1}}, {"OSCIEZNICA", {1, 3}}, {"KLAMKA", {2}}}, {}},
        {24, 7, "Door Porta 70", "Porta Drzwi", "door_porta_70", 0, 2, 1090, -1, "70x207", "interior door, oak veneer",
         "oak", [] { return Door(780, 2070); }, {{"SKRZYDLO", {3, 4, 1}}, {"OSCIEZNICA", {1, 3}}, {"KLAMKA", {2}}}, {}},
        {25, 7, "Door Porta 90", "Porta Drzwi", "door_porta_90", 0, 2, 1290, -1, "90x207", "interior door, oak veneer",
         "oak", [] { return Door(980, 2070); }, {{"SKRZYDLO", {3, 4, 1}}, {"OSCIEZNICA", {1, 3}}, {"KLAMKA", {2}}}, {}},
        {26, 8, "Window Okno 90x120", "Okna Plus", "window_90x120", 900, 2, 990, -1, "90x120", "PVC, tilt and turn",
         "white", [] { return Window(900, 1200, 1); }, {{"RAMA", {1, 6, 3}}, {"SZYBA", {10}}}, {}},
        {27, 8, "Window Okno 60x60", "Okna Plus", "window_60x60", 1400, 2, 590, -1, "60x60", "PVC, tilt", "white",
         [] { return Window(600, 600, 1); }, {{"RAMA", {1, 6, 3}}, {"SZYBA", {10}}}, {}},
        {28, 8, "Window Okno 120x150", "Okna Plus", "window_120x150", 850, 2, 1490, -1, "120x150",
         "PVC, two casements", "white", [] { return Window(1200, 1500, 2); }, {{"RAMA", {1, 6, 3}}, {"SZYBA", {10}}}, {}},
        {29, 9, "Mirror Luna 60", "Meble Łazienkowe", "mirror_luna_60", 1200, 0, 390, -1, "60", "round mirror",
         "graphite frame", [] { return MirrorRound(300); }, {{"RAMA", {6, 2}}}, {}},
        {30, 9, "Mirror Quadra 80x60", "Meble Łazienkowe", "mirror_quadra_80", 1150, 0, 450, -1, "80x60",
         "mirror with a chrome frame", "chrome", [] { return MirrorRect(800, 600); }, {{"RAMA", {2}}}, {}},
        {31, 10, "Wall lamp Globo", "Lumen", "lamp_globo", 1900, 0, 249, -1, "16x22", "IP44 opal glass", "chrome",
         [] { return WallLamp(); }, {{"PODSTAWA", {2}}}, {}},
        {32, 10, "Ceiling lamp Disco 40", "Lumen", "lamp_disco_40", 2520, 0, 399, -1, "40", "IP44 LED ceiling light",
         "white", [] { return CeilingLamp(); }, {{"PODSTAWA", {2, 1}}}, {}},
        {33, 11, "Towel radiator Scala 50x120", "Termo", "radiator_scala_50", 150, 0, 699, -1, "50x120",
         "ladder towel radiator", "chrome", [] { return TowelRadiator(500, 1200); }, {{"GRZEJNIK", {2, 1, 6}}}, {}},
        {34, 11, "Panel radiator Piano 100x60", "Termo", "radiator_piano_100", 150, 0, 899, -1, "100x60",
         "panel radiator, side connection", "white", [] { return PanelRadiator(1000, 600); },
         {{"GRZEJNIK", {1, 6}}, {"ZAWOR", {2}}}, {}},
        // Polish names, in the element names and in the file addresses alike
        {35, 3, "Umywalka Źródło 55", "Ceramika Polna", "umywalka_źródło_55", 430, 0, 649, -1, "55x44",
         "umywalka z półpostumentem", "biała", [] { return SemiPedestalBasin(550, 440); },
         {{"*", {1}}, {"BATERIA", {2}}}, {}},
        {36, 9, "Lustro Łuk 50x90", "Meble Łazienkowe", "lustro_łuk_50x90", 1100, 0, 420, -1, "50x90",
         "lustro łukowe w dębowej ramie", "dąb", [] { return MirrorArch(500, 900); }, {{"RAMA", {3, 4, 5}}}, {}},
        {37, 6, "Półka szklana 60", "Meble Łazienkowe", "półka_szklana_60", 1150, 0, 189, -1, "60x15",
         "półka ze szkła hartowanego", "szkło", [] { return GlassShelf(600, 150); },
         {{"SZKLO", {10}}, {"WSPORNIK", {2}}}, {}},
        // The cupboard designer's stickers (type 8, with colour schemes): a
        // decor board put against the side of a base cupboard (type 0) as
        // deep and as tall, in the scheme chosen.
        {38, 12, "Side decor Linea 85", "Meble Łazienkowe", "side_decor_linea_85", 0, 0, 149, 8, "46x85",
         "decor for the side of a vanity or drawer unit", "oak", [] { return SideDecor(460, 850); },
         {{"BOK", {3, 4, 5, 8, 6}}}, {7, 8, 9, 10, 11},
         [] { return CupboardWithSideDecor(600, 460, 850, true); }},
    };
    return e;
}

// Colour schemes of the package: each is a set of layer-material pairs.
struct Scheme {
    // Referred to by ElementDef::schemes and by the package's room record, which carries scheme 6.
    // It also names the preview file, so renumbering a scheme means changing those places
    // together.
    int id;
    const char* name;
    const char* description;
    double price;
    // Ids from Pairs(), applied in the order written. If two pairs name the same layer, the later
    // one replaces the earlier. An id that matches no pair adds nothing.
    std::vector<int> pairs;
};

// Layers and materials are matched by position, so "KORPUS;UCHWYT" with "1;2" puts material 1 on
// KORPUS and 2 on UCHWYT. The pointers are not owned: they must refer to literals or to strings
// that live as long as the table.
struct Pair {
    int id;
    const char* layers;     // ";"-separated
    const char* materials;  // ";"-separated
};

// Layers that a scheme leaves out keep the element's defaults. Scheme 2 uses pairs 3 and 4, which
// set FRONT to 4 and KORPUS to 6, so the handles stay at texture 2. Pairs may be shared: pair 2
// serves schemes 1 and 3.
const std::vector<Scheme>& Schemes()
{
    static const std::vector<Scheme> s = {
        {1, "Natural oak", "oak fronts, white body", 0, {1, 2}},
        {2, "Walnut and anthracite", "walnut fronts, anthracite body", 120, {3, 4}},
        {3, "White gloss", "white fronts and body", 60, {5, 2}},
        {4, "Graphite", "graphite worktop", 0, {6}},
        {5, "White marble", "marble worktop", 350, {7}},
        {6, "Floor and walls", "default surfaces of the room", 0, {8, 9}},
        {7, "Oak decor", "oak side decor", 49, {10}},
        {8, "Walnut decor", "walnut side decor", 59, {11}},
        {9, "Wenge decor", "wenge side decor", 59, {12}},
        {10, "Marble decor", "white marble side decor", 79, {13}},
        {11, "Anthracite decor", "anthracite side decor", 59, {14}},
    };
    return s;
}

// Declared ahead of its definition because Pairs() needs it to build the floor and wall lists.
std::string Join(const std::vector<int>& ids, bool terminated);

// The textures the room's floor and walls may take, the first one the
// default; every material a room colour scheme names is among them, since a
// scheme's material is looked up among these only.
const std::vector<int> kFloorTextures = {13, 14};
// The first entries, 13 for the floor and 11 for the walls, are also written as fallback numbers
// where the scheme previews are drawn, so changing a default here means changing it there too.
const std::vector<int> kWallTextures = {11, 12, 15, 16, 17};

// A texture's code in the shop data, by which the room colour schemes name it.
std::string SyncCode(int textureId)
{
    // Texture 13 becomes "M-13". The texture rows of both databases and the room scheme XML all
    // take the code from here, so the link between a scheme and its materials holds only while
    // they go on sharing this function.
    return "M-" + std::to_string(textureId);
}

// The table is shared by both databases and by SchemeLayers. Several pairs that look alike, such
// as 1 and 10, differ in the layer: FRONT belongs to cupboards and BOK to the side decor.
const std::vector<Pair>& Pairs()
{
    // Static because the table keeps c_str() pointers into these strings; as plain locals they
    // would be gone after the first call. Joined without a closing separator, the floor reads
    // "13;14" and the walls "11;12;15;16;17".
    static const std::string floor = Join(kFloorTextures, false);
    static const std::string walls = Join(kWallTextures, false);
    static const std::vector<Pair> p = {
        {1, "FRONT", "3"},       {2, "KORPUS;UCHWYT", "1;2"}, {3, "FRONT", "4"}, {4, "KORPUS", "6"},
        {5, "FRONT", "1"},       {6, "BLAT", "6"},            {7, "BLAT", "8"},  {8, "FLOOR", floor.c_str()},
        {9, "WALLS", walls.c_str()},
        {10, "BOK", "3"},        {11, "BOK", "4"},            {12, "BOK", "5"},  {13, "BOK", "8"},
        {14, "BOK", "6"},
    };
    return p;
}

// A linear search that returns null for an unknown id. Dress depends on this for id 0, its mark
// for a part that found no texture. The pointer refers into the static table and must not be
// deleted.
const Texture* TextureById(int id)
{
    for (const Texture& t : Textures())
        if (t.id == id)
            return &t;
    return nullptr;
}

// Copies the drawing attributes of the row and leaves the other pattern settings at their
// defaults. The seed comes from the caller, so the same texture can be given the same seed on each
// run.
PatternSpec SpecOf(const Texture& t, std::uint64_t seed)
{
    PatternSpec pattern;
    pattern.kind = t.kind;
    pattern.base = t.base;
    pattern.accent = t.accent;
    pattern.seed = seed;
    return pattern;
}

// Room colour schemes offered when a room is started: wall bands and floor,
// named by the materials' synchronisation codes ("M-" + material id).
struct RoomScheme {
    int id;
    const char* name;  // UTF-8, as the XML carries it
    // Texture ids, not codes: bottom, decor and top have to come from kWallTextures and floor from
    // kFloorTextures. They are turned into codes when the XML is written.
    int bottom, decor, top, floor;
    // A decor height of 0 is used by scheme 3, which has no separate strip; its decor id then
    // repeats the bottom texture, so the XML still names a material that exists.
    int bottomHeight, decorHeight;  // mm
};

// These are a different set from Schemes(): they are offered for whole rooms, go to their own XML
// file instead of the databases, and have ids of their own. Id 1 here and id 1 there are
// unrelated.
const std::vector<RoomScheme>& RoomSchemes()
{
    static const std::vector<RoomScheme> r = {
        {1, "Jasna łazienka", 15, 17, 11, 13, 2000, 100},
        {2, "Szałwia i biel", 16, 17, 11, 14, 1200, 100},
        {3, "Zielona", 16, 16, 12, 13, 900, 0},
        {4, "Kontrast", 15, 17, 12, 14, 1500, 60},
    };
    return r;
}

// The generated pictures of the textures, by texture id.
using Swatches = std::map<int, QImage>;

// The swatch is looked up with at(), so an id that has no generated picture ends in
// std::out_of_range instead of a blank surface. The texture's width sets the scale: texture 14
// repeats at 600 mm and texture 15 at 250 mm.
Surface SurfaceOf(const Swatches& swatches, int id)
{
    const Texture* t = TextureById(id);
    return Surface{swatches.at(id), t ? double(t->w) : 400.0, t && t->tiled};
}

// Builds the look from four texture ids and two band heights, as the scheme lists them. All
// pictures must already be in the swatch map, so this can run only after the textures have been
// drawn.
QImage DrawRoomScheme(const Swatches& swatches, const RoomScheme& r)
{
    RoomLook look;
    look.floor = SurfaceOf(swatches, r.floor);
    look.bottom = SurfaceOf(swatches, r.bottom);
    look.decor = SurfaceOf(swatches, r.decor);
    look.top = SurfaceOf(swatches, r.top);
    look.bottomHeight = r.bottomHeight;
    look.decorHeight = r.decorHeight;
    return DrawRoom(look, 240, 180);
}

// Gives each part of a model the texture its layer takes: from `chosen`
// (layer name to texture id) first, then the element's default for the layer
// or for all layers ("*").
void Dress(Model& model, const ElementDef& e, const Swatches& swatches, const std::map<std::string, int>& chosen = {})
{
    // The model is changed in place, part by part. Each step below acts only while id is still 0,
    // which gives the order of precedence: chosen material, entry for this layer, entry for all
    // layers.
    for (MeshPart& part : model.parts) {
        int id = 0;
        // A chosen value of 0, which is what SchemeLayers stores for text that is not a number,
        // counts as no choice, and the defaults below then apply.
        if (const auto c = chosen.find(part.name); c != chosen.end())
            id = c->second;
        // The exact layer name is tried over the whole list before "*" is considered, so the "*"
        // entry may stand first, as it does in the sanitary list.
        for (const LayerTextures& l : e.layers)
            if (!id && part.name == l.layer && !l.textures.empty())
                id = l.textures.front();
        for (const LayerTextures& l : e.layers)
            if (!id && std::string(l.layer) == "*" && !l.textures.empty())
                id = l.textures.front();
        // A part that matched nothing has id 0 and gets no row here, so it keeps the look its
        // builder gave it. The mirror glass of an element that lists just RAMA is left alone in
        // this way if its part has another name.
        if (const Texture* t = TextureById(id)) {
            part.texture = swatches.at(id);
            // Only the width is passed on as the size of one repeat of the picture on the part.
            part.textureMm = t->w;
        }
    }
}

// A scheme's layers and their materials, as its pairs give them: the k-th layer
// of a pair takes the k-th material (the last one when there are fewer).
std::map<std::string, int> SchemeLayers(const Scheme& s)
{
    // Pairs are visited in the scheme's order and written with operator[], so a layer named twice
    // ends with the material of the later pair.
    std::map<std::string, int> layers;
    for (const int id : s.pairs)
        for (const Pair& pr : Pairs()) {
            if (pr.id != id)
                continue;
            std::vector<std::string> names, materials;
            // The same splitting runs for both texts; the address of the target list tells which
            // of the two is being read.
            for (auto* list : {&names, &materials}) {
                const std::string text = list == &names ? pr.layers : pr.materials;
                std::size_t start = 0;
                // The loop runs one step past the last character so that the final piece, which
                // has no separator after it, is taken too. For "KORPUS;UCHWYT" the pieces end at 6
                // and at 13, the length of the text.
                for (std::size_t at = 0; at <= text.size(); ++at)
                    if (at == text.size() || text[at] == ';') {
                        // Skips empty pieces, so a closing or doubled separator adds no nameless
                        // layer and no empty material that would shift the pairing.
                        if (at > start)
                            list->push_back(text.substr(start, at - start));
                        start = at + 1;
                    }
            }
            // Without materials the pair is ignored, which also keeps size() - 1 from wrapping
            // round. For "FLOOR" with "13;14" there is a single layer, so it takes 13 and the
            // remaining material goes unused here; this is how the first texture becomes the
            // room's default.
            for (std::size_t k = 0; k < names.size() && !materials.empty(); ++k)
                layers[names[k]] = std::atoi(materials[std::min(k, materials.size() - 1)].c_str());
        }
    return layers;
}

// Writes ids separated by semicolons: {13, 14} gives "13;14;" when terminated and "13;14" when
// not. An empty list gives an empty string in both cases, without a lone separator.
std::string Join(const std::vector<int>& ids, bool terminated)
{
    std::string s;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        s += std::to_string(ids[i]);
        // Adding 1 to i, instead of subtracting 1 from the size, keeps the comparison right for
        // unsigned numbers.
        if (terminated || i + 1 < ids.size())
            s += ";";
    }
    return s;
}

// Returns an empty dataset ready for AppendRecord. The fields are added in the order given, and
// callers supply record values by position, so the order of the field list is part of each table's
// contract.
Dataset NewDataset(const std::string& name, const std::vector<tessavo::platform::FieldDef>& fields,
                   const std::string& key)
{
    Dataset d(name);
    for (const auto& f : fields)
        d.AddField(f);
    // The key must be one of the fields added above. It is set before the dataset is created, and
    // change logging is turned off before the first record is appended, so the rows are written as
    // plain data and not as logged insertions.
    d.SetKeyIndex(key, {key});
    d.CreateDataSet();
    d.SetLogChanges(false);
    return d;
}

using FD = tessavo::platform::FieldDef;

// Works character by character on the input, so the ampersands it writes are not escaped again:
// "a<b" gives "a&lt;b". The apostrophe is left as it is, which suits the attributes written here,
// since they are delimited by double quotes. UTF-8 bytes pass through unchanged.
std::string XmlEscape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

}  // namespace

// The order of the stages matters: textures come first because every later picture is dressed in
// them, then the element files, the two databases, the scheme previews and the summary. Both
// databases are written from the same tables and so describe one set of files. A model that does
// not encode or an archive that cannot be written ends the run with an exception.
void WriteElementCatalogue(TreeWriter& out, const Options& options, Summary& summary)
{
    // Drops the leading slash, so that joining the result to the output root gives a path below
    // the root; an absolute right-hand side would replace the root in std::filesystem. File names
    // are appended directly, so the constant has to end in a slash.
    const std::string base = std::string(kElementsRemotePath).substr(1);  // "catalogues/sample/"
    const auto& elements = Elements();
    const auto& textures = Textures();

    // ---- files shared by both databases --------------------------------------
    // the textures first: the previews are dressed in them
    std::vector<QImage> pictures(textures.size());
    // Each call handles one texture and stores its picture in its own slot of a vector sized
    // beforehand, so the workers share no element and the result does not depend on which finishes
    // first.
    ParallelFor(static_cast<int>(textures.size()), options.threads, [&](int i) {
        const Texture& t = textures[static_cast<std::size_t>(i)];
        // The seed depends on the id and not on the position in the table: texture 3 uses 5003
        // wherever its row stands, so inserting another row does not alter its pattern.
        const QImage swatch = DrawSwatch(SpecOf(t, 5000u + static_cast<std::uint64_t>(t.id)), 512);
        pictures[static_cast<std::size_t>(i)] = swatch;
        out.Write(base + "kolory/" + t.path + ".jpg", Jpeg(swatch, 88));
        // The small picture has the same file name in a subfolder, which is why the package can
        // store one name for both the texture and its preview.
        out.Write(base + "kolory/preview/" + t.path + ".jpg",
                  Jpeg(swatch.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 88));
    });
    // Filled after the parallel loop has ended. From here on the map is only read, which lets the
    // later workers share it without a lock.
    Swatches swatches;
    for (std::size_t i = 0; i < textures.size(); ++i)
        swatches[textures[i].id] = pictures[i];

    std::map<int, std::vector<std::pair<std::string, std::string>>> groupPreviews;
    // The encoded previews are kept in memory so that the group archives contain the same bytes as
    // the single preview files, without a second rendering.
    std::vector<std::string> previews(elements.size());
    // As with the textures, a worker writes only to the slot of its own element. Collecting by
    // group is left until afterwards, because several elements share one group entry.
    ParallelFor(static_cast<int>(elements.size()), options.threads, [&](int i) {
        const ElementDef& e = elements[static_cast<std::size_t>(i)];
        const Model model = e.build();
        const std::string dwx = EncodeModel(model);
        // An empty encoding is treated as an error and stops the run, naming the file, instead of
        // leaving the catalogue with an element whose model is empty.
        if (dwx.empty())
            throw std::runtime_error(std::string("model does not encode: ") + e.file);
        // Servers keep models plain or gzip-compressed; half of them are compressed here
        // so that both forms are served.
        out.Write(base + "3d/" + e.file + ".dwx", e.id % 2 ? tessavo::testing::FlatTextWriter::Gzip(dwx) : dwx);
        // A separate copy is dressed, so the encoded model and the plan symbol stay those of the
        // element alone. For the side decor the preview shows a cupboard with the decor on it,
        // while its plan symbol shows the board by itself.
        Model dressed = e.shownOn ? e.shownOn() : model;
        Dress(dressed, e, swatches);
        previews[static_cast<std::size_t>(i)] = Jpeg(RenderPreview(dressed, 256), 90);
        out.Write(base + "preview/" + e.file + ".jpg", previews[static_cast<std::size_t>(i)]);
        out.Write(base + "2d/" + e.file + ".jpg", Jpeg(RenderPlanSymbol(model), 92));
        // the layer-texture file beside the model: the default texture of each layer
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LayerTextures>\n";
        // Writes one Layer line for each texture of a layer, in list order, so the default comes
        // first: FRONT with 3, 4, 5, 1 and 6 gives five lines. The "*" entry is written with that
        // name, unlike in the tag-format database, where it becomes an empty name.
        for (const LayerTextures& l : e.layers)
            for (int t : l.textures)
                for (const Texture& tx : textures)
                    if (tx.id == t) {
                        xml += "  <Layer layerName=\"" + XmlEscape(l.layer) + "\" MaterialName=\"kolory/" + tx.path +
                               ".jpg\"/>\n";
                        // Leaves only the search for this id; the next texture of the layer
                        // follows.
                        break;
                    }
        // The price is cut to whole units here, so a fraction would be lost. The databases take
        // the price from the element itself.
        xml += "  <info price=\"" + std::to_string(static_cast<int>(e.price)) + "\"/>\n</LayerTextures>\n";
        out.Write(base + "3d/" + e.file + ".xml", xml);
    });
    // Runs on one thread in table order, so the entries of each archive come out in the same order
    // on every run, however the rendering was shared out.
    for (std::size_t i = 0; i < elements.size(); ++i)
        groupPreviews[elements[i].group].push_back({Ansi(std::string(elements[i].file) + ".jpg"), previews[i]});  // entry names in the code page
    // one archive of previews per group, fetched before single previews
    for (const auto& [group, entries] : groupPreviews) {
        // Only groups that own elements appear in the map, so a group without elements would get
        // no archive. Elements count for their direct group: the cupboards go to 12.zip and not to
        // that of the parent group 6.
        const std::filesystem::path zip = out.Root() / (base + "preview/" + std::to_string(group) + ".zip");
        if (!tessavo::testing::WriteZipArchive(zip, entries))
            throw std::runtime_error("cannot write " + zip.string());
        // The archive is written straight to disk and not through out.Write, so it is added to the
        // file count by hand.
        out.Count();
    }

    // ---- tag-format database (DB1) --------------------------------------------
    tessavo::testing::FlatTextWriter db;
    // A fixed date keeps the text of the database independent of the day on which the catalogue is
    // generated.
    db.SetDate("2026-01-15");
    db.AddTable("GRUPY", {"ID", "PARENTID", "NAME"});
    // Rows are positional, so the cells must follow the column list of the preceding AddTable
    // call. The same holds for every table below.
    for (const Group& g : Groups())
        db.AddRow({std::to_string(g.id), std::to_string(g.parent), Ansi(g.name)});
    db.AddTable("ELEMENTY", {"active", "ID", "PARENTID", "NAME", "PRODUCENT", "S", "G", "W", "WWSTAW",
                             "KOD_SYNCHRONIZACJI", "ORDER", "PATH", "WYMIARY", "OPIS", "CENA", "CupboardType",
                             "KOLORYSTYKI"});
    // S, G and W are the model's extents along x, y and z, measured on a freshly built model. They
    // therefore follow any change to a builder, while the size text has to be edited by hand.
    for (const ElementDef& e : elements) {
        V3 lo, hi;
        e.build().Bounds(lo, hi);
        // PATH holds the preview's name with its extension, unlike the texture table, where PATH
        // has none. The price carries a currency suffix here, so this column is text and not a
        // number.
        db.AddRow({"TRUE", std::to_string(e.id), std::to_string(e.group), Ansi(e.name), Ansi(e.producer),
                   Decimal(hi.x - lo.x, 0), Decimal(hi.y - lo.y, 0), Decimal(hi.z - lo.z, 0), Decimal(e.insertion, 0),
                   std::to_string(10000 + e.id), std::to_string(e.order), Ansi(std::string(e.file) + ".jpg"), e.sizeText,
                   Ansi(e.description), Decimal(e.price, 2) + Ansi(" zł"),
                   e.cupboardType >= 0 ? std::to_string(e.cupboardType) : std::string(), Join(e.schemes, true)});
    }
    db.AddTable("TEKSTURY", {"ID", "NAME", "PATH", "W", "H", "GROUPT", "KOD_SYNCHRONIZACJI"});
    // An empty group is passed on as an empty cell for the floor and wall textures. The path is
    // converted to the code page, although the file itself was stored under the UTF-8 name.
    for (const Texture& t : textures)
        db.AddRow({std::to_string(t.id), Ansi(t.name), Ansi(t.path), std::to_string(t.w), std::to_string(t.h), Ansi(t.group),
                   SyncCode(t.id)});
    db.AddTable("WARSTWY_N", {"LayerName", "ObjectID", "TextureID"});
    // ObjectID 0 marks the room itself; no element has that id. The lists are terminated here,
    // giving "13;14;" for the floor.
    db.AddRow({"FLOOR", "0", Join(kFloorTextures, true)});
    db.AddRow({"WALLS", "0", Join(kWallTextures, true)});
    // Entries for all parts are stored with an empty LayerName, this database's form of "*". An
    // element with three layer entries gets three rows, each with the default texture at the head
    // of its list.
    for (const ElementDef& e : elements)
        for (const LayerTextures& l : e.layers)
            db.AddRow({std::string(l.layer) == "*" ? std::string() : l.layer, std::to_string(e.id), Join(l.textures, true)});
    // The colour schemes as the package has them, in its names.
    db.AddTable("KOLORYSTYKI", {"KOLORYSTYKA_ID", "NAZWA", "OPIS", "CENA", "PARY_WARSTW_I_MATERIALOW"});
    // The pair list is terminated, so scheme 1 is written as "1;2;". The ids lead to the rows of
    // the next table, which must be written from the same Pairs().
    for (const Scheme& s : Schemes())
        db.AddRow({std::to_string(s.id), Ansi(s.name), Ansi(s.description), Decimal(s.price, 0), Join(s.pairs, true)});
    db.AddTable("PARY_WARSTW_I_MATERIALOW", {"PARY_WARSTW_I_MATERIALOW_ID", "WARSTWY", "MATERIALY_ID"});
    for (const Pair& pr : Pairs())
        db.AddRow({std::to_string(pr.id), pr.layers, pr.materials});
    out.Write(base + kElementsTagFile, tessavo::testing::FlatTextWriter::Gzip(db.Text()));

    // ---- dataset package (DB2) -------------------------------------------------
    std::vector<std::pair<std::string, std::string>> package;
    {
        // Twenty-three fields, filled strictly by position in the records below. Adding or moving
        // a field means changing the element record and, if it comes before the last value given
        // there, the shorter room record as well.
        Dataset d = NewDataset("Elementy",
                               {{"ELEMENT_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}},
                                {"AKTYWNY", FieldType::Boolean, 0, {}}, {"OPIS", FieldType::String, 480, {}},
                                {"OPIS_KOLORU", FieldType::String, 480, {}}, {"PRODUCENT_ID", FieldType::Integer, 0, {}},
                                {"KOD_PRODUCENTA", FieldType::String, 40, {}}, {"GRUPA_ID", FieldType::Integer, 0, {}},
                                {"TYP_ID", FieldType::Integer, 0, {}}, {"PLIK_DWX", FieldType::String, 64, {}},
                                {"PLIK_PODGLADU", FieldType::String, 64, {}}, {"WSTAWIALNY", FieldType::Boolean, 0, {}},
                                {"KOD_WSTAWIENIA", FieldType::String, 12, {}},
                                {"WYSOKOSC_WSTAWIANIA", FieldType::Float, 0, {}}, {"ROZMIAR_X", FieldType::Float, 0, {}},
                                {"ROZMIAR_Y", FieldType::Float, 0, {}}, {"ROZMIAR_Z", FieldType::Float, 0, {}},
                                {"ROZMIAR", FieldType::String, 24, {}}, {"KOLORYSTYKI", FieldType::String, 1024, {}},
                                {"CENA", FieldType::Float, 0, {}}, {"VAT", FieldType::Float, 0, {}},
                                {"KOD_SYNCHRONIZACJI", FieldType::String, 20, {}},
                                {"CupboardType", FieldType::Integer, 0, {}}},
                               "ELEMENT_ID");
        // Producer names are first collected with a dummy id and numbered afterwards. Since the
        // map is sorted, the numbers follow the byte order of the names and do not depend on the
        // order of the elements; a new name can shift the numbers of those after it, but all
        // tables here use the same map.
        std::map<std::string, int> producerIds;
        for (const ElementDef& e : elements)
            producerIds.emplace(e.producer, 0);
        int nextProducer = 1;
        for (auto& [name, id] : producerIds)
            id = nextProducer++;
        for (const ElementDef& e : elements) {
            V3 lo, hi;
            e.build().Bounds(lo, hi);
            // Any ORDER other than 2 gives type 2, including the value 0 that most elements have.
            // The number must match the position in typeNames below, where entry 4 is "In a wall".
            const int typeId = e.order == 2 ? 4 : 2;  // 4: set into walls, 2: stands in the room
            d.AppendRecord({e.id, Ansi(e.name), true, Ansi(e.description), Ansi(e.colourText), producerIds[e.producer],
                            "P-" + std::to_string(1000 + e.id), e.group, typeId, Ansi(std::string(e.file) + ".dwx"),
                            Ansi(std::string(e.file) + ".jpg"), true, FieldValue(), e.insertion, hi.x - lo.x, hi.y - lo.y,
                            hi.z - lo.z, std::string(e.sizeText), Join(e.schemes, true), e.price, 23.0,
                            std::to_string(10000 + e.id),
                            e.cupboardType >= 0 ? FieldValue(e.cupboardType) : FieldValue()});
        }
        // The room itself: its layer-material pairs are the floor's and the walls' defaults.
        d.AppendRecord({900, std::string("Room surfaces"), true, FieldValue(), FieldValue(), FieldValue(), FieldValue(),
                        FieldValue(), 5, FieldValue(), FieldValue(), false, FieldValue(), FieldValue(), FieldValue(),
                        FieldValue(), FieldValue(), FieldValue(), std::string("6;")});
        package.push_back({"Elementy.bin", d.SaveToXml()});

        // Unlike the tag-format table, which stores text, the ids are appended as integers. Parent
        // 0 again marks a top-level group.
        Dataset g = NewDataset("GrupyElementow",
                               {{"GRUPA_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}},
                                {"RODZIC_ID", FieldType::Integer, 0, {}}},
                               "GRUPA_ID");
        for (const Group& gr : Groups())
            g.AppendRecord({gr.id, Ansi(gr.name), gr.parent});
        package.push_back({"GrupyElementow.bin", g.SaveToXml()});

        Dataset t = NewDataset("TypyElementow",
                               {{"TYPY_ELEMENTOW_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}}},
                               "TYPY_ELEMENTOW_ID");
        // The order fixes the ids, because each name gets its index plus 1: "Free standing"
        // becomes 2, "In a wall" 4 and "Room surfaces" 5, the numbers used in the element records.
        // New names can be added only at the end, with the loop bound raised to match.
        const char* typeNames[] = {"Against a wall", "Free standing", "Corner", "In a wall", "Room surfaces", "Hidden"};
        for (int i = 0; i < 6; ++i)
            t.AppendRecord({i + 1, std::string(typeNames[i])});
        package.push_back({"TypyElementow.bin", t.SaveToXml()});

        Dataset m = NewDataset("Materialy",
                               {{"MATERIAL_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}},
                                {"OPIS", FieldType::String, 240, {}}, {"PRODUCENT_ID", FieldType::Integer, 0, {}},
                                {"KOD_PRODUCENTA", FieldType::String, 40, {}},
                                {"GRUPA_MATERIALOW_ID", FieldType::Integer, 0, {}},
                                {"PLIK_TEKSTURY", FieldType::String, 64, {}}, {"PLIK_PODGLADU", FieldType::String, 64, {}},
                                {"PLIK_BUMP", FieldType::String, 64, {}}, {"PLIK_MASKI", FieldType::String, 64, {}},
                                {"RGB_HEX", FieldType::String, 12, {}}, {"ROZMIAR_X", FieldType::Float, 0, {}},
                                {"ROZMIAR_Y", FieldType::Float, 0, {}}, {"ALPHA", FieldType::Float, 0, {}},
                                {"SPECULAR", FieldType::Float, 0, {}}, {"BUMP_STRENGHT", FieldType::Float, 0, {}},
                                {"KOD_SYNCHRONIZACJI", FieldType::String, 20, {}}},
                               "MATERIAL_ID");
        // Every material is assigned to producer 1, the first name in the sorted producer map. A
        // texture with groupId 0 gets an empty group field, since GrupyMaterialow has no record 0.
        for (const Texture& tx : textures) {
            char rgb[16];
            // The bytes are written blue, green, red, so red ends up in the lowest byte. Texture 3
            // with red 200, green 160 and blue 112 gives 0x70A0C8. The text takes 8 characters and
            // a terminator, well within the 16 of the buffer.
            std::snprintf(rgb, sizeof rgb, "0x%02X%02X%02X", tx.base.blue(), tx.base.green(), tx.base.red());
            // Only texture 10, the satin glass, gets an ALPHA value; for the others the field
            // stays empty instead of holding 1.
            m.AppendRecord({tx.id, Ansi(tx.name), FieldValue(), 1, FieldValue(),
                            tx.groupId ? FieldValue(tx.groupId) : FieldValue(), Ansi(std::string(tx.path) + ".jpg"),
                            Ansi(std::string(tx.path) + ".jpg"), FieldValue(), FieldValue(), std::string(rgb),
                            double(tx.w), double(tx.h), tx.id == 10 ? FieldValue(0.4) : FieldValue(),
                            FieldValue(), FieldValue(), SyncCode(tx.id)});
        }
        package.push_back({"Materialy.bin", m.SaveToXml()});

        Dataset mg = NewDataset("GrupyMaterialow",
                                {{"GRUPA_MATERIALOW_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}},
                                 {"RODZIC_ID", FieldType::Integer, 0, {}}},
                                "GRUPA_MATERIALOW_ID");
        // All material groups are top-level, so the parent is 0 in each record.
        for (const auto& [id, name] : MaterialGroups())
            mg.AppendRecord({id, Ansi(name), 0});
        package.push_back({"GrupyMaterialow.bin", mg.SaveToXml()});

        Dataset p = NewDataset("Producenci",
                               {{"PRODUCENT_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 64, {}},
                                {"ULICA", FieldType::String, 40, {}}, {"MIASTO", FieldType::String, 40, {}},
                                {"KOD_POCZTOWY", FieldType::String, 12, {}}, {"TELEFON", FieldType::String, 24, {}},
                                {"FAKS", FieldType::String, 24, {}}, {"EMAIL", FieldType::String, 64, {}},
                                {"OSOBY_KONTAKTOWE", FieldType::String, 120, {}}, {"UWAGI", FieldType::String, 240, {}}},
                               "PRODUCENT_ID");
        // Uses the numbers given above, so the ids match those in the element records. The contact
        // data is made up from the id; the postal code keeps its five digits only while ids have
        // one digit, and the mail domain is one reserved for names that do not exist.
        for (const auto& [name, id] : producerIds)
            p.AppendRecord({id, Ansi(name), Ansi("ul. Przykładowa ") + std::to_string(id), Ansi("Kraków"),
                            std::string("30-00") + std::to_string(id), FieldValue(), FieldValue(),
                            "sales" + std::to_string(id) + "@example.invalid"});
        package.push_back({"Producenci.bin", p.SaveToXml()});

        Dataset k = NewDataset("Kolorystyki",
                               {{"KOLORYSTYKA_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}},
                                {"OPIS", FieldType::String, 240, {}}, {"CENA", FieldType::Currency, 0, {}},
                                {"PARY_WARSTW_I_MATERIALOW", FieldType::String, 1024, {}}},
                               "KOLORYSTYKA_ID");
        // The price goes in as a number for the Currency field, while the tag-format database
        // writes it as text without decimals. The pair list is joined exactly as there.
        for (const Scheme& s : Schemes())
            k.AppendRecord({s.id, Ansi(s.name), Ansi(s.description), s.price, Join(s.pairs, true)});
        package.push_back({"Kolorystyki.bin", k.SaveToXml()});

        // The dataset name and the name of its package entry differ for this table: the entry is
        // WarstwyMaterialy.bin. Renaming one to match the other would change what a reader has to
        // look for.
        Dataset w = NewDataset("ParyWarstwIMaterialow",
                               {{"PARY_WARSTW_I_MATERIALOW_ID", FieldType::Integer, 0, {}},
                                {"WARSTWY", FieldType::String, 1024, {}}, {"MATERIALY_ID", FieldType::String, 8192, {}}},
                               "PARY_WARSTW_I_MATERIALOW_ID");
        // Layer names and material lists are copied as they stand in the table, without a closing
        // separator, whereas the lists made by Join for the other records have one.
        for (const Pair& pr : Pairs())
            w.AppendRecord({pr.id, std::string(pr.layers), std::string(pr.materials)});
        package.push_back({"WarstwyMaterialy.bin", w.SaveToXml()});
    }
    {
        // Written only when all the datasets have been saved into the package list. As with the
        // preview archives, it bypasses out.Write and is therefore counted separately.
        const std::filesystem::path zip = out.Root() / (base + kElementsPackageFile);
        if (!tessavo::testing::WriteZipArchive(zip, package))
            throw std::runtime_error("cannot write " + zip.string());
        out.Count();
    }

    // ---- previews of the element colour schemes ----------------------------------
    // kept beside the element previews: "preview/scheme_<id>.jpg"; the first
    // element that offers the scheme, dressed in it, or the room for the
    // scheme of the room's own surfaces
    const auto& schemes = Schemes();
    // Runs in parallel like the element files. Each worker builds its own model and reads the
    // shared tables and swatches without changing them.
    ParallelFor(static_cast<int>(schemes.size()), options.threads, [&](int i) {
        const Scheme& s = schemes[static_cast<std::size_t>(i)];
        const std::map<std::string, int> layers = SchemeLayers(s);
        QImage preview;
        // The loop does not stop after a match, but the isNull test lets only the first one be
        // drawn. Scheme 1 is therefore shown on element 14 and scheme 4 on element 21.
        for (const ElementDef& e : elements)
            if (preview.isNull() && std::find(e.schemes.begin(), e.schemes.end(), s.id) != e.schemes.end()) {
                Model model = e.shownOn ? e.shownOn() : e.build();
                // The scheme's layers take precedence and the rest fall back to the element's
                // defaults. A layer that the model does not have is simply not used.
                Dress(model, e, swatches, layers);
                preview = RenderPreview(model, 128);
            }
        // Reached by scheme 6, which no element lists. Its pairs name FLOOR and WALLS, from which
        // SchemeLayers yields 13 and 11, the first material of each list.
        if (preview.isNull()) {
            RoomLook look;
            // The fallback numbers repeat the heads of kFloorTextures and kWallTextures and apply
            // when a scheme shown on the room names no such layer.
            const int floor = layers.count("FLOOR") ? layers.at("FLOOR") : 13;
            const int walls = layers.count("WALLS") ? layers.at("WALLS") : 11;
            look.floor = SurfaceOf(swatches, floor);
            // All three bands get the same surface, so the walls look uniform and the band heights
            // can stay at the defaults of RoomLook.
            look.bottom = look.decor = look.top = SurfaceOf(swatches, walls);
            preview = DrawRoom(look, 128, 128);
        }
        out.Write(base + "preview/scheme_" + std::to_string(s.id) + ".jpg", Jpeg(preview, 88));
    });

    // ---- room colour schemes: color_schemes/cs_matches.xml and previews ----------
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<color_schemes>\n";
    // Builds one XML text over the whole loop, so unlike the previews above this runs on one
    // thread. Names stay in UTF-8, as the XML header declares, and are not passed through Ansi.
    for (const RoomScheme& r : RoomSchemes()) {
        const std::string preview = "cs_" + std::to_string(r.id) + ".jpg";
        xml += "  <scheme>\n";
        xml += "    <id>" + std::to_string(r.id) + "</id>\n";
        xml += "    <nazwa>" + XmlEscape(r.name) + "</nazwa>\n";
        // Materials are named by code and not by id: scheme 1 has bottom texture 15 and writes
        // "M-15". The reader can resolve it only if the texture tables carry the same code.
        xml += "    <materialDol>" + SyncCode(r.bottom) + "</materialDol>\n";
        xml += "    <materialDecor>" + SyncCode(r.decor) + "</materialDecor>\n";
        xml += "    <materialGora>" + SyncCode(r.top) + "</materialGora>\n";
        xml += "    <materialPodloga>" + SyncCode(r.floor) + "</materialPodloga>\n";
        xml += "    <pasDolWysokosc>" + std::to_string(r.bottomHeight) + "</pasDolWysokosc>\n";
        xml += "    <pasDecorWysokosc>" + std::to_string(r.decorHeight) + "</pasDecorWysokosc>\n";
        xml += "    <plik_podgladu>" + preview + "</plik_podgladu>\n";
        xml += "  </scheme>\n";
        // The picture is stored under the very name just written to the XML, beside the XML file,
        // so the entry needs no folder.
        out.Write(base + "color_schemes/" + preview, Jpeg(DrawRoomScheme(swatches, r), 88));
    }
    xml += "</color_schemes>\n";
    // Written after the loop, when the closing tag is in place and each preview it names has been
    // handed to the writer.
    out.Write(base + "color_schemes/cs_matches.xml", xml);

    // ---- the place of the cupboard files ---------------------------------------------
    out.Write(base + "Cabinets/README.txt",
              "Cupboard files of this catalogue (cupboard projects, their previews and companion\n"
              "models) belong here. They are not generated yet: their reader comes with the\n"
              "cupboard designer. Cupboard elements carry their CupboardType in elements.db\n"
              "(column CupboardType) and elements.db3 (field CupboardType).\n");

    // Counts are taken from the tables, not from the files written, and are set only at the end,
    // so a run that ended in an exception leaves them untouched.
    summary.elements = static_cast<int>(elements.size());
    summary.groups = static_cast<int>(Groups().size());
    summary.textures = static_cast<int>(textures.size());
    // Counts the layer-material schemes shared by the two databases; the room schemes in
    // cs_matches.xml are not included.
    summary.colourSchemes = static_cast<int>(Schemes().size());
    summary.notes.push_back("elements: " + std::to_string(summary.elements) + " elements in " +
                            std::to_string(summary.groups) + " groups with models, previews and plan symbols, " +
                            std::to_string(summary.textures) + " textures, " + std::to_string(summary.colourSchemes) +
                            " colour schemes; " + kElementsTagFile + " and " + kElementsPackageFile);
}

}  // namespace tessavo::sample
