// The look-up of the reveals that hide a strip's end or top answers what
// asking every reveal face near it answers, on walls whose openings overlap
// (sills and heads lying over one another), for the faces the mesh asks
// about and for faces level, steep, leaning by a hair and without a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "model3d/Face3D.h"
#include "walls/RevealBoxes.h"
#include "walls/WallStrips.h"
#include "walls/Walls.h"
#include "walls_fixtures.h"

using namespace wallstest;

namespace {

Point3 At(const Point3& p, double z) { return Point3{p.x, p.y, z, 0}; }

struct Counts {
    int asked = 0, hidden = 0;
};

// Every face asked of both look-ups; the answers must agree.
void ExpectSameAnswers(const std::vector<TFace3D*>& reveals, const std::vector<std::array<Point3, 4>>& faces,
                       Counts& counts)
{
    const RevealBoxes boxes(reveals);
    for (const auto& f : faces) {
        const bool all = RevealBoxes::VisibleAmong(reveals, f.data());
        ASSERT_EQ(boxes.Visible(f.data()), all)
            << "face (" << f[0].x << ", " << f[0].y << ", " << f[0].z << ") (" << f[1].x << ", " << f[1].y << ", "
            << f[1].z << ") (" << f[2].x << ", " << f[2].y << ", " << f[2].z << ")";
        ++counts.asked;
        counts.hidden += all ? 0 : 1;
    }
}

TEST(RevealBoxes, AnswersAsAskingEveryRevealNearTheFace)
{
    struct Wall {
        Point3 a, b;
        int openings;
        float widest;
        bool anyHeight;  // sills and heads anywhere, not of five kinds
    };
    // A straight wall, a slanted one and a 45-degree one, their openings
    // from narrow to far wider than their spacing; one of openings of as
    // many heights as there are openings.
    const Wall walls[] = {{P(0, 0), P(40000, 0), 60, 900.0f, false},
                          {P(0, 0), P(30000, 17000), 80, 6000.0f, false},
                          {P(-20000, -20000), P(20000, 20000), 120, 10000.0f, false},
                          {P(0, 0), P(20000, 9000), 90, 3000.0f, true}};
    std::mt19937 random(17);
    Counts counts;
    for (const Wall& wall : walls) {
        SCOPED_TRACE(wall.openings);
        TWalls w;
        TWallSegment* s = w.AddSegment(wall.a, wall.b, 0, 150, 2600, 0);
        const double length = std::hypot(wall.b.x - wall.a.x, wall.b.y - wall.a.y);
        std::vector<std::unique_ptr<TWallOpening>> held;
        std::uniform_real_distribution<double> along(0.0, length);
        std::uniform_real_distribution<float> width(300.0f, wall.widest);
        const float elevations[] = {0.0f, 0.0f, 900.0f, 1200.0f, 1250.0f};
        const float heights[] = {2070.0f, 2600.0f, 1200.0f, 60.0f, 800.0f};
        std::uniform_real_distribution<float> anyElevation(0.0f, 1800.0f);
        for (int i = 0; i < wall.openings; ++i) {
            const double t = along(random) / length;
            const int kind = static_cast<int>(random() % 5);
            float elevation = elevations[kind], height = heights[kind];
            if (wall.anyHeight) {
                elevation = std::round(anyElevation(random));
                height = std::round(std::uniform_real_distribution<float>(50.0f, 2700.0f - elevation)(random));
            }
            held.push_back(std::make_unique<TWallOpening>(TWallOpening{
                static_cast<float>(wall.a.x + t * (wall.b.x - wall.a.x) - 150.0),
                static_cast<float>(wall.a.y + t * (wall.b.y - wall.a.y) - 150.0), width(random), 150.0f,
                height, elevation}));
            s->Openings->Add(held.back().get());
        }
        int stripCount = 0, revealCount = 0;
        const std::vector<WallStrip> strips = BuildOpeningReveals(s, 0, 0, 1.0f, 1200, 1300, stripCount, revealCount);
        const std::vector<TFace3D*>& reveals = s->RevealFaces;
        ASSERT_GT(reveals.size(), 100u);

        std::vector<std::array<Point3, 4>> faces;
        // The ends and tops the mesh asks about, at every height a band,
        // sill or head gives.
        std::vector<double> heightsAsked = {0.0, 1200.0, 1300.0, 2600.0};
        for (const TFace3D* r : reveals)
            heightsAsked.push_back(r->Corners[0].z);
        for (const WallStrip& st : strips) {
            for (int k = 0; k < 4; ++k) {
                const double f0 = heightsAsked[random() % heightsAsked.size()];
                const double z = heightsAsked[random() % heightsAsked.size()];
                faces.push_back({At(st.Side1Start, f0), At(st.Side1Start, z), At(st.Side2Start, z), At(st.Side2Start, f0)});
                faces.push_back({At(st.Side2End, f0), At(st.Side2End, z), At(st.Side1End, z), At(st.Side1End, f0)});
                faces.push_back({At(st.Side2Start, z), At(st.Side1Start, z), At(st.Side1End, z), At(st.Side2End, z)});
            }
            // Leaning by a hair, without a plane of three corners, and a
            // few millimetres off a reveal's height.
            const double z = heightsAsked[random() % heightsAsked.size()];
            faces.push_back({At(st.Side2Start, z), At(st.Side1Start, z + 1e-5), At(st.Side1End, z + 2e-5),
                             At(st.Side2End, z)});
            faces.push_back({At(st.Side2Start, z), At(st.Side1Start, z + 0.5), At(st.Side1End, z), At(st.Side2End, z)});
            faces.push_back({At(st.Side1Start, z), At(st.Side1Start, z), At(st.Side1End, z), At(st.Side2End, z)});
            faces.push_back({At(st.Side1Start, z), At(st.Side1End, z), At(st.Side1End, z + 100), At(st.Side1Start, z)});
            faces.push_back({At(st.Side2Start, z + 0.9), At(st.Side1Start, z + 0.9), At(st.Side1End, z + 0.9),
                             At(st.Side2End, z + 0.9)});
        }
        // The reveals themselves, asked as faces.
        for (const TFace3D* r : reveals)
            faces.push_back({r->Corners[0], r->Corners[1], r->Corners[2], r->Corners[3]});
        ExpectSameAnswers(reveals, faces, counts);
        s->Openings->Clear();
    }
    // Both answers came up often.
    EXPECT_GT(counts.hidden, counts.asked / 20);
    EXPECT_LT(counts.hidden, counts.asked - counts.asked / 20);
}

}  // namespace
