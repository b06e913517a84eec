// The sample element catalogue: groups, elements with their models, previews,
// plan symbols and layer-texture files, textures and materials, layer links of
// the floor and the walls, colour schemes; written as a tag-format database
// and as a dataset package over one shared set of files.
#include "sample-catalogue/Internal.h"
#include "sample-catalogue/Patterns.h"
#include "sample-catalogue/Solids.h"

#include "catalogue/testing/FlatTextWriter.h"
#include "catalogue/testing/ZipArchiveWriter.h"
#include "platform/dataset/Dataset.h"

#include <QPainter>
#include <QPolygonF>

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
    int id;
    const char* name;   // UTF-8; "_" reads as a blank
    const char* path;   // file name without ".jpg" below kolory/
    PatternKind kind;
    QColor base, accent;
    int w, h;           // size of one picture on the surface, mm
    const char* group;  // empty: the reader's naming rule decides
    int groupId;        // material group in the package
};

const std::vector<Texture>& Textures()
{
    using K = PatternKind;
    static const std::vector<Texture> t = {
        {1, "Biały_połysk", "bialy_polysk", K::Glaze, {250, 250, 250}, {215, 215, 215}, 400, 400, "Kolory", 1},
        {2, "Chrom", "chrom", K::Glaze, {205, 210, 216}, {110, 115, 122}, 400, 400, "Metal", 2},
        {3, "Dąb_naturalny", "dab_naturalny", K::Wood, {200, 160, 112}, {128, 88, 50}, 600, 600, "Drewno", 3},
        {4, "Orzech", "orzech", K::Wood, {132, 88, 54}, {70, 44, 26}, 600, 600, "Drewno", 3},
        {5, "Wenge", "wenge", K::Wood, {82, 62, 48}, {38, 28, 22}, 600, 600, "Drewno", 3},
        {6, "Antracyt_mat", "antracyt_mat", K::Glaze, {72, 74, 78}, {50, 52, 56}, 400, 400, "Kolory", 1},
        {7, "Beton", "beton", K::Cotto, {166, 166, 162}, {120, 120, 118}, 800, 800, "Kamień", 4},
        {8, "Marmur_biały", "marmur_bialy", K::Marble, {242, 242, 238}, {130, 134, 140}, 800, 800, "Kamień", 4},
        {9, "Szary_mat", "szary_mat", K::Glaze, {152, 152, 152}, {120, 120, 120}, 400, 400, "Kolory", 1},
        {10, "Szkło_satyna", "szklo_satyna", K::Glaze, {222, 236, 236}, {190, 210, 210}, 400, 400, "Szkło", 5},
        {11, "Ściana_biała", "sciana_biala", K::Glaze, {244, 242, 236}, {225, 222, 215}, 1000, 1000, "", 0},
        {12, "Ściana_szałwia", "sciana_szalwia", K::Glaze, {170, 186, 160}, {140, 156, 130}, 1000, 1000, "", 0},
        {13, "Płytka_biała", "plytka_biala", K::Glaze, {238, 238, 234}, {200, 200, 196}, 300, 300, "", 0},
        {14, "Płytka_szara", "plytka_szara", K::Marble, {190, 190, 188}, {100, 100, 104}, 600, 600, "", 0},
    };
    return t;
}

const std::vector<std::pair<int, const char*>>& MaterialGroups()
{
    static const std::vector<std::pair<int, const char*>> g = {
        {1, "Kolory"}, {2, "Metal"}, {3, "Drewno"}, {4, "Kamień"}, {5, "Szkło"}};
    return g;
}

// ---- groups ------------------------------------------------------------------

struct Group {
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

// ---- models ------------------------------------------------------------------

constexpr std::uint32_t kWhite = 0xF4F4F2;
constexpr std::uint32_t kChrome = 0xC8CCD2;
constexpr std::uint32_t kGlass = 0xBCD8DE;
constexpr std::uint32_t kOak = 0xC09868;
constexpr std::uint32_t kMirror = 0xD8E4EA;
constexpr std::uint32_t kGraphite = 0x4A4C50;

void Tap(Model& m, double x, double y, double z)
{
    auto& chrome = m.Part("BATERIA", kChrome);
    m.CylinderZ(chrome, x, y, z, z + 160, 18, 16);
    m.Box(chrome, x - 12, y - 150, z + 140, x + 12, y, z + 165);
}

Model Bath(double w, double d, bool feet)
{
    Model m;
    const double lift = feet ? 120 : 0;
    m.Tub(m.Part("WANNA", kWhite), m.Part("WANNA_WNETRZE", kWhite), 0, 0, lift, w, d, 560 + lift, 70, 440);
    if (feet)
        for (double fx : {120.0, w - 120})
            for (double fy : {100.0, d - 100})
                m.CylinderZ(m.Part("NOZKI", kChrome), fx, fy, 0, lift, 30, 12);
    Tap(m, w / 2, d - 40, 560 + lift);
    return m;
}

Model ShowerTray(double w, double d)
{
    Model m;
    m.Tub(m.Part("BRODZIK", kWhite), m.Part("BRODZIK_WNETRZE", kWhite), 0, 0, 0, w, d, 60, 50, 30);
    m.CylinderZ(m.Part("ODPLYW", kChrome), w / 2, d / 2, 29, 31, 45, 16);
    return m;
}

Model ShowerCabin(double w, double d)
{
    Model m = ShowerTray(w, d);
    auto& glass = m.Part("SZYBA", kGlass);
    auto& frame = m.Part("RAMA", kChrome);
    m.Box(glass, 0, 0, 60, w, 8, 2000);          // front
    m.Box(glass, w - 8, 0, 60, w, d, 2000);      // right side
    m.Box(frame, 0, 0, 2000, w, 20, 2020);
    m.Box(frame, w - 20, 0, 2000, w, d, 2020);
    m.Box(frame, w - 20, 0, 60, w, 20, 2000);
    m.CylinderZ(frame, 120, d - 120, 2080, 2090, 120, 24);  // rain shower head
    m.Box(frame, 110, d - 120, 2090, 130, d, 2110);
    return m;
}

Model WalkInScreen(double w)
{
    Model m;
    m.Box(m.Part("SZYBA", kGlass), 0, 0, 0, w, 8, 2000);
    m.Box(m.Part("RAMA", kChrome), 0, 0, 0, 20, 30, 2000);
    m.CylinderY(m.Part("RAMA", kChrome), w - 20, 1980, 0, 700, 10, 12);
    return m;
}

Model Washbasin(double w, double d, double h)
{
    Model m;
    m.Tub(m.Part("UMYWALKA", kWhite), m.Part("UMYWALKA_WNETRZE", kWhite), 0, 0, 0, w, d, h, 40, h - 30);
    Tap(m, w / 2, d - 35, h);
    return m;
}

Model WC(bool hung, bool tank)
{
    Model m;
    auto& ceramic = m.Part("MISKA", kWhite);
    if (!hung)
        m.Box(ceramic, 90, 140, 0, 270, 520, 220);
    m.Tub(ceramic, m.Part("MISKA_WNETRZE", kWhite), 0, 0, hung ? 0 : 220, 360, 530, hung ? 340 : 400, 40, 160);
    m.Box(m.Part("DESKA", kWhite), 0, 0, hung ? 340 : 400, 360, 450, hung ? 362 : 422);
    if (tank) {
        m.Box(m.Part("ZBIORNIK", kWhite), 0, 460, 400, 360, 650, 780);
        m.CylinderZ(m.Part("PRZYCISK", kChrome), 180, 555, 780, 790, 28, 16);
    }
    return m;
}

Model Bidet()
{
    Model m;
    m.Tub(m.Part("MISKA", kWhite), m.Part("MISKA_WNETRZE", kWhite), 0, 0, 0, 360, 530, 340, 40, 140);
    Tap(m, 180, 500, 340);
    return m;
}

void Fronts(Model& m, double w, double z0, double z1, int columns, int rows)
{
    auto& front = m.Part("FRONT", kOak);
    auto& handle = m.Part("UCHWYT", kChrome);
    const double gap = 3;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const double x0 = w * c / columns + gap, x1 = w * (c + 1) / columns - gap;
            const double a = z0 + (z1 - z0) * r / rows + gap, b = z0 + (z1 - z0) * (r + 1) / rows - gap;
            m.Box(front, x0, -18, a, x1, 0, b);
            if (rows > 1)
                m.Box(handle, (x0 + x1) / 2 - 60, -30, b - 40, (x0 + x1) / 2 + 60, -18, b - 28);
            else
                m.Box(handle, c % 2 ? x0 + 30 : x1 - 42, -30, b - 260, c % 2 ? x0 + 42 : x1 - 30, -18, b - 60);
        }
}

Model BaseCupboard(double w, double d, double h, int columns, int rows, bool legs)
{
    Model m;
    const double plinth = legs ? 100 : 0;
    m.Box(m.Part("KORPUS", kWhite), 0, 0, plinth, w, d, h - 20);
    m.Box(m.Part("BLAT", kGraphite), 0, -20, h - 20, w, d, h);
    Fronts(m, w, plinth, h - 20, columns, rows);
    if (legs)
        for (double x : {40.0, w - 40})
            for (double y : {40.0, d - 40})
                m.CylinderZ(m.Part("NOZKI", kChrome), x, y, 0, plinth, 15, 12);
    return m;
}

Model WallCupboard(double w, double d, double h, bool mirror)
{
    Model m;
    m.Box(m.Part("KORPUS", kWhite), 0, 0, 0, w, d, h);
    if (mirror) {
        const double gap = 3;
        for (int c = 0; c < 2; ++c)
            m.Box(m.Part("LUSTRO", kMirror), w * c / 2 + gap, -18, gap, w * (c + 1) / 2 - gap, 0, h - gap);
    } else {
        Fronts(m, w, 0, h, 2, 1);
    }
    return m;
}

Model Panel(double w, double d, double h, const char* name, std::uint32_t colour)
{
    Model m;
    m.Box(m.Part(name, colour), 0, 0, 0, w, d, h);
    return m;
}

Model Door(double w, double h)
{
    Model m;
    auto& frame = m.Part("OSCIEZNICA", kWhite);
    const double f = 40, depth = 100;
    m.Box(frame, 0, 0, 0, f, depth, h);
    m.Box(frame, w - f, 0, 0, w, depth, h);
    m.Box(frame, 0, 0, h - f, w, depth, h);
    m.Box(m.Part("SKRZYDLO", kOak), f, 30, 0, w - f, 70, h - f);
    auto& handle = m.Part("KLAMKA", kChrome);
    m.Box(handle, w - f - 90, 0, 1000, w - f - 70, 30, 1020);
    m.Box(handle, w - f - 200, 0, 1000, w - f - 70, 12, 1020);
    return m;
}

Model Window(double w, double h, int panes)
{
    Model m;
    auto& frame = m.Part("RAMA", kWhite);
    const double f = 70, depth = 120;
    m.Box(frame, 0, 0, 0, w, depth, f);
    m.Box(frame, 0, 0, h - f, w, depth, h);
    for (int i = 0; i <= panes; ++i) {
        const double x = (w - f) * i / panes;
        m.Box(frame, x, 0, f, x + f, depth, h - f);
    }
    m.Box(m.Part("SZYBA", kGlass), f, 56, f, w - f, 64, h - f);
    m.Box(m.Part("KLAMKA", kChrome), w / 2 - 10, -20, h / 2, w / 2 + 10, 0, h / 2 + 120);
    return m;
}

Model MirrorRound(double r)
{
    Model m;
    m.CylinderY(m.Part("LUSTRO", kMirror), r, r, 0, 6, r - 10, 48);
    m.CylinderY(m.Part("RAMA", kGraphite), r, r, 6, 25, r, 48);
    return m;
}

Model MirrorRect(double w, double h)
{
    Model m;
    m.Box(m.Part("LUSTRO", kMirror), 15, 0, 15, w - 15, 6, h - 15);
    m.Box(m.Part("RAMA", kChrome), 0, 6, 0, w, 25, h);
    return m;
}

Model WallLamp()
{
    Model m;
    m.CylinderY(m.Part("PODSTAWA", kChrome), 80, 80, 200, 220, 60, 24);
    m.CylinderY(m.Part("PODSTAWA", kChrome), 80, 80, 100, 200, 10, 12);
    m.Sphere(m.Part("KLOSZ", 0xFFF6E0), 80, 80, 80, 80);
    return m;
}

Model CeilingLamp()
{
    Model m;
    m.CylinderZ(m.Part("KLOSZ", 0xFFF6E0), 200, 200, 0, 60, 200, 48);
    m.CylinderZ(m.Part("PODSTAWA", kChrome), 200, 200, 60, 80, 190, 48);
    return m;
}

Model TowelRadiator(double w, double h)
{
    Model m;
    auto& pipe = m.Part("GRZEJNIK", kChrome);
    m.CylinderZ(pipe, 15, 15, 0, h, 15, 12);
    m.CylinderZ(pipe, w - 15, 15, 0, h, 15, 12);
    for (double z = 60; z < h - 20; z += (z < h * 0.5 ? 55 : 70))
        m.CylinderX(pipe, 15, z, 15, w - 15, 11, 10);
    return m;
}

Model PanelRadiator(double w, double h)
{
    Model m;
    auto& body = m.Part("GRZEJNIK", kWhite);
    m.Box(body, 0, 0, 0, w, 100, h);
    for (double x = 25; x < w - 20; x += 50)
        m.Box(body, x, -4, 40, x + 20, 0, h - 40);
    m.Box(m.Part("ZAWOR", kChrome), w - 40, 20, -60, w - 20, 40, 0);
    return m;
}

// ---- elements ----------------------------------------------------------------

struct LayerTextures {
    const char* layer;
    std::vector<int> textures;  // the first one is the default
};

struct ElementDef {
    int id;
    int group;
    const char* name;
    const char* producer;
    const char* file;         // model and preview name without extension
    double insertion;         // mm above the floor
    int order;                // ORDER column: 2 for elements set into walls
    double price;
    int cupboardType;         // -1: none
    const char* sizeText;
    const char* description;
    const char* colourText;
    std::function<Model()> build;
    std::vector<LayerTextures> layers;
    std::vector<int> schemes;  // colour schemes of the package
};

const std::vector<ElementDef>& Elements()
{
    const std::vector<LayerTextures> sanitary = {{"*", {1}}, {"BATERIA", {2}}};
    const std::vector<LayerTextures> cupboard = {{"FRONT", {3, 4, 5, 1, 6}}, {"KORPUS", {1, 6, 9}},
                                                 {"BLAT", {6, 8, 7, 3}}, {"UCHWYT", {2}}};
    static const std::vector<ElementDef> e = {
        {1, 1, "Bath Lina 170", "Aquaform", "bath_lina_170", 0, 0, 1899, -1, "170x75", "acrylic bath", "white",
         [] { return Bath(1700, 750, false); }, sanitary, {}},
        {2, 1, "Bath Lina 160", "Aquaform", "bath_lina_160", 0, 0, 1699, -1, "160x70", "acrylic bath", "white",
         [] { return Bath(1600, 700, false); }, sanitary, {}},
        {3, 1, "Bath Ovale 175 freestanding", "Aquaform", "bath_ovale_175", 0, 0, 4999, -1, "175x80",
         "freestanding bath on feet", "white", [] { return Bath(1750, 800, true); }, sanitary, {}},
        {4, 2, "Shower tray Piatto 90", "Aquaform", "tray_piatto_90", 0, 0, 649, -1, "90x90", "stone resin tray",
         "white", [] { return ShowerTray(900, 900); }, sanitary, {}},
        {5, 2, "Shower cabin Vetro 90", "Aquaform", "cabin_vetro_90", 0, 0, 2899, -1, "90x90x210",
         "8 mm safety glass", "chrome", [] { return ShowerCabin(900, 900); },
         {{"SZYBA", {10}}, {"RAMA", {2}}, {"*", {1}}}, {}},
        {6, 2, "Walk-in screen Aria 120", "Aquaform", "walkin_aria_120", 0, 0, 1999, -1, "120x200",
         "8 mm safety glass", "chrome", [] { return WalkInScreen(1200); }, {{"SZYBA", {10}}, {"RAMA", {2}}}, {}},
        {7, 3, "Washbasin Ovo 60", "Ceramika Polna", "basin_ovo_60", 820, 0, 549, -1, "60x45", "wall washbasin",
         "white", [] { return Washbasin(600, 450, 160); }, sanitary, {}},
        {8, 3, "Washbasin Quadro 80", "Ceramika Polna", "basin_quadro_80", 820, 0, 799, -1, "80x46",
         "furniture washbasin", "white", [] { return Washbasin(800, 460, 170); }, sanitary, {}},
        {9, 3, "Countertop basin Mini 50", "Ceramika Polna", "basin_mini_50", 850, 0, 459, -1, "50x38",
         "countertop basin", "white", [] { return Washbasin(500, 380, 140); }, sanitary, {}},
        {10, 4, "WC Compact Solo", "Ceramika Polna", "wc_compact_solo", 0, 0, 899, -1, "36x65", "close-coupled WC",
         "white", [] { return WC(false, true); }, sanitary, {}},
        {11, 4, "WC Wall-hung Levo", "Ceramika Polna", "wc_levo", 60, 0, 1099, -1, "36x53", "rimless, soft-close seat",
         "white", [] { return WC(true, false); }, sanitary, {}},
        {12, 5, "Bidet Levo", "Ceramika Polna", "bidet_levo", 60, 0, 699, -1, "36x53", "wall-hung bidet", "white",
         [] { return Bidet(); }, sanitary, {}},
        {13, 5, "Bidet Solo", "Ceramika Polna", "bidet_solo", 0, 0, 599, -1, "36x53", "floor bidet", "white",
         [] { return Bidet(); }, sanitary, {}},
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
        {21, 6, "Worktop Linea 120", "Meble Łazienkowe", "worktop_linea_120", 850, 0, 690, 8, "120x50x4",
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
    };
    return e;
}

// Colour schemes of the package: each is a set of layer-material pairs.
struct Scheme {
    int id;
    const char* name;
    const char* description;
    double price;
    std::vector<int> pairs;
};

struct Pair {
    int id;
    const char* layers;     // ";"-separated
    const char* materials;  // ";"-separated
};

const std::vector<Scheme>& Schemes()
{
    static const std::vector<Scheme> s = {
        {1, "Natural oak", "oak fronts, white body", 0, {1, 2}},
        {2, "Walnut and anthracite", "walnut fronts, anthracite body", 120, {3, 4}},
        {3, "White gloss", "white fronts and body", 60, {5, 2}},
        {4, "Graphite", "graphite worktop", 0, {6}},
        {5, "White marble", "marble worktop", 350, {7}},
        {6, "Floor and walls", "default surfaces of the room", 0, {8, 9}},
    };
    return s;
}

const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> p = {
        {1, "FRONT", "3"},       {2, "KORPUS;UCHWYT", "1;2"}, {3, "FRONT", "4"}, {4, "KORPUS", "6"},
        {5, "FRONT", "1"},       {6, "BLAT", "6"},            {7, "BLAT", "8"},  {8, "FLOOR", "13;14"},
        {9, "WALLS", "11;12"},
    };
    return p;
}

const Texture* TextureById(int id)
{
    for (const Texture& t : Textures())
        if (t.id == id)
            return &t;
    return nullptr;
}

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
    int bottom, decor, top, floor;
    int bottomHeight, decorHeight;  // mm
};

const std::vector<RoomScheme>& RoomSchemes()
{
    static const std::vector<RoomScheme> r = {
        {1, "Jasna łazienka", 11, 11, 11, 13, 2000, 100},
        {2, "Szałwia i biel", 12, 11, 11, 14, 1200, 100},
        {3, "Zielona", 12, 12, 11, 13, 900, 0},
        {4, "Kontrast", 12, 11, 12, 14, 1500, 60},
    };
    return r;
}

// A preview of a room scheme: the back wall with its bands above the floor.
QImage DrawRoomScheme(const RoomScheme& r)
{
    constexpr int kW = 240, kH = 180, kFloor = 50;
    constexpr double kWallMm = 2600;
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    auto swatch = [&](int id, int seed) { return DrawSwatch(SpecOf(*TextureById(id), 9000u + seed), 256); };
    const double perMm = (kH - kFloor) / kWallMm;
    const int bottom = static_cast<int>(std::lround(r.bottomHeight * perMm));
    const int decor = static_cast<int>(std::lround(r.decorHeight * perMm));
    const int wall = kH - kFloor;
    p.drawImage(QRect(0, 0, kW, wall - bottom - decor), swatch(r.top, r.id * 4));
    p.drawImage(QRect(0, wall - bottom - decor, kW, decor), swatch(r.decor, r.id * 4 + 1));
    p.drawImage(QRect(0, wall - bottom, kW, bottom), swatch(r.bottom, r.id * 4 + 2));
    // the floor in perspective: a trapezoid filled with the floor material
    QPolygonF floor;
    floor << QPointF(0, wall) << QPointF(kW, wall) << QPointF(kW + 60, kH) << QPointF(-60, kH);
    p.setBrush(QBrush(swatch(r.floor, r.id * 4 + 3).scaled(64, 64)));
    p.setPen(Qt::NoPen);
    p.drawPolygon(floor);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.drawLine(0, wall, kW, wall);
    p.end();
    return img;
}

std::string Join(const std::vector<int>& ids, bool terminated)
{
    std::string s;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        s += std::to_string(ids[i]);
        if (terminated || i + 1 < ids.size())
            s += ";";
    }
    return s;
}

Dataset NewDataset(const std::string& name, const std::vector<tessavo::platform::FieldDef>& fields,
                   const std::string& key)
{
    Dataset d(name);
    for (const auto& f : fields)
        d.AddField(f);
    d.SetKeyIndex(key, {key});
    d.CreateDataSet();
    d.SetLogChanges(false);
    return d;
}

using FD = tessavo::platform::FieldDef;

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

void WriteElementCatalogue(TreeWriter& out, const Options& options, Summary& summary)
{
    const std::string base = std::string(kElementsRemotePath).substr(1);  // "catalogues/sample/"
    const auto& elements = Elements();
    const auto& textures = Textures();

    // ---- files shared by both databases --------------------------------------
    std::map<int, std::vector<std::pair<std::string, std::string>>> groupPreviews;
    std::vector<std::string> previews(elements.size());
    ParallelFor(static_cast<int>(elements.size()), options.threads, [&](int i) {
        const ElementDef& e = elements[static_cast<std::size_t>(i)];
        const Model model = e.build();
        const std::string dwx = EncodeModel(model);
        if (dwx.empty())
            throw std::runtime_error(std::string("model does not encode: ") + e.file);
        // Servers keep models plain or gzip-compressed; half of them are compressed here
        // so that both forms are served.
        out.Write(base + "3d/" + e.file + ".dwx", e.id % 2 ? tessavo::testing::FlatTextWriter::Gzip(dwx) : dwx);
        previews[static_cast<std::size_t>(i)] = Jpeg(RenderPreview(model, 256), 90);
        out.Write(base + "preview/" + e.file + ".jpg", previews[static_cast<std::size_t>(i)]);
        out.Write(base + "2d/" + e.file + ".jpg", Jpeg(RenderPlanSymbol(model), 92));
        // the layer-texture file beside the model: the default texture of each layer
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LayerTextures>\n";
        for (const LayerTextures& l : e.layers)
            for (int t : l.textures)
                for (const Texture& tx : textures)
                    if (tx.id == t) {
                        xml += "  <Layer layerName=\"" + XmlEscape(l.layer) + "\" MaterialName=\"kolory/" + tx.path +
                               ".jpg\"/>\n";
                        break;
                    }
        xml += "  <info price=\"" + std::to_string(static_cast<int>(e.price)) + "\"/>\n</LayerTextures>\n";
        out.Write(base + "3d/" + e.file + ".xml", xml);
    });
    for (std::size_t i = 0; i < elements.size(); ++i)
        groupPreviews[elements[i].group].push_back({std::string(elements[i].file) + ".jpg", previews[i]});
    // one archive of previews per group, fetched before single previews
    for (const auto& [group, entries] : groupPreviews) {
        const std::filesystem::path zip = out.Root() / (base + "preview/" + std::to_string(group) + ".zip");
        if (!tessavo::testing::WriteZipArchive(zip, entries))
            throw std::runtime_error("cannot write " + zip.string());
        out.Count();
    }

    ParallelFor(static_cast<int>(textures.size()), options.threads, [&](int i) {
        const Texture& t = textures[static_cast<std::size_t>(i)];
        PatternSpec pattern;
        pattern.kind = t.kind;
        pattern.base = t.base;
        pattern.accent = t.accent;
        pattern.seed = 5000u + static_cast<std::uint64_t>(t.id);
        const QImage swatch = DrawSwatch(pattern, 512);
        out.Write(base + "kolory/" + t.path + ".jpg", Jpeg(swatch, 88));
        out.Write(base + "kolory/preview/" + t.path + ".jpg",
                  Jpeg(swatch.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 88));
    });

    // ---- tag-format database (DB1) --------------------------------------------
    tessavo::testing::FlatTextWriter db;
    db.SetDate("2026-01-15");
    db.AddTable("GRUPY", {"ID", "PARENTID", "NAME"});
    for (const Group& g : Groups())
        db.AddRow({std::to_string(g.id), std::to_string(g.parent), Ansi(g.name)});
    db.AddTable("ELEMENTY", {"active", "ID", "PARENTID", "NAME", "PRODUCENT", "S", "G", "W", "WWSTAW",
                             "KOD_SYNCHRONIZACJI", "ORDER", "PATH", "WYMIARY", "OPIS", "CENA", "CupboardType"});
    for (const ElementDef& e : elements) {
        V3 lo, hi;
        e.build().Bounds(lo, hi);
        db.AddRow({"TRUE", std::to_string(e.id), std::to_string(e.group), Ansi(e.name), Ansi(e.producer),
                   Decimal(hi.x - lo.x, 0), Decimal(hi.y - lo.y, 0), Decimal(hi.z - lo.z, 0), Decimal(e.insertion, 0),
                   std::to_string(10000 + e.id), std::to_string(e.order), std::string(e.file) + ".jpg", e.sizeText,
                   e.description, Decimal(e.price, 2) + Ansi(" zł"),
                   e.cupboardType >= 0 ? std::to_string(e.cupboardType) : std::string()});
    }
    db.AddTable("TEKSTURY", {"ID", "NAME", "PATH", "W", "H", "GROUPT"});
    for (const Texture& t : textures)
        db.AddRow({std::to_string(t.id), Ansi(t.name), t.path, std::to_string(t.w), std::to_string(t.h), Ansi(t.group)});
    db.AddTable("WARSTWY_N", {"LayerName", "ObjectID", "TextureID"});
    db.AddRow({"FLOOR", "0", "13;14;"});
    db.AddRow({"WALLS", "0", "11;12;"});
    for (const ElementDef& e : elements)
        for (const LayerTextures& l : e.layers)
            db.AddRow({std::string(l.layer) == "*" ? std::string() : l.layer, std::to_string(e.id), Join(l.textures, true)});
    out.Write(base + kElementsTagFile, tessavo::testing::FlatTextWriter::Gzip(db.Text()));

    // ---- dataset package (DB2) -------------------------------------------------
    std::vector<std::pair<std::string, std::string>> package;
    {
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
        std::map<std::string, int> producerIds;
        for (const ElementDef& e : elements)
            producerIds.emplace(e.producer, 0);
        int nextProducer = 1;
        for (auto& [name, id] : producerIds)
            id = nextProducer++;
        for (const ElementDef& e : elements) {
            V3 lo, hi;
            e.build().Bounds(lo, hi);
            const int typeId = e.order == 2 ? 4 : 2;  // 4: set into walls, 2: stands in the room
            d.AppendRecord({e.id, Ansi(e.name), true, Ansi(e.description), Ansi(e.colourText), producerIds[e.producer],
                            "P-" + std::to_string(1000 + e.id), e.group, typeId, std::string(e.file) + ".dwx",
                            std::string(e.file) + ".jpg", true, FieldValue(), e.insertion, hi.x - lo.x, hi.y - lo.y,
                            hi.z - lo.z, std::string(e.sizeText), Join(e.schemes, true), e.price, 23.0,
                            std::to_string(10000 + e.id),
                            e.cupboardType >= 0 ? FieldValue(e.cupboardType) : FieldValue()});
        }
        // The room itself: its layer-material pairs are the floor's and the walls' defaults.
        d.AppendRecord({900, std::string("Room surfaces"), true, FieldValue(), FieldValue(), FieldValue(), FieldValue(),
                        FieldValue(), 5, FieldValue(), FieldValue(), false, FieldValue(), FieldValue(), FieldValue(),
                        FieldValue(), FieldValue(), FieldValue(), std::string("6;")});
        package.push_back({"Elementy.bin", d.SaveToXml()});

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
        for (const Texture& tx : textures) {
            char rgb[16];
            std::snprintf(rgb, sizeof rgb, "0x%02X%02X%02X", tx.base.blue(), tx.base.green(), tx.base.red());
            m.AppendRecord({tx.id, Ansi(tx.name), FieldValue(), 1, FieldValue(),
                            tx.groupId ? FieldValue(tx.groupId) : FieldValue(), std::string(tx.path) + ".jpg",
                            std::string(tx.path) + ".jpg", FieldValue(), FieldValue(), std::string(rgb),
                            double(tx.w), double(tx.h), tx.id == 10 ? FieldValue(0.4) : FieldValue(),
                            FieldValue(), FieldValue(), "M-" + std::to_string(tx.id)});
        }
        package.push_back({"Materialy.bin", m.SaveToXml()});

        Dataset mg = NewDataset("GrupyMaterialow",
                                {{"GRUPA_MATERIALOW_ID", FieldType::Integer, 0, {}}, {"NAZWA", FieldType::String, 40, {}},
                                 {"RODZIC_ID", FieldType::Integer, 0, {}}},
                                "GRUPA_MATERIALOW_ID");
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
        for (const Scheme& s : Schemes())
            k.AppendRecord({s.id, Ansi(s.name), Ansi(s.description), s.price, Join(s.pairs, true)});
        package.push_back({"Kolorystyki.bin", k.SaveToXml()});

        Dataset w = NewDataset("ParyWarstwIMaterialow",
                               {{"PARY_WARSTW_I_MATERIALOW_ID", FieldType::Integer, 0, {}},
                                {"WARSTWY", FieldType::String, 1024, {}}, {"MATERIALY_ID", FieldType::String, 8192, {}}},
                               "PARY_WARSTW_I_MATERIALOW_ID");
        for (const Pair& pr : Pairs())
            w.AppendRecord({pr.id, std::string(pr.layers), std::string(pr.materials)});
        package.push_back({"WarstwyMaterialy.bin", w.SaveToXml()});
    }
    {
        const std::filesystem::path zip = out.Root() / (base + kElementsPackageFile);
        if (!tessavo::testing::WriteZipArchive(zip, package))
            throw std::runtime_error("cannot write " + zip.string());
        out.Count();
    }

    // ---- previews of the element colour schemes ----------------------------------
    // kept beside the element previews: "preview/scheme_<id>.jpg"
    for (const Scheme& s : Schemes()) {
        int material = 1;
        for (const Pair& pr : Pairs())
            if (pr.id == s.pairs.front())
                material = std::atoi(pr.materials);
        if (const Texture* t = TextureById(material))
            out.Write(base + "preview/scheme_" + std::to_string(s.id) + ".jpg", Jpeg(DrawSwatch(SpecOf(*t, 7000u + s.id), 128), 88));
    }

    // ---- room colour schemes: color_schemes/cs_matches.xml and previews ----------
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<color_schemes>\n";
    for (const RoomScheme& r : RoomSchemes()) {
        auto code = [](int id) { return "M-" + std::to_string(id); };
        const std::string preview = "cs_" + std::to_string(r.id) + ".jpg";
        xml += "  <scheme>\n";
        xml += "    <id>" + std::to_string(r.id) + "</id>\n";
        xml += "    <nazwa>" + XmlEscape(r.name) + "</nazwa>\n";
        xml += "    <materialDol>" + code(r.bottom) + "</materialDol>\n";
        xml += "    <materialDecor>" + code(r.decor) + "</materialDecor>\n";
        xml += "    <materialGora>" + code(r.top) + "</materialGora>\n";
        xml += "    <materialPodloga>" + code(r.floor) + "</materialPodloga>\n";
        xml += "    <pasDolWysokosc>" + std::to_string(r.bottomHeight) + "</pasDolWysokosc>\n";
        xml += "    <pasDecorWysokosc>" + std::to_string(r.decorHeight) + "</pasDecorWysokosc>\n";
        xml += "    <plik_podgladu>" + preview + "</plik_podgladu>\n";
        xml += "  </scheme>\n";
        out.Write(base + "color_schemes/" + preview, Jpeg(DrawRoomScheme(r), 88));
    }
    xml += "</color_schemes>\n";
    out.Write(base + "color_schemes/cs_matches.xml", xml);

    // ---- the place of the cupboard files ---------------------------------------------
    out.Write(base + "Cabinets/README.txt",
              "Cupboard files of this catalogue (cupboard projects, their previews and companion\n"
              "models) belong here. They are not generated yet: their reader comes with the\n"
              "cupboard designer. Cupboard elements carry their CupboardType in elements.db\n"
              "(column CupboardType) and elements.db3 (field CupboardType).\n");

    summary.elements = static_cast<int>(elements.size());
    summary.groups = static_cast<int>(Groups().size());
    summary.textures = static_cast<int>(textures.size());
    summary.colourSchemes = static_cast<int>(Schemes().size());
    summary.notes.push_back("elements: " + std::to_string(summary.elements) + " elements in " +
                            std::to_string(summary.groups) + " groups with models, previews and plan symbols, " +
                            std::to_string(summary.textures) + " textures, " + std::to_string(summary.colourSchemes) +
                            " colour schemes; " + kElementsTagFile + " and " + kElementsPackageFile);
}

}  // namespace tessavo::sample
