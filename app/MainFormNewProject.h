/*
 * Lets the new-project command work against an interface instead of the main window itself. Calls
 * that the window can answer directly are passed on inline; those that need the views, the
 * document or the lists are defined in MainFormNewProject.cpp. The host keeps no state of its own
 * beyond the reference to the window, so what the command changes through it is seen at once by
 * the rest of the window.
 */
#pragma once
// What the new-project command (commands/NewProject.h) asks of the main
// window; made by the window's constructor (MainFormNewProject.cpp).
#include "app/MainForm.h"
#include "app/MainFormToolsPanel.h"
#include "app/commands/NewProject.h"

// Nested in the window class, which gives it access to the window's private members, such as
// sceneHeld_.
class TTessavoMainForm1::NewProjectHost final : public tessavo::app::TNewProjectWindow {
public:
    explicit NewProjectHost(TTessavoMainForm1& window) : w(window) {}

    std::unique_ptr<tessavo::app::TRoomStartWindow> MakeStartWindow(TWalls* walls) override;
    void HideElementPopups() override { w.HideElementPopups(); }
    void EndEditorTool() override { w.Tools().EndEditorTool(); }
    void ShowNewProjectName(const QString& name) override;
    void ShowWaitWindow(int textNumber, bool progressBar) override { w.ShowWaitWindow(textNumber, progressBar); }
    void HideWaitWindow() override { w.HideWaitWindow(); }
    void HoldInputBehindWaitWindow(bool hold) override;
    void ClearObjectList() override;
    void FillCategoryList() override { w.FillCategoryList(); }
    bool StartupProjectPending() const override;
    bool OpenProject() override;
    bool ShowMainWindow() override { return w.ShowMainWindow(); }
    std::optional<int> ExitCode() const override { return w.ExitCode(); }
    void EndProgram(int code) override { w.EndProgram(code); }
    TMyOpenGL* Renderer() const override { return w.GetRenderer(); }
    // `done` is moved on, so it must not be used here after the call.
    void LoadTileCatalogue(std::function<void(bool loaded)> done, bool quiet) override {
        w.LoadTileCatalogue(std::move(done), quiet);
    }
    void ShowTileCatalogueProgress() override { w.ShowTileCatalogueProgress(); }
    void ShowThreeDView() override;
    void EnterEditingMode() override { w.EnterEditingMode(); }
    void RepaintView() override { w.RepaintView(); }
    // Only switches the flag on; the interface has no call to switch it off.
    void SetEditingActive() override { w.EditingActive = true; }
    void ClearRoomLists() override;
    void SetStatusHint(int textNumber) override { w.SetStatusHint(textNumber); }
    void NewProjectDone() override;

private:
    TTessavoMainForm1& w;
};
