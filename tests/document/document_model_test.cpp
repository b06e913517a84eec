// The project without a view: the room's walls and elements, the band
// defaults, the reflection factor and the modified flag, and clearing the
// room. No GL, no display.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentModel.h"
#include "walls/VirtualGrid.h"
#include "walls/Walls.h"

namespace {

TEST(DocumentModel, TheBandDefaultsMarkTheProjectOnlyWhenTheyChange)
{
    TDocumentModel model;
    EXPECT_FALSE(model.Modified());
    EXPECT_EQ(model.DefaultBottomBandHeight(), 1200);
    EXPECT_EQ(model.DefaultDecorBandHeight(), 100);
    model.SetDefaultBandHeights(1200, 100);
    EXPECT_FALSE(model.Modified()) << "the same heights change nothing";
    model.SetDefaultBandHeights(900, 100);
    EXPECT_TRUE(model.Modified());
    EXPECT_EQ(model.DefaultBottomBandHeight(), 900);
    model.SetModified(false);  // as a save does
    model.SetDefaultBandHeights(900, 150);
    EXPECT_TRUE(model.Modified());
}

// The floor mirror's factor is the project's: a change marks it, what an open
// restores does not, and a new room starts from the default.
TEST(DocumentModel, TheReflectionFactorIsProjectDataKeptInItsRange)
{
    TDocumentModel model;
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kDefaultReflectionFactor);
    model.SetReflectionFactor(kDefaultReflectionFactor);
    EXPECT_FALSE(model.Modified()) << "the same factor changes nothing";
    model.SetReflectionFactor(0.87f);
    EXPECT_TRUE(model.Modified());
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), 0.87f);

    model.SetModified(false);
    model.SetReflectionFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(model.Modified());
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), 0.87f) << "no number changes nothing";
    model.SetReflectionFactor(3.0f);
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kMaxReflectionFactor);

    model.SetModified(false);
    model.RestoreReflectionFactor(0.5f);
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kMinReflectionFactor);
    EXPECT_FALSE(model.Modified()) << "what a file holds is no change";
    model.ClearRoom();
    EXPECT_FLOAT_EQ(model.ReflectionFactor(), kDefaultReflectionFactor);
}

TEST(DocumentModel, ClearingTheRoomTakesWallsElementsAndFloorTexturesButKeepsTheSettings)
{
    TTeksturaElementu parquet;
    TDocumentModel model;
    EXPECT_EQ(model.Walls(), nullptr) << "no room before the first wall";
    ASSERT_NE(model.Elements(), nullptr);
    ASSERT_NE(model.ObjectTextures(), nullptr);
    auto walls = std::make_unique<TWalls>();
    walls->AddSegment(Point3{0, 0, 0, 1}, Point3{3000, 0, 0, 1}, 0, 100, 2600, 0);
    model.SetWalls(std::move(walls));
    ASSERT_EQ(model.Walls()->SegmentCount(), 1);
    model.Elements()->Items().push_back(new TElement());
    ASSERT_TRUE(model.ObjectTextures()->Add(&parquet, 0, "PODLOGA0"));
    model.SetPlanOffset(10.0f, 20.0f);
    model.SetPlanScale(2.0f);
    model.SetDefaultBandHeights(1000, 80);
    EXPECT_EQ(model.TileGridIfMade(), nullptr);
    model.TileGrid().SetTileWidth(300.0f);
    EXPECT_EQ(&model.TileGrid(), model.TileGridIfMade()) << "made once";

    model.ClearRoom();
    EXPECT_EQ(model.Walls(), nullptr);
    EXPECT_EQ(model.Elements()->Count(), 0);
    EXPECT_EQ(model.ObjectTextures()->Count(), 0);
    EXPECT_EQ(model.PlanOffsetX(), 10.0f);
    EXPECT_EQ(model.PlanScale(), 2.0f);
    EXPECT_EQ(model.DefaultBottomBandHeight(), 1000);
    EXPECT_EQ(model.TileGridIfMade()->GetTileWidth(), 300.0f);
}

}  // namespace
