// What a person placed stays where it stands when walls are drawn around it
// (EGL frames, the draw-walls tool driven with mouse events): a wall drawn
// out of the room past any of its sides, or inside it, leaves every element,
// door, window, cupboard and sticker at its place in the room, in what the
// view shows, in what collisions and openings go by, and in the project
// saved and opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "catalogue/ElemBase.h"
#include "catalogue/ElementList.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "tests/document/project_file_bytes.h"
#include "tests/tools/tool_gl_fixture.h"
#include "tools/DrawWalls.h"
#include "walls/WallOpenings.h"
#include "walls/WallStrips.h"
#include "walls/Walls.h"

using tessavo::tools::NarzedzieDrawWalls;
using tooltest::At;
using tooltest::Plan;
using tooltest::Press;

namespace {

// A point of the room: millimetres of its walls' plan.
struct Spot {
    double x = 0, y = 0;
};

constexpr double kRoom = 4500.0;

struct DrawnWall {
    const char* what;
    Spot from, to;
};

class PlacesKeptGL : public tooltest::ToolGL<doctest::DocumentGL> {
protected:
    void SetUp() override
    {
        ToolGL::SetUp();
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = 41;
        bath = Add(*db, 1, "Bath", doctest::SlabModel("WANNA", {"KORPUS"}, 1700, 700, 550), 0);
        wc = Add(*db, 2, "WC", doctest::SlabModel("MISKA", {"MISA"}, 400, 600, 400), 0);
        door = Add(*db, 3, "Door", doctest::SlabModel("DRZWI", {"RAMA", "SKRZYDLO"}, 900, 150, 2000), 3);
        window = Add(*db, 4, "Window", doctest::SlabModel("OKNO", {"RAMA", "OKNO-S"}, 1200, 150, 1200), 4);
        cupboard = Add(*db, 5, "Cupboard", doctest::SlabModel("SZAFKA", {"KORPUS", "FRONT"}, 600, 560, 720), 0);
        cupboard->GetBaseData()->CupboardType = 0;
        sticker = Add(*db, 6, "Sticker", doctest::SlabModel("NAKLEJKA", {"FRONT"}, 560, 4, 720), 0);
        sticker->GetBaseData()->CupboardType = 8;
        doc->Services().SetElementDatabase(std::move(db));
    }

    TElement* Add(TElemBase& db, int id, const std::string& name, std::unique_ptr<TObject3D> model, int kind)
    {
        auto* e = new doctest::TestElement(name, std::move(model), kind);
        e->GetBaseData()->Id = id;
        e->GetBaseData()->SyncCode = "C-" + std::to_string(id);
        db.Elements->Add(e);
        return e;
    }

    // A 4.5 x 4.5 m room: a bath along the far-y wall, a WC against the
    // near-y wall, a door in that wall, a window in the far-x wall, a
    // cupboard with a sticker on its side.
    void FurnishedRoom()
    {
        TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
        const Point3 corners[4] = {doctest::P(0, 0), doctest::P(kRoom, 0), doctest::P(kRoom, kRoom),
                                   doctest::P(0, kRoom)};
        for (int i = 0; i < 4; ++i)
            w->AddSegment(corners[i], corners[(i + 1) % 4], 0, 150.0, 2600.0, 0);
        doc->SceneFollower().FitViewToWalls();
        PlaceAt(bath, 900, 4140);
        PlaceAt(wc, 1500, 310);
        TElementEx* d = PlaceAt(door, 3500, -75);
        w->Segments[0]->Openings->Add(TObjectsManager::ElementOpening(d));
        TElementEx* win = PlaceAt(window, kRoom + 75, 3000, 900.0f, 90.0f);
        w->Segments[1]->Openings->Add(TObjectsManager::ElementOpening(win));
        PlaceAt(cupboard, 3900, 1200);
        PlaceAt(sticker, 3900, 1200 + 300 + 2, 0.0f, 90.0f);
        doc->SceneFollower().RebuildScene();
    }

    TElementEx* PlaceAt(TElement* c, double x, double y, float elevation = 0.0f, float angle = 0.0f)
    {
        TElementEx* e = Place(c, x, y, elevation);
        e->SetAngle(angle);
        e->BuildFootprintRegion();
        e->RebuildNeeded = 1;
        return e;
    }

    // The view from above over the room and 2.5 m around it.
    void WideTopView() { View()->SetTopView(-2500.0f, -2500.0f, 7000.0f, 7000.0f); }

    // A wall drawn with the tool from a to b (room millimetres), clicks at each end.
    void DrawWall(Spot a, Spot b)
    {
        WideTopView();
        NarzedzieDrawWalls tool(doc.get(), &toolHost);
        viewHost.tool = 2;
        viewHost.overlay = [&] { return tool.GetTempObjects(); };
        for (const Spot& p : {a, b}) {
            const auto [x, y] = ViewPixel(Plan(p.x, p.y));
            tool.OnMouseMove(At(x, y));
            tool.OnMouseDown(Press(x, y));
            tool.OnMouseUp(Press(x, y));
        }
        tool.Reset();
        viewHost.tool = 0;
        viewHost.overlay = nullptr;
    }

    TElementEx* Named(const std::string& name) const
    {
        for (TElement* e : doc->Edits().Model().Elements()->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e); p && p->GetBaseData()->Name == name)
                return p;
        return nullptr;
    }
    // Where the document keeps the element, in the room.
    Spot ModelPlace(TElementEx* e) const
    {
        const Punkt p = doc->SceneFollower().PlanToWorldPoint(e->X, e->Y);
        return {-1000.0 * p.x, 1000.0 * p.y};
    }
    // Where the view shows it.
    static Spot ViewPlace(TElementEx* e)
    {
        if (!e->Object3D)
            return {NAN, NAN};
        return {-e->Object3D->Position.x, e->Object3D->Position.y};
    }
    // Where its wall cuts its opening, along the wall that holds it (the
    // plan mapping the wall's mesh was made with).
    Spot OpeningPlace(TElementEx* e) const
    {
        TWallOpening* opening = TObjectsManager::ElementOpening(e);
        for (const TWallSegment* s : doc->Edits().Model().Walls()->Segments)
            if (s->Openings && s->Openings->Holds(opening)) {
                const OpeningPlacement pl = PlaceOpening(*s, *opening, s->PlanOffsetX, s->PlanOffsetY, s->PlanScale);
                return {pl.centre.x, pl.centre.y};
            }
        return {NAN, NAN};
    }

    static void ExpectAt(const Spot& got, const Spot& want, const std::string& what)
    {
        EXPECT_NEAR(got.x, want.x, 1.0) << what << " x";
        EXPECT_NEAR(got.y, want.y, 1.0) << what << " y";
    }

    std::string Save()
    {
        TMemoryStream s;
        EXPECT_TRUE(doc->SaveProject(&s));
        return s.ToString();
    }
    int Load(const std::string& bytes)
    {
        TMemoryStream s(bytes);
        return doc->Services().LoadProject(&s);
    }

    // Draws the wall in the furnished room and checks every place, in the
    // session and in the project saved and opened.
    void DrawAndCheck(const DrawnWall& c);

    TElement* bath = nullptr;
    TElement* wc = nullptr;
    TElement* door = nullptr;
    TElement* window = nullptr;
    TElement* cupboard = nullptr;
    TElement* sticker = nullptr;
};

const char* const kPlaced[] = {"Bath", "WC", "Door", "Window", "Cupboard", "Sticker"};


// Walls started on each side of the room and drawn out of it (the far
// sides widen the room's plan, the near ones take it below zero), and one
// standing inside it.
const DrawnWall kWalls[] = {
    {"out past the far-x side", {kRoom + 75, 1800}, {6500, 1800}},
    {"out past the far-y side", {2500, kRoom + 75}, {2500, 6500}},
    {"out past the near-x side", {-75, 2000}, {-2000, 2000}},
    {"out past the near-y side", {2000, -75}, {2000, -2000}},
    {"inside the room", {2400, 1500}, {2400, 3000}},
};

}  // namespace

void PlacesKeptGL::DrawAndCheck(const DrawnWall& c)
{
    FurnishedRoom();
    std::map<std::string, Spot> before;
    for (const char* name : kPlaced) {
        ASSERT_NE(Named(name), nullptr) << name;
        before[name] = ModelPlace(Named(name));
        ExpectAt(ViewPlace(Named(name)), before[name], std::string(name) + " shown before");
    }
    ExpectAt(OpeningPlace(Named("Door")), before["Door"], "door's opening before");

    const int walls = doc->Edits().Model().Walls()->SegmentCount();
    DrawWall(c.from, c.to);
    ASSERT_GT(doc->Edits().Model().Walls()->SegmentCount(), walls) << "the wall was not drawn";

    // In the session: the model, the view and the openings agree with
    // where things stood.
    doc->SceneFollower().RebuildScene();
    for (const char* name : kPlaced) {
        ExpectAt(ModelPlace(Named(name)), before[name], std::string(name) + " kept");
        ExpectAt(ViewPlace(Named(name)), before[name], std::string(name) + " shown");
    }
    ExpectAt(OpeningPlace(Named("Door")), before["Door"], "door's opening");
    ExpectAt(OpeningPlace(Named("Window")), before["Window"], "window's opening");
    EXPECT_FALSE(doc->Services().Placement().IsElementOutOfPlace(Named("Door"))) << "the door stands in its wall";

    // A second WC taken from the middle of the room onto the first, as
    // it is shown, is kept out of it.
    TElementEx* second = PlaceAt(wc, 2000, 2500);
    WideTopView();
    View()->Render(true, false);
    const auto pixel = [&](const Spot& p) { return ViewPixel(Plan(p.x, p.y)); };
    const auto [x, y] = pixel({before["WC"].x, before["WC"].y + 100});
    doc->Services().Placement().MoveElementToScreenPoint(second, x, y, true);
    const Spot first = ViewPlace(Named("WC")), moved = ModelPlace(second);
    EXPECT_TRUE(std::abs(moved.x - first.x) >= 400 - 1 || std::abs(moved.y - first.y) >= 600 - 1)
        << "the second WC at " << moved.x << ", " << moved.y << " stands in the first at " << first.x << ", "
        << first.y;
    doc->Edits().DeleteElement(second);

    // Saved and opened again.
    const std::string saved = Save();
    ASSERT_GE(Load(saved), 0);
    for (const char* name : kPlaced) {
        ASSERT_NE(Named(name), nullptr) << name << " opened";
        ExpectAt(ModelPlace(Named(name)), before[name], std::string(name) + " opened");
        ExpectAt(ViewPlace(Named(name)), before[name], std::string(name) + " shown opened");
    }
    ExpectAt(OpeningPlace(Named("Door")), before["Door"], "door's opening opened");
    ExpectAt(OpeningPlace(Named("Window")), before["Window"], "window's opening opened");
    // Saved again, the project is the same.
    EXPECT_EQ(projectbytes::Comparable(Save()), projectbytes::Comparable(saved)) << "saved again";
}

TEST_F(PlacesKeptGL, AWallDrawnAnywhereMovesNothingPlacedInTheSessionOrTheFile)
{
    for (const DrawnWall& c : kWalls) {
        SCOPED_TRACE(c.what);
        DrawAndCheck(c);
        doc->Edits().ClearProject();
    }
}
