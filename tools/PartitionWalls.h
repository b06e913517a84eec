#pragma once
// The divide tool (tool 3): it divides the room's surfaces into zones that
// are tiled and coloured on their own.
//
// Wall mode ("SCIANY"): a left press on a room wall puts a wall division
// there: a 3 mm segment of group 1 standing at right angles on the wall, added
// with splitting, so that the wall is cut in two at that point. Never within
// 80 mm of another segment's end (a corner or another division).
//
// Floor mode ("PODLOGI"): the user draws a chain of segments on the floor as
// with the draw-walls tool (press and drag, or click and click; a right
// release ends the chain); each becomes a floor division of group 2. Ends
// snap to wall points within 4 cm, then to floor tile corners, then to
// 15-degree directions; lengths are not rounded.
//
// Divisions have thickness 0 and height 1 mm. One division of the current
// mode's group may be selected; the divide dialog steps the selection and
// deletes it through GetParameter and SetParameter:
//
//   "CODZIELIMY"  get: "SCIANY" or "PODLOGI"; set "SCIANY" for wall mode, any
//                 other text for floor mode (the last division of the new
//                 mode's group is selected)
//   "ZAZNACZENIE" get: "NIEMA" (no division of the group), "JEDYNY",
//                 "PIERWSZY", "OSTATNI" or "SRODKOWY" (where the selection is);
//                 set "PIERWSZY", "POPRZEDNI", "NASTEPNY", "OSTATNI" to move it,
//                 "KASUJ" to delete the selected division (the wall it had cut
//                 is joined again), anything else to select nothing
//
// Adding or deleting a division marks the project modified (the document
// does, as for every wall it adds or deletes). Points are scene
// metres, the document's walls plan millimetres (PlanPoints.h). GUI thread
// only; each commit rebuilds the scene before the handler returns.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Punkt.h"
#include "tools/PlanPointTool.h"
#include "tools/TempObjects.h"

class TObjectsManager;
class TWalls;

namespace tessavo::tools {

// The corner of the floor tile grid nearest to p, when p lies within 7.5 % of
// a tile of it along both grid axes. The grid of tiles w x h millimetres,
// turned by angle degrees, runs through the scene point (-0.15, 0.15).
bool NearestTileGridCorner(const Punkt& p, int tileWidth, int tileHeight, double angleDegrees, Punkt& corner);

class NarzedziePartitionWalls : public PlanPointTool {
public:
    // Document and host are not owned and must outlive the tool; the host
    // may be null.
    NarzedziePartitionWalls(TObjectsManager* document, TToolHost* host);
    ~NarzedziePartitionWalls() override;
    NarzedziePartitionWalls(const NarzedziePartitionWalls&) = delete;
    NarzedziePartitionWalls& operator=(const NarzedziePartitionWalls&) = delete;

    // The tool ends: no press, no chain, no wall, no selection. The mode,
    // the points, the marker angle and the overlays stay.
    void Reset();
    // Wall mode: the divisions and the wall marks; floor mode: the same with
    // the marker figure, and the segment being drawn while a chain runs.
    TempObjectToDraw* GetTempObjects() const;

    void OnMouseDown(const MouseEvent& input) override;
    void OnMouseMove(const MouseEvent& input) override;
    void OnMouseUp(const MouseEvent& input) override;

    std::string GetParameter(const std::string& name) const;
    // Throws ToolParameterError for a name it does not know.
    void SetParameter(const std::string& name, const std::string& value);

    // Rebuilds the four overlay groups; pickSucceeded says whether the last
    // pick found a point (PartitionPreview.cpp).
    void UpdatePartitionPreview(bool pickSucceeded);
    // The marker figure's outline (22 points) beside p, turned by angle
    // degrees, its grid unit `unit` metres, `offset` metres from p.
    std::vector<Punkt> BuildMarkerOutline(const Punkt& p, double offset, double unit, int angle) const;

    // The point under the window point (see PartitionWalls.cpp for the
    // rules); a wall point farther than `tolerance` in the plane from the
    // floor point behind it is refused when tolerance > 0.
    bool PickPlanPoint(int x, int y, Punkt& target, double tolerance);
    // Wall points are snapped to within kWallPointRange (PlanPointTool.h).
    void SnapEndToWallPoint();
    // The nearest corner of the tile grid of the floor under p.
    bool FindNearestTileCorner(const Punkt& p, Punkt& corner, int& floorIndex) const;
    void SnapStartToTileCorner();
    void SnapEndToTileCorner();
    void SnapEndPoint();

    // The current mode's division group: 1 (wall divisions) or 2 (floor divisions).
    int Group() const { return WallMode ? 1 : 2; }

    CompoundTempObjectToDraw* DivisionsOverlay() const { return divisions_.get(); }
    CompoundTempObjectToDraw* WallMarkerOverlay() const { return wallMarker_.get(); }
    CompoundTempObjectToDraw* SegmentOverlay() const { return segment_.get(); }
    CompoundTempObjectToDraw* CursorOverlay() const { return cursor_.get(); }
    CompoundTempObjectToDraw* WallModeView() const { return wallModeView_.get(); }
    CompoundTempObjectToDraw* FloorIdleView() const { return floorIdleView_.get(); }
    CompoundTempObjectToDraw* FloorDrawingView() const { return floorDrawingView_.get(); }

    static constexpr double kWallPointRange = 0.04;      // m
    static constexpr double kEndTolerance = 0.04;        // m, wall faces against the floor point
    static constexpr double kCornerClearance = 80.0;     // mm, wall divisions from segment ends
    static constexpr double kWallDivisionLength = 0.003; // m
    static constexpr float kDivisionHeight = 1.0f;       // mm
    static constexpr float kDivisionThickness = 0.0f;    // mm

    // ---- state (the points are PlanPointTool's) ----
    int MarkerAngle = 45;     // degrees
    int SnappedFloor = -1;    // floor polygon of the last tile-corner snap
    float DivisionHeight = kDivisionHeight;
    float DivisionThickness = kDivisionThickness;
    bool WallMode = false;
    int SelectedDivision = -1;  // index in the document's wall list
    std::vector<std::pair<int, int>> MarkerOutline;

private:
    bool PickStart(int x, int y) override;
    void SnapStart() override;
    bool PickEnd(int x, int y) override;
    void SnapEnd() override;
    void CommitSegment() override;
    void ShowPoint(bool picked) override;

    // p goes to the nearest tile corner of the floor under it, which becomes
    // the snapped floor (-1 without a corner).
    void SnapToTileCorner(Punkt& p);
    // What every commit of a division does after adding it.
    void FinishCommit(int group);
    void DeleteSelectedDivision();
    // Preview steps (PartitionPreview.cpp).
    void BuildDivisions();
    void BuildSegment(bool pickSucceeded, double lift);
    void BuildCursor(bool pickSucceeded, double lift);
    void BuildWallMarks(double lift);
    void BuildTileCross();

    std::shared_ptr<CompoundTempObjectToDraw> divisions_;
    std::shared_ptr<CompoundTempObjectToDraw> wallMarker_;
    std::shared_ptr<CompoundTempObjectToDraw> segment_;
    std::shared_ptr<CompoundTempObjectToDraw> cursor_;
    std::unique_ptr<CompoundTempObjectToDraw> wallModeView_;
    std::unique_ptr<CompoundTempObjectToDraw> floorIdleView_;
    std::unique_ptr<CompoundTempObjectToDraw> floorDrawingView_;
};

}  // namespace tessavo::tools
