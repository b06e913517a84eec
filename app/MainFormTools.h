/*
 * A forwarding adapter: each override passes its call straight to the main window and hands back
 * the window's answer, so the tools panel depends on the ToolsPanelWindow interface alone and not
 * on the window's class.
 */
#pragma once
// What the tools panel (MainFormToolsPanel.h) asks of the main window; made
// by the window's constructor before the panel (MainFormTools.cpp).
#include "app/MainForm.h"
#include "app/MainFormToolsPanel.h"

// Nested in the window's class, so it may reach the window's private members as well as its public
// ones.
class TTessavoMainForm1::ToolsHost final : public tessavo::app::ToolsPanelWindow {
public:
    explicit ToolsHost(TTessavoMainForm1& window) : w(window) {}

    ::ViewPanel* View() const override { return w.View(); }
    QWidget* ViewFrame() const override { return w.ViewFrame(); }
    QWidget* DialogParent() const override { return w.DialogParent(); }
    // Reads a field of the window, not a method; read afresh at each call, it follows the mode the
    // window is in now.
    bool EditingActive() const override { return w.EditingActive; }
    void RepaintView() override { w.RepaintView(); }
    void SetStatusHint(int textNumber) override { w.SetStatusHint(textNumber); }
    void HideElementPopups() override { w.HideElementPopups(); }
    void RotateSelectedElement(float degrees) override { w.RotateSelectedElement(degrees); }
    void SelectedUpExecute() override { w.SelectedUpExecute(); }
    void SelectedDownExecute() override { w.SelectedDownExecute(); }
    void onDeleteElementToolClick() override { w.onDeleteElementToolClick(); }
    bool IsPopupFormVisible() const override { return w.IsPopupFormVisible(); }
    void HidePopupForm() override { w.HidePopupForm(); }
    void onPrintGlScene() override { w.onPrintGlScene(); }
    void onNewProjectExecute() override { w.onNewProjectExecute(); }
    void OnViewPanelPaint() override { w.OnViewPanelPaint(); }
    void onLightsOn() override { w.onLightsOn(); }
    void StopObjectThumbnailLoading() override { w.StopObjectThumbnailLoading(); }
    int AskGoodbye() override { return w.AskGoodbye(); }

private:
    // Not owned: the window must outlive this object.
    TTessavoMainForm1& w;
};
