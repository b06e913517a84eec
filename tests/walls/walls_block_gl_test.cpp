// The walls block writer takes a zone's texture from the wall mesh's layer of
// that zone's key. Slot order is not layer order (the mesh has its back, top
// and reveal layers between and after the zones), so looking at layer i for
// slot i would write another zone's texture. Layer textures need real GL
// textures for their file names.
#include "walls/WallsBlock.h"

#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "geometry/GlobalClasses/Streams.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "tests/support/gl_context.h"
#include "walls/WallOpenings.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

class Host : public TWallsBlockHost {
public:
    std::vector<std::string> WallZoneKeys() const override { return kZoneKeys; }
    TTeksturaElementu* FindTextureByFileName(const std::string& path) override
    {
        auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : it->second;
    }
    TTeksturaElementu* FindWallTextureByName(const std::string&) override { return nullptr; }
    std::map<std::string, TTeksturaElementu*> byPath;
};

using WallsBlockGL = tessavo::test::GLTest;

TEST_F(WallsBlockGL, ZoneTexturesAreLookedUpByZoneKey)
{
    // A one-sided wall with a window: its layers are the three zones, the
    // back, the top, then the reveals' zones ("SCIANA_FRAMUGA" the fourth).
    TWalls walls;
    TWallSegment* s = walls.AddSegment(P(0, 0), P(4000, 0), 0, 100, 2600, 0);
    TWallOpening window{1850, -150, 900, 100, 1200, 900};
    s->Openings->Add(&window);
    std::unique_ptr<TObject3D> mesh(s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight));
    s->Object3D = mesh.get();
    ASSERT_EQ(mesh->FindLayerByName("SCIANA_GORA"), 4);
    ASSERT_EQ(mesh->FindLayerByName("SCIANA_FRAMUGA"), 8);

    TTextureManager manager;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    struct Shown {
        const char* layer;
        const char* file;
        int databaseId;
    };
    const Shown shown[] = {{"SCIANA_KOLOR", "/cache/kolory/kolor.jpg", 30},
                           {"SCIANA_FRAMUGA", "/cache/kolory/framuga.jpg", 40},
                           {"SCIANA_GORA", "/cache/kolory/gora.jpg", 140}};
    Host host;
    std::vector<std::unique_ptr<TTeksturaElementu>> database;
    for (const Shown& t : shown) {
        const int layer = mesh->FindLayerByName(t.layer);
        ASSERT_EQ(mesh->SetLayerTexture(&manager, layer, manager.AddTexture(t.file, picture), 100, 100, false, 0),
                  1);
        database.push_back(std::make_unique<TTeksturaElementu>());
        database.back()->Id = t.databaseId;
        host.byPath[t.file] = database.back().get();
    }

    // The slots as the zone texturing left them; the database now says
    // other textures for three of these zones.
    std::vector<std::unique_ptr<TTeksturaElementu>> slotTextures;
    std::vector<std::unique_ptr<TDaneTeksturyObiektu>> records;
    s->TextureSlots.assign(kZoneKeys.size(), nullptr);
    for (int slot : {2, 3, 4, 13}) {
        slotTextures.push_back(std::make_unique<TTeksturaElementu>());
        slotTextures.back()->Id = slot + 1;
        records.push_back(std::make_unique<TDaneTeksturyObiektu>());
        records.back()->Name = kZoneKeys[static_cast<std::size_t>(slot)];
        records.back()->Texture = slotTextures.back().get();
        s->TextureSlots[static_cast<std::size_t>(slot)] = records.back().get();
    }

    TMemoryStream out;
    ASSERT_TRUE(walls.SaveToStream(&out, 105, &host));
    s->Object3D = nullptr;
    out.SetPosition(0);
    TWalls back;
    ASSERT_TRUE(back.LoadFromStream(&out, 105, &host));
    ASSERT_EQ(back.SegmentCount(), 1);
    ASSERT_TRUE(back.Segments[0]->LoadedTextures);
    // "SCIANA2_PLYTKI" has no layer on a one-sided wall: the slot's own id.
    EXPECT_EQ(*back.Segments[0]->LoadedTextures,
              (TLoadedTextureList{{"SCIANA_KOLOR", 30}, {"SCIANA_FRAMUGA", 40}, {"SCIANA2_PLYTKI", 5},
                                  {"SCIANA_GORA", 140}}));
    manager.DeleteAll();
}

}  // namespace
