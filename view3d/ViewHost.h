#pragma once
// What the 3D view needs of the main window. The main window implements it
// and hands itself to the renderer (TMyOpenGL::SetHost); tests use a recording
// fake. Every call comes on the GUI thread.

#include <QSize>
#include <QString>

#include "view3d/Kamera.h"

class TElementEx;

// The temporary drawing object of the draw-walls and divide tools (tools 2
// and 3): draws its rubber band and measuring lines into the current frame.
class TToolOverlay {
public:
    virtual ~TToolOverlay() = default;
    virtual void Draw() = 0;
};

class TViewHost : public TZoomBarMirror {
public:
    // ---- the frame and its overlays ----

    // Status line: a text of the translation table (-1 clears it), or a text.
    virtual void SetStatusHint(int textNumber) = 0;
    virtual void SetStatusHintText(const QString& text) = 0;
    // Hides the busy layout shown while the lighting view is produced; every
    // ordinary frame calls it.
    virtual void HideBusyLayout() = 0;
    // The current editor tool: 0 select and move, 1 zoom window, 2 draw walls,
    // 3 divide walls or floors.
    virtual int CurrentTool() const = 0;
    // Tool 1's rubber band: two corners (x1, y1, x2, y2) in view pixels
    // (logical, as the mouse reports them); false when it has none.
    virtual bool GetZoomWindowRect(float corners[4]) const = 0;
    // The temporary drawing object of tool 2 or 3; null for other tools.
    virtual TToolOverlay* GetActiveToolOverlay() = 0;
    // Position of the lighting view's brightness track bar (brightness is
    // position x 0.01).
    virtual int BrightnessPosition() const = 0;

    // ---- the view's mouse handling and the walk-through ----

    virtual void EnableSelectionCommands() = 0;
    virtual void DisableSelectionCommands() = 0;
    virtual void SetSelectionCommandsEnabled(bool enabled) = 0;
    virtual void HideElementPopups() = 0;
    virtual void ResetLeftPanelLayout() = 0;
    virtual void ResetPopupElementId() = 0;
    // Opens the surface panel (colours and textures) for the clicked wall.
    virtual void SelectSurfaceForFinishing(int id, int face) = 0;
    virtual void ShowElementInfoPopup(TElementEx* element) = 0;
    // The catalogue panel gives up the keyboard focus (an element was clicked).
    virtual void ClearCatalogueFocus() = 0;
    virtual void HideTileAngleLayout() = 0;
    virtual void SetMouseOverView(bool over) = 0;
    virtual bool IsMouseOverView() const = 0;
    // A catalogue element is being dragged over the view, and whether the
    // last drag-over accepted it.
    virtual bool IsCatalogueDragInProgress() const = 0;
    virtual bool IsDragAccepted() const = 0;
    virtual void ExitWalkThroughMode() = 0;
    // The main window's client size (the walk camera's cursor home is its middle).
    virtual QSize ClientSize() const = 0;
};
