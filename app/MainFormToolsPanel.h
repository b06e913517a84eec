#pragma once
// The main window's tools panel: the editing tools (commands/EditorTools) on
// the 3D view's panel and everything that belongs to them. It builds and owns
// the three tool buttons (zoom area, draw walls, divide) as one group, which
// the view band places; it owns the tools, the view's own mouse handling
// (tool 0), the walk-through's camera with its keys and mouse look, the
// overlay of an element dragged from the catalogue, and the tools' dialogs
// (the new-wall and the divide dialog); it binds the view panel's mouse and
// keys, and it runs the window's key table.
//
// It is the tools' window (TEditorToolsWindow): the buttons, the dialogs and
// the focus test are its own. The status line and the commands of the key
// table that belong to other parts of the window (element commands, printing,
// a new project, the lighting view, the close query's exit window) are the
// main window's: the tools reach them through ToolsPanelWindow, which it
// hands them as their TEditorWindowCommands.
//
//     tools = std::make_unique<ToolsPanel>(host);          // before the layout
//     band->addWidget(tools->BuildToolButtons(commands));  // the view band
//     tools->MakeTools(*Document);                         // once the document exists
//     tools->ApplyTexts();
//     tools->BindViewMouse();                              // editing mode
//     tools->ReleaseTools();                               // before the document goes
//
// GUI thread only.

#include "app/ViewInput.h"
#include "app/commands/EditorTools.h"

#include <QObject>

#include <memory>

class QWidget;
class TObjectsManager;
class TToolOverlay;
class ViewPanel;

namespace tessavo::viewinput {
class TDraggedElementOverlay;
class TViewMouse;
class TWalkCamera;
}  // namespace tessavo::viewinput

namespace tessavo::tools {
class TDialogDzieleniaScianForm;
class TDialogRysowaniaScianyForm;
}  // namespace tessavo::tools

namespace tessavo::ui {
class PictureButton;
}  // namespace tessavo::ui

namespace tessavo::app {

class ViewMouseTool;

// True when the keys sent to `receiver` (a widget, or a window of the
// program) go to a text field (a line edit, a number box, a text box): the
// keys it uses itself are its own then. A window's keys go to its own focus
// widget whether or not the window is active (an X server without a window
// manager sends them to the window under the pointer), so that widget
// decides, not the application's focus widget, which is none while no
// window of the program is active.
bool TextFieldGetsKeys(const QObject* receiver);

// What the tools panel needs of the main window: the view it works on, and
// the commands of the window's other parts, which it hands to the tools.
class ToolsPanelWindow : public TEditorWindowCommands {
public:
    // ---- the view ----
    // The 3D view's panel now (the window makes a new one when the view's
    // samples change); null before the first.
    virtual ::ViewPanel* View() const = 0;
    // The view's frame: the tool dialogs sit over its top-left corner.
    virtual QWidget* ViewFrame() const = 0;
    // The window the tool dialogs float over.
    virtual QWidget* DialogParent() const = 0;
    // A room is being edited: the key table works only then.
    virtual bool EditingActive() const = 0;
    // The view's frame now (the walk-through's keys).
    virtual void RepaintView() = 0;
};

class ToolsPanel final : public QObject, public TEditorToolsWindow {
    Q_OBJECT
public:
    // The window is not owned and must outlive the panel.
    explicit ToolsPanel(ToolsPanelWindow& window);
    ~ToolsPanel() override;

    // ---- building ----
    // The three tool buttons in a row, a child of `parent`, for the view
    // band to place. Once.
    QWidget* BuildToolButtons(QWidget* parent);
    // The buttons' hints.
    void ApplyTexts();
    // The tools, the view's mouse handling, the walk camera, the drag
    // overlay and the tool dialogs, on the document (not owned). Once, after
    // BuildToolButtons; tool 0 is current.
    void MakeTools(TObjectsManager& document);
    // The dialogs, the tools and the view's mouse handling go and the view
    // panel's handlers are let go; the walk camera and the drag overlay,
    // which the document's renderer holds, stay until the panel goes. Before
    // the document goes.
    void ReleaseTools();

    // ---- the tools ----
    // The tools themselves (switching, the bridges, the three tools); only
    // after MakeTools.
    EditorTools& Commands() { return *tools_; }
    int CurrentTool() const { return tools_ ? tools_->CurrentTool() : 0; }
    void SetEditorTool(int tool);
    // Ends the current tool and returns to tool 0 (select and move).
    void EndEditorTool();
    // The current tool's overlay (tools 2 and 3), else null.
    TToolOverlay* GetActiveToolOverlay() const;
    // The zoom rectangle while tool 1 is current and one is marked.
    bool GetZoomWindowRect(float corners[4]) const;

    // ---- the view panel's input ----
    // The panel's mouse to the current tool, its keys to the key table.
    void BindViewMouse();
    // The walk-through: buttons do nothing, moves turn the walker (the move
    // handler knows), keys steer it and repaint the view.
    void BindWalkThroughInput();
    // The window's key table (keys no control took), while a room is edited.
    void FormKeyDown(const ViewKeyInput& key);
    // True when the window may close (commands/EditorTools).
    bool FormCloseQuery();

    // The view's renderer drives these (handed to it when it is made).
    tessavo::viewinput::TWalkCamera* WalkCamera() const { return walkCamera_.get(); }
    tessavo::viewinput::TDraggedElementOverlay* DraggedElementOverlay() const { return draggedElementOverlay_.get(); }

    // ---- controls (for the window and for input in tests) ----
    tessavo::ui::PictureButton* ZoomAreaButton() const { return ZoomAreaTool; }
    tessavo::ui::PictureButton* DrawWallsButton() const { return Image13; }
    tessavo::ui::PictureButton* DivideButton() const { return Image14; }
    tessavo::tools::TDialogRysowaniaScianyForm* NewWallDialog() const { return newWallDialog_.get(); }
    tessavo::tools::TDialogDzieleniaScianForm* DivideDialog() const { return divideDialog_.get(); }

    // ---- what the tools ask of their controls (TEditorToolsWindow) ----
    void SetToolButtonActive(int tool, bool active) override;
    void ShowToolDialog(int tool) override;
    void HideToolDialog(int tool) override;
    void DivideDialogSelectionChanged() override;
    bool TextFieldHasFocus() const override;

private:
    QWidget* ToolDialog(int tool) const;

    ToolsPanelWindow& window_;
    TObjectsManager* document_ = nullptr;

    QWidget* ToolButtonsGroup = nullptr;
    tessavo::ui::PictureButton* ZoomAreaTool = nullptr;
    tessavo::ui::PictureButton* Image13 = nullptr;  // draw walls
    tessavo::ui::PictureButton* Image14 = nullptr;  // divide

    // The walk camera and the drag overlay are declared first: the renderer
    // may hold them until the panel goes.
    std::unique_ptr<tessavo::viewinput::TWalkCamera> walkCamera_;
    std::unique_ptr<tessavo::viewinput::TDraggedElementOverlay> draggedElementOverlay_;
    std::unique_ptr<tessavo::viewinput::TViewMouse> viewMouse_;
    std::unique_ptr<ViewMouseTool> viewMouseTool_;
    std::unique_ptr<EditorTools> tools_;
    // The dialogs speak to the tools: they go first.
    std::unique_ptr<tessavo::tools::TDialogRysowaniaScianyForm> newWallDialog_;
    std::unique_ptr<tessavo::tools::TDialogDzieleniaScianForm> divideDialog_;
};

}  // namespace tessavo::app
