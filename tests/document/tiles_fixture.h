#pragma once
// The document room of document_fixture.h with a small tile catalogue loaded
// in the program-wide tile loader, tiles with plain coloured pictures, and
// the steps the main window takes to lay a tile on a zone or insert one into
// a grid cell.
//
//   class MyTest : public tilestest::TilesGL {};
//   TEST_F(MyTest, Something) {
//       BuildRoom();
//       doc->RebuildScene();
//       Lay(0, "SCIANA_PLYTKI", Tile("Blue"));       // 300 x 600
//       TTileObject3DLayer* decor = Insert(0, "SCIANA_PLYTKI", 1, 2, Tile("Decor"));
//   }
//
// Tiles: "White" 200 x 200, "Blue" 300 x 600, "Decor" 100 x 100, "Sand" 200 x 200.

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <utility>

#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "document/UsedTiles.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/TileInserts.h"
#include "platform/image/Image.h"
#include "tests/document/document_fixture.h"
#include "tests/support/temp_dir.h"
#include "walls/VirtualGridInsertAdapter.h"
#include "tests/document/document_access.h"

namespace tilestest {

struct TileSpec {
    const char* name;
    int width, height;  // mm
    QRgb colour;
};

inline const TileSpec kTiles[] = {
    {"White", 200, 200, qRgb(240, 240, 240)},
    {"Blue", 300, 600, qRgb(30, 60, 200)},
    {"Decor", 100, 100, qRgb(200, 40, 40)},
    {"Sand", 200, 200, qRgb(210, 190, 140)},
};

class TilesGL : public doctest::DocumentGL {
protected:
    explicit TilesGL(int width = 64, int height = 64) : DocumentGL(width, height) {}

    void SetUp() override
    {
        WriteCatalogue();
        TTilesDBLoader* loader = TTilesDBLoader::Instance();
        loader->SetConfigurationSource("127.0.0.1:1", "/config/", "config.php");
        loader->SetFatalHandler([](const std::string& why) { ADD_FAILURE() << "tile catalogue: " << why; });
        ASSERT_TRUE(loader->LoadTilesDatabase());
        for (const TileSpec& t : kTiles) {
            TTile* tile = Tile(t.name);
            ASSERT_NE(tile, nullptr) << t.name;
            if (!picturesInPlace)
                continue;
            // A plain picture of the tile's proportions, so no picture file is read.
            tile->textureBitmap = std::make_unique<QImage>(t.width / 10, t.height / 10, QImage::Format_RGB32);
            tile->textureBitmap->fill(t.colour);
            tile->aspectRatio = static_cast<float>(t.width) / static_cast<float>(t.height);
        }
        DocumentGL::SetUp();
    }

    void TearDown() override
    {
        DocumentGL::TearDown();
        TTilesDBLoader::DestroyInstance();
    }

    static TTile* Tile(const std::string& name) { return TTilesDBLoader::Instance()->FindTile(name, "", ""); }
    TTileObject3DLayerManager* Bindings() const { return TObjectsManagerTestAccess::Project(*doc).LayerTiles(); }
    TTileLayer3DList* Inserts() const { return TObjectsManagerTestAccess::Project(*doc).TileInserts(); }

    TWallSegment* Wall(int i) const { return doc->Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)]; }
    TObject3D* Mesh(int i) const { return Wall(i)->Object3D; }
    int ZoneIndex(int wall, const std::string& key) const { return Mesh(wall)->FindLayerByName(key); }
    TObject3DLayer* Zone(int wall, const std::string& key) const
    {
        const int i = ZoneIndex(wall, key);
        return i < 0 ? nullptr : Mesh(wall)->Layer(i);
    }

    // A wall's layer and a floor zone as the document names what is picked.
    TSurfaceRef WallLayer(int wall, const std::string& name) const { return TSurfaceRef::OnWall(Wall(wall), name); }
    TSurfaceRef FloorZone(int layer) const
    {
        return TSurfaceRef::OnFloor(doc->SceneFollower().Scene().Floor()->Layer(layer)->GetName());
    }

    // What a tile dropped on a wall zone does (whole-zone mode).
    void Lay(int wall, const std::string& key, TTile* tile, const float* bandAngles = nullptr)
    {
        const float none[3] = {0.0f, 0.0f, 0.0f};
        doc->ApplyTileToObjectLayer(Mesh(wall), tile, 0.0f, ZoneIndex(wall, key), false, nullptr,
                                    bandAngles ? bandAngles : none);
    }
    void LayOnFloor(int layer, TTile* tile, float angle = 0.0f)
    {
        doc->ApplyTileToObjectLayer(doc->SceneFollower().Scene().Floor(), tile, angle, layer, false, nullptr, nullptr);
    }

    // What a single tile dropped into a grid cell does: the insert of the
    // cell, hung on the mesh, mirrored as the mesh is, textured as the zone.
    TTileObject3DLayer* Insert(int wall, const std::string& key, int row, int column, TTile* tile)
    {
        TWallSegment* w = Wall(wall);
        TObject3D* mesh = w->Object3D;
        TObject3DLayer* zone = Zone(wall, key);
        TVirtualGridCreator* grid = w->GetTileGridCreator(key);
        if (!zone || !grid)
            return nullptr;
        TTileAndTextureParameters* record = nullptr;
        TTileTexture* texture = doc->Services().GetLayerTileTexture(mesh, zone, &record, true, tile);
        if (!texture)
            return nullptr;
        int width = tile->width, height = tile->height;
        float angle = 0.0f;
        const int band = TWallSegment::GetBandOfLayerName(key);
        if (band >= 0 && w->BandTileAngles[band] == 90.0f) {
            std::swap(width, height);
            angle = 90.0f;
        }
        const TVirtualGridInsertAdapter cells(grid);
        TTileObject3DLayer* insert =
            Inserts()->AddTileInsert(&cells, row, column, width, height, true, MakeInsertWall(w), key);
        if (!insert)
            return nullptr;
        insert->Tile = tile;
        mesh->AddLayer(insert);
        insert->MirrorX(0.0f, 0.0f);
        const int index = mesh->FindLayerByName(insert->GetName());
        mesh->SetLayerTexture(Textures(), index, texture->GLTextureId, static_cast<int>(texture->Width),
                              static_cast<int>(texture->Height), false, angle);
        return insert;
    }

    bool OnMesh(int wall, const TObject3DLayer* layer) const
    {
        const auto& layers = Mesh(wall)->Layers;
        return std::find(layers.begin(), layers.end(), layer) != layers.end();
    }

    // Square rooms of 2 x 2 m side by side, 3 m apart: one floor polygon each.
    void Rooms(int count)
    {
        TWalls* w = TObjectsManagerTestAccess::Walls(*doc);
        for (int r = 0; r < count; ++r) {
            const double x = r * 5000.0;
            const Point3 c[4] = {doctest::P(x, 0), doctest::P(x + 2000, 0), doctest::P(x + 2000, 2000),
                                 doctest::P(x, 2000)};
            for (int i = 0; i < 4; ++i)
                w->AddSegment(c[i], c[(i + 1) % 4], 0, 150.0, 2600.0, 0);
        }
        doc->SceneFollower().FitViewToWalls();
    }

    // A texture picture on disk and a catalogue texture record of it (kept
    // for the test's life), 250 x 250 mm.
    TTeksturaElementu* TextureFile(const std::string& name, QRgb colour, const std::string& syncCode = {},
                                   int id = -1)
    {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        const std::filesystem::path file = dir / "pictures" / name;
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(tessavo::image::saveFile(picture, file, tessavo::image::Format::Jpeg));
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = id;
        t->Name = name;
        t->TextureFilePath = file.string();
        t->Width = 250.0f;
        t->Height = 250.0f;
        t->SyncCode = syncCode;
        textures.push_back(std::move(t));
        return textures.back().get();
    }
    // Shows the texture on layer i of the mesh, as a texture drop does.
    void Show(TObject3D* mesh, int i, const TTeksturaElementu* t)
    {
        mesh->SetLayerMaterial(Textures(), i, "", t->TextureFilePath, 250, 250, false, 0.0f, 0xFFFFFF, 100.0f, false);
    }
    // The file name of the texture a layer shows ("" for none or a plain colour).
    static std::string ShownFile(const TObject3DLayer* layer)
    {
        return layer ? std::filesystem::path(layer->GetTextureFileName()).filename().string() : std::string();
    }

    // Where the tiles' pictures come from ("/pict/<tile>.jpg" there), and
    // whether each tile has its picture in memory from the start (else it is
    // read from the cache folder, or fetched when it is not there). Set
    // before SetUp.
    std::string pictureHost = "127.0.0.1:1";
    bool picturesInPlace = true;
    // Tiles "Extra0" ... of 100 x 100 mm after those above, each with a
    // picture of its own that is never in place from the start.
    int extraTiles = 0;
    // The tiles' picture files in the cache.
    std::filesystem::path CachedPictures() const { return dir / "cache" / "tessavo" / "tiles" / "TILESPICT"; }

    // The highest picking base of the wall meshes: every mesh added to the
    // view takes the next one, so it counts the wall rebuilds.
    int LastWallPickingBase() const
    {
        int m = -1;
        for (TWallSegment* w : doc->Edits().Model().Walls()->Segments)
            if (w->Object3D)
                m = std::max(m, w->Object3D->PickingBase);
        return m;
    }

private:
    void WriteCatalogue()
    {
        const std::filesystem::path temp = dir / "cache" / "tessavo";
        tessavo::test::writeFile(temp / "config.php", "[TILESDB]\r\nNAME=Tiles\r\nHOST=" + pictureHost +
                                                          "\r\nREMOTEPICTURESPATH=/pict/\r\n"
                                                          "FILENAME=tiles.db\r\nLOCALDIR=tiles\r\nOFFLINE=1\r\n");
        tessavo::testing::FlatTextWriter w;
        w.SetDate("2024-05-01");
        w.AddTable("base_info", {"BASE_NAME", "LAST_CHANGES"});
        w.AddRow({"Ceramika", "2024-05-01 10:20"});
        w.AddTable("t_collections", {"ID", "PARENTID", "NAME", "PRODUCER"});
        w.AddRow({"1", "0", "Maker", "Maker"});
        w.AddRow({"10", "1", "Basic", "Maker"});
        w.AddTable("tiles", {"COLLECTION", "PICTURE", "NAME", "ID", "X", "Y", "PRICE", "TYPE", "COUNTING_METHOD"});
        int id = 100;
        for (const TileSpec& t : kTiles)
            w.AddRow({"10", std::string("p/") + t.name + ".jpg", t.name, std::to_string(++id),
                      std::to_string(t.width), std::to_string(t.height), "10", "2", "0"});
        for (int i = 0; i < extraTiles; ++i)
            w.AddRow({"10", "p/Extra" + std::to_string(i) + ".jpg", "Extra" + std::to_string(i),
                      std::to_string(++id), "100", "100", "10", "2", "0"});
        w.WriteFile(temp / "tiles" / "tiles.db", true);
    }

    tessavo::test::TempDir dir;
    std::vector<std::unique_ptr<TTeksturaElementu>> textures;
    tessavo::test::ScopedEnv cache{"XDG_CACHE_HOME", (dir / "cache").string()};
    // Mesa would keep its shader cache in the folder above, gone after each test.
    tessavo::test::ScopedEnv noShaderCache{"MESA_SHADER_CACHE_DISABLE", "true"};
};

}  // namespace tilestest
