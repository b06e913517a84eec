// Neighbour relations of cupboard parts and the flip: which part belongs to
// which base cupboard, how far a flip moves what, and what the document's
// operations do with a base and its parts (move, flip, delete, tidy up).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cupboards/CupboardRelations.h"
#include "tests/cupboards/designer_fixture.h"

using namespace tessavo::cupboards;
using cupboardtest::Designer;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Relations : public Designer {
protected:
    // The base cupboard of the cases: 600 wide at y = 0, 720 high from z = 0.
    TElementEx* Base(float y = 0.0f, float elevation = 0.0f) { return Part(0, 600, 560, 720, 4790, y, elevation); }
};

}  // namespace

TEST_F(Relations, WhichPartsBelongToABaseCupboard)
{
    TElementEx* base = Base();
    struct Case {
        const char* what;
        int type;
        float y, width, z, height;
        bool neighbour;
    };
    const Case cases[] = {
        // Along the wall: the part's span within the base's, widened by 50.
        {"span -260..340, 340 <= 300 + 50", 3, 40, 600, 0, 700, true},
        {"span -240..360, 360 > 350", 3, 60, 600, 0, 700, false},
        {"span -350..250 at the low end", 3, -50, 600, 0, 700, true},
        {"span -351..249", 3, -51, 600, 0, 700, false},
        // Code 5 cuts the tolerance to 10.
        {"code 5, span -305..295", 5, -5, 600, 0, 700, true},
        {"code 5, span -315..285", 5, -15, 600, 0, 700, false},
        // Codes 3, 5, 10, 14 and 15 lie wholly inside the base's height.
        {"code 3 from 1 below the base", 3, 0, 600, -1, 700, false},
        {"code 3 up to 1 above the base", 3, 0, 600, 0, 721, false},
        {"code 10 inside", 10, 0, 100, 300, 20, true},
        {"code 14 inside", 14, 0, 580, 12, 700, true},
        {"code 15 inside", 15, 0, 600, 12, 690, true},
        {"code 15 too high", 15, 0, 600, 12, 709, false},
        // Codes 7 and 8 have the tolerance on height as well.
        {"code 7 from 30 below, top 50 above", 7, 0, 600, -30, 800, true},
        {"code 7 from 51 below", 7, 0, 600, -51, 300, false},
        {"code 7 with its top 51 above", 7, 0, 600, 0, 771, false},
        {"code 8 from 50 below", 8, 0, 600, -50, 100, true},
        // Codes without a part's role never belong to anything.
        {"another base cupboard", 0, 0, 600, 0, 720, false},
        {"code 2", 2, 0, 600, 0, 700, false},
        {"code 6", 6, 0, 600, 0, 700, false},
        {"code 11", 11, 0, 600, 0, 700, false},
        {"no cupboard type (what an element starts with)", TElementDaneBazowe().CupboardType, 0, 600, 0, 700,
         false},
        // A value that is not a number fails the test.
        {"y not a number", 3, kNaN, 600, 0, 700, false},
        {"height not a number", 7, 0, 600, 0, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TElementEx* part = Part(c.type, c.width, 500, c.height, 4790, c.y, c.z);
        EXPECT_EQ(IsNeighbour(base, part), c.neighbour);
        // Never the other way round.
        EXPECT_FALSE(IsNeighbour(part, base));
    }
}

TEST_F(Relations, OnlyBaseCupboardsHoldPartsAndTheyMayShareThem)
{
    TElementEx* left = Base(-300);
    TElementEx* right = Base(300);
    TElementEx* worktop = Part(8, 1200, 600, 40, 4790, 0, 700);  // spans both with the tolerance? no: 1200 wide
    TElementEx* shared = Part(7, 20, 20, 300, 4790, 0, 100);     // a narrow part in the middle of both
    TElementEx* tall = Part(2, 600, 560, 2000, 4790, 1000, 0);
    TElementEx* inTall = Part(3, 500, 500, 300, 4790, 1000, 100);
    doc->ComputeCupboardRelations();

    const RelatedElements& r = doc->Edits().Model().Relations();
    EXPECT_EQ(r.size(), 6u);  // every cupboard has an entry
    EXPECT_TRUE(doc->AreElementsRelated(left, shared));
    EXPECT_TRUE(doc->AreElementsRelated(right, shared));
    EXPECT_FALSE(doc->AreElementsRelated(left, worktop));
    EXPECT_FALSE(doc->AreElementsRelated(left, right));
    EXPECT_FALSE(doc->AreElementsRelated(tall, inTall));  // a code-2 cupboard holds nothing
    EXPECT_FALSE(doc->AreElementsRelated(shared, left));
    EXPECT_EQ(doc->Services().GetRelatedOwner(shared), left);  // the first in list order
    EXPECT_TRUE(doc->Services().IsRelatedToBaseCupboard(shared));
    EXPECT_FALSE(doc->Services().IsRelatedToBaseCupboard(inTall));
    EXPECT_TRUE(doc->Services().HasRelatedElements(left));
    EXPECT_FALSE(doc->Services().HasRelatedElements(shared));
    EXPECT_EQ(doc->Services().GetRelatedElements(right), TRelatedElements{shared});
}

TEST(FlipPosition, Table)
{
    struct Case {
        const char* what;
        FlipInput in;
        bool moved;
        float x;
        bool flipped;
    };
    const FlipOwner deepBase{0, 560.0f, false};
    const FlipOwner shallowBase{0, 150.0f, false};
    const FlipOwner flippedBase{0, 560.0f, true};
    const Case cases[] = {
        {"base 560 deep on its line 5070 - 280", {0, 4790, 560, 560, false, false, {}}, true, 4700, true},
        {"and back", {0, 4700, 560, 560, true, false, {}}, true, 4790, false},
        {"19 from the line is on the band", {0, 4809, 560, 560, false, false, {}}, true, 4719, true},
        {"20 from the line is off it", {0, 4810, 560, 560, false, false, {}}, true, 4900, false},
        {"the line comes from the model's depth", {0, 4870, 560, 400, false, false, {}}, true, 4780, true},
        {"base 150 deep flips by 188", {0, 4995, 150, 150, false, false, {}}, true, 4807, true},
        {"base 200 deep flips by 90", {0, 4970, 200, 200, false, false, {}}, true, 4880, true},
        {"a depth that is no number counts as shallow", {0, 4995, kNaN, 150, false, false, {}}, true, 4807, true},
        {"an x that is no number steps up", {0, kNaN, 560, 560, false, false, {}}, true, kNaN, false},
        {"code 2 flips on its own", {2, 4790, 560, 560, false, false, {}}, true, 4700, true},
        {"code 6, 11 and 15 too", {15, 5061, 18, 18, false, true, deepBase}, true, 4971, true},
        {"code 10 takes its line from its base", {10, 4510, 20, 20, false, true, deepBase}, true, 4420, true},
        {"code 10 of a shallow base", {10, 4920, 20, 20, false, true, shallowBase}, true, 4732, true},
        {"code 7 with its base: line 5070 + 20 - 560 - 10", {7, 4520, 20, 20, false, true, deepBase}, true, 4430, true},
        {"code 7 alone does not move", {7, 4520, 20, 20, false, false, deepBase}, false, 4520, false},
        {"code 7, both flipped: its line 90 further", {7, 4610, 20, 20, true, true, flippedBase}, true, 4520, true},
        {"code 5, both flipped: its own line", {5, 4610, 20, 20, true, true, flippedBase}, true, 4700, false},
        {"code 3 of a shallow base: 5070 + 100 - 150 - 50", {3, 4970, 100, 100, false, true, shallowBase}, true, 4782, true},
        {"code 8 never moves", {8, 4790, 600, 600, false, true, deepBase}, false, 4790, false},
        {"no type never moves", {kNoCupboardType, 4790, 600, 600, false, false, {}}, false, 4790, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FlipResult r = FlipPosition(c.in);
        EXPECT_EQ(r.moved, c.moved);
        if (std::isnan(c.x))
            EXPECT_TRUE(std::isnan(r.x));
        else
            EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_EQ(r.flipped, c.flipped);
    }
}

TEST_F(Relations, FlippingABaseFlipsItsPartsExceptTheWorktop)
{
    TElementEx* base = Base();
    struct Member {
        int type;
        TElementEx* e;
        float x;
    };
    std::vector<Member> parts;
    for (int type : {7, 5, 3, 14, 15, 10, 8}) {
        TElementEx* p = Part(type, 500, 20, 100, 4500, 0, 100);
        parts.push_back({type, p, p->X});
    }
    doc->ComputeCupboardRelations();
    ASSERT_EQ(doc->Services().GetRelatedElements(base).size(), parts.size());

    doc->Edits().FlipCupboard(base, false);
    EXPECT_FLOAT_EQ(base->X, 4700.0f);
    EXPECT_TRUE(Flipped(base));
    for (const Member& m : parts) {
        SCOPED_TRACE("code " + std::to_string(m.type));
        if (m.type == 8)
            EXPECT_FLOAT_EQ(m.e->X, m.x);
        else
            EXPECT_FLOAT_EQ(std::fabs(m.e->X - m.x), 90.0f);
    }

    // A part flipped on its own (Space on a selected door) stays.
    TElementEx* door = parts.front().e;
    const float x = door->X;
    doc->Edits().FlipCupboard(door, false);
    EXPECT_FLOAT_EQ(door->X, x);

    // Outside the designer nothing flips.
    doc->SceneFollower().SetViewMode(TSceneMode::Perspective);
    doc->Edits().FlipCupboard(base, false);
    EXPECT_FLOAT_EQ(base->X, 4700.0f);
}

TEST_F(Relations, AReopenedFlippedCupboardGoesBackToItsLine)
{
    // Read back from a file at its flipped place, it has forgotten its side.
    TElementEx* base = Base();
    base->X = 4700.0f;
    doc->Edits().FlipCupboard(base, false);
    EXPECT_FLOAT_EQ(base->X, 4790.0f);
    EXPECT_FALSE(Flipped(base));
    doc->Edits().FlipCupboard(base, false);
    EXPECT_FLOAT_EQ(base->X, 4700.0f);
    EXPECT_TRUE(Flipped(base));
}

TEST_F(Relations, TheDesignersFlipChangesTheFlippedStateThroughTheDocument)
{
    // The designer's own flip, as the document's FlipCupboard calls it: the
    // document hears of the new side itself and marks the project.
    TElementEx* base = Base();
    struct Step {
        const char* what;
        float x;
        bool flipped;
        bool modified;
    };
    const Step steps[] = {
        {"flipped over", 4700.0f, true, true},
        {"flipped back", 4790.0f, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        doc->Edits().ClearModified();
        designer->Flip(*doc, base, false);
        EXPECT_FLOAT_EQ(base->X, s.x);
        EXPECT_EQ(Flipped(base), s.flipped);
        EXPECT_EQ(doc->Edits().Modified(), s.modified);
    }

    // Writing the state it has already is no change.
    doc->Edits().ClearModified();
    doc->Edits().SetElementFlipped(base, false);
    EXPECT_FALSE(doc->Edits().Modified());
    doc->Edits().SetElementFlipped(nullptr, true);
    EXPECT_FALSE(doc->Edits().Modified());
    doc->Edits().SetElementFlipped(base, true);
    EXPECT_TRUE(Flipped(base));
    EXPECT_TRUE(doc->Edits().Modified());
}

TEST_F(Relations, ABaseCupboardTakesItsPartsAlong)
{
    TElementEx* base = Base();
    TElementEx* door = Part(7, 600, 20, 700, 4500, 0, 10);
    TElementEx* shelf = Part(5, 590, 500, 20, 4500, 0, 300);
    doc->ComputeCupboardRelations();

    doc->Edits().MoveRelatedElements(base, 100, 0, 0);
    EXPECT_FLOAT_EQ(door->X, 4600.0f);
    EXPECT_FLOAT_EQ(shelf->X, 4600.0f);
    EXPECT_FLOAT_EQ(base->X, 4790.0f);  // the caller moved the base itself

    doc->Edits().MoveRelatedElements(shelf, 0, 50, 0);
    EXPECT_FLOAT_EQ(door->Y, 0.0f);
    EXPECT_FLOAT_EQ(base->Y, 0.0f);

    // Deleting a part leaves its base; deleting the base takes the rest.
    EXPECT_TRUE(doc->Edits().DeleteElement(shelf));
    EXPECT_EQ(Listed(base), 0);
    EXPECT_TRUE(doc->Edits().DeleteElement(base));
    EXPECT_EQ(designer->Cupboards()->Count(), 0);
    // No entry is left for a deleted cupboard.
    EXPECT_TRUE(doc->Edits().Model().Relations().empty());
}

TEST_F(Relations, LooseDoorsShelvesAndWorktopsGoOneAtATime)
{
    TElementEx* base = Base();
    TElementEx* held = Part(5, 590, 500, 20, 4500, 0, 300);
    TElementEx* looseShelf1 = Part(5, 590, 500, 20, 4500, 2000, 300);
    TElementEx* looseShelf2 = Part(5, 590, 500, 20, 4500, 3000, 300);
    TElementEx* looseWallUnit = Part(2, 600, 300, 700, 4900, 3000, 1500);
    doc->ComputeCupboardRelations();

    doc->RemoveUnattachedCupboard();
    EXPECT_LT(Listed(looseShelf1), 0);
    EXPECT_GE(Listed(looseShelf2), 0);
    EXPECT_GE(Listed(held), 0);
    EXPECT_GE(Listed(base), 0);
    doc->RemoveUnattachedCupboard();
    EXPECT_LT(Listed(looseShelf2), 0);
    doc->RemoveUnattachedCupboard();
    EXPECT_GE(Listed(looseWallUnit), 0);  // code 2 is no part
    EXPECT_EQ(designer->Cupboards()->Count(), 3);
}
