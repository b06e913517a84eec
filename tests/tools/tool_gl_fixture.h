#pragma once
// The plan tools on a real 3D view (EGL): the document's room of
// tests/document/document_fixture.h (4 x 3 m) with its renderer, a recording
// main window for the view (it hands the view the current tool's overlay and
// zoom rectangle) and one for the tools, and window pixels of scene points.
//
//   class MyTest : public tooltest::ToolGL<doctest::DocumentGL> {};
//   TEST_F(MyTest, Something) {
//       BuildRoom();
//       doc->RebuildScene();
//       TopView();
//       auto [x, y] = ViewPixel(tooltest::Plan(1000, 1000));
//   }

#include <QSize>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "app/ModelFollowUp.h"
#include "document/PlacementView.h"
#include "tests/document/document_fixture.h"
#include "tests/tools/plan_tool_fixture.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ViewHost.h"

namespace tooltest {

class RecordingViewHost : public TViewHost {
public:
    int tool = 0;
    std::function<TToolOverlay*()> overlay;
    std::function<bool(float*)> zoomRectangle;

    void MoveZoomBarBy(float) override {}
    void SetStatusHint(int) override {}
    void SetStatusHintText(const QString&) override {}
    void HideBusyLayout() override {}
    int CurrentTool() const override { return tool; }
    bool GetZoomWindowRect(float c[4]) const override { return zoomRectangle && zoomRectangle(c); }
    TToolOverlay* GetActiveToolOverlay() override { return overlay ? overlay() : nullptr; }
    int BrightnessPosition() const override { return 100; }
    void EnableSelectionCommands() override {}
    void DisableSelectionCommands() override {}
    void SetSelectionCommandsEnabled(bool) override {}
    void HideElementPopups() override {}
    void ResetLeftPanelLayout() override {}
    void ResetPopupElementId() override {}
    void SelectSurfaceForFinishing(int, int) override {}
    void ShowElementInfoPopup(TElementEx*) override {}
    void ClearCatalogueFocus() override {}
    void HideTileAngleLayout() override {}
    void SetMouseOverView(bool) override {}
    bool IsMouseOverView() const override { return false; }
    bool IsCatalogueDragInProgress() const override { return false; }
    bool IsDragAccepted() const override { return false; }
    void ExitWalkThroughMode() override {}
    QSize ClientSize() const override { return {1366, 768}; }
};

// Base is doctest::DocumentGL or a fixture derived from it.
template <class Base>
class ToolGL : public Base {
protected:
    static constexpr int kSize = 256;
    ToolGL() : Base(kSize, kSize) {}

    void SetUp() override
    {
        Base::SetUp();
        if (this->doc && this->View()) {
            this->View()->SetHost(&viewHost);
            // The tools ask the document for frames; here each is drawn at once.
            this->host.paintOnRequest = [this] { this->View()->Render(true, false); };
            // The main window's listener follows the tools' changes of the room.
            followUp = std::make_unique<tessavo::app::ModelFollowUp>(*this->doc, nullptr);
        }
    }
    void TearDown() override
    {
        followUp.reset();
        Base::TearDown();
    }

    // The plan from straight above, the room filling most of the view.
    void TopView() { this->View()->SetTopView(-250.0f, -250.0f, 4250.0f, 3250.0f); }

    // The window pixel (y down) over a scene point.
    std::pair<int, int> ViewPixel(const Punkt& p)
    {
        const placement::TViewFrame frame = placement::FrameOf(*this->View());
        double x = 0, y = 0, z = 0;
        placement::Project(p, frame.modelview, frame, x, y, z);
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(frame.viewport[3] - y))};
    }

    // The frame's pixel under a window pixel (y down).
    tessavo::test::HeadlessGL::Rgba FramePixel(int x, int y) { return this->gl->pixel(x, kSize - 1 - y); }

    RecordingViewHost viewHost;
    RecordingToolHost toolHost;
    std::unique_ptr<tessavo::app::ModelFollowUp> followUp;
};

}  // namespace tooltest
