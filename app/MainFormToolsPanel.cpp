/*
 * Routes the view's mouse and keys and the tool buttons' clicks to the editing tools, and carries
 * out what the tools ask of their buttons and dialogs. The buttons are built first, MakeTools then
 * sets the tools on the document, and BindViewMouse connects the view panel to them; the
 * walk-through later takes over part of those handlers. Before MakeTools and after ReleaseTools
 * tools_ is null, and the methods here that go through it do nothing or give a default answer.
 */
#include "app/MainFormToolsPanel.h"

#include "app/MainFormWidgets.h"
#include "app/ViewMouseTool.h"
#include "app/ViewPanel.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "tools/forms/DialogDzieleniaScian.h"
#include "tools/forms/DialogRysowaniaSciany.h"
#include "view3d/MyOpenGL.h"
#include "viewinput/DraggedElementOverlay.h"
#include "viewinput/ViewMouse.h"
#include "viewinput/WalkCamera.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace tessavo::app {

bool TextFieldGetsKeys(const QObject* receiver) {
    const QObject* target = receiver;
    if (const auto* window = qobject_cast<const QWindow*>(receiver)) {
        target = window->focusObject();
    } else if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
        // With no focus widget in its window, the receiver itself is judged.
        if (const QWidget* focused = widget->window()->focusWidget()) target = focused;
    }
    // qobject_cast gives null for a null target, so a null receiver counts as no text field.
    // Derived classes match too: a QDoubleSpinBox passes as a QAbstractSpinBox.
    return qobject_cast<const QLineEdit*>(target) || qobject_cast<const QAbstractSpinBox*>(target) ||
           qobject_cast<const QTextEdit*>(target) || qobject_cast<const QPlainTextEdit*>(target);
}

ToolsPanel::ToolsPanel(ToolsPanelWindow& window) : window_(window) {}

// The key table's keys come from the active window (the main window, the
// view inside it, an element's pop-up); with none active, only the main
// window under the pointer gets keys.
bool ToolsPanel::TextFieldHasFocus() const {
    QWidget* active = QApplication::activeWindow();
    return TextFieldGetsKeys(active ? active : window_.DialogParent());
}

// Unbinds the view's handlers while the members they use still exist; after an earlier
// ReleaseTools this does nothing.
ToolsPanel::~ToolsPanel() { ReleaseTools(); }

// ---- building ----------------------------------------------------------------------

QWidget* ToolsPanel::BuildToolButtons(QWidget* parent) {
    QHBoxLayout* row = nullptr;
    ToolButtonsGroup = group(parent, "ToolButtons", &row);
    row->setSpacing(3);  // as the band's own commands
    ZoomAreaTool = toolButton(ToolButtonsGroup, "ZoomAreaTool", "zoom-window");
    Image13 = toolButton(ToolButtonsGroup, "Image13", "draw-walls");
    Image14 = toolButton(ToolButtonsGroup, "Image14", "divide");
    for (QWidget* w : {ZoomAreaTool, Image13, Image14}) row->addWidget(w);
    // Clicks before the tools exist do nothing.
    connect(ZoomAreaTool, &QAbstractButton::clicked, this, [this] {
        if (tools_) tools_->onZoomAreaToolClick();
    });
    // tools_ is read at the click, not at the connection, so the buttons can be wired before
    // MakeTools and fall silent again after ReleaseTools.
    connect(Image13, &QAbstractButton::clicked, this, [this] {
        if (tools_) tools_->onDrawWallToolClick();
    });
    connect(Image14, &QAbstractButton::clicked, this, [this] {
        if (tools_) tools_->onDivideToolClick();
    });
    return ToolButtonsGroup;
}

void ToolsPanel::ApplyTexts() {
    const std::pair<QWidget*, int> hints[] = {{Image13, 157}, {ZoomAreaTool, 158}, {Image14, 234}};
    for (const auto& [widget, number] : hints)
        if (widget) widget->setToolTip(_TLUM.GetText(number));
}

void ToolsPanel::MakeTools(TObjectsManager& document) {
    // While the tools exist a second call changes nothing, even with another document.
    if (tools_) return;
    document_ = &document;
    walkCamera_ = std::make_unique<tessavo::viewinput::TWalkCamera>(
        document, tessavo::viewinput::TWalkCamera::Platform{
                      [this](int virtualKey) {
                          ::ViewPanel* view = window_.View();
                          // The panel is asked for at each query because the window may replace
                          // it; without one, every key counts as up.
                          return view && view->IsKeyDown(virtualKey);
                      },
                      [this](int x, int y) {
                          // The walker speaks of the main window's client area.
                          QCursor::setPos(window_.DialogParent()->mapToGlobal(QPoint(x, y)));
                      }});
    draggedElementOverlay_ = std::make_unique<tessavo::viewinput::TDraggedElementOverlay>(document);
    viewMouse_ = std::make_unique<tessavo::viewinput::TViewMouse>(document);
    viewMouseTool_ = std::make_unique<ViewMouseTool>(*viewMouse_);
    tools_ = std::make_unique<EditorTools>(document, *this, window_);
    // Only a raw pointer is handed over: viewMouseTool_ stays owned here and must outlive tools_.
    tools_->SetViewHandlers(viewMouseTool_.get());
    tools_->SetEditorTool(0);
    // They speak to whichever tool is current, by parameter name.
    newWallDialog_ = std::make_unique<tessavo::tools::TDialogRysowaniaScianyForm>(tools_.get(), window_.DialogParent());
    divideDialog_ = std::make_unique<tessavo::tools::TDialogDzieleniaScianForm>(tools_.get(), window_.DialogParent());
}

void ToolsPanel::ReleaseTools() {
    if (!tools_) return;
    if (::ViewPanel* view = window_.View()) {
        // Its handlers call into what goes now.
        view->OnMouseDown = nullptr;
        view->OnMouseMove = nullptr;
        view->OnMouseUp = nullptr;
        view->OnClick = nullptr;
        view->OnDblClick = nullptr;
        view->OnKeyDown = nullptr;
    }
    // The reverse of the making: the dialogs hold a pointer to the tools, the tools one to
    // viewMouseTool_, and that was built on viewMouse_. Each goes before what it points to.
    newWallDialog_.reset();
    divideDialog_.reset();
    tools_.reset();
    viewMouseTool_.reset();
    viewMouse_.reset();
}

// ---- the tools ---------------------------------------------------------------------

void ToolsPanel::SetEditorTool(int tool) {
    if (tools_) tools_->SetEditorTool(tool);
}

void ToolsPanel::EndEditorTool() {
    if (tools_) tools_->EndEditorTool();
}

TToolOverlay* ToolsPanel::GetActiveToolOverlay() const { return tools_ ? tools_->GetActiveToolOverlay() : nullptr; }

// Without tools the corners are left untouched, so read them only when this returns true.
bool ToolsPanel::GetZoomWindowRect(float corners[4]) const { return tools_ && tools_->GetZoomWindowRect(corners); }

// ---- the view panel's input ------------------------------------------------------------

void ToolsPanel::BindViewMouse() {
    ::ViewPanel* panel = window_.View();
    // This test lets the handlers below use tools_ unchecked; ReleaseTools clears them before the
    // tools go. They belong to the present panel, so a panel made later must be bound again.
    if (!panel || !tools_) return;
    // A double click's second press goes to the current tool as a press;
    // the view's handlers (tool 0) see it as such.
    panel->OnMouseDown = [this](const MouseEvent& in) { tools_->OnMouseDown(in); };
    panel->OnMouseMove = [this](const MouseEvent& in) {
        TMyOpenGL* view = SceneFollowerOf(*document_).GetRenderer();
        if (view && view->GetParameters()->walkCamera.active) {
            // The walker works in the main window's client coordinates, as in its setPos callback,
            // not in the panel's. With that area's corner at screen (100, 50) and the pointer at
            // (400, 300), it gets (300, 250).
            const QPoint at = window_.DialogParent()->mapFromGlobal(QCursor::pos());
            walkCamera_->OnMouseLook(at.x(), at.y());
            return;
        }
        tools_->OnMouseMove(in);
    };
    panel->OnMouseUp = [this](const MouseEvent& in) { tools_->OnMouseUp(in); };
    // Clicks and double clicks go straight to the view's own handling, whichever tool is current;
    // only presses, moves and releases pass through tools_.
    panel->OnClick = [this](const MouseEvent& in) { viewMouse_->OnClick(in); };
    panel->OnDblClick = [this](const MouseEvent& in) { viewMouse_->OnDblClick(in); };
    panel->OnKeyDown = [this](const ViewKeyInput& key) { FormKeyDown(key); };
}

void ToolsPanel::BindWalkThroughInput() {
    ::ViewPanel* panel = window_.View();
    if (!panel || !walkCamera_) return;
    // OnMouseMove is left alone on purpose: the handler set by BindViewMouse turns the walker
    // while the walk camera is active. BindViewMouse also puts back the handlers cleared here.
    panel->OnMouseDown = nullptr;
    panel->OnMouseUp = nullptr;
    panel->OnClick = nullptr;
    panel->OnDblClick = nullptr;
    panel->OnKeyDown = [this](const ViewKeyInput& key) {
        // Noted before the repaint, which may draw at once; the other way round, that frame would
        // miss the key.
        walkCamera_->NoteKeyPressed(key.virtualKey);
        window_.RepaintView();
    };
}

void ToolsPanel::FormKeyDown(const ViewKeyInput& key) {
    if (tools_ && window_.EditingActive()) tools_->FormKeyDown(key);
}

// With no tools there is nothing to object, so the window may close.
bool ToolsPanel::FormCloseQuery() { return !tools_ || tools_->FormCloseQuery(); }

// ---- what the tools ask -------------------------------------------------------------------

void ToolsPanel::SetToolButtonActive(int tool, bool active) {
    // Only tools 2 and 3 show an active state here; for any other number, or before the buttons
    // are built, the call does nothing.
    tessavo::ui::PictureButton* button = tool == 2 ? Image13 : tool == 3 ? Image14 : nullptr;
    if (!button) return;
    button->setActive(active);
    // An active button gives up its hover effect and gets it back when it is made inactive.
    button->setHoverEnabled(!active);
}

QWidget* ToolsPanel::ToolDialog(int tool) const {
    if (tool == 2) return newWallDialog_.get();
    if (tool == 3) return divideDialog_.get();
    return nullptr;
}

void ToolsPanel::ShowToolDialog(int tool) {
    // Null for tools 0 and 1, which have no dialog, and for 2 and 3 while the dialogs do not
    // exist.
    QWidget* dialog = ToolDialog(tool);
    if (!dialog) return;
    // Over the view's top-left corner, clear of the view band.
    if (QWidget* frame = window_.ViewFrame()) dialog->move(frame->mapToGlobal(QPoint(12, 12)));
    // Moved before it is shown, so it appears in place, and moved at each call, even if it was
    // dragged away. With the frame's corner at screen (200, 120) it goes to (212, 132).
    dialog->show();
    dialog->raise();
}

void ToolsPanel::HideToolDialog(int tool) {
    // Hidden, not destroyed: the next ShowToolDialog shows the same object.
    if (QWidget* dialog = ToolDialog(tool)) dialog->hide();
}

void ToolsPanel::DivideDialogSelectionChanged() {
    if (divideDialog_) divideDialog_->SelectionChanged();
}

}  // namespace tessavo::app
