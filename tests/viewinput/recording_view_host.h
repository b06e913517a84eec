/*
 * Takes the place of the window with no widgets behind it. Calls the tests ask about go into one
 * string log in the order they came, while zoom moves, hints and walk exits have fields of their
 * own. Tests query the log by exact string, so arguments written into an entry are part of the
 * match. Questions are answered with constants or from the fields.
 */
#pragma once
// The main window as the 3D view's input handlers see it: every call is
// recorded by name (with its numbers), and the few answers it gives are
// fields the test sets.

#include <QSize>
#include <QString>

#include <string>
#include <vector>

#include "view3d/ViewHost.h"

namespace inputtest {

class RecordingViewHost : public TViewHost {
public:
    std::vector<std::string> calls;
    std::vector<float> zoomBarMoves;
    std::vector<int> hints;
    bool mouseOverView = false;
    bool catalogueDrag = false;
    QSize client{1366, 768};
    int exits = 0;

    // Compares whole entries: after SelectSurfaceForFinishing(750,-1) was logged, asking for the
    // bare name counts 0.
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == name ? 1 : 0;
        return n;
    }
    bool Called(const std::string& name) const { return Count(name) > 0; }

    void MoveZoomBarBy(float amount) override { zoomBarMoves.push_back(amount); }
    void SetStatusHint(int n) override { hints.push_back(n); }
    void SetStatusHintText(const QString&) override { calls.push_back("SetStatusHintText"); }
    // Leaves no trace, so a test cannot learn from this host whether it was called.
    void HideBusyLayout() override {}
    int CurrentTool() const override { return 0; }
    bool GetZoomWindowRect(float[4]) const override { return false; }
    TToolOverlay* GetActiveToolOverlay() override { return nullptr; }
    int BrightnessPosition() const override { return 100; }
    void EnableSelectionCommands() override { calls.push_back("EnableSelectionCommands"); }
    void DisableSelectionCommands() override { calls.push_back("DisableSelectionCommands"); }
    // Logged apart from EnableSelectionCommands and DisableSelectionCommands, so a test can tell
    // which route was taken.
    void SetSelectionCommandsEnabled(bool on) override
    {
        calls.push_back(on ? "SetSelectionCommandsEnabled(true)" : "SetSelectionCommandsEnabled(false)");
    }
    void HideElementPopups() override { calls.push_back("HideElementPopups"); }
    void ResetLeftPanelLayout() override { calls.push_back("ResetLeftPanelLayout"); }
    void ResetPopupElementId() override { calls.push_back("ResetPopupElementId"); }
    // Id 500 with face 2 is logged as SelectSurfaceForFinishing(500,2), with no space after the
    // comma.
    void SelectSurfaceForFinishing(int id, int face) override
    {
        calls.push_back("SelectSurfaceForFinishing(" + std::to_string(id) + "," + std::to_string(face) + ")");
    }
    void ShowElementInfoPopup(TElementEx*) override { calls.push_back("ShowElementInfoPopup"); }
    void ClearCatalogueFocus() override { calls.push_back("ClearCatalogueFocus"); }
    void HideTileAngleLayout() override { calls.push_back("HideTileAngleLayout"); }
    void SetMouseOverView(bool over) override { mouseOverView = over; }
    bool IsMouseOverView() const override { return mouseOverView; }
    bool IsCatalogueDragInProgress() const override { return catalogueDrag; }
    // Reads the same field as IsCatalogueDragInProgress, so a drag that is under way but refused
    // cannot be set up here.
    bool IsDragAccepted() const override { return catalogueDrag; }
    void ExitWalkThroughMode() override { ++exits; }
    QSize ClientSize() const override { return client; }
};

}  // namespace inputtest
