// The report data of a furnished room on EGL: the tiles laid on the floor,
// its inner zone, three wall bands and a few cells (pieces and square metres,
// worked out by hand below), the textured surfaces, and the free floor area.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "catalogue/ObjectTextures.h"
#include "document/TileReport.h"
#include "tests/document/tiles_fixture.h"
#include "tests/document/document_access.h"

namespace {

using doctest::P;

// The room of the fixture: 4 x 3 m inside, walls 2600 high with bands of 1200
// (SCIANA_PLYTKI), 100 (SCIANA_DECOR) and 1300 (SCIANA_KOLOR); the door,
// 900 x 2000, in wall 0. An inner floor zone of 1 x 1 m (PODLOGA1) lies in
// the floor (PODLOGA0, 12 m2 with the zone under it).
//
// Wall zones, the door cut out of wall 0 (m2):
//   wall 0 (4 m):  PLYTKI 4 x 1.2 - 0.9 x 1.2 = 3.72   DECOR 0.4 - 0.09 = 0.31   KOLOR 5.2 - 0.9 x 0.7 = 4.57
//   wall 1 (3 m):  PLYTKI 3.6                          DECOR 0.3                 KOLOR 3.9
//   wall 2 (4 m):  PLYTKI 4.8                          DECOR 0.4                 KOLOR 5.2
//   wall 3 (3 m):  PLYTKI 3.6                          DECOR 0.3                 KOLOR 3.9
// Grids of the 200 x 250 tile (rows x columns): 4 m walls 5 x 20, 1 x 20, 6 x 20
// (1.2 / 0.25 = 4.8 -> 5 rows, 1.3 / 0.25 = 5.2 -> 6); 3 m walls 5 x 15, 1 x 15, 6 x 15.
class ReportRoom : public tilestest::TilesGL {
protected:
    void SetUp() override
    {
        TilesGL::SetUp();
        // The catalogue's tiles as this room needs them.
        floorTile = Resize("White", 300, 300);   // the floor, by area
        zoneTile = Resize("Sand", 200, 200);     // the inner zone
        wallTile = Resize("Blue", 200, 250);     // the three bands
        decor = Tile("Decor");                   // 100 x 100, inserted into cells
    }

    TTile* Resize(const char* name, int width, int height)
    {
        TTile* t = Tile(name);
        t->width = width;
        t->height = height;
        t->textureBitmap = std::make_unique<QImage>(width / 10, height / 10, QImage::Format_RGB32);
        t->textureBitmap->fill(qRgb(200, 200, 200));
        t->aspectRatio = static_cast<float>(width) / static_cast<float>(height);
        return t;
    }

    void BuildTiledRoom()
    {
        BuildRoom(true);
        const Point3 zone[4] = {P(1000, 1000), P(2000, 1000), P(2000, 2000), P(1000, 2000)};
        for (int i = 0; i < 4; ++i)
            TObjectsManagerTestAccess::Project(*doc).Walls()->AddSegment(zone[i], zone[(i + 1) % 4], 1, 0, 2600, 2);
        doc->SceneFollower().RebuildScene();
        ASSERT_EQ(doc->SceneFollower().Scene().Floor()->LayerCount(), 2);
        LayOnFloor(0, floorTile);
        LayOnFloor(1, zoneTile);
        for (int wall = 0; wall < 4; ++wall)
            for (const char* band : {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"})
                Lay(wall, band, wallTile);
        ASSERT_NE(Insert(1, "SCIANA_PLYTKI", 0, 1, decor), nullptr);
        ASSERT_NE(Insert(1, "SCIANA_PLYTKI", 0, 2, decor), nullptr);
        ASSERT_NE(Insert(2, "SCIANA_DECOR", 0, 5, decor), nullptr);
    }

    struct Row {
        TTile* tile;
        double area, pieces;
    };
    static std::vector<Row> Report()
    {
        std::vector<Row> rows;
        TTileReportItemManager* report = TTileReportItemManager::Instance();
        for (TTileReportItem* i = report->NextItem(nullptr); i; i = report->NextItem(i))
            rows.push_back({i->Key, i->Area, i->Pieces});
        return rows;
    }

    TTile* floorTile = nullptr;
    TTile* zoneTile = nullptr;
    TTile* wallTile = nullptr;
    TTile* decor = nullptr;
};

TEST_F(ReportRoom, TilesByAreaAndInsertedTilesCountedOnce)
{
    BuildTiledRoom();
    doc->Services().MakeTilesReport();
    const std::vector<Row> rows = Report();
    ASSERT_EQ(rows.size(), 4u);

    // Floor: 12 - 1 (the inner zone) = 11 m2 of 300 x 300 (0.09 m2): 122.2 -> 123 pieces.
    EXPECT_EQ(rows[0].tile, floorTile);
    EXPECT_EQ(rows[0].area, 11.0);
    EXPECT_EQ(rows[0].pieces, 123.0);
    // Inner zone: 1 m2 of 200 x 200 (0.04 m2): 25 pieces.
    EXPECT_EQ(rows[1].tile, zoneTile);
    EXPECT_EQ(rows[1].area, 1.0);
    EXPECT_EQ(rows[1].pieces, 25.0);

    // Walls, 200 x 250 (0.05 m2), each zone rounded up on its own. Two cells
    // of wall 1's PLYTKI and one of wall 2's DECOR hold inserts, so those
    // zones lose one tile's area each:
    //   wall 0: 3.72 -> 4 m2, 75 pcs   0.31 -> 1, 7 (6.2)   4.57 -> 5, 92 (91.4)
    //   wall 1: 3.6 - 0.1 = 3.5 -> 4, 70   0.3 -> 1, 6     3.9 -> 4, 78
    //   wall 2: 4.8 -> 5, 96          0.4 - 0.05 = 0.35 -> 1, 7   5.2 -> 6, 104
    //   wall 3: 3.6 -> 4, 72          0.3 -> 1, 6          3.9 -> 4, 78
    // Area 10 + 9 + 12 + 9 = 40; pieces 174 + 154 + 207 + 156 = 691.
    EXPECT_EQ(rows[2].tile, wallTile);
    EXPECT_EQ(rows[2].area, 40.0);
    EXPECT_EQ(rows[2].pieces, 691.0);
    // Three inserts, each one piece of 0.01 m2 taken up to 1 m2.
    EXPECT_EQ(rows[3].tile, decor);
    EXPECT_EQ(rows[3].area, 3.0);
    EXPECT_EQ(rows[3].pieces, 3.0);
}

TEST_F(ReportRoom, ATileSoldByThePieceCountsTheCellsOfEachZone)
{
    BuildTiledRoom();
    wallTile->countingMethod = 1;
    doc->Services().MakeTilesReport();
    const std::vector<Row> rows = Report();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[2].tile, wallTile);
    // Cells, less the ones inserts took:
    //   wall 0: 100 + 20 + 120 = 240       wall 1: 75 - 2 + 15 + 90 = 178
    //   wall 2: 100 + 20 - 1 + 120 = 239   wall 3: 75 + 15 + 90 = 180
    EXPECT_EQ(rows[2].pieces, 837.0);
    EXPECT_EQ(rows[2].area, 40.0) << "the area is the same either way";
    // Floors have no grid: the inner zone's tile sold by the piece still counts by area.
    zoneTile->countingMethod = 1;
    doc->Services().MakeTilesReport();
    EXPECT_EQ(Report()[1].pieces, 25.0);
}

TEST_F(ReportRoom, ATileOnADoorsRevealsCountsBothJambs)
{
    BuildTiledRoom();
    // The reveal zone of the lower band: one layer for both jambs, 0.15 x 1.2 m each.
    std::vector<TObject3DLayer*> zone;
    for (TObject3DLayer* l : Mesh(0)->Layers)
        if (l->GetName() == "FRAMUGA_PLYTKI")
            zone.push_back(l);
    ASSERT_EQ(zone.size(), 1u);
    ASSERT_EQ(zone[0]->FaceCount(), 2);
    Lay(0, "FRAMUGA_PLYTKI", decor);
    doc->Services().MakeTilesReport();
    const std::vector<Row> rows = Report();
    ASSERT_EQ(rows.back().tile, decor);
    // 3 inserts + 2 x 0.18 m2 of 100 x 100 (0.01 m2) = 36 pieces, 0.36 -> 1 m2.
    EXPECT_EQ(rows.back().pieces, 3.0 + 36.0);
    EXPECT_EQ(rows.back().area, 3.0 + 1.0);
}

TEST_F(ReportRoom, TexturedSurfacesMergeByTextureAndKind)
{
    BuildTiledRoom();
    TTeksturaElementu* marble = TextureFile("marble.jpg", qRgb(230, 230, 220), "MRB-1");
    TTeksturaElementu* plaster = TextureFile("plaster.jpg", qRgb(240, 220, 200), "PL-7");
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(marble, 0, "");
    doc->Edits().Model().Walls()->WallTextures->Add(plaster, 0, "SCIANA_GORA");
    // Both floor polygons in marble; the wall tops of walls 0 and 2 in
    // plaster; marble on wall 3's top, which the walls' collection lacks.
    Show(doc->SceneFollower().Scene().Floor(), 0, marble);
    Show(doc->SceneFollower().Scene().Floor(), 1, marble);
    Show(Mesh(0), ZoneIndex(0, "SCIANA_GORA"), plaster);
    Show(Mesh(2), ZoneIndex(2, "SCIANA_GORA"), plaster);
    Show(Mesh(3), ZoneIndex(3, "SCIANA_GORA"), marble);
    const double top0 = Zone(0, "SCIANA_GORA")->GetSurfaceArea(1e6);
    const double top2 = Zone(2, "SCIANA_GORA")->GetSurfaceArea(1e6);
    const double top3 = Zone(3, "SCIANA_GORA")->GetSurfaceArea(1e6);

    const std::vector<TTexturesReport> rows = doc->Services().MakeTexturesReport();
    ASSERT_EQ(rows.size(), 3u);
    // Floor: 11 + 1 m2, one row, named from the floor's collection.
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_NEAR(rows[0].area, 12.0, 1e-4);
    EXPECT_EQ(rows[0].textureName, "marble.jpg");
    EXPECT_EQ(rows[0].syncCode, "MRB-1");
    EXPECT_EQ(rows[0].layer, doc->SceneFollower().Scene().Floor()->Layer(0));
    // The same picture on a wall is a row of its own.
    EXPECT_EQ(rows[1].kind, 1);
    EXPECT_EQ(rows[1].textureName, "plaster.jpg");
    EXPECT_EQ(rows[1].syncCode, "PL-7");
    EXPECT_NEAR(rows[1].area, top0 + top2, 1e-6);
    EXPECT_EQ(rows[2].kind, 1);
    EXPECT_EQ(rows[2].textureId, rows[0].textureId);
    EXPECT_EQ(rows[2].textureName, "") << "not in the walls' collection";
    EXPECT_NEAR(rows[2].area, top3, 1e-6);
    // Tiles are no textures: the tiled zones gave no row.
}

TEST_F(ReportRoom, SurfaceTextureLookupsByObjectAndFileName)
{
    BuildRoom();
    TTeksturaElementu* marble = TextureFile("Marble.JPG", qRgb(230, 230, 220));
    TObjectsManagerTestAccess::Project(*doc).ObjectTextures()->Add(marble, 0, "");
    struct Case {
        const char* object;
        std::string file;
        const char* want;
    };
    const Case cases[] = {
        {"PODLOGA", "/elsewhere/marble.jpg", "Marble.JPG"},  // folder left out, case ignored
        {"podloga", "MARBLE.JPG", "Marble.JPG"},
        {"PODLOGA", "marble.png", ""},                       // the extension counts
        {"SCIANA", "marble.jpg", ""},                        // the walls' collection
        {"SUFIT", "marble.jpg", ""},                         // no collection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.file);
        EXPECT_EQ(TObjectsManagerTestAccess::GetSurfaceTextureName(*doc, c.object, c.file, 0), c.want);
        EXPECT_EQ(TObjectsManagerTestAccess::FindSurfaceTextureByFileName(*doc, c.object, c.file) != nullptr, *c.want != '\0');
    }
}

TEST_F(ReportRoom, FreeFloorAreaNeverGoesBelowZero)
{
    BuildRoom();
    doc->SceneFollower().RebuildScene();
    TElement* box = Catalogue("box", doctest::SlabModel("BOX", {"A"}, 1000, 1000, 500));
    Place(box, 1000, 1000);
    EXPECT_NEAR(doc->Services().GetFreeFloorArea(false), 12.0, 1e-4);
    EXPECT_NEAR(doc->Services().GetFreeFloorArea(true), 11.0, 1e-4);

    // Footprints are taken whole, overlapping each other or not: three
    // elements of 3 x 2 m cover 18 m2 of a 12 m2 floor, which leaves nothing.
    TElement* bed = Catalogue("bed", doctest::SlabModel("BED", {"A"}, 3000, 2000, 500));
    for (int i = 0; i < 3; ++i)
        Place(bed, 2000, 1500);
    EXPECT_EQ(doc->Services().GetFreeFloorArea(true), 0.0);
    EXPECT_NEAR(doc->Services().GetFreeFloorArea(false), 12.0, 1e-4);
}

}  // namespace
