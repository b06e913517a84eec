// The front end's rules for turning a mesh layer into a scene object (mirrors,
// floors, highlights, opacity, colour, placement) and a light point into a
// light. No GL context: none of this may need one.
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"
#include "render/frontend/PhotoSceneBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Point3 P(double x, double y, double z) { return Point3{x, y, z, 1}; }

// A mesh with one layer holding a square of side 1000 mm in the plane x = 0
// (facing +x) from (0, 0, 0) to (0, 1000, 1000).
struct Mesh {
    Mesh(const std::string& objectName, const std::string& layerName) {
        object.Name = objectName;
        layer = object.AddNewLayer();
        layer->SetName(layerName);
        layer->AddQuad(P(0, 0, 0), P(0, 1000, 0), P(0, 1000, 1000), P(0, 0, 1000));
        layer->ComputeFlatNormals();
    }
    TObject3D object;
    TObject3DLayer* layer = nullptr;
};

TEST(PhotoSceneObject, MirrorFloorAndHighlightRules) {
    struct Case {
        const char* object;
        const char* layer;
        int floorKind;
        int reflect, mirror, mirrorTarget, phong;
    };
    const Case cases[] = {
        {"SCIANA", "SCIANA_PLYTKI", 1, 0, 0, 0, 0},
        {"sciana", "SCIANA_PLYTKI", 1, 0, 0, 0, 0},  // names compared without case
        {"SUFIT", "SUFIT", 1, 0, 0, 0, 0},
        {"PODLOGA", "PODLOGA", 1, 50, 1, 0, 0},     // a tiled floor
        {"PODLOGA", "PODLOGA", 0, 1, 1, 0, 0},      // an untiled one
        {"PODLOGA", "PODLOGA", 2, 50, 1, 0, 0},     // the document has no floor object
        {"Podloga", "PODLOGA_2", 0, 1, 1, 0, 0},
        {"PODLOGA", "Lustro", 0, 255, 1, 1, 0},     // a mirror laid in the floor is a full mirror
        {"mirror_quadra_80", "LUSTRO", 2, 255, 1, 1, 100},
        {"mirror_quadra_80", "lustro tafla", 0, 255, 1, 1, 100},
        {"mirror_quadra_80", "RAMA", 0, 0, 0, 0, 100},
        {"bath_lina_170", "WANNA", 0, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        Mesh mesh(c.object, c.layer);
        const ObiektSceny o = MakeSceneObject(mesh.object, *mesh.layer, kIdentity, c.floorKind);
        const std::string what = std::string(c.object) + "/" + c.layer + " kind " + std::to_string(c.floorKind);
        EXPECT_EQ(o.reflect, c.reflect) << what;
        EXPECT_EQ(o.mirror, c.mirror) << what;
        EXPECT_EQ(o.mirrorTarget, c.mirrorTarget) << what;
        EXPECT_EQ(o.phongStrength, c.phong) << what;
        EXPECT_EQ(o.mirrorBlur, 0) << what;
        EXPECT_EQ(o.hidden, 0) << what;
        EXPECT_EQ(o.objectName, c.object);
    }
}

TEST(PhotoSceneObject, OpacityAndColourBytes) {
    struct Case {
        int transparency;
        float red, green, blue;
        int alpha;
        std::uint32_t colour;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {100, 1.0f, 1.0f, 1.0f, 255, 0x00FFFFFFu},
        {50, 1.0f, 0.5f, 0.0f, 127, 0x00007FFFu},  // cut toward zero, red in the low byte
        {0, 0.2f, 0.4f, 0.6f, 0, 0x00996633u},
        {1, 0.0f, 0.0f, 1.0f, 2, 0x00FF0000u},
        // Out of range: held to the range, never wrapped into another value.
        {150, 2.0f, -1.0f, nan, 255, 0x000000FFu},
        {-20, 1.0f, 1.0f, 1.0f, 0, 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        Mesh mesh("WANNA", "WANNA");
        mesh.layer->Params.Transparency = c.transparency;
        mesh.layer->Params.Color[0] = c.red;
        mesh.layer->Params.Color[1] = c.green;
        mesh.layer->Params.Color[2] = c.blue;
        mesh.layer->Params.TextureId = 17;
        const ObiektSceny o = MakeSceneObject(mesh.object, *mesh.layer, kIdentity, 1);
        EXPECT_EQ(o.alpha, c.alpha) << c.transparency;
        EXPECT_EQ(o.colour, c.colour) << c.red << " " << c.green << " " << c.blue;
        EXPECT_EQ(o.textureId, 17);
    }
}

// A single tile inserted into a wall is a textured layer that never gets a
// colour: the photo must show its picture, not black.
TEST(PhotoSceneObject, ATexturedLayerWithoutAColourIsNotBlack) {
    struct Case {
        int textureId;
        float red;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {17, 0.0f, 0x00FFFFFFu},  // the picture untinted, as the 3D view shows it
        {17, 0.2f, 0x00000033u},  // a colour of its own still tints it
        {0, 0.0f, 0x00000000u},   // without a picture black is its colour
    };
    for (const Case& c : cases) {
        Mesh mesh("SCIANA", "TILE_INSERT_1");
        mesh.layer->Params.Color[0] = c.red;
        mesh.layer->Params.TextureId = c.textureId;
        const ObiektSceny o = MakeSceneObject(mesh.object, *mesh.layer, kIdentity, 1);
        EXPECT_EQ(o.colour, c.colour) << c.textureId << " " << c.red;
        EXPECT_EQ(o.textureId, c.textureId);
    }
}

TEST(PhotoSceneObject, FacesArePlacedInTheWorldWithTheirNormalsTurned) {
    struct Case {
        const char* what;
        double world[16];
        PunktF corner2;  // world metres of model corner (0, 1000, 1000)
        PunktF normal;   // the model's +x normal placed
    };
    const Case cases[] = {
        {"unplaced", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 1}, {1, 0, 0}},
        // Moved to (1, 2, 0) and turned a quarter about z: x becomes y.
        {"turned", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 0, 1}, {0, 2, 1}, {0, 1, 0}},
        // Mirrored in x: the face looks the other way.
        {"mirrored", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 1}, {-1, 0, 0}},
        // Stretched: the normal stays a unit vector.
        {"stretched", {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1}, {0, 2, 0.5f}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Mesh mesh("WANNA", "WANNA");
        TFace3D face = mesh.layer->Face(0).Copy();
        face.TexCoords[2] = {0.25, 0.75};
        mesh.layer->ReplaceFace(0, face);
        const ObiektSceny o = MakeSceneObject(mesh.object, *mesh.layer, c.world, 1);
        ASSERT_EQ(o.faces.size(), 1u) << c.what;
        const MFace& f = o.faces[0];
        EXPECT_NEAR(f.corners[2].x, c.corner2.x, 1e-6) << c.what;
        EXPECT_NEAR(f.corners[2].y, c.corner2.y, 1e-6) << c.what;
        EXPECT_NEAR(f.corners[2].z, c.corner2.z, 1e-6) << c.what;
        for (const PunktF& n : f.normals) {
            EXPECT_NEAR(n.x, c.normal.x, 1e-6) << c.what;
            EXPECT_NEAR(n.y, c.normal.y, 1e-6) << c.what;
            EXPECT_NEAR(n.z, c.normal.z, 1e-6) << c.what;
        }
        EXPECT_FLOAT_EQ(f.texCoords[2][0], 0.25f);
        EXPECT_FLOAT_EQ(f.texCoords[2][1], 0.75f);
    }
    // The box spans the placed corners.
    Mesh mesh("WANNA", "WANNA");
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, -1, 2, 1};
    const ObiektSceny o = MakeSceneObject(mesh.object, *mesh.layer, moved, 1);
    EXPECT_DOUBLE_EQ(o.minX, 0.5);
    EXPECT_DOUBLE_EQ(o.maxX, 0.5);
    EXPECT_DOUBLE_EQ(o.minY, -1.0);
    EXPECT_DOUBLE_EQ(o.maxY, 0.0);
    EXPECT_DOUBLE_EQ(o.minZ, 2.0);
    EXPECT_DOUBLE_EQ(o.maxZ, 3.0);
}

TEST(PhotoSceneObject, ALayerWithoutFacesGivesAnEmptyObject) {
    TObject3D object;
    object.Name = "WANNA";
    TObject3DLayer* layer = object.AddNewLayer();
    layer->SetName("WANNA");
    const ObiektSceny o = MakeSceneObject(object, *layer, kIdentity, 1);
    EXPECT_TRUE(o.faces.empty());
    EXPECT_EQ(o.minX, 1e11);
    EXPECT_EQ(o.minZ, 1e11);
    EXPECT_EQ(o.maxY, -1e11);
}

TEST(PhotoLightFromPoint, SpotsWithTheirReachByHeight) {
    struct Case {
        double z;
        bool high;
    };
    // 2.35 as a float is just below 2350 mm: not high.
    for (const Case c : {Case{2.4, true}, Case{2.35, false}, Case{2.351, true}, Case{0.8, false}, Case{-1.0, false}}) {
        swiatlo light;
        light.name = "kept";
        light.tubeVector[1] = 0.7f;
        SetLightFromPoint(light, Punkt(1.0, -2.0, c.z), Punkt(0.0, 0.6, -0.8));
        EXPECT_FLOAT_EQ(light.position[0], 1.0f);
        EXPECT_FLOAT_EQ(light.position[1], -2.0f);
        EXPECT_FLOAT_EQ(light.position[2], static_cast<float>(c.z));
        EXPECT_FLOAT_EQ(light.position[3], 1.0f);
        EXPECT_FLOAT_EQ(light.direction[1], 0.6f);
        EXPECT_FLOAT_EQ(light.direction[2], -0.8f);
        EXPECT_FLOAT_EQ(light.nearPlane, 0.05f);
        EXPECT_FLOAT_EQ(light.farPlane, c.high ? 2.72f : 2.665f) << c.z;
        EXPECT_FLOAT_EQ(light.brightness, c.high ? 0.2f : 0.164f) << c.z;
        EXPECT_DOUBLE_EQ(light.attenuation, c.high ? 0.56 : 0.724) << c.z;
        EXPECT_FLOAT_EQ(light.angle, 90.0f);
        EXPECT_FLOAT_EQ(light.colour[2], 0.95f);
        EXPECT_FLOAT_EQ(light.colour[3], 1.0f);
        EXPECT_EQ(light.on + light.active + light.phong + light.directed + light.shadowDirty, 5);
        // What the rule does not name stays.
        EXPECT_EQ(light.tube, 0);
        EXPECT_EQ(light.shadowMapSize, -1);
        EXPECT_EQ(light.name, "kept");
        EXPECT_FLOAT_EQ(light.tubeVector[1], 0.7f);
    }
}

TEST(PhotoSceneDefaults, TheValuesEveryPhotoShares) {
    auto settings = std::make_unique<FotoRender>();
    settings->lightCount = 3;
    settings->brightness = 0.7f;
    SetPhotoSceneDefaults(*settings);
    EXPECT_EQ(settings->shadowMapSize, 1024);
    EXPECT_EQ(settings->reflections, 1);
    EXPECT_EQ(settings->enabled, 1);
    EXPECT_EQ(settings->quality, 4);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(settings->ambient[i], 0.3f);
    EXPECT_FLOAT_EQ(settings->ambient[3], 1.0f);
    EXPECT_EQ(settings->backgroundColour, 0x00FFFFFFu);
    EXPECT_EQ(settings->lightCount, 3);
    EXPECT_FLOAT_EQ(settings->brightness, 0.7f);
}

}  // namespace
