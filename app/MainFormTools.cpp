// The window's side of the tools panel (MainFormToolsPanel.*): the keys the
// window itself receives go to the panel's key table; what the view asks
// about the tools is the panel's answer.
#include "app/MainFormTools.h"
#include "app/MainFormReport.h"

#include <QKeyEvent>

using tessavo::app::ViewKeyInput;

void TTessavoMainForm1::FormKeyDown(const ViewKeyInput& key) {
    if (toolsPanel_) toolsPanel_->FormKeyDown(key);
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

int TTessavoMainForm1::CurrentTool() const { return toolsPanel_ ? toolsPanel_->CurrentTool() : 0; }

TToolOverlay* TTessavoMainForm1::GetActiveToolOverlay() {
    return toolsPanel_ ? toolsPanel_->GetActiveToolOverlay() : nullptr;
}

bool TTessavoMainForm1::GetZoomWindowRect(float corners[4]) const {
    return toolsPanel_ && toolsPanel_->GetZoomWindowRect(corners);
}

void TTessavoMainForm1::onPrintGlScene() {
    if (ReportUi) ReportUi->onPrintGlScene();
}
