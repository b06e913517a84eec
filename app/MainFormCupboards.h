#pragma once
// The main window's part of the cupboard designer: its tab (Text4, shown so
// that the designer can be reached), the automatic-backing box, the flip
// button, Timer3's listing, the "Stickers" page, the open-project window and
// the name question, wired to the commands of commands/Cupboards.* and the
// designer (cupboards/). It is what the commands (TCupboardsWindow) and the
// designer (TCupboardsHost) ask of the window.
//
// It builds and owns the designer's tab (BuildTab) and its automatic-backing
// box (BuildBandCommands), which the view band places. Made by the main
// window before its layout; Bind, once the document is there, makes the
// commands and wires the controls. Destroyed before the window's controls,
// which are children of the window; the designer made by the document gets
// this object as its host. GUI thread only.
#include <QObject>
#include <QPointer>

#include <memory>

#include "app/commands/Cupboards.h"
#include "cupboards/CupboardsHost.h"

class QPushButton;
class QTimer;
namespace tessavo::ui {
class PictureButton;
}  // namespace tessavo::ui

class QCheckBox;
class QWidget;
class TObjectsManager;
class TOpenProjectForm;
class TTessavoMainForm1;

class TMainFormCupboards : public QObject, public tessavo::app::TCupboardsWindow, public TCupboardsHost {
    Q_OBJECT
public:
    // `designerTimer` is the window's timer of the designer's delayed steps.
    TMainFormCupboards(TTessavoMainForm1& window, QTimer& designerTimer);
    ~TMainFormCupboards() override;

    // ---- building (the window's layout asks, before Bind) ----
    // The designer's tab, shown: without it the designer cannot be reached.
    QPushButton* BuildTab(QWidget* parent);
    // The designer's own commands in the view band (the automatic backing),
    // shown in its mode only.
    QWidget* BuildBandCommands(QWidget* parent);
    // Makes the commands and wires the controls; the document is there.
    void Bind(TObjectsManager& document);
    // The window lets go of its document: the panel forgets it first.
    void DocumentGoing();

    tessavo::app::CupboardCommands& Commands() { return *commands_; }
    // The designer's mode is on: the view shows the designer's scene.
    bool InDesigner() const { return commands_ && commands_->InDesigner(); }
    QCheckBox* AutoBacking() const;

    // The user's own objects (the special category of the object catalogue):
    // the object list shows them (when there are any) and `list` gets their
    // elements, the entry with tag k standing for the element at k.
    void ListUserObjects(TElementLista& list);

    // The 2D and 3D tabs call it first (the views' LeaveCupboardMode).
    void LeaveCupboardMode();
    // The save-as and open commands in the designer's mode (the open asks
    // first when the design has unsaved changes).
    void SaveProjectAs();
    void OpenProject();

    // ---- controls (for the window and for input in tests) ----
    // The designer's tab and its flip button.
    QPushButton* CupboardTab() const;
    tessavo::ui::PictureButton* FlipButton() const;

    // ---- TCupboardsWindow ----
    void ShowCupboardControls(bool designer) override;
    bool AutoBackingChecked() const override;
    void ResetLeftPanelLayout() override;
    void ShowCupboardLoading(bool shown) override;
    void SetCupboardLoadingProgress(float pieAngle, const QString& percent) override;
    void ClearObjectList() override;
    void ClearColourList() override;
    int ObjectListCount() override;
    void BeginObjectListUpdate() override;
    void EndObjectListUpdate() override;
    void AddObjectListEntry(const QString& name, const QImage& picture, int tag) override;
    void StartCupboardWorker(TElementLista* list, TCupboardCatalogue* designer) override;
    void StopTimer3() override;
    void ShowColourSchemesPage() override;
    void ClearColourSchemeList() override;
    void AddColourSchemeEntry(const QString& name, const QImage& picture, int tag) override;
    void HidePopupForm() override;
    void BeginElementDrag(TElement* element) override;
    void SetStatusHintText(const QString& text) override;
    void ClearStatusHintText(const QString& text) override;

    // Files the window waited for have come (the sticker picked may wait for its model).
    void OnCatalogueFilesArrived();

    // ---- TCupboardsHost ----
    void SetProjectName(const QString& name) override;
    void ShowProjectName() override;
    TProjectGalleryWindow* ProjectGallery() override;
    std::optional<QString> AskDesignName(const QString& proposed) override;
    void SetBusy(bool busy) override;

private:
    // Text8 and Image8 run the designer's commands in its mode, the room's outside it.
    void BindModeButtons(bool designer);

    TTessavoMainForm1& window_;
    TObjectsManager* document_ = nullptr;
    QTimer& designerTimer_;
    std::unique_ptr<tessavo::app::CupboardCommands> commands_;
    QPushButton* Text4 = nullptr;  // the designer's tab
    QPointer<TOpenProjectForm> openProjectForm_;
    QPointer<QCheckBox> autoBacking_;
    bool designerControls_ = false;
    QString roomName_;  // the room's name while the designer shows its design's
};
