/*
 * Builds meshes of bathroom fittings, furniture, doors, windows, lamps and radiators from boxes,
 * cylinders and lofted rings. The builders share one layout: x runs across, z runs up, and y runs
 * from the front, near 0, to the back or wall. Sizes are in millimetres. A builder fills a Model
 * of its own with named, coloured parts and returns it by value, and some start from another
 * builder's result and add to it or move it. Handles, spouts, fronts and valves may reach outside
 * the nominal box, so a model's extent is not always exactly 0 to w, d and h. No state is kept
 * between calls.
 */
#include "sample-catalogue/Models.h"

#include <cmath>
#include <vector>

namespace tessavo::sample {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A side decor is a board: thin enough to stay within the reach the
// cupboard designer gives the parts beside a cupboard (50 mm).
constexpr double kSideDecorThickness = 18;

// Rings round one centre, each with its own height and radii.
struct Outline {
    // The order differs from Ring, which takes z before the radii. Ring literals written out by
    // hand further down must follow Ring's order, not this one.
    double rx, ryFront, ryBack, z;
};

std::vector<Ring> Rings(double cx, double cy, double squareness, const std::vector<Outline>& outlines)
{
    std::vector<Ring> rings;
    for (const Outline& o : outlines)
        rings.push_back(Ring{cx, cy, o.z, o.rx, o.ryFront, o.ryBack, squareness});
    return rings;
}

// A deck-mounted mixer: a column and a spout reaching forwards.
void Tap(Model& m, double x, double y, double z, double height = 160, double reach = 150)
{
    MeshPart& chrome = m.Part("BATERIA", kChrome);
    m.CylinderZ(chrome, x, y, z, z + height, 18, 16);
    m.Box(chrome, x - 12, y - reach, z + height - 20, x + 12, y, z + height + 5);
}

// A prism along y of a convex outline in the x-z plane.
void ExtrudeY(MeshPart& m, const std::vector<V3>& outline, double y0, double y1)
{
    V3 centre{};
    for (const V3& p : outline)
        centre = {centre.x + p.x / outline.size(), 0, centre.z + p.z / outline.size()};
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const V3& a = outline[i];
        // The modulo joins the last point back to the first, so the outline must not repeat its
        // first point.
        const V3& b = outline[(i + 1) % n];
        const V3 fa{a.x, y0, a.z}, fb{b.x, y0, b.z}, ka{a.x, y1, a.z}, kb{b.x, y1, b.z};
        m.faces.push_back(Quad3{{fa, ka, kb, fb}});
        // Triangles are stored as quads whose last corner is repeated.
        m.faces.push_back(Quad3{{V3{centre.x, y0, centre.z}, fa, fb, fb}});
        m.faces.push_back(Quad3{{V3{centre.x, y1, centre.z}, kb, ka, ka}});
    }
}

std::vector<V3> ArchOutline(double x0, double x1, double z0, double z1, int segments = 24)
{
    // a rectangle whose top is a half circle
    const double r = (x1 - x0) / 2, cx = (x0 + x1) / 2, spring = z1 - r;
    std::vector<V3> out{{x0, 0, z0}, {x1, 0, z0}};
    for (int i = 0; i <= segments; ++i) {
        const double a = kPi * i / segments;
        out.push_back({cx + r * std::cos(a), 0, spring + r * std::sin(a)});
    }
    return out;
}

}  // namespace

Model Bath(double w, double d)
{
    Model m;
    MeshPart& shell = m.Part("WANNA", kWhite);
    MeshPart& basin = m.Part("WANNA_WNETRZE", kWhite);
    m.Tub(shell, basin, 0, 0, 0, w, d, 560, 70, 440);
    Tap(m, w / 2, d - 40, 560);
    return m;
}

Model OvalBath(double w, double d)
{
    Model m;
    // The hull hangs between lift and top, 100 to 680, and leaves the space below to the feet.
    const double lift = 100, top = lift + 580;
    MeshPart& shell = m.Part("WANNA", kWhite);
    MeshPart& basin = m.Part("WANNA_WNETRZE", kWhite);
    const double hx = w / 2, hy = d / 2;
    // outside from the foot to the rim, then down the inside to the bottom
    m.Loft(shell, Rings(hx, hy, 2.2,
                        {{0.80 * hx, 0.74 * hy, 0.74 * hy, lift},
                         {0.92 * hx, 0.88 * hy, 0.88 * hy, lift + 150},
                         {0.99 * hx, 0.98 * hy, 0.98 * hy, lift + 400},
                         {hx, hy, hy, top},
                         {hx - 55, hy - 55, hy - 55, top}}),
           64, true, false);
    // The first ring repeats the shell's last one, so the two parts meet on the rim without a gap;
    // change both together. The basin narrows steadily only when w is over 850 and d over 450:
    // below that, hx - 68 or hy - 72 is smaller than the ring under it.
    m.Loft(basin, Rings(hx, hy, 2.2,
                        {{hx - 55, hy - 55, hy - 55, top},
                         {hx - 68, hy - 72, hy - 72, top - 150},
                         {0.84 * hx, 0.68 * hy, 0.68 * hy, top - 380},
                         {0.72 * hx, 0.52 * hy, 0.52 * hy, top - 440}}),
           64, false, true);
    MeshPart& feet = m.Part("NOZKI", kChrome);
    // The feet stand at fractions of the half sizes, inside the foot ring, and run 30 mm up past
    // the hull's underside so that no gap shows.
    for (const double fx : {-0.58, 0.58})
        for (const double fy : {-0.45, 0.45})
            m.CylinderZ(feet, hx + fx * hx, hy + fy * hy, 0, lift + 30, 28, 12);
    Tap(m, hx, d - 28, top, 180, 170);
    return m;
}

Model ShowerTray(double w, double d)
{
    Model m;
    MeshPart& tray = m.Part("BRODZIK", kWhite);
    MeshPart& floor = m.Part("BRODZIK_WNETRZE", kWhite);
    m.Tub(tray, floor, 0, 0, 0, w, d, 60, 50, 30);
    // A disc only 2 mm thick set across z = 30, so it shows just above the tray's floor instead of
    // coinciding with it.
    m.CylinderZ(m.Part("ODPLYW", kChrome), w / 2, d / 2, 29, 31, 45, 16);
    return m;
}

// Glass stands only at the front and right; the left side and the back are left open for the
// room's walls. For w = 900 the fixed pane ends at 405, the open door covers 144 to 450, and the
// way in runs from 450 to the corner post at 880.
Model ShowerCabin(double w, double d)
{
    Model m = ShowerTray(w, d);
    MeshPart& glass = m.Part("SZYBA", kGlass);
    MeshPart& frame = m.Part("RAMA", kChrome);
    // z0 is the height of the rim ShowerTray builds, so the two must change together.
    const double z0 = 60, z1 = 2000;
    m.Box(glass, w - 8, 20, z0, w, d, z1);              // right side, fixed
    m.Box(glass, 20, 0, z0, 0.45 * w, 8, z1);           // front, fixed pane
    m.Box(glass, 0.16 * w, 14, z0, 0.5 * w, 22, z1);    // the door, slid open behind it
    m.CylinderZ(frame, 0.5 * w - 22, 6, 900, 1250, 9, 12);  // the door's handle
    m.Box(frame, 0, 0, z1, w, 24, z1 + 20);             // top rail
    m.Box(frame, w - 20, 0, z1, w, d, z1 + 20);
    m.Box(frame, 0, 0, z0, 20, 24, z1);                 // wall post
    m.Box(frame, w - 20, 0, z0, w, 20, z1);             // corner post
    m.CylinderZ(frame, 140, d - 140, z1 + 80, z1 + 90, 120, 24);  // rain shower head
    m.Box(frame, 130, d - 140, z1 + 90, 150, d, z1 + 110);
    return m;
}

Model WalkInScreen(double w)
{
    Model m;
    m.Box(m.Part("SZYBA", kGlass), 0, 0, 0, w, 8, 2000);
    MeshPart& frame = m.Part("RAMA", kChrome);
    m.Box(frame, 0, 0, 0, 20, 30, 2000);
    // CylinderY takes x and z first, then the range along y. The stay makes the model 700 deep
    // although the glass is only 8.
    m.CylinderY(frame, w - 20, 1980, 0, 700, 10, 12);  // the stay to the wall
    return m;
}

Model WallBasin(double w, double d, double h)
{
    // A rounded front and a straight back against the wall, with a deck for
    // the tap behind the bowl.
    Model m;
    MeshPart& shell = m.Part("UMYWALKA", kWhite);
    MeshPart& bowl = m.Part("UMYWALKA_WNETRZE", kWhite);
    const double hx = w / 2, deck = 90;
    // The rings are centred on the wall line y = d with a back radius of 0, which flattens the
    // back, while a front radius of d brings the front to y = 0.
    m.Loft(shell, Rings(hx, d, 2.4, {{0.72 * hx, 0.70 * d, 0, 0}, {0.95 * hx, 0.94 * d, 0, 0.65 * h}, {hx, d, 0, h}}),
           48, true, false);
    // Closes the top between the outer edge and the bowl. The rings have different centres, which
    // Rings cannot express, so they are written out. Moving the inner centre forward by deck
    // leaves 90 mm at the back for the tap and 40 mm of rim at the front, so d must be well over
    // 130.
    m.Loft(shell, {Ring{hx, d, h, hx, d, 0, 2.4}, Ring{hx, d - deck, h, hx - 40, d - deck - 40, 0, 2.4}}, 48, false,
           false);
    // The bowl goes down from h through h - 60 to 30, so h must be over 90 for the rings to keep
    // descending.
    m.Loft(bowl, Rings(hx, d - deck, 2.4,
                       {{hx - 40, d - deck - 40, 0, h}, {hx - 55, d - deck - 60, 0, h - 60}, {0.45 * hx, 0.3 * d, 0, 30}}),
           48, false, true);
    Tap(m, hx, d - deck / 2, h);
    return m;
}

Model FurnitureBasin(double w, double d, double h)
{
    Model m;
    MeshPart& shell = m.Part("UMYWALKA", kWhite);
    MeshPart& bowl = m.Part("UMYWALKA_WNETRZE", kWhite);
    m.Tub(shell, bowl, 0, 0, 0, w, d, h, 40, h - 30);
    Tap(m, w / 2, d - 35, h);
    return m;
}

Model CountertopBasin(double w, double d, double h)
{
    // A thin-walled oval bowl standing on the worktop, and a tall mixer behind it.
    Model m;
    MeshPart& shell = m.Part("UMYWALKA", kWhite);
    MeshPart& bowl = m.Part("UMYWALKA_WNETRZE", kWhite);
    const double hx = w / 2, hy = d / 2;
    m.Loft(shell, Rings(hx, hy, 2.0,
                        {{0.62 * hx, 0.62 * hy, 0.62 * hy, 0},
                         {0.92 * hx, 0.92 * hy, 0.92 * hy, 0.55 * h},
                         {hx, hy, hy, h},
                         {hx - 12, hy - 12, hy - 12, h}}),
           48, true, false);
    m.Loft(bowl, Rings(hx, hy, 2.0,
                       {{hx - 12, hy - 12, hy - 12, h}, {0.86 * hx, 0.86 * hy, 0.86 * hy, 0.5 * h}, {0.4 * hx, 0.4 * hy, 0.4 * hy, 18}}),
           48, false, true);
    // The tap stands on the worktop 40 mm behind the bowl, outside d. Its reach of hy + 40 cancels
    // that offset: for d = 400 it stands at y = 440 and reaches 240, ending over the centre at
    // 200.
    Tap(m, hx, d + 40, 0, 300, hy + 40);
    return m;
}

Model SemiPedestalBasin(double w, double d)
{
    // a wall basin over a half pedestal that hides the trap
    Model m = WallBasin(w, d, 180);
    // Lifts the whole basin, tap included, so its underside is at 420 and its rim at 600. This has
    // to come before the pedestal is added, since the pedestal is already given in final heights
    // and ends at 420. Only faces are moved, not lights or swings.
    for (MeshPart& part : m.parts)
        for (Quad3& f : part.faces)
            for (V3& c : f.c)
                c.z += 420;
    MeshPart& pedestal = m.Part("POSTUMENT", kWhite);
    m.Loft(pedestal, Rings(w / 2, d, 2.6, {{0.22 * w, 0.30 * d, 0, 40}, {0.26 * w, 0.42 * d, 0, 420}}), 32, true, false);
    return m;
}

namespace {

// The egg-shaped bowl of a WC or bidet, from its foot up to the rim at `rim`,
// then down inside; the front at y = 0, the back at y = 530. A deck behind
// the basin carries a bidet's tap.
void Bowl(Model& m, double bottom, double rim, double basinDepth, double deck)
{
    MeshPart& shell = m.Part("MISKA", kWhite);
    MeshPart& inside = m.Part("MISKA_WNETRZE", kWhite);
    const double h = rim - bottom;
    m.Loft(shell, Rings(180, 330, 2.2,
                        {{95, 170, 120, bottom}, {160, 285, 190, bottom + 0.6 * h}, {180, 330, 200, rim}}),
           48, true, false);
    // the basin's opening: 45 mm of rim at the front, 40 and the deck at the back
    const double front = 45, back = 530 - 40 - deck;
    // The opening's front radius is half and its back radius 0.7 of that. With deck 0, back is
    // 490, cy 267.5 and half 222.5, so the opening runs from y = 45 to 423.25; with deck 120 it
    // ends at 321.25.
    const double cy = (front + back) / 2, half = (back - front) / 2;
    m.Loft(shell, {Ring{180, 330, rim, 180, 330, 200, 2.2}, Ring{180, cy, rim, 140, half, half * 0.7, 2.2}}, 48, false,
           false);
    m.Loft(inside, Rings(180, cy, 2.2,
                         {{140, half, half * 0.7, rim},
                          {100, half * 0.72, half * 0.45, rim - 0.6 * basinDepth},
                          {38, half * 0.25, half * 0.15, rim - basinDepth}}),
           48, false, true);
}

void WallBlock(Model& m, double z0, double z1)
{
    // Centred on the bowl's axis x = 180, with its back face at 530, level with the back of the
    // bowl.
    m.Box(m.Part("MISKA", kWhite), 70, 440, z0, 290, 530, z1);  // the part bolted to the wall
}

}  // namespace

Model FloorWC()
{
    Model m;
    // The bowl starts at 230 and the foot below ends at 240, so they overlap by 10 mm. The parts
    // above stack on exact heights: rim 400, seat to 435, cistern to 780, button to 790. Changing
    // the rim means moving them all.
    Bowl(m, 230, 400, 160, 0);
    m.Loft(m.Part("MISKA", kWhite), Rings(180, 320, 2.4, {{105, 140, 120, 0}, {135, 200, 160, 240}}), 40, true, false);
    m.Loft(m.Part("DESKA", kWhite), Rings(180, 325, 2.2, {{178, 325, 190, 400}, {176, 322, 188, 435}}), 48, true, true);
    m.Loft(m.Part("ZBIORNIK", kWhite), Rings(180, 565, 8.0, {{170, 85, 85, 435}, {175, 90, 90, 780}}), 32, true, true);
    m.CylinderZ(m.Part("PRZYCISK", kChrome), 180, 565, 780, 790, 28, 16);
    return m;
}

Model WallHungWC()
{
    Model m;
    Bowl(m, 40, 340, 170, 0);
    WallBlock(m, 60, 340);
    // seat and lid, closed
    m.Loft(m.Part("DESKA", kWhite), Rings(180, 330, 2.2, {{178, 328, 190, 340}, {175, 324, 186, 380}}), 48, true, true);
    return m;
}

Model WallHungBidet()
{
    Model m;
    Bowl(m, 60, 320, 150, 120);
    WallBlock(m, 80, 320);
    Tap(m, 180, 470, 320, 120, 120);
    return m;
}

Model FloorBidet()
{
    Model m;
    Bowl(m, 230, 400, 150, 120);
    m.Loft(m.Part("MISKA", kWhite), Rings(180, 320, 2.4, {{110, 150, 125, 0}, {140, 210, 165, 240}}), 40, true, false);
    Tap(m, 180, 470, 400, 120, 120);
    return m;
}

namespace {

// Divides the area from z0 to z1 into a grid of boards 18 mm thick, standing in front of y = 0.
// The gap is taken off every edge, so neighbours are 6 mm apart. Columns and rows must be at least
// 1 for anything to be drawn.
void Fronts(Model& m, double w, double z0, double z1, int columns, int rows)
{
    MeshPart& front = m.Part("FRONT", kOak);
    MeshPart& handle = m.Part("UCHWYT", kChrome);
    const double gap = 3;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const double x0 = w * c / columns + gap, x1 = w * (c + 1) / columns - gap;
            const double a = z0 + (z1 - z0) * r / rows + gap, b = z0 + (z1 - z0) * (r + 1) / rows - gap;
            m.Box(front, x0, -18, a, x1, 0, b);
            // Several rows are treated as drawers, with a level handle near the top. A single row
            // is treated as doors with upright handles on alternating sides, so a pair meets in
            // the middle: for w = 800 they start at x = 355 and 433. Such a door must be taller
            // than 260 to hold its handle.
            if (rows > 1)
                m.Box(handle, (x0 + x1) / 2 - 60, -30, b - 40, (x0 + x1) / 2 + 60, -18, b - 28);
            else
                m.Box(handle, c % 2 ? x0 + 30 : x1 - 42, -30, b - 260, c % 2 ? x0 + 42 : x1 - 30, -18, b - 60);
        }
}

}  // namespace

// The height h includes the legs and the 20 mm worktop: with h = 720 and legs, the body runs from
// 100 to 700. The worktop juts out 20 mm at the front, just enough to cover the 18 mm fronts.
Model BaseCupboard(double w, double d, double h, int columns, int rows, bool legs)
{
    Model m;
    const double plinth = legs ? 100 : 0;
    m.Box(m.Part("KORPUS", kWhite), 0, 0, plinth, w, d, h - 20);
    m.Box(m.Part("BLAT", kGraphite), 0, -20, h - 20, w, d, h);
    Fronts(m, w, plinth, h - 20, columns, rows);
    if (legs) {
        MeshPart& feet = m.Part("NOZKI", kChrome);
        for (const double x : {40.0, w - 40})
            for (const double y : {40.0, d - 40})
                m.CylinderZ(feet, x, y, 0, plinth, 15, 12);
    }
    return m;
}

Model WallCupboard(double w, double d, double h, bool mirror)
{
    Model m;
    m.Box(m.Part("KORPUS", kWhite), 0, 0, 0, w, d, h);
    if (mirror) {
        MeshPart& glass = m.Part("LUSTRO", kMirror);
        const double gap = 3;
        for (int c = 0; c < 2; ++c)
            m.Box(glass, w * c / 2 + gap, -18, gap, w * (c + 1) / 2 - gap, 0, h - gap);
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

Model SideDecor(double d, double h)
{
    return Panel(kSideDecorThickness, d, h, "BOK", kOak);
}

Model CupboardWithSideDecor(double w, double d, double h, bool legs)
{
    Model m = BaseCupboard(w, d, h, 1, 1, legs);
    // The board lies at negative x, so the cupboard keeps its own origin. It goes down to the
    // floor even when the cupboard stands on legs.
    m.Box(m.Part("BOK", kOak), -kSideDecorThickness, 0, 0, 0, d, h);
    return m;
}

Model GlassShelf(double w, double d)
{
    Model m;
    m.Box(m.Part("SZKLO", kGlass), 0, 0, 20, w, d - 10, 28);
    MeshPart& brackets = m.Part("WSPORNIK", kChrome);
    // Both brackets are 60 mm from their end of the shelf, which needs w over 180 to keep them
    // apart. They rise from 0 to 40, so the glass at 20 to 28 passes through them.
    for (const double x : {60.0, w - 90})
        m.Box(brackets, x, d - 60, 0, x + 30, d, 40);
    return m;
}

Model Door(double w, double h)
{
    Model m;
    MeshPart& frame = m.Part("OSCIEZNICA", kWhite);
    const double f = 40, depth = 100;
    m.Box(frame, 0, 0, 0, f, depth, h);
    m.Box(frame, w - f, 0, 0, w, depth, h);
    m.Box(frame, 0, 0, h - f, w, depth, h);
    m.Box(m.Part("SKRZYDLO", kOak), f, 30, 0, w - f, 70, h - f);
    MeshPart& handle = m.Part("KLAMKA", kChrome);
    m.Box(handle, w - f - 90, 0, 1000, w - f - 70, 30, 1020);
    m.Box(handle, w - f - 200, 0, 1000, w - f - 70, 12, 1020);
    // hinged on the left, opening to the front
    m.swings.push_back(Swing{f, 30, w - 2 * f, true});
    return m;
}

Model Window(double w, double h, int panes)
{
    // An outer frame with a sash in every opening; each sash's handle sits on
    // the stile where it opens (the middle of a pair).
    Model m;
    MeshPart& frame = m.Part("RAMA", kWhite);
    const double f = 60, depth = 120, s = 55;
    m.Box(frame, 0, 0, 0, w, depth, f);
    m.Box(frame, 0, 0, h - f, w, depth, h);
    // The openings share what is left after panes + 1 uprights, so panes must be at least 1. For w
    // = 1500 and two panes each opening is 660, with uprights at 0, 720 and 1440.
    const double opening = (w - f * (panes + 1)) / panes;
    for (int i = 0; i <= panes; ++i) {
        const double x = i * (opening + f);
        m.Box(frame, x, 0, f, x + f, depth, h - f);
    }
    MeshPart& glass = m.Part("SZYBA", kGlass);
    MeshPart& handle = m.Part("KLAMKA", kChrome);
    for (int i = 0; i < panes; ++i) {
        const double x0 = f + i * (opening + f), x1 = x0 + opening, z0 = f, z1 = h - f;
        m.Box(frame, x0, 15, z0, x0 + s, 105, z1);
        m.Box(frame, x1 - s, 15, z0, x1, 105, z1);
        m.Box(frame, x0 + s, 15, z0, x1 - s, 105, z0 + s);
        m.Box(frame, x0 + s, 15, z1 - s, x1 - s, 105, z1);
        m.Box(glass, x0 + s, 56, z0 + s, x1 - s, 64, z1 - s);
        // Even sashes, and a lone one, get the handle on the right stile, odd ones on the left. In
        // the 1500 mm example the handles sit at x = 692.5 and 807.5, either side of the middle
        // upright.
        const bool right = panes == 1 || i % 2 == 0;
        const double hx = right ? x1 - s / 2 : x0 + s / 2;
        // Half way up the sash, but at most 1000 above its bottom so that tall windows stay within
        // reach: h = 1200 gives 600, while h = 2200 gives 1060 instead of 1100.
        const double hz = std::min(z0 + (z1 - z0) / 2, z0 + 1000);
        m.Box(handle, hx - 15, 5, hz - 35, hx + 15, 15, hz + 35);   // rose on the stile
        m.Box(handle, hx - 10, -15, hz - 130, hx + 10, 5, hz + 10);  // lever, pointing down
    }
    return m;
}

Model MirrorRound(double r)
{
    Model m;
    // The mirror lies in front of the backing disc and is 10 mm smaller in radius, so the disc
    // shows as a frame; r must be over 10.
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

Model MirrorArch(double w, double h)
{
    Model m;
    // Insetting by 20 on all sides keeps both arches on one centre, so the border is even. For w =
    // 600 and h = 1000 the radii are 280 and 300, and both spring from z = 700.
    ExtrudeY(m.Part("LUSTRO", kMirror), ArchOutline(20, w - 20, 20, h - 20), 0, 6);
    ExtrudeY(m.Part("RAMA", kOak), ArchOutline(0, w, 0, h), 6, 30);
    return m;
}

Model WallLamp()
{
    Model m;
    MeshPart& base = m.Part("PODSTAWA", kChrome);
    m.CylinderY(base, 80, 80, 200, 220, 60, 24);
    m.CylinderY(base, 80, 80, 100, 200, 10, 12);
    m.Sphere(m.Part("KLOSZ", 0xFFF6E0), 80, 80, 80, 80);
    // The globe's lowest point is z = 0, so -1 puts the light outside its mesh, where the globe's
    // own faces do not enclose it.
    m.lights.push_back({80, 80, -1});  // just below the globe
    return m;
}

Model CeilingLamp()
{
    Model m;
    m.CylinderZ(m.Part("KLOSZ", 0xFFF6E0), 200, 200, 0, 60, 200, 48);
    m.CylinderZ(m.Part("PODSTAWA", kChrome), 200, 200, 60, 80, 190, 48);
    m.lights.push_back({200, 200, -1});  // just below the shade
    return m;
}

Model TowelRadiator(double w, double h)
{
    Model m;
    MeshPart& pipe = m.Part("GRZEJNIK", kChrome);
    m.CylinderZ(pipe, 15, 15, 0, h, 15, 12);
    m.CylinderZ(pipe, w - 15, 15, 0, h, 15, 12);
    // The rungs are closer together in the lower half. The step is chosen from the current height,
    // so the first rung past the middle still comes 55 after the last: for h = 800 they run 60 to
    // 445 by 55, then 515 to 725 by 70.
    for (double z = 60; z < h - 20; z += (z < h * 0.5 ? 55 : 70))
        m.CylinderX(pipe, 15, z, 15, w - 15, 11, 10);
    return m;
}

Model PanelRadiator(double w, double h)
{
    Model m;
    MeshPart& body = m.Part("GRZEJNIK", kWhite);
    m.Box(body, 0, 0, 0, w, 100, h);
    // Ribs 20 mm wide at every 50 mm; stopping before w - 20 keeps the last one on the panel. For
    // w = 600 it spans 575 to 595.
    for (double x = 25; x < w - 20; x += 50)
        m.Box(body, x, -4, 40, x + 20, 0, h - 40);
    // The valve hangs below z = 0, so the model's lowest point is -60 while the panel itself
    // starts at 0.
    m.Box(m.Part("ZAWOR", kChrome), w - 40, 20, -60, w - 20, 40, 0);
    return m;
}

}  // namespace tessavo::sample
