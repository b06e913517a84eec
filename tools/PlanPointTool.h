#pragma once
// What the two tools that draw on the plan (draw walls, divide) share: the
// chain's two points and the pointer state, the pick of the floor or wall
// point under the cursor, the snaps to wall points and to 15-degree
// directions, and the press-drag-release handling of a chain of segments.
//
// A chain: a left press on a point starts it (the start point); releasing
// after a drag of more than kClickPixels, or a second click, ends a segment
// at the point under the cursor, which becomes the next start; a right
// release ends the chain. The tools say how a point is picked and snapped and
// what a segment adds through the virtual steps below.
//
// Points are scene metres, the document's walls plan millimetres
// (PlanPoints.h). GUI thread only.

#include "geometry/Punkt.h"
#include "tools/EditorTool.h"

class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;
class TWalls;
class TWallSegment;

namespace tessavo::tools {

class PlanPointTool : public EditorTool {
public:
    // The nearest wall end or corner within the tool's range (PlanPoints.h).
    bool FindNearestWallPoint(const Punkt& p, Punkt& point, int& index) const;
    // The start point goes to the nearest wall point in range, whose wall
    // becomes the snapped wall.
    void SnapStartPoint();

    static constexpr int kClickPixels = 20;        // |dx| + |dy| of a click
    static constexpr double kShortestDrag = 0.01;  // m

    // ---- state (scene metres, window pixels) ----
    Punkt StartPoint;
    Punkt EndPoint;
    // The wall the last picked or snapped point lies on: an index in the
    // document's wall list, -1 for none.
    int SnappedWall = -1;
    int PressX = 0;
    int PressY = 0;
    bool ClickPending = false;
    bool ButtonDown = false;
    bool Drawing = false;

protected:
    // Document and host are not owned and must outlive the tool; either may
    // be null. Wall points within wallPointRange metres are snapped to.
    PlanPointTool(TObjectsManager* document, TToolHost* host, double wallPointRange);

    const TWalls* Walls() const;
    // No press pending, no chain, no wall under the point.
    void ResetChain();

    // Picking: the target becomes the wall point, its wall the snapped wall.
    void TakeWallPoint(Punkt& target, const Punkt& wallPoint);
    // Where the floor (target) and a wall both lie under the cursor, the wall
    // point is taken when it is nearer to the eye.
    void TakeNearerWallPoint(Punkt& target, const Punkt& wallPoint);

    // The end turned to the nearest 15-degree direction from start, when
    // its direction is within 3 degrees of one; the length along it is that
    // of the plan distance, first passed through adjustLength when given.
    // False when no direction is near.
    static bool AngleCandidate(const Punkt& start, const Punkt& end, double (*adjustLength)(double),
                               Punkt& candidate);

    // Where SnapEndToWallOrDirection put the end.
    enum class EndSnap { None, WallPoint, Direction };
    // The end goes to the nearest wall point in range or to its
    // AngleCandidate, whichever is nearer (the wall point on a tie; a
    // direction only within 1 m); the wall point's wall becomes the snapped
    // wall, a direction leaves none. None leaves the end as it was.
    EndSnap SnapEndToWallOrDirection(double (*adjustLength)(double));

    // The point the cursor marks show: the end while a chain runs, else the start.
    const Punkt& ActivePoint() const { return Drawing ? EndPoint : StartPoint; }
    // The wall under the active point: the snapped one, else the one the
    // point lies on (which becomes the snapped wall). Null for none.
    const TWallSegment* WallUnderActivePoint();

    // The chain's mouse handling; the tools call these from their handlers.
    void PressInChain(const MouseEvent& input);
    void MoveInChain(const MouseEvent& input);
    void ReleaseInChain(const MouseEvent& input);

    // The steps of a chain.
    virtual bool PickStart(int x, int y) = 0;
    virtual void SnapStart() = 0;
    virtual bool PickEnd(int x, int y) = 0;
    virtual void SnapEnd() = 0;
    // Adds the segment from StartPoint to EndPoint.
    virtual void CommitSegment() = 0;
    // After a move: picked says whether the point under the cursor was found.
    virtual void ShowPoint(bool picked) = 0;

    TObjectsManager* document_;
    TModelEdits* edits_;
    TSceneFollower* scene_;
    TCommandServices* services_;
    TToolHost* host_;

private:
    double wallPointRange_;
};

}  // namespace tessavo::tools
