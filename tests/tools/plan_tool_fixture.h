#pragma once
// The plan tools on a real project document without a renderer: the view is
// a top view given to the document as a frame (so the document's floor and
// wall picking run without GL), one pixel per millimetre, and the room is
// 4 x 3 m.
//
//   class MyTest : public tooltest::PlanToolTest {};
//   TEST_F(MyTest, Something) {
//       BuildRoom();
//       auto [x, y] = Pixel(Plan(2000, 1500));     // the room's middle
//       tool.OnMouseDown(Press(x, y));
//   }
//
// The room: walls (0,0)-(4000,0)-(4000,3000)-(0,3000) in plan millimetres,
// 150 thick, 2600 high. Plan (x, y) mm is the scene point (-x/1000, y/1000).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "document/ObjectsManager.h"
#include "document/PlacementView.h"
#include "tools/EditorTool.h"
#include "tools/TempObjects.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

namespace tooltest {

using tessavo::tools::MouseButton;
using tessavo::tools::MouseEvent;

inline Point3 P(double x, double y, double z = 0.0) { return Point3{x, y, z, 1}; }

// The scene point of a plan point in millimetres.
inline Punkt Plan(double x, double y) { return Punkt(-x / 1000.0, y / 1000.0, 0.0); }

inline MouseEvent Press(int x, int y, MouseButton b = MouseButton::Left) { return {x, y, b}; }
inline MouseEvent At(int x, int y) { return {x, y, MouseButton::None}; }

class RecordingToolHost : public tessavo::tools::TToolHost {
public:
    int popupsHidden = 0;
    int toolsEnded = 0;
    int divideRefreshes = 0;
    int tool = 0;

    void HideElementPopups() override { ++popupsHidden; }
    void EndEditorTool() override { ++toolsEnded; }
    void RefreshDivideWallsDialog() override { ++divideRefreshes; }
    int CurrentTool() const override { return tool; }
    std::string GetActiveToolParameter(int, const std::string&) override { return {}; }
    void SetActiveToolParameter(int, const std::string&, const std::string&) override {}
};

class PlanToolTest : public ::testing::Test {
protected:
    // The view: scene x from -7 to 3, y from -3.5 to 6.5, 10000 pixels each way.
    static constexpr double kLeft = -7.0;
    static constexpr double kTop = 6.5;
    static constexpr double kSize = 10.0;
    static constexpr int kPixels = 10000;

    void SetUp() override
    {
        doc.SceneFollower().CreateViewRecord();
        const Punkt centre(kLeft + kSize / 2, kTop - kSize / 2, 0.0);
        placement::TViewFrame frame;
        frame.eye = centre + Punkt(0, 0, 10.0);
        frame.modelview = placement::LookAtMatrix(frame.eye, centre, Punkt(0, 1, 0));
        frame.orbitView = frame.modelview;
        frame.projection = placement::OrthoMatrix(-kSize / 2, kSize / 2, -kSize / 2, kSize / 2, 0.1, 150.0);
        frame.viewport = {0, 0, kPixels, kPixels};
        doc.Services().Placement().SetViewFrame(&frame);
    }

    // The window pixel over a scene point (rounded to the nearest pixel).
    static std::pair<int, int> Pixel(const Punkt& p)
    {
        return {static_cast<int>(std::lround((p.x - kLeft) * 1000.0)),
                static_cast<int>(std::lround((kTop - p.y) * 1000.0))};
    }

    void BuildRoom(double width = 4000, double depth = 3000)
    {
        TWalls* w = TObjectsManagerTestAccess::Walls(doc);
        const Point3 corners[4] = {P(0, 0), P(width, 0), P(width, depth), P(0, depth)};
        for (int i = 0; i < 4; ++i)
            w->AddSegment(corners[i], corners[(i + 1) % 4], 0, 150.0, 2600.0, 0);
        doc.SceneFollower().FitViewToWalls();
    }

    TWalls* Walls() { return TObjectsManagerTestAccess::Walls(doc); }
    int Count(int group)
    {
        int n = 0;
        for (const TWallSegment* s : Walls()->Segments)
            n += s->GroupId == group ? 1 : 0;
        return n;
    }

    TObjectsManager doc;
    RecordingToolHost host;
};

// The lines of a group and its sub-groups in drawing order.
inline void CollectLines(tessavo::tools::TempObjectToDraw* object,
                         std::vector<tessavo::tools::Temp3DLineToDraw*>& out)
{
    if (auto* group = dynamic_cast<tessavo::tools::CompoundTempObjectToDraw*>(object)) {
        for (int i = 0; i < group->Count(); ++i)
            CollectLines(group->GetItem(i), out);
    } else if (auto* line = dynamic_cast<tessavo::tools::Temp3DLineToDraw*>(object)) {
        out.push_back(line);
    }
}

inline std::vector<std::string> Labels(tessavo::tools::TempObjectToDraw* object)
{
    std::vector<tessavo::tools::Temp3DLineToDraw*> lines;
    CollectLines(object, lines);
    std::vector<std::string> out;
    for (auto* l : lines)
        if (auto* m = dynamic_cast<tessavo::tools::Temp3DMeasuringLineToDraw*>(l))
            out.push_back(m->Label());
    return out;
}

}  // namespace tooltest
