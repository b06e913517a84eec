// The overlay objects without GL: defaults, groups and who keeps a child
// alive, and where a measuring line's label goes.
#include <gtest/gtest.h>

#include <memory>

#include "tools/TempObjects.h"

using namespace tessavo::tools;

namespace {

// Counts its own destruction.
class Counted : public TempObjectToDraw {
public:
    explicit Counted(int& gone) : gone_(gone) {}
    ~Counted() override { ++gone_; }
    void Draw() override {}

private:
    int& gone_;
};

void ExpectNear(const Punkt& a, const Punkt& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

}  // namespace

TEST(TempObjects, LineDefaultsAndChanges)
{
    Temp3DLineToDraw line;
    EXPECT_EQ(line.First(), Punkt());
    EXPECT_EQ(line.Second(), Punkt());
    EXPECT_EQ((int)line.Red() + line.Green() + line.Blue() + line.Alpha(), 4 * 255);
    EXPECT_EQ(line.Width(), 2.0f);
    Temp3DLineToDraw marked(Punkt(1, 2, 3), Punkt(4, 5, 6), 10, 20, 30, 96, 5.0f);
    marked.SetColour(7, 8, 9);
    EXPECT_EQ(marked.Red(), 7);
    EXPECT_EQ(marked.Blue(), 9);
    EXPECT_EQ(marked.Alpha(), 96);  // the colour leaves alpha alone
    marked.SetEnds(Punkt(0, 0, 1), Punkt(0, 1, 1));
    EXPECT_EQ(marked.Second(), Punkt(0, 1, 1));
    Temp3DMeasuringLineToDraw measuring;
    EXPECT_EQ(measuring.Label(), "");
    EXPECT_EQ(measuring.Alpha(), 255);
}

TEST(TempObjects, GroupsHoldTheirChildren)
{
    int gone = 0;
    auto shared = std::make_shared<Counted>(gone);
    {
        CompoundTempObjectToDraw outer;
        auto inner = std::make_shared<CompoundTempObjectToDraw>();
        inner->Add(std::make_shared<Counted>(gone));
        inner->Add(shared);
        outer.Add(inner);
        outer.Add(std::make_shared<Counted>(gone));
        EXPECT_EQ(outer.Count(), 2);
        EXPECT_EQ(outer.GetItem(0), inner.get());
        EXPECT_EQ(outer.GetItem(2), nullptr);
        EXPECT_EQ(outer.GetItem(-1), nullptr);
        outer.Add(nullptr);  // nothing to hold
        EXPECT_EQ(outer.Count(), 2);
        outer.Clear();
        EXPECT_EQ(outer.Count(), 0);
        EXPECT_EQ(gone, 1);  // inner and its children live on in `inner`
    }
    EXPECT_EQ(gone, 2);  // inner went with the scope; `shared` is still held here
    shared.reset();
    EXPECT_EQ(gone, 3);
}

TEST(TempObjects, LabelFrame)
{
    const double em = 2 * Temp3DMeasuringLineToDraw::kLabelSize;
    // Text runs from the second end towards the first, its glyphs' up across the line.
    const Punkt first(2, 1, 0.5), second(-1, 1, 0.5);
    const Macierz4x4 perspective = Temp3DMeasuringLineToDraw::LabelFrame(first, second, true);
    ExpectNear(perspective.TransformPoint(Punkt(0, 0, 0)), Punkt(0, 0, 0));
    ExpectNear(perspective.TransformPoint(Punkt(1, 0, 0)), Punkt(em, 0, 0));
    ExpectNear(perspective.TransformPoint(Punkt(0, 1, 0)), Punkt(0, em, 0));
    ExpectNear(perspective.TransformPoint(Punkt(0, 0, 1)), Punkt(0, 0, em));
    // In the plan views the label starts 0.3 em (0.036 m) to the side.
    const Macierz4x4 plan = Temp3DMeasuringLineToDraw::LabelFrame(first, second, false);
    ExpectNear(plan.TransformPoint(Punkt(0, 0, 0)), Punkt(0, 0.036, 0));
    ExpectNear(plan.TransformPoint(Punkt(1, 0, 0)), Punkt(em, 0.036, 0));
    // Ends that coincide: only the vertical axis is left, so nothing shows.
    const Macierz4x4 none = Temp3DMeasuringLineToDraw::LabelFrame(first, first, true);
    ExpectNear(none.TransformPoint(Punkt(1, 1, 0)), Punkt(0, 0, 0));
    ExpectNear(none.TransformPoint(Punkt(0, 0, 1)), Punkt(0, 0, em));

    Temp3DMeasuringLineToDraw line;
    line.SetEnds(first, second);
    ExpectNear(line.LabelPosition(), Punkt(0.5, 1, 0.5));
}
