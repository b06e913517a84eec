#pragma once
// The draw-walls tool (tool 2): the user draws new room walls into the 3D
// view as a chain of straight segments.
//
// A left press on the floor or a wall face fixes the start point; releasing
// after a drag of more than 20 pixels, or a second click, adds a wall from the
// start to the point under the cursor and goes on from its end; a right
// release ends the chain. Points follow the floor or the wall faces under the
// cursor and snap to the ends and corners of existing walls (within 8 cm),
// then to directions in steps of 15 degrees (within 3 degrees) and to whole
// metres (within 5 cm); lengths up to 5 cm above a whole metre are cut back
// to it in any direction. Each wall gets the tool's height and thickness,
// which the new-wall dialog sets through GetParameter and SetParameter
// ("WYSOKOSC", "GRUBOSC", whole millimetres) and which live as long as the
// tool.
//
// Points are scene metres; the document's walls are plan millimetres
// (PlanPoints.h). The tool shows its preview through GetTempObjects (the
// cursor marks alone while idle, the wall box and its length too while
// drawing).
//
// GUI thread only: the handlers run from the view panel's mouse events and
// each wall added rebuilds the scene before the handler returns.

#include <memory>
#include <string>

#include "geometry/Punkt.h"
#include "tools/PlanPointTool.h"
#include "tools/TempObjects.h"

class TObjectsManager;
class TWalls;

namespace tessavo::tools {

class NarzedzieDrawWalls : public PlanPointTool {
public:
    // Document and host are not owned and must outlive the tool; the host may
    // be null (no popups to hide).
    NarzedzieDrawWalls(TObjectsManager* document, TToolHost* host);
    ~NarzedzieDrawWalls() override;
    NarzedzieDrawWalls(const NarzedzieDrawWalls&) = delete;
    NarzedzieDrawWalls& operator=(const NarzedzieDrawWalls&) = delete;

    // The tool ends: no press pending, no chain, no wall under the point.
    // Points, previews, height and thickness stay.
    void Reset();
    // What to draw this frame: the whole preview while drawing, else the
    // cursor preview alone.
    TempObjectToDraw* GetTempObjects() const;

    void OnMouseDown(const MouseEvent& input) override;
    void OnMouseMove(const MouseEvent& input) override;
    void OnMouseUp(const MouseEvent& input) override;

    // "WYSOKOSC" and "GRUBOSC" give the value as text; other names give
    // kNoSuchParameter.
    std::string GetParameter(const std::string& name) const;
    // "GRUBOSC": a whole number, 150 for any other text, unchanged for an
    // empty one. "WYSOKOSC": the same with 2600, and at least 1; the room's
    // height itself makes the tool follow the room again. The preview
    // follows. Other names throw ToolParameterError.
    void SetParameter(const std::string& name, const std::string& value);

    // Rebuilds the segment preview (in place once it has its thirteen lines)
    // and the cursor preview.
    void UpdatePreview();

    // The height new walls get: the one typed in, else the room's (its
    // highest wall; 2600 without walls), so that a wall drawn in a room
    // 2500 mm high is 2500 mm high.
    float WallHeight() const;
    float RoomHeight() const;

    // The point under the window point: the floor's, or a wall face's where
    // it lies nearer to the eye; the snapped wall becomes the wall hit (-1
    // for the floor). False when the ray meets neither.
    bool PickPlanPoint(int x, int y, Punkt& target);
    // Wall points are snapped to within kWallPointRange (PlanPointTool.h).
    void SnapEndPoint();

    CompoundTempObjectToDraw* SegmentPreview() const { return segmentPreview_; }
    CompoundTempObjectToDraw* CursorPreview() const { return cursorPreview_; }
    CompoundTempObjectToDraw* WholePreview() const { return wholePreview_.get(); }

    static constexpr float kDefaultHeight = 2600.0f;     // mm
    static constexpr float kDefaultThickness = 150.0f;   // mm
    static constexpr double kWallPointRange = 0.08;      // m

    // ---- state (millimetres; the points are PlanPointTool's) ----
    float Height = kDefaultHeight;   // used when HeightChosen
    bool HeightChosen = false;
    float Thickness = kDefaultThickness;

private:
    bool PickStart(int x, int y) override;
    void SnapStart() override;
    bool PickEnd(int x, int y) override;
    void SnapEnd() override;
    void CommitSegment() override;
    void ShowPoint(bool picked) override;

    void UpdateSegmentPreview();
    void UpdateCursorPreview();

    std::unique_ptr<CompoundTempObjectToDraw> wholePreview_;
    CompoundTempObjectToDraw* segmentPreview_ = nullptr;  // held by wholePreview_
    CompoundTempObjectToDraw* cursorPreview_ = nullptr;   // held by wholePreview_
};

}  // namespace tessavo::tools
