// The editing tools on the 3D view's panel: tool 0 is the view's own mouse
// handling, the others come with the zoom-area, draw-walls and divide
// buttons (commands/EditorTools); the tools' buttons and dialogs, the key
// table, the walk-through's keys and mouse look.
#include "app/MainForm.h"
#include "app/MainFormReport.h"

#include "app/ViewMouseTool.h"
#include "app/ViewPanel.h"
#include "document/ObjectsManager.h"
#include "platform/ui/PictureButton.h"
#include "tools/forms/DialogDzieleniaScian.h"
#include "tools/forms/DialogRysowaniaSciany.h"
#include "view3d/MyOpenGL.h"
#include "view3d/input/DraggedElementOverlay.h"
#include "view3d/input/ViewMouse.h"
#include "view3d/input/WalkCamera.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using tessavo::app::ViewKeyInput;
using tessavo::app::ViewMouseInput;

void TTessavoMainForm1::MakeEditorTools() {
    viewMouse_ = std::make_unique<view3d::input::TViewMouse>(*Document);
    viewMouseTool_ = std::make_unique<tessavo::app::ViewMouseTool>(
        *viewMouse_, [this] { return ViewPanel ? ViewPanel->devicePixelRatioF() : 1.0; });
    tools_ = std::make_unique<tessavo::app::EditorTools>(*Document, *this);
    tools_->SetViewHandlers(viewMouseTool_.get());
    tools_->SetEditorTool(0);
    walkCamera_ = std::make_unique<view3d::input::TWalkCamera>(
        *Document, view3d::input::TWalkCamera::Platform{
                       [this](int virtualKey) { return ViewPanel && ViewPanel->IsKeyDown(virtualKey); },
                       [](int x, int y) { QCursor::setPos(x, y); }});
    draggedElementOverlay_ = std::make_unique<view3d::input::TDraggedElementOverlay>(*Document);

    connect(ZoomAreaTool, &QAbstractButton::clicked, this, [this] { tools_->onZoomAreaToolClick(); });
    connect(Image13, &QAbstractButton::clicked, this, [this] { tools_->onDrawWallToolClick(); });
    connect(Image14, &QAbstractButton::clicked, this, [this] { tools_->onDivideToolClick(); });
}

void TTessavoMainForm1::BindViewMouse() {
    if (!ViewPanel) return;
    auto viewEvent = [this](const ViewMouseInput& in) {
        view3d::input::MouseEvent e = viewMouseTool_->Event(in.x, in.y, in.modifiers.shift, in.modifiers.ctrl);
        e.doubleClick = in.doubleClick;
        return e;
    };
    ViewPanel->OnMouseDown = [this, viewEvent](const ViewMouseInput& in) {
        if (in.doubleClick && tools_->CurrentTool() == 0) {
            // The view's handlers see the second press of a double click as such.
            view3d::input::MouseEvent e = viewEvent(in);
            e.button = in.button == tessavo::app::MouseButton::Left ? view3d::input::MouseButton::Left
                                                                     : view3d::input::MouseButton::None;
            viewMouse_->OnMouseDown(e);
            return;
        }
        tools_->OnMouseDown(in);
    };
    ViewPanel->OnMouseMove = [this](const ViewMouseInput& in) {
        TMyOpenGL* view = GetRenderer();
        if (view && view->GetParameters()->walkCamera.active) {
            const QPoint at = QCursor::pos();
            walkCamera_->OnMouseLook(at.x(), at.y());
            return;
        }
        tools_->OnMouseMove(in);
    };
    ViewPanel->OnMouseUp = [this](const ViewMouseInput& in) { tools_->OnMouseUp(in); };
    ViewPanel->OnClick = [this, viewEvent](const ViewMouseInput& in) { viewMouse_->OnClick(viewEvent(in)); };
    ViewPanel->OnDblClick = [this, viewEvent](const ViewMouseInput& in) { viewMouse_->OnDblClick(viewEvent(in)); };
    ViewPanel->OnKeyDown = [this](const ViewKeyInput& key) {
        walkCamera_->NoteKeyPressed(key.virtualKey);
        FormKeyDown(key);
    };
}

void TTessavoMainForm1::EndEditorTool() {
    if (tools_) tools_->EndEditorTool();
}

void TTessavoMainForm1::FormKeyDown(const ViewKeyInput& key) {
    if (tools_ && EditingActive) tools_->FormKeyDown(key);
}

void TTessavoMainForm1::keyPressEvent(QKeyEvent* event) {
    ViewKeyInput key;
    key.virtualKey = tessavo::app::VirtualKeyOf(event->key(), event->modifiers() & Qt::KeypadModifier);
    key.autoRepeat = event->isAutoRepeat();
    key.modifiers.shift = event->modifiers() & Qt::ShiftModifier;
    key.modifiers.ctrl = event->modifiers() & Qt::ControlModifier;
    key.modifiers.alt = event->modifiers() & Qt::AltModifier;
    if (key.virtualKey == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    FormKeyDown(key);
    event->accept();
}

TToolOverlay* TTessavoMainForm1::GetActiveToolOverlay() { return tools_ ? tools_->GetActiveToolOverlay() : nullptr; }

bool TTessavoMainForm1::GetZoomWindowRect(float corners[4]) const {
    return tools_ && tools_->GetZoomWindowRect(corners);
}

// ---- what the tools ask ---------------------------------------------------------

void TTessavoMainForm1::SetToolButtonActive(int tool, bool active) {
    tessavo::ui::PictureButton* button = tool == 2 ? Image13 : tool == 3 ? Image14 : nullptr;
    if (!button) return;
    button->setActive(active);
    button->setHoverEnabled(!active);
}

namespace {

QWidget* toolDialog(int tool) {
    if (tool == 2) return tessavo::tools::DialogRysowaniaScianyForm;
    if (tool == 3) return tessavo::tools::DialogDzieleniaScianForm;
    return nullptr;
}

}  // namespace

void TTessavoMainForm1::ShowToolDialog(int tool) {
    QWidget* dialog = toolDialog(tool);
    if (!dialog) return;
    // Over the view's top-left corner, clear of the view band.
    dialog->move(GfxParentPanel1->mapToGlobal(QPoint(12, 12)));
    dialog->show();
    dialog->raise();
}

void TTessavoMainForm1::HideToolDialog(int tool) {
    if (QWidget* dialog = toolDialog(tool)) dialog->hide();
}

void TTessavoMainForm1::DivideDialogSelectionChanged() {
    if (tessavo::tools::DialogDzieleniaScianForm) tessavo::tools::DialogDzieleniaScianForm->SelectionChanged();
}

void TTessavoMainForm1::onPrintGlScene() {
    if (ReportUi) ReportUi->onPrintGlScene();
}

bool TTessavoMainForm1::TextFieldHasFocus() const {
    QWidget* focused = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused) ||
           qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused);
}
