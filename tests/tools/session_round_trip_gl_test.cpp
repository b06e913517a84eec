// A session's edits survive save and open (EGL frames, the plan tools driven
// with mouse events, the real cupboard designer). Random sequences of what a
// person does are played from a table of edits: walls drawn in every
// direction (out past each side of the room and inside it), walls deleted,
// walls and floors divided, elements dropped from the catalogue, moved by
// hand, turned, raised and lowered, deleted, doors and windows dropped into
// walls, tiles laid on wall bands and floor zones, decorative tiles, the
// tile layout of a wall and of a floor zone, colours picked for an
// element's layer, a wall zone painted, a colour scheme applied and the
// cupboard designer visited. After each step the project is saved to a file
// and opened again (the commands' own calls), and what a person sees and is
// charged for is compared with what stood before the save: every element's
// place in the room, which wall lists which door and window, every tile laid
// and the tile and texture reports' figures. Elements the step did not touch
// must stand where they stood, and each is shown where the model keeps it.
// The sequence goes on in the project opened.
//
// Each sequence is made from its seed alone. CI plays a fixed set of seeds;
// on demand:
//   TESSAVO_ROUND_TRIP_SEQUENCES=2000   plays that many seeds (1, 2, ...)
//   TESSAVO_ROUND_TRIP_FIRST_SEED=1001  ... counted from this one (to split a run)
//   TESSAVO_ROUND_TRIP_SEED=123         plays that seed alone
//   TESSAVO_ROUND_TRIP_STEPS=30         steps in each sequence (12 on demand, 6 in CI)
//   TESSAVO_ROUND_TRIP_VERBOSE=1        prints what each step of each sequence did
// A failing seed prints the shortest sequence found that still fails (steps
// dropped one by one while it fails) with the difference it ends in.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "cupboards/CupboardsController.h"
#include "document/ColorScheme.h"
#include "document/TileReport.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "platform/image/Image.h"
#include "tests/document/document_contents.h"
#include "tests/document/tiles_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_gl_fixture.h"
#include "tools/DrawWalls.h"
#include "tools/PartitionWalls.h"
#include "walls/VirtualGrid.h"
#include "walls/WallOpenings.h"
#include "walls/WallStrips.h"
#include "walls/Walls.h"

using tessavo::tools::NarzedzieDrawWalls;
using tessavo::tools::NarzedziePartitionWalls;
using tooltest::At;
using tooltest::MouseButton;
using tooltest::Plan;
using tooltest::Press;

namespace {

constexpr double kRoom = 4500.0;

// A point of the room: millimetres of its walls' plan.
struct Spot {
    double x = 0, y = 0;
};

// One step of a sequence: which edit, and the numbers it draws its choices
// from (targets are taken modulo what the room has then, so a step stays
// playable when steps before it are dropped).
struct Step {
    int edit = 0;
    std::uint32_t a = 0, b = 0, c = 0;
};

// What went wrong: after which step, and the differences.
struct Failure {
    std::size_t step = 0;
    std::string what;
};

// A fraction 0..1 of a drawn number.
double Fraction(std::uint32_t v) { return static_cast<double>(v % 1000u) / 999.0; }
std::string Mm(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }

class SessionRoundTripGL : public tooltest::ToolGL<tilestest::TilesGL> {
protected:
    void SetUp() override
    {
        ToolGL::SetUp();
        tessavo::cupboards::InstallCupboardsFactory(nullptr);
        scheme.id = 7;
        scheme.name = "Green";
        scheme.bottomMaterial = "M-1";
        scheme.decorMaterial = "M-2";
        scheme.topMaterial = "M-3";
        scheme.floorMaterial = "M-4";
        scheme.bottomBandHeight = 900;
        scheme.decorBandHeight = 150;
    }
    void TearDown() override
    {
        ToolGL::TearDown();
        TObjectsManager::SetCupboardsFactory(nullptr);
    }

    // The element catalogue: five elements and the materials of the walls
    // and the floor (three for every wall zone, one for the floor).
    std::unique_ptr<TElemBase> Database()
    {
        catalogueElements.clear();
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = 41;
        Add(*db, 1, "Bath", doctest::SlabModel("WANNA", {"KORPUS", "OBUDOWA"}, 1700, 700, 550), 0);
        Add(*db, 2, "WC", doctest::SlabModel("MISKA", {"MISA"}, 400, 600, 400), 0);
        Add(*db, 3, "Door", doctest::SlabModel("DRZWI", {"RAMA", "SKRZYDLO"}, 900, 150, 2000), 3);
        Add(*db, 4, "Window", doctest::SlabModel("OKNO", {"RAMA", "OKNO-S"}, 1200, 150, 1200), 4);
        Add(*db, 5, "Cupboard", doctest::SlabModel("SZAFKA", {"KORPUS", "FRONT"}, 600, 560, 720), 0)
            ->GetBaseData()
            ->CupboardType = 0;
        const struct {
            const char* file;
            QRgb colour;
            const char* code;
            const char* link;
        } materials[] = {{"tiles.jpg", qRgb(30, 60, 200), "M-1", "WALLS"},
                         {"decor.jpg", qRgb(200, 40, 40), "M-2", "WALLS"},
                         {"paint.jpg", qRgb(90, 140, 90), "M-3", "WALLS"},
                         {"floor.jpg", qRgb(150, 120, 90), "M-4", "FLOOR"}};
        int id = 500;
        for (const auto& m : materials) {
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(m.colour);
            const std::filesystem::path file = dir / "pictures" / m.file;
            std::filesystem::create_directories(file.parent_path());
            EXPECT_TRUE(tessavo::image::saveFile(picture, file, tessavo::image::Format::Jpeg));
            auto t = std::make_unique<TTeksturaElementu>();
            t->Id = ++id;
            t->Name = m.file;
            t->TextureFilePath = file.string();
            t->Width = t->Height = 250.0f;
            t->SyncCode = m.code;
            auto link = std::make_unique<TLayersLink>();
            link->TextureId = t->Id;
            link->LayerName = m.link;
            db->LayerLinks.push_back(std::move(link));
            db->Textures.push_back(std::move(t));
        }
        paints = {db->Textures[0].get(), db->Textures[1].get(), db->Textures[2].get()};
        return db;
    }

    // A new document on the same view surface, as a new start of the
    // program has: a sequence played twice plays the same.
    void NewDocument()
    {
        followUp.reset();
        doc.reset();
        doc = std::make_unique<TObjectsManager>();
        doc->SetHost(&host);
        auto view = std::make_unique<TMyOpenGL>(*surface, kSize, kSize);
        ASSERT_TRUE(view->ContextReady()) << view->ContextError();
        doc->SetRenderer(std::move(view));
        doc->SceneFollower().CreateViewRecord();
        View()->SetHost(&viewHost);
        followUp = std::make_unique<tessavo::app::ModelFollowUp>(*doc, nullptr);
        doc->Services().SetElementDatabase(Database());
    }

    TElement* Add(TElemBase& db, int id, const std::string& name, std::unique_ptr<TObject3D> model, int kind)
    {
        auto* e = new doctest::TestElement(name, std::move(model), kind);
        e->GetBaseData()->Id = id;
        e->GetBaseData()->SyncCode = "C-" + std::to_string(id);
        db.Elements->Add(e);
        catalogueElements.push_back(e);
        return e;
    }

    // ---- the room and what stands in it ----

    std::vector<TElementEx*> Elements() const
    {
        std::vector<TElementEx*> out;
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e))
                out.push_back(p);
        return out;
    }
    std::vector<TWallSegment*> WallList() const
    {
        const TWalls* w = doc->Edits().Model().Walls();
        return w ? w->Segments : std::vector<TWallSegment*>{};
    }
    // Where the document keeps the element, in the room.
    Spot ModelPlace(TElementEx* e) const
    {
        const Punkt p = doc->SceneFollower().PlanToWorldPoint(e->X, e->Y);
        return {-1000.0 * p.x, 1000.0 * p.y};
    }
    // Where the view shows it.
    static std::optional<Spot> ViewPlace(TElementEx* e)
    {
        if (!e->Object3D)
            return std::nullopt;
        return Spot{-e->Object3D->Position.x, e->Object3D->Position.y};
    }

    // A 4.5 x 4.5 m room with a bath, a WC, a door and a window, each put
    // where a drop from the catalogue puts it.
    void StartRoom()
    {
        for (int i = 0; i < 4; ++i) {
            const Spot c[4] = {{0, 0}, {kRoom, 0}, {kRoom, kRoom}, {0, kRoom}};
            doc->Edits().AddWall(doctest::P(c[i].x, c[i].y), doctest::P(c[(i + 1) % 4].x, c[(i + 1) % 4].y), false, 150.0,
                         2600.0, 0, false);
        }
        doc->SceneFollower().FitViewToWalls();
        doc->SceneFollower().RebuildScene();
        DropFromCatalogue(catalogueElements[0], {1000, 4000});
        DropFromCatalogue(catalogueElements[1], {3000, 500});
        DropFromCatalogue(catalogueElements[2], {3500, -75});
        DropFromCatalogue(catalogueElements[3], {kRoom + 75, 2500});
        doc->SceneFollower().RebuildSceneIfDue();
        doc->Edits().ClearModified();
    }

    // The view from above over the room and 2.5 m around it.
    void WideTopView()
    {
        View()->SetTopView(-2500.0f, -2500.0f, 7000.0f, 7000.0f);
        View()->Render(true, false);
    }
    std::pair<int, int> Pixel(const Spot& p) { return ViewPixel(Plan(p.x, p.y)); }

    // A catalogue element dragged over the view to the point and dropped,
    // as the element list's drag does it. True when placed.
    bool DropFromCatalogue(TElement* catalogueElement, const Spot& at)
    {
        WideTopView();
        doc->Services().DeselectAll();
        doc->Services().CreateTemporaryElement(catalogueElement);
        TElementEx* temporary = doc->Services().DraggedElement();
        bool placed = false;
        if (temporary) {
            const auto [x, y] = Pixel(at);
            if (doc->Services().Placement().MoveElementToScreenPoint(temporary, x, y, false, false)) {
                doc->Services().RemoveElementFromWalls(temporary);
                if (TElementEx* added = doc->Edits().AddElement(temporary->GetCatalogueElement(), true, true)) {
                    doc->Services().DeselectAll();
                    doc->Services().SetSelected(added);
                    placed = true;
                }
            }
        }
        doc->Services().DeleteTemporaryElement();
        doc->SceneFollower().RebuildSceneIfDue();
        return placed;
    }

    // A placed element taken with the mouse in the view and let go at the point.
    void MoveByHand(TElementEx* e, const Spot& to)
    {
        WideTopView();
        doc->Services().DeselectAll();
        doc->Services().SetSelected(e);
        const auto [x, y] = Pixel(to);
        doc->Services().SetElementMovedByHand(true);
        const float x0 = e->X, y0 = e->Y, z0 = e->Elevation;
        doc->Services().Placement().MoveElementToScreenPoint(e, x, y, false, false);
        doc->Edits().MoveRelatedElements(e, e->X - x0, e->Y - y0, e->Elevation - z0);
        doc->SceneFollower().RebuildSceneIfDue();
        doc->Services().SetElementMovedByHand(false);
        doc->Edits().FinishDrag();
        doc->SceneFollower().RebuildSceneIfDue();
    }

    // A wall drawn with the tool from a to b, a click at each end.
    void DrawWall(const Spot& a, const Spot& b)
    {
        WideTopView();
        NarzedzieDrawWalls tool(doc.get(), &toolHost);
        viewHost.tool = 2;
        viewHost.overlay = [&] { return tool.GetTempObjects(); };
        for (const Spot& p : {a, b}) {
            const auto [x, y] = Pixel(p);
            tool.OnMouseMove(At(x, y));
            tool.OnMouseDown(Press(x, y));
            tool.OnMouseUp(Press(x, y));
        }
        tool.Reset();
        viewHost.tool = 0;
        viewHost.overlay = nullptr;
        doc->SceneFollower().RebuildSceneIfDue();
    }

    // The divide tool: a wall divided where it is clicked, or the floor
    // divided by the line through the points (a right click ends it).
    void Divide(bool floor, const std::vector<Spot>& points)
    {
        WideTopView();
        NarzedziePartitionWalls tool(doc.get(), &toolHost);
        viewHost.tool = 3;
        viewHost.overlay = [&] { return tool.GetTempObjects(); };
        tool.SetParameter("CODZIELIMY", floor ? "PODLOGI" : "SCIANY");
        auto click = [&](const Spot& p, MouseButton button) {
            const auto [x, y] = Pixel(p);
            tool.OnMouseMove(At(x, y));
            tool.OnMouseDown(Press(x, y, button));
            tool.OnMouseUp(Press(x, y, button));
        };
        for (const Spot& p : points)
            click(p, MouseButton::Left);
        if (floor)
            click(points.back(), MouseButton::Right);
        tool.Reset();
        viewHost.tool = 0;
        viewHost.overlay = nullptr;
        doc->SceneFollower().RebuildSceneIfDue();
    }

    // The zones of a wall's mesh that take tiles, paint and decorative tiles.
    std::vector<std::string> WallZones(const TWallSegment* w) const
    {
        std::vector<std::string> out;
        if (w && w->Object3D)
            for (const TObject3DLayer* l : w->Object3D->Layers)
                if (WallZoneIndex(l->GetName()) >= 0 && !l->GetName().starts_with("TILE_INSERT"))
                    out.push_back(l->GetName());
        return out;
    }
    std::vector<std::string> FloorZones() const
    {
        std::vector<std::string> out;
        if (TObject3D* floor = doc->SceneFollower().Scene().Floor())
            for (const TObject3DLayer* l : floor->Layers)
                out.push_back(l->GetName());
        return out;
    }

    // The tile layout window's OK on a wall, with what the window shows
    // read as the window reads it.
    bool LayOutWall(TWallSegment* wall, const std::string& zone, int bottom, int middle, const int angles[3],
                    int grout)
    {
        const std::string side = zone.size() > 6 && zone[6] >= '1' && zone[6] <= '4' ? zone.substr(6, 1) : "";
        const char* suffixes[3] = {"_PLYTKI", "_DECOR", "_KOLOR"};
        TWallTileLayout layout;
        layout.bottomHeight = bottom;
        layout.middleHeight = middle;
        for (int b = 0; b < 3; ++b) {
            layout.bandNames[b] = "SCIANA" + side + suffixes[b];
            layout.angles[b] = angles[b];
            const TTileAndTextureParameters* record =
                doc->Services().SurfaceTileRecord(TSurfaceRef::OnWall(wall, layout.bandNames[b]));
            if (record && record->Tile) {
                layout.tiles[b] = record->Tile;
                layout.keyAngles[b] = record->TextureParameters ? record->TextureParameters->Angle : 0;
                layout.grouts[b] = grout;
            }
        }
        const bool laid = doc->Edits().ApplyWallTileLayout(wall, layout);
        if (laid)
            for (int b = 0; b < 3; ++b)
                bandAngles[b] = static_cast<float>(angles[b]);
        return laid;
    }

    // ---- the edits ----

    struct Edit {
        const char* name;
        int weight;
        // Plays the step; says what it did.
        std::string (SessionRoundTripGL::*play)(const Step&);
        // Whether the step may move elements (the one it names).
        bool movesElements;
    };
    static const std::vector<Edit>& Edits();

    TElementEx* ElementOf(std::uint32_t v, int orderKind = -1) const
    {
        std::vector<TElementEx*> pool;
        for (TElementEx* e : Elements())
            if (orderKind < 0 || e->GetBaseData()->OrderKind == orderKind)
                pool.push_back(e);
        return pool.empty() ? nullptr : pool[v % pool.size()];
    }
    static std::string NameOf(TElementEx* e) { return e ? e->GetBaseData()->Name : "nothing"; }

    // A point on a side of the first room (0 near-y, 1 far-x, 2 far-y,
    // 3 near-x) in the middle of its wall, t along it.
    static Spot OnSide(int side, double t, double off = 75.0)
    {
        const double along = 300.0 + t * (kRoom - 600.0);
        switch (side % 4) {
        case 0: return {along, -off};
        case 1: return {kRoom + off, along};
        case 2: return {along, kRoom + off};
        default: return {-off, along};
        }
    }
    static const char* SideName(int side)
    {
        static const char* names[4] = {"near-y", "far-x", "far-y", "near-x"};
        return names[side % 4];
    }
    static Spot Inside(std::uint32_t a, std::uint32_t b)
    {
        return {400.0 + Fraction(a) * (kRoom - 800.0), 400.0 + Fraction(b) * (kRoom - 800.0)};
    }

    std::string PlayDrawWall(const Step& s)
    {
        const int side = static_cast<int>(s.a % 5);
        const double length = 600.0 + Fraction(s.c) * 1800.0;
        Spot from, to;
        std::string where;
        if (side == 4) {
            from = Inside(s.b, s.c);
            to = Inside(s.c / 7, s.b / 7);
            where = "inside the room";
        } else {
            from = OnSide(side, Fraction(s.b));
            to = from;
            if (side == 0) to.y -= length;
            if (side == 1) to.x += length;
            if (side == 2) to.y += length;
            if (side == 3) to.x -= length;
            where = std::string("out past the ") + SideName(side) + " side";
        }
        const bool inwards = (s.a / 5) % 2 == 1;
        if (inwards)
            std::swap(from, to);
        DrawWall(from, to);
        return "a wall drawn " + where + (inwards ? " towards the room" : "") + " from " + Mm(from.x) + "," +
               Mm(from.y) + " to " + Mm(to.x) + "," + Mm(to.y);
    }

    std::string PlayDeleteWall(const Step& s)
    {
        std::vector<TWallSegment*> drawn;
        for (TWallSegment* w : WallList())
            if (w->SplitFlag && w->GroupId == 0)
                drawn.push_back(w);
        if (drawn.empty())
            return "no drawn wall to delete";
        TWallSegment* w = drawn[s.a % drawn.size()];
        const std::string what = "the drawn wall " + Mm(w->StartPoint.x) + "," + Mm(w->StartPoint.y) + " - " +
                                 Mm(w->EndPoint.x) + "," + Mm(w->EndPoint.y) + " deleted";
        doc->Edits().DeleteWallMergingHalves(w);
        doc->SceneFollower().RebuildSceneIfDue();
        return what;
    }

    std::string PlayDivideWall(const Step& s)
    {
        const int side = static_cast<int>(s.a % 4);
        const Spot at = OnSide(side, Fraction(s.b), -40.0);
        Divide(false, {at});
        return std::string("the ") + SideName(side) + " wall divided at " + Mm(at.x) + "," + Mm(at.y);
    }

    std::string PlayDivideFloor(const Step& s)
    {
        const bool acrossX = s.a % 2 == 0;
        const double at = 500.0 + Fraction(s.b) * (kRoom - 1000.0);
        const Spot a = acrossX ? Spot{-40, at} : Spot{at, -40};
        const Spot b = acrossX ? Spot{kRoom + 40, at} : Spot{at, kRoom + 40};
        Divide(true, {a, b});
        return "the floor divided from " + Mm(a.x) + "," + Mm(a.y) + " to " + Mm(b.x) + "," + Mm(b.y);
    }

    std::string PlayPlaceElement(const Step& s)
    {
        TElement* c = catalogueElements[s.a % catalogueElements.size()];
        const int kind = c->GetBaseData()->OrderKind;
        const Spot at = kind == 3 || kind == 4 ? OnSide(static_cast<int>(s.c % 4), Fraction(s.b))
                                               : Inside(s.b, s.c);
        const bool placed = DropFromCatalogue(c, at);
        return c->GetBaseData()->Name + " dropped at " + Mm(at.x) + "," + Mm(at.y) + (placed ? "" : " (refused)");
    }

    std::string PlayMoveElement(const Step& s)
    {
        TElementEx* e = ElementOf(s.a);
        if (!e)
            return "nothing to move";
        const int kind = e->GetBaseData()->OrderKind;
        const Spot to = (kind == 3 || kind == 4) && s.c % 4 != 0 ? OnSide(static_cast<int>(s.c % 4), Fraction(s.b))
                                                                 : Inside(s.b, s.c);
        target = e;
        MoveByHand(e, to);
        return NameOf(e) + " moved by hand to " + Mm(to.x) + "," + Mm(to.y);
    }

    std::string PlayTurnElement(const Step& s)
    {
        TElementEx* e = ElementOf(s.a);
        static const int turns[] = {90, -90, 45, 180, 15};
        const int degrees = turns[s.b % 5];
        target = e;
        doc->Services().DeselectAll();
        if (e)
            doc->Services().SetSelected(e);
        doc->Edits().RotateElement(e, degrees);
        doc->SceneFollower().RebuildSceneIfDue();
        return NameOf(e) + " turned by " + std::to_string(degrees);
    }

    std::string PlayRaiseElement(const Step& s)
    {
        TElementEx* e = ElementOf(s.a);
        const int direction = s.b % 3 == 0 ? -1 : 1;
        const int times = 1 + static_cast<int>(s.c % 8);
        target = e;
        if (!e)
            return "nothing to raise";
        for (int i = 0; i < times; ++i)
            doc->Edits().StepElementHeight(e, direction);
        doc->SceneFollower().RebuildSceneIfDue();
        return NameOf(e) + (direction > 0 ? " raised" : " lowered") + " " + std::to_string(times) + " times";
    }

    std::string PlayDeleteElement(const Step& s)
    {
        TElementEx* e = ElementOf(s.a);
        if (!e)
            return "nothing to delete";
        const std::string name = NameOf(e);
        doc->Services().DeselectAll();
        doc->Services().SetSelected(e);
        doc->Edits().DeleteElement(e);
        doc->SceneFollower().RebuildSceneIfDue();
        return name + " deleted";
    }

    std::string PlayTileOnWall(const Step& s)
    {
        std::vector<TWallSegment*> walls = WallList();
        TWallSegment* w = walls.empty() ? nullptr : walls[s.a % walls.size()];
        const std::vector<std::string> zones = WallZones(w);
        if (zones.empty())
            return "no wall zone to tile";
        const std::string zone = zones[s.b % zones.size()];
        const tilestest::TileSpec& t = tilestest::kTiles[s.c % 4];
        doc->Edits().DropTileOnSurface(TSurfaceRef::OnWall(w, zone), Tile(t.name), bandAngles);
        doc->SceneFollower().RebuildSceneIfDue();
        return std::string(t.name) + " laid on wall " + std::to_string(s.a % walls.size()) + " " + zone;
    }

    std::string PlayTileOnFloor(const Step& s)
    {
        const std::vector<std::string> zones = FloorZones();
        if (zones.empty())
            return "no floor zone";
        const std::string zone = zones[s.a % zones.size()];
        const tilestest::TileSpec& t = tilestest::kTiles[s.c % 4];
        doc->Edits().DropTileOnSurface(TSurfaceRef::OnFloor(zone), Tile(t.name), bandAngles);
        doc->SceneFollower().RebuildSceneIfDue();
        return std::string(t.name) + " laid on the floor's " + zone;
    }

    std::string PlayDecorativeTile(const Step& s)
    {
        // A zone that carries tiles, of any wall.
        std::vector<std::pair<std::size_t, std::string>> tiled;
        const std::vector<TWallSegment*> walls = WallList();
        for (std::size_t i = 0; i < walls.size(); ++i)
            for (const std::string& zone : WallZones(walls[i]))
                if (TVirtualGridCreator* grid = walls[i]->GetTileGridCreator(zone);
                    grid && grid->GetRowCount() > 0 && grid->GetColumnCount() > 0)
                    tiled.emplace_back(i, zone);
        if (tiled.empty())
            return "no tiled wall zone for a decorative tile";
        const auto& [wall, zone] = tiled[s.a % tiled.size()];
        TWallSegment* w = walls[wall];
        TVirtualGridCreator* grid = w->GetTileGridCreator(zone);
        const int row = static_cast<int>(s.b % static_cast<std::uint32_t>(grid->GetRowCount()));
        const int column = static_cast<int>((s.b / 1024) % static_cast<std::uint32_t>(grid->GetColumnCount()));
        const tilestest::TileSpec& t = tilestest::kTiles[s.c % 4];
        const bool put = doc->Edits().InsertTileIntoCell(TSurfaceRef::OnWall(w, zone), row, column, Tile(t.name));
        doc->SceneFollower().RebuildSceneIfDue();
        return std::string("a decorative ") + t.name + " into wall " + std::to_string(wall) + " " + zone + " row " +
               std::to_string(row) + " column " + std::to_string(column) + (put ? "" : " (refused)");
    }

    std::string PlayWallLayout(const Step& s)
    {
        std::vector<TWallSegment*> walls = WallList();
        TWallSegment* w = walls.empty() ? nullptr : walls[s.a % walls.size()];
        const std::vector<std::string> zones = WallZones(w);
        if (zones.empty())
            return "no wall to lay out";
        static const int choices[] = {0, 90, 45};
        const int angles[3] = {choices[s.b % 3], choices[(s.b / 3) % 3], choices[(s.b / 9) % 3]};
        const int bottom = 600 + static_cast<int>(s.c % 10) * 100;
        const int middle = static_cast<int>((s.c / 10) % 3) * 100;
        const int grout = static_cast<int>((s.c / 30) % 4);
        const bool laid = LayOutWall(w, zones[s.c % zones.size()], bottom, middle, angles, grout);
        doc->SceneFollower().RebuildSceneIfDue();
        return "wall " + std::to_string(s.a % walls.size()) + " laid out: bands " + std::to_string(bottom) + ", " +
               std::to_string(middle) + ", angles " + std::to_string(angles[0]) + "/" + std::to_string(angles[1]) +
               "/" + std::to_string(angles[2]) + ", grout " + std::to_string(grout) + (laid ? "" : " (refused)");
    }

    std::string PlayFloorLayout(const Step& s)
    {
        std::vector<std::string> tiled;
        for (const std::string& zone : FloorZones())
            if (const TTileAndTextureParameters* r = doc->Services().SurfaceTileRecord(TSurfaceRef::OnFloor(zone)); r && r->Tile)
                tiled.push_back(zone);
        if (tiled.empty())
            return "no tiled floor zone to lay out";
        const std::string zone = tiled[s.a % tiled.size()];
        const TTileAndTextureParameters* record = doc->Services().SurfaceTileRecord(TSurfaceRef::OnFloor(zone));
        static const float angles[] = {0.0f, 90.0f, 45.0f, 30.0f};
        const float angle = angles[s.b % 4];
        const int grout = static_cast<int>(s.c % 5);
        doc->Edits().ApplyZoneTileLayout(TSurfaceRef::OnFloor(zone), record->Tile,
                                 record->TextureParameters ? record->TextureParameters->Angle : 0, angle, grout,
                                 static_cast<std::int32_t>(s.c % 3) * 0x404040);
        doc->SceneFollower().RebuildSceneIfDue();
        return "the floor's " + zone + " laid out at " + std::to_string(static_cast<int>(angle)) + " degrees, grout " +
               std::to_string(grout);
    }

    std::string PlayColour(const Step& s)
    {
        TElementEx* e = ElementOf(s.a);
        if (!e || !e->Object3D || e->Object3D->Layers.empty())
            return "no element's layer to colour";
        const std::string layer = e->Object3D->Layers[s.b % e->Object3D->Layers.size()]->GetName();
        const int r = static_cast<int>(s.c & 0xFF), g = static_cast<int>((s.c >> 8) & 0xFF),
                  b = static_cast<int>((s.c >> 16) & 0xFF);
        doc->Edits().SetElementLayerColour(TSurfaceRef::OnElement(doc->Services().ElementId(e), layer), r, g, b);
        doc->SceneFollower().RebuildSceneIfDue();
        return NameOf(e) + "'s " + layer + " coloured " + std::to_string(r) + "," + std::to_string(g) + "," +
               std::to_string(b);
    }

    std::string PlayPaint(const Step& s)
    {
        std::vector<TWallSegment*> walls = WallList();
        TWallSegment* w = walls.empty() ? nullptr : walls[s.a % walls.size()];
        const std::vector<std::string> zones = WallZones(w);
        if (zones.empty())
            return "no wall zone to paint";
        const std::string zone = zones[s.b % zones.size()];
        const TTeksturaElementu* paint = paints[s.c % paints.size()];
        const bool painted = doc->Edits().PaintWallZone(TSurfaceRef::OnWall(w, zone), *paint);
        doc->SceneFollower().RebuildSceneIfDue();
        return "wall " + std::to_string(s.a % walls.size()) + " " + zone + " painted " + paint->Name +
               (painted ? "" : " (refused)");
    }

    std::string PlayScheme(const Step&)
    {
        doc->Edits().ApplyColorScheme(&scheme);
        doc->SceneFollower().RebuildSceneIfDue();
        return "the colour scheme applied";
    }

    std::string PlayDesigner(const Step&)
    {
        doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
        doc->SceneFollower().UpdatePlanOffsets();
        doc->SceneFollower().SetViewMode(TSceneMode::Perspective);
        doc->SceneFollower().RebuildSceneIfDue();
        return "the cupboard designer visited";
    }

    // ---- what a person sees and is charged for ----

    // The project file's fields, with each element's place in the room,
    // which wall lists which door and window (and where its opening is
    // cut), every tile the report counts and the texture report's rows.
    contents::Fields Seen()
    {
        // The elements by what they are, not by their order in the list
        // (which no one sees): each one's fields and place in the room,
        // numbered among those of its name in the order of their fields.
        const contents::Fields all = contents::Of(*doc);
        const std::vector<TElementEx*> elements = Elements();
        std::vector<std::string> described(elements.size());
        contents::Fields f;
        for (const auto& [key, value] : all) {
            std::size_t i = 0;
            int used = 0;
            if (std::sscanf(key.c_str(), "element %zu %n", &i, &used) == 1 && used > 0 && i < elements.size())
                described[i] += key.substr(static_cast<std::size_t>(used)) + " = " + value + "; ";
            else
                f[key] = value;
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Spot p = ModelPlace(elements[i]);
            described[i] = "in the room " + Mm(p.x) + "," + Mm(p.y) + "; " + described[i];
        }
        std::vector<std::string> sorted = described;
        std::sort(sorted.begin(), sorted.end());
        std::map<std::string, int> ofName;
        for (const std::string& d : sorted) {
            std::string name = "?";
            if (const std::size_t at = d.find("name = "); at != std::string::npos)
                name = d.substr(at + 7, d.find(';', at) - at - 7);
            f["element " + name + " " + std::to_string(++ofName[name])] = d;
        }
        // An element in the openings' lists: by its name and place.
        auto who = [&](const TWallOpening* o) {
            for (std::size_t i = 0; i < elements.size(); ++i)
                if (TObjectsManager::ElementOpening(elements[i]) == o) {
                    const Spot p = ModelPlace(elements[i]);
                    return NameOf(elements[i]) + " " + Mm(p.x) + "," + Mm(p.y);
                }
            return std::string("an opening of no element");
        };
        const std::vector<TWallSegment*> walls = WallList();
        for (std::size_t w = 0; w < walls.size(); ++w) {
            const TWallSegment* s = walls[w];
            std::vector<std::string> listed;
            if (s->Openings)
                for (int k = 0; k < s->Openings->Count(); ++k) {
                    TWallOpening* o = s->Openings->GetAt(static_cast<unsigned>(k));
                    const OpeningPlacement pl = PlaceOpening(*s, *o, s->PlanOffsetX, s->PlanOffsetY, s->PlanScale);
                    listed.push_back(who(o) + " cut at " + Mm(pl.centre.x) + "," + Mm(pl.centre.y));
                }
            std::sort(listed.begin(), listed.end());
            std::string text;
            for (const std::string& l : listed)
                text += l + "; ";
            f["wall " + std::to_string(w) + " openings"] = text;
        }
        doc->Services().MakeTilesReport();
        TTileReportItemManager* report = TTileReportItemManager::Instance();
        for (TTileReportItem* i = report->NextItem(nullptr); i; i = report->NextItem(i))
            f["report tile " + (i->Key ? contents::Text(i->Key->name) : std::string("?"))] =
                contents::Number(i->Area) + " m2, " + contents::Number(i->Pieces) + " pieces";
        for (const TTexturesReport& r : doc->Services().MakeTexturesReport())
            f["report texture " + std::to_string(r.textureId) + " kind " + std::to_string(r.kind)] =
                r.textureName + " " + contents::Number(r.area) + " m2";
        f["report floor area"] = contents::Number(doc->Services().GetFreeFloorArea(false));
        f["report free floor area"] = contents::Number(doc->Services().GetFreeFloorArea(true));
        return f;
    }

    // Every element is shown where the model keeps it.
    std::string ShownWhereKept()
    {
        std::string out;
        const std::vector<TElementEx*> elements = Elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::optional<Spot> shown = ViewPlace(elements[i]);
            const Spot kept = ModelPlace(elements[i]);
            if (!shown)
                out += "element " + std::to_string(i) + " (" + NameOf(elements[i]) + ") has no mesh\n";
            else if (std::abs(shown->x - kept.x) > 1.0 || std::abs(shown->y - kept.y) > 1.0)
                out += "element " + std::to_string(i) + " (" + NameOf(elements[i]) + ") kept at " + Mm(kept.x) +
                       "," + Mm(kept.y) + ", shown at " + Mm(shown->x) + "," + Mm(shown->y) + "\n";
        }
        return out;
    }

    struct Standing {
        Spot place;
        float elevation = 0, angle = 0;
    };
    std::map<TElementEx*, Standing> Stands()
    {
        std::map<TElementEx*, Standing> out;
        for (TElementEx* e : Elements())
            out[e] = {ModelPlace(e), e->Elevation, e->Angle};
        return out;
    }

    std::string SaveAndOpen(std::string& saved)
    {
        const std::filesystem::path file = dir / "room.project";
        if (!doc->Services().SaveProjectToFile(file))
            return "the save failed\n";
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        saved = bytes.str();
        TMemoryStream stream(saved);
        TProjectFileRead read = TObjectsManager::ParseProject(stream, doc->Services().ProjectReadContext());
        const int opened = doc->Services().ApplyProject(std::move(read));
        if (opened < 0)
            return "the project saved does not open (" + std::to_string(opened) + ")\n";
        return {};
    }

    // Plays the sequence in a new room; the first step after which what
    // is seen differs, or nothing. `log` gets what each step did.
    std::optional<Failure> Play(const std::vector<Step>& steps, std::vector<std::string>* log)
    {
        NewDocument();
        bandAngles[0] = bandAngles[1] = bandAngles[2] = 0.0f;
        StartRoom();
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const Step& s = steps[k];
            const Edit& edit = Edits()[static_cast<std::size_t>(s.edit)];
            const std::map<TElementEx*, Standing> before = Stands();
            target = nullptr;
            const std::string did = (this->*edit.play)(s);
            if (log)
                log->push_back(did);
            doc->SceneFollower().RebuildScene();

            std::string wrong;
            // What the step did not touch stands where it stood.
            for (const auto& [e, was] : Stands()) {
                const auto it = before.find(e);
                if (it == before.end() || (edit.movesElements && (e == target || target == nullptr)))
                    continue;
                const Standing& b = it->second;
                if (std::abs(was.place.x - b.place.x) > 1.0 || std::abs(was.place.y - b.place.y) > 1.0 ||
                    std::abs(was.elevation - b.elevation) > 0.5f || std::abs(was.angle - b.angle) > 0.5f)
                    wrong += NameOf(e) + " moved from " + Mm(b.place.x) + "," + Mm(b.place.y) + " to " +
                             Mm(was.place.x) + "," + Mm(was.place.y) + " (elevation " + Mm(b.elevation) + " to " +
                             Mm(was.elevation) + ", angle " + Mm(b.angle) + " to " + Mm(was.angle) + ")\n";
            }
            wrong += ShownWhereKept();
            const contents::Fields session = Seen();
            std::string saved;
            wrong += SaveAndOpen(saved);
            if (wrong.empty()) {
                const contents::Fields opened = Seen();
                wrong += contents::Joined(contents::Differences(session, opened));
                wrong += ShownWhereKept();
            }
            if (!wrong.empty())
                return Failure{k, wrong};
        }
        return std::nullopt;
    }

    static std::vector<Step> Sequence(std::uint32_t seed, int count)
    {
        std::mt19937 random(seed);
        int total = 0;
        for (const Edit& e : Edits())
            total += e.weight;
        std::vector<Step> steps;
        for (int k = 0; k < count; ++k) {
            int pick = static_cast<int>(random() % static_cast<std::uint32_t>(total));
            Step s;
            while (pick >= Edits()[static_cast<std::size_t>(s.edit)].weight)
                pick -= Edits()[static_cast<std::size_t>(s.edit++)].weight;
            s.a = static_cast<std::uint32_t>(random());
            s.b = static_cast<std::uint32_t>(random());
            s.c = static_cast<std::uint32_t>(random());
            steps.push_back(s);
        }
        return steps;
    }

    // The seed's sequence played; on a failure, the shortest sequence
    // found that still fails, and what it ends in.
    std::string PlaySeed(std::uint32_t seed, int count)
    {
        std::vector<Step> steps = Sequence(seed, count);
        std::optional<Failure> failed = Play(steps, nullptr);
        if (!failed)
            return {};
        const Failure first = *failed;
        steps.resize(failed->step + 1);
        for (std::size_t k = steps.size(); k-- > 0;) {
            std::vector<Step> shorter = steps;
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(k));
            if (shorter.empty())
                continue;
            if (std::optional<Failure> f = Play(shorter, nullptr)) {
                shorter.resize(f->step + 1);
                steps = shorter;
                k = std::min(k, steps.size());
            }
        }
        std::vector<std::string> log;
        failed = Play(steps, &log);
        std::ostringstream out;
        out << "seed " << seed << " fails; the shortest sequence found (" << steps.size() << " steps):\n";
        for (std::size_t k = 0; k < steps.size(); ++k)
            out << "  " << k + 1 << ". " << Edits()[static_cast<std::size_t>(steps[k].edit)].name << " {"
                << steps[k].a << ", " << steps[k].b << ", " << steps[k].c << "}: " << (k < log.size() ? log[k] : "")
                << "\n";
        if (failed)
            out << "after step " << failed->step + 1 << ":\n" << failed->what;
        else
            out << "(the shortened sequence passed when played again; the whole one failed after step "
                << first.step + 1 << ":\n" << first.what << ")\n";
        return out.str();
    }

    std::vector<TElement*> catalogueElements;
    std::vector<const TTeksturaElementu*> paints;
    ColorScheme scheme;
    // What the tile commands keep: the band angles of the last wall layout.
    float bandAngles[3] = {0.0f, 0.0f, 0.0f};
    // The element the step under way moves (null: any may move).
    TElementEx* target = nullptr;
    tessavo::test::TempDir dir;
};

const std::vector<SessionRoundTripGL::Edit>& SessionRoundTripGL::Edits()
{
    static const std::vector<Edit> edits = {
        {"draw a wall", 4, &SessionRoundTripGL::PlayDrawWall, false},
        {"delete a drawn wall", 1, &SessionRoundTripGL::PlayDeleteWall, false},
        {"divide a wall", 1, &SessionRoundTripGL::PlayDivideWall, false},
        {"divide the floor", 1, &SessionRoundTripGL::PlayDivideFloor, false},
        {"drop an element", 3, &SessionRoundTripGL::PlayPlaceElement, false},
        {"move an element by hand", 3, &SessionRoundTripGL::PlayMoveElement, true},
        {"turn an element", 2, &SessionRoundTripGL::PlayTurnElement, true},
        {"raise or lower an element", 2, &SessionRoundTripGL::PlayRaiseElement, true},
        {"delete an element", 1, &SessionRoundTripGL::PlayDeleteElement, false},
        {"lay a tile on a wall zone", 4, &SessionRoundTripGL::PlayTileOnWall, false},
        {"lay a tile on a floor zone", 2, &SessionRoundTripGL::PlayTileOnFloor, false},
        {"put in a decorative tile", 3, &SessionRoundTripGL::PlayDecorativeTile, false},
        {"lay out a wall's tiles", 2, &SessionRoundTripGL::PlayWallLayout, false},
        {"lay out a floor zone's tiles", 1, &SessionRoundTripGL::PlayFloorLayout, false},
        {"colour an element's layer", 2, &SessionRoundTripGL::PlayColour, false},
        {"paint a wall zone", 1, &SessionRoundTripGL::PlayPaint, false},
        {"apply the colour scheme", 1, &SessionRoundTripGL::PlayScheme, false},
        {"visit the cupboard designer", 1, &SessionRoundTripGL::PlayDesigner, false},
    };
    return edits;
}

int EnvNumber(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

TEST_F(SessionRoundTripGL, WhatASessionMadeIsWhatTheProjectOpensTo)
{
    const bool verbose = EnvNumber("TESSAVO_ROUND_TRIP_VERBOSE", 0) > 0;
    // CI plays three short sequences that between them lay tiles on walls
    // and the floor, put in decorative tiles, divide a wall, drop a door,
    // draw walls past two sides, raise an element, paint, turn a window,
    // apply the scheme and visit the designer (some 15 s under the
    // sanitizers on a loaded machine).
    std::vector<std::uint32_t> seeds = {2, 7, 9};
    int steps = 6;
    if (const int one = EnvNumber("TESSAVO_ROUND_TRIP_SEED", 0); one > 0) {
        seeds = {static_cast<std::uint32_t>(one)};
        steps = 12;
    } else if (const int many = EnvNumber("TESSAVO_ROUND_TRIP_SEQUENCES", 0); many > 0) {
        seeds.clear();
        for (int k = 0, first = EnvNumber("TESSAVO_ROUND_TRIP_FIRST_SEED", 1); k < many; ++k)
            seeds.push_back(static_cast<std::uint32_t>(first + k));
        steps = 12;
    }
    steps = EnvNumber("TESSAVO_ROUND_TRIP_STEPS", steps);
    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (std::uint32_t seed : seeds) {
        if (verbose) {
            std::vector<std::string> log;
            Play(Sequence(seed, steps), &log);
            std::printf("seed %u:\n", seed);
            for (const std::string& line : log)
                std::printf("  %s\n", line.c_str());
        }
        const std::string failed = PlaySeed(seed, steps);
        if (!failed.empty()) {
            ++failures;
            ADD_FAILURE() << failed;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu sequences of %d steps, %d failed, %.1f s\n", seeds.size(), steps, failures, seconds);
}
