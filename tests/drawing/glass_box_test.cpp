// Glass and mirror rules, layer reordering, the bounding box and the picking codes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model3d/Object3D.h"

namespace {

// Builds small objects in memory, with no GL context, and compares the model code's answers with
// tables of expected results. The glass tests fill an object through this helper, run one
// reordering call and read the order back through Names, which also checks that each stored index
// matches its place. The red of 0.25 is a marker that shows whether a call recoloured a layer. The
// box test adds quads and reads extents; the picking test encodes numbers as colours and decodes
// them again.
TObject3DLayer* AddLayer(TObject3D& o, const std::string& name, int transparency = 100)
{
    TObject3DLayer* l = o.AddNewLayer();
    l->SetName(name);
    l->Params.Transparency = transparency;
    l->Params.Color[0] = 0.25f;
    return l;
}

std::vector<std::string> Names(const TObject3D& o)
{
    std::vector<std::string> n;
    for (int i = 0; i < o.LayerCount(); ++i) {
        n.push_back(o.Layer(i)->GetName());
        EXPECT_EQ(o.Layer(i)->Params.Index, i) << "index of " << n.back();
    }
    return n;
}

TEST(GlassRules, TransparentAndMirrorNames)
{
    struct Case {
        const char* name;
        int transparency;
        bool transparent;
        bool mirror;
    };
    // The two rules are independent: "lustro" at 80 is a mirror and transparent at once, while
    // "LUSTRO" at 100 is only a mirror. A transparency of 100 means opaque, so "KORPUS" turns
    // transparent at 99 whatever its name says.
    const Case cases[] = {
        {"Szyba", 100, true, false},
        {"szk\xB3o", 100, true, false},  // small l-stroke stays as it is and matches
        {"SZK\xA3O", 100, true, false},
        {"okno_szklo", 100, true, false},
        {"DRZWI-S", 100, true, false},
        {"drzwi-s", 100, true, false},
        {"PUSTAK1", 100, true, false},
        {"A-S-S", 100, false, false},  // the first "-S" is not at the end
        {"-S", 100, true, false},
        {"S", 100, false, false},
        {"", 100, false, false},
        {"KORPUS", 100, false, false},
        {"KORPUS", 99, true, false},
        {"LUSTRO", 100, false, true},
        {"lustro", 80, true, true},
    };
    for (const Case& c : cases) {
        TObject3DLayer l;
        l.SetName(c.name);
        l.Params.Transparency = c.transparency;
        EXPECT_EQ(TObject3D::IsTransparentLayer(&l), c.transparent) << c.name;
        EXPECT_EQ(TObject3D::IsMirrorLayer(&l), c.mirror) << c.name;
    }
    EXPECT_FALSE(TObject3D::IsTransparentLayer(nullptr));

    TObject3D o;
    AddLayer(o, "KORPUS");
    EXPECT_FALSE(o.HasTransparentLayer());
    AddLayer(o, "LUSTRO", 50);  // mirrors count too
    EXPECT_TRUE(o.HasTransparentLayer());
}

TEST(GlassRules, MoveTransparentLayersLast)
{
    struct Case {
        std::vector<std::pair<const char*, int>> layers;
        std::vector<std::string> expected;
    };
    // The expected orders match swapping the first transparent layer from the front with the last
    // opaque one from the back until the two searches cross, so order within a group is not kept.
    // In the first row G1-S at 0 changes places with O2 at 3; then G2-S at 2 is already behind O1
    // at 1.
    const Case cases[] = {
        {{{"G1-S", 100}, {"O1", 100}, {"G2-S", 100}, {"O2", 100}}, {"O2", "O1", "G2-S", "G1-S"}},
        {{{"O1", 100}, {"O2", 100}}, {"O1", "O2"}},
        {{{"T1", 40}, {"T2", 40}}, {"T1", "T2"}},
        {{{"T1", 40}, {"O1", 100}, {"O2", 100}}, {"O2", "O1", "T1"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        TObject3D o;
        for (const auto& [name, t] : c.layers)
            AddLayer(o, name, t);
        o.MoveTransparentLayersLast();
        EXPECT_EQ(Names(o), c.expected);
        for (int i = 0; i < o.LayerCount(); ++i)
            EXPECT_EQ(o.Layer(i)->Params.Color[0], 0.25f);  // colours untouched
    }
}

TEST(GlassRules, PrepareGlassLayersColoursAndMoves)
{
    {
        TObject3D o;
        AddLayer(o, "O1");
        TObject3DLayer* g = AddLayer(o, "SZYBA");
        o.PrepareGlassLayers();
        EXPECT_EQ(Names(o), (std::vector<std::string>{"O1", "SZYBA"}));
        EXPECT_EQ(g->Params.Transparency, 50);
        EXPECT_FLOAT_EQ(g->Params.Color[0], 0.7f);
        EXPECT_FLOAT_EQ(g->Params.Color[1], 0.7f);
        EXPECT_FLOAT_EQ(g->Params.Color[2], 0.8f);
        EXPECT_EQ(g->Params.Color[3], 0.0f);
        EXPECT_EQ(o.Layer(0)->Params.Transparency, 100);
    }
    {
        // A mirror at the front is passed over; an opaque mirror at the back is
        // swapped forward like any opaque layer.
        TObject3D o;
        TObject3DLayer* m = AddLayer(o, "LUSTRO_1", 80);
        TObject3DLayer* g = AddLayer(o, "SZYBA");
        AddLayer(o, "O1");
        AddLayer(o, "LUSTRO_2");
        o.PrepareGlassLayers();
        // SZYBA at 1 changes places with LUSTRO_2 at 3. The pointers m and g still reach the same
        // layers, because reordering changes places and not the layer objects.
        EXPECT_EQ(Names(o), (std::vector<std::string>{"LUSTRO_1", "LUSTRO_2", "O1", "SZYBA"}));
        EXPECT_EQ(m->Params.Transparency, 80);
        EXPECT_EQ(m->Params.Color[0], 0.25f);
        EXPECT_EQ(g->Params.Transparency, 50);
    }
    {
        // The second glass layer lies beyond where the walk stops: it keeps its
        // own colour and transparency (already behind the opaque ones).
        TObject3D o;
        AddLayer(o, "O1");
        TObject3DLayer* g1 = AddLayer(o, "SZYBA_1");
        TObject3DLayer* g2 = AddLayer(o, "SZYBA_2");
        o.PrepareGlassLayers();
        EXPECT_EQ(Names(o), (std::vector<std::string>{"O1", "SZYBA_1", "SZYBA_2"}));
        EXPECT_EQ(g1->Params.Transparency, 50);
        EXPECT_EQ(g2->Params.Transparency, 100);
    }
}

TObject3DLayer* Box(TObject3D& o, double x0, double y0, double z0, double x1, double y1, double z1)
{
    // One sloped quad is enough for a box: its lower edge lies at y0, z0 and its upper edge at y1,
    // z1, so the four corners touch all six extents.
    TObject3DLayer* l = o.AddNewLayer();
    l->AddQuad({x0, y0, z0, 1}, {x1, y0, z0, 1}, {x1, y1, z1, 1}, {x0, y1, z1, 1});
    return l;
}

TEST(BoundingBox, MetresInTheModelFrame)
{
    struct Case {
        const char* what;
        std::vector<std::array<double, 6>> layers;  // one quad per layer; empty: no faces
        std::array<double, 3> min, max;
    };
    const Case cases[] = {
        {"one layer", {{0, 0, 0, 1000, 500, 300}}, {0, 0, 0}, {1.0, 0.5, 0.3}},
        {"two layers widen", {{0, 0, 0, 1000, 500, 300}, {-200, 100, 50, 400, 900, 700}},
         {-0.2, 0, 0}, {1.0, 0.9, 0.7}},
        // Beyond 10 m from the origin the box still starts at the faces.
        {"far from the origin", {{12000, 11000, 0, 15000, 11100, 2600}}, {12, 11, 0},
         {15, 11.1, 2.6}},
        {"a layer without faces adds nothing", {{0, 0, 0, 1000, 500, 300}, {}}, {0, 0, 0},
         {1.0, 0.5, 0.3}},
        {"no faces at all", {{}}, {0, 0, 0}, {0, 0, 0}},
        {"no layers", {}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TObject3D o;
        for (const auto& b : c.layers) {
            // Six zeros stand for a layer without faces, so {{}} gives one empty layer and {}
            // gives no layer at all.
            if (b == std::array<double, 6>{})
                o.AddNewLayer();
            else
                Box(o, b[0], b[1], b[2], b[3], b[4], b[5]);
        }
        // Placement plays no part.
        o.SetPosition(5000, 5000, 100);
        // If the turn counted, a box of 1.0 by 0.5 m would measure about 1.06 m across.
        o.SetRotation(0, 0, 45);
        // Left unset, so the call has to write the zeros itself when there are no faces.
        double mn[3], mx[3];
        o.GetBoundingBox(mn, mx);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mn[k], c.min[static_cast<std::size_t>(k)], 1e-6) << c.what << " min " << k;
            EXPECT_NEAR(mx[k], c.max[static_cast<std::size_t>(k)], 1e-6) << c.what << " max " << k;
        }
    }
}

TEST(PickingColours, BaseTwoHundredFiftyFiveDigits)
{
    struct FaceCase {
        int face;
        TPickingColour colour;
    };
    // The number is written in base 255 digits, red highest: 300 = 1 * 255 + 45 gives {0, 1, 45}.
    // Green and blue stop at 254 but red may reach 255, so 255 * 65025 + 254 * 255 + 254 =
    // 16646399 is the last face with a colour of its own.
    for (const FaceCase c : {FaceCase{0, {0, 0, 0}}, FaceCase{254, {0, 0, 254}},
                             FaceCase{255, {0, 1, 0}}, FaceCase{300, {0, 1, 45}},
                             FaceCase{65025, {1, 0, 0}}, FaceCase{16646399, {255, 254, 254}},
                             FaceCase{-4, {0, 0, 0}}}) {
        EXPECT_EQ(FacePickingColour(c.face), c.colour) << c.face;
        // Negative faces share black with face 0, so -4 cannot be decoded back.
        if (c.face >= 0) {
            EXPECT_EQ(DecodeFacePickingColour(c.colour), c.face);
        }
    }
    // The highest digit saturates from 16,646,400 on.
    EXPECT_EQ(FacePickingColour(16646400), (TPickingColour{255, 0, 0}));
    EXPECT_EQ(FacePickingColour(2147483647).r, 255);

    struct ObjectCase {
        int object, layer;
        TPickingColour colour;
    };
    // The object takes red and green as two base 255 digits, 600 = 2 * 255 + 90, and the layer
    // goes into blue as it is, up to 255.
    for (const ObjectCase c : {ObjectCase{600, 3, {2, 90, 3}}, ObjectCase{0, 0, {0, 0, 0}},
                               ObjectCase{254, 255, {0, 254, 255}},
                               ObjectCase{65279, 7, {255, 254, 7}}}) {
        EXPECT_EQ(ObjectPickingColour(c.object, c.layer), c.colour) << c.object;
        int object = -1, layer = -1;
        DecodeObjectPickingColour(c.colour, object, layer);
        EXPECT_EQ(object, c.object);
        EXPECT_EQ(layer, c.layer);
    }
    // 65280 = 256 * 255, so red would be 256 and is held at 255 with green 0. Object 65025 has the
    // same red and green, so objects past 65279 do not decode to themselves.
    EXPECT_EQ(ObjectPickingColour(65280, 256), (TPickingColour{255, 0, 255}));  // saturated
}

}  // namespace
