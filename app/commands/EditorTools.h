#pragma once
// The main window's editing tools and keys, without widgets: which tool the
// 3D view panel's mouse goes to (0 the view's own select, move and orbit,
// 1 zoom window, 2 draw walls, 3 divide walls or floors), switching and
// ending tools with their status texts, buttons and dialogs, the bridge
// through which the tool dialogs speak to the current tool by parameter
// name, the overlay the view draws for the current tool, the window's key
// table and its close query.
//
// The main window's tools panel (app/MainFormToolsPanel.h) owns one, hands
// it the view panel's mouse and key input, implements TEditorToolsWindow
// for the tools' buttons and dialogs, and hands on the window's commands
// (TEditorWindowCommands) for what the keys run:
//
//     EditorTools tools(document, panel, windowCommands, &viewAnimation);
//     tools.SetViewHandlers(&viewMouse);                 // tool 0
//     panel->OnMouseDown = [&](const MouseEvent& in) { tools.OnMouseDown(in); };
//     TToolOverlay* overlay = tools.GetActiveToolOverlay();  // TViewHost
//     tools.onDrawWallToolClick();                       // Image13
//
// It owns the three tools for its whole life; they keep their settings
// (wall height and thickness, divide mode) from one use to the next.
// Everything runs on the GUI thread.

#include <memory>
#include <string>

#include "app/ViewInput.h"
#include "tools/EditorTool.h"

class TCameraAnimation;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;
class TToolOverlay;

namespace tessavo::tools {
class NarzedzieDrawWalls;
class NarzedziePartitionWalls;
class NarzedzieZoomWindow;
}  // namespace tessavo::tools

namespace tessavo::app {

// What the tools and the key table ask of the main window's other parts:
// the status line, the area texts, the element pop-ups, the commands the
// keys run (element commands, printing, the lighting view) and the close
// query. They are reached as they stand.
class TEditorWindowCommands {
public:
    virtual ~TEditorWindowCommands() = default;

    // A text of the translation table in the status line; -1 clears it.
    virtual void SetStatusHint(int textNumber) = 0;
    virtual void HideElementPopups() = 0;

    // ---- the key table's commands ----
    virtual void RotateSelectedElement(float degrees) = 0;
    virtual void SelectedUpExecute() = 0;
    virtual void SelectedDownExecute() = 0;
    virtual void onDeleteElementToolClick() = 0;
    virtual bool IsPopupFormVisible() const = 0;
    virtual void HidePopupForm() = 0;
    virtual void onPrintGlScene() = 0;
    virtual void onNewProjectExecute() = 0;
    // Repaints the 3D view.
    virtual void OnViewPanelPaint() = 0;
    virtual void onLightsOn() = 0;

    // ---- the close query ----
    virtual void StopObjectThumbnailLoading() = 0;
    // The exit window: 0 yes, 1 no, 3 closed with its close mark.
    virtual int AskGoodbye() = 0;
};

// What the tool switching needs of the tools' own controls: their buttons
// and dialogs, and whether a text field has the keys.
class TEditorToolsWindow {
public:
    virtual ~TEditorToolsWindow() = default;

    // The draw-walls (2) or divide (3) button: its active picture with no
    // hover changes while the tool is current, else its resting picture.
    virtual void SetToolButtonActive(int tool, bool active) = 0;
    // The new-wall dialog (2) or the divide dialog (3).
    virtual void ShowToolDialog(int tool) = 0;
    virtual void HideToolDialog(int tool) = 0;
    // The divide dialog's buttons follow the tool's selection.
    virtual void DivideDialogSelectionChanged() = 0;
    // A text field (a line edit or a number box) has the keyboard focus.
    virtual bool TextFieldHasFocus() const = 0;
};

class EditorTools : public tessavo::tools::TToolHost {
public:
    // Status texts of the tools.
    static constexpr int kZoomWindowHint = 260;
    static constexpr int kDrawWallsHint = 254;
    static constexpr int kDivideHint = 255;

    // Document, tools' window and window commands are not owned and must
    // outlive this; the view's animation (may be null: the zoom tool then
    // keeps its own) too.
    EditorTools(TObjectsManager& document, TEditorToolsWindow& window, TEditorWindowCommands& commands,
                TCameraAnimation* viewAnimation = nullptr);
    ~EditorTools() override;
    EditorTools(const EditorTools&) = delete;
    EditorTools& operator=(const EditorTools&) = delete;

    // Tool 0's handlers: the view's own (null: the mouse does nothing then).
    void SetViewHandlers(tessavo::tools::EditorTool* handlers) { viewHandlers_ = handlers; }

    // ---- switching ----
    void SetEditorTool(int tool);
    void EndEditorTool() override;
    // The tool buttons: end the current tool, then make theirs current.
    void onZoomAreaToolClick();
    void onDrawWallToolClick();
    void onDivideToolClick();

    // ---- the bridges ----
    int CurrentTool() const override { return EditorTool; }
    std::string GetActiveToolParameter(int tool, const std::string& name) override;
    // A name the tool does not know throws tools::ToolParameterError.
    void SetActiveToolParameter(int tool, const std::string& name, const std::string& value) override;
    // The draw-walls tool's overlay for tool 2, the divide tool's for 3, else null.
    TToolOverlay* GetActiveToolOverlay() const;
    // The zoom rectangle while tool 1 is current and one is marked.
    bool GetZoomWindowRect(float corners[4]) const;
    void RefreshDivideWallsDialog() override;
    void HideElementPopups() override;

    // ---- the panel's mouse, to the current tool ----
    void OnMouseDown(const MouseEvent& input);
    void OnMouseMove(const MouseEvent& input);
    void OnMouseUp(const MouseEvent& input);
    // Whose handlers the mouse reaches now.
    tessavo::tools::EditorTool* BoundTool() const { return bound_; }

    // ---- keys and closing ----
    // The window's key table; false when the key was left to a text field
    // that has the focus.
    bool FormKeyDown(const ViewKeyInput& key);
    // True when the window may close: a project without changes closes at
    // once, a modified one only on the exit window's "yes".
    bool FormCloseQuery();

    tessavo::tools::NarzedzieZoomWindow& ZoomWindow() const { return *zoomWindow_; }
    tessavo::tools::NarzedzieDrawWalls& DrawWalls() const { return *drawWalls_; }
    tessavo::tools::NarzedziePartitionWalls& PartitionWalls() const { return *partitionWalls_; }

    int EditorTool = 0;

private:
    // Space: flips the selected cupboard, only in the cupboard designer.
    void FlipSelectedCupboard();
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TEditorToolsWindow& window_;
    TEditorWindowCommands& commands_;
    std::unique_ptr<tessavo::tools::NarzedzieZoomWindow> zoomWindow_;
    std::unique_ptr<tessavo::tools::NarzedzieDrawWalls> drawWalls_;
    std::unique_ptr<tessavo::tools::NarzedziePartitionWalls> partitionWalls_;
    tessavo::tools::EditorTool* viewHandlers_ = nullptr;
    tessavo::tools::EditorTool* bound_ = nullptr;
};

}  // namespace tessavo::app
