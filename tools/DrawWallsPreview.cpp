// The draw-walls preview: the box of the wall a release would add with its
// length, and the distances from the active point to the ends of the wall
// under it. Every line is black, opaque and 2 pixels wide.
#include <memory>
#include <string>

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "tools/DrawWalls.h"
#include "tools/PlanPoints.h"
#include "tools/ToolParameters.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr int kBoxEdges = 12;
constexpr int kSegmentChildren = kBoxEdges + 1;  // the edges and the length line
constexpr int kEdges[kBoxEdges][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Dimension lines stand 1 m above the floor and 10 cm off the wall's line.
constexpr double kDimensionHeight = 1.0;
constexpr double kDimensionOffset = 0.1;
constexpr double kMarkerHeight = 2.6;
constexpr double kFlagHeight = 2.7;

std::string Millimetres(double metres) { return FixedText(metres * 1000.0, 0); }

std::shared_ptr<Temp3DLineToDraw> BlackLine(const Punkt& a, const Punkt& b)
{
    auto line = std::make_shared<Temp3DLineToDraw>();
    line->SetEnds(a, b);
    line->SetColour(0, 0, 0);
    return line;
}

}  // namespace

void NarzedzieDrawWalls::UpdatePreview()
{
    UpdateSegmentPreview();
    UpdateCursorPreview();
}

void NarzedzieDrawWalls::UpdateSegmentPreview()
{
    const double T = Thickness * 0.001;
    const Punkt H(0.0, 0.0, WallHeight() * 0.001);
    const Punkt S = OnFloor(StartPoint);
    const Punkt E = OnFloor(EndPoint);
    // The unit side vector comes from the direction itself, so that a wall
    // of no thickness still has a length line beside it (dividing the side
    // vector by a thickness of 0 would put it nowhere).
    const Punkt side = Normalized(Punkt(E.y - S.y, -(E.x - S.x), 0.0));
    const Punkt n = side * T;
    const Punkt corners[8] = {S - n, E - n, E - n + H, S - n + H, S, E, E + H, S + H};

    const Punkt lift(0.0, 0.0, kDimensionHeight);
    const Punkt first = S + side * kDimensionOffset + lift;
    const Punkt second = E + side * kDimensionOffset + lift;
    const std::string label = Millimetres(Length(E - S));

    if (segmentPreview_->Count() == kSegmentChildren) {
        for (int i = 0; i < kBoxEdges; ++i) {
            auto* edge = static_cast<Temp3DLineToDraw*>(segmentPreview_->GetItem(i));
            edge->SetEnds(corners[kEdges[i][0]], corners[kEdges[i][1]]);
            edge->SetColour(0, 0, 0);
        }
        auto* length = static_cast<Temp3DMeasuringLineToDraw*>(segmentPreview_->GetItem(kBoxEdges));
        length->SetEnds(first, second);
        length->SetColour(0, 0, 0);
        length->SetLabel(label);
        return;
    }
    segmentPreview_->Clear();
    for (const auto& edge : kEdges)
        segmentPreview_->Add(BlackLine(corners[edge[0]], corners[edge[1]]));
    auto length = std::make_shared<Temp3DMeasuringLineToDraw>(scene_);
    length->SetEnds(first, second);
    length->SetColour(0, 0, 0);
    length->SetLabel(label);
    segmentPreview_->Add(length);
}

void NarzedzieDrawWalls::UpdateCursorPreview()
{
    cursorPreview_->Clear();
    const TWallSegment* wall = WallUnderActivePoint();
    if (!wall)
        return;

    const Punkt Q = OnFloor(ActivePoint());
    const Punkt A = SceneOfPlan(wall->StartPoint);
    const Punkt B = SceneOfPlan(wall->EndPoint);
    const Punkt d = B - A;
    const Punkt p = Normalized(Punkt(d.y, -d.x, 0.0)) * kDimensionOffset;
    const Punkt U(0.0, 0.0, kDimensionHeight);

    auto toStart = std::make_shared<Temp3DMeasuringLineToDraw>(scene_);
    toStart->SetEnds(A + U + p, Q + U + p);
    toStart->SetColour(0, 0, 0);
    toStart->SetLabel(Millimetres(Length(Q - A)));
    auto toEnd = std::make_shared<Temp3DMeasuringLineToDraw>(scene_);
    toEnd->SetEnds(B + U + p, Q + U + p);
    toEnd->SetColour(0, 0, 0);
    toEnd->SetLabel(Millimetres(Length(Q - B)));
    cursorPreview_->Add(toStart);
    cursorPreview_->Add(toEnd);

    cursorPreview_->Add(BlackLine(Q, Q + Punkt(0.0, 0.0, kMarkerHeight)));
    const Punkt flag = Q + Punkt(0.0, 0.0, kFlagHeight);
    cursorPreview_->Add(BlackLine(flag, flag - p * 2.0));
}

}  // namespace tessavo::tools
