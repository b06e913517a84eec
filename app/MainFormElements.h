#pragma once
// The main window's part of the object catalogue and of the elements in the
// room: the catalogue panel (InsideObjectsLayout: the category list ListBox1,
// each entry a header with its sub-list, the element list with its loading
// overlay, Continue and Stop, the price filter), dragging an element from
// the list into the 3D view, the element popup and the other element windows,
// the selected element's commands of the command band (raise, lower, delete,
// flip) and the left panel's proportions; wired to commands/Elements.*. It
// builds and owns these controls and is what those commands ask of the
// window (TElementsWindow).
//
// Made by the main window before its layout, which places what the builders
// return:
//
//     ElementsUi = std::make_unique<TMainFormElements>(*this, ViewDropTargets, popupTimer, ShowPopupTimer);
//     left->addWidget(ElementsUi->BuildCatalogue(LeftPanelLayout), 3);  // BuildLayout
//     top->addWidget(ElementsUi->BuildCommands(TopBar));                // BuildLayout
//     ElementsUi->Start();  // after the document and the download workers
//
// Destroyed before the window's controls and its worker hooks. The popup
// windows are its own (globals popupForm, popupForm2, InformationPopupForm,
// Form6 point at them while it lives). GUI thread only.
#include <QObject>

#include <memory>

#include "app/CursorHold.h"
#include "app/commands/Elements.h"
#include "view3d/ViewState.h"

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QTimer;
class QWidget;
namespace tessavo::app {
class ViewDrops;
}  // namespace tessavo::app
namespace tessavo::ui {
class BusySpinner;
class CheckBox;
class ImageListBox;
class PictureButton;
class SpinBox;
}  // namespace tessavo::ui

class QListWidget;
class QProgressBar;
class TForm6;
class TInformationPopupForm;
class TpopupForm;
class TpopupForm2;
class TTessavoMainForm1;

class TMainFormElements : public QObject, public tessavo::app::TElementsWindow, public TViewStateObserver {
    Q_OBJECT
public:
    // `drops`: where the window's view panels send their drags; the two
    // timers hold the element popup (popupTimer) and delay its showing
    // (ShowPopupTimer). All three are the window's and outlive the panel.
    TMainFormElements(TTessavoMainForm1& window, tessavo::app::ViewDrops& drops, QTimer& popupTimer,
                      QTimer& showPopupTimer);
    ~TMainFormElements() override;

    // ---- building (the window places what these return) ----
    // The object catalogue (InsideObjectsLayout).
    QWidget* BuildCatalogue(QWidget* parent);
    // The selected element's commands for the command band: raise, lower,
    // delete and the cupboard's flip (hidden), with the raise and lower
    // actions (on the window, so that they work anywhere in it).
    QWidget* BuildCommands(QWidget* parent);
    // Captions and hints from the translation table.
    void ApplyTexts();
    // The popups, the commands and their wiring: once the document and the
    // download workers exist, after both builders ran.
    void Start(TObjectsManager& document);
    bool Started() const { return commands_ != nullptr; }
    // The window lets go of its document: the panel forgets it first.
    void DocumentGoing();
    // What a list whose rows are dragged into the room as elements carries:
    // the view hands such a drop to the element being dragged.
    static QString ElementDragType();

    // The elements of the chosen object category; CategoryElements points
    // at it while it is listed.
    std::unique_ptr<TElementLista> ElementList;

    tessavo::app::ElementsCommands& Commands() { return *commands_; }
    TpopupForm* PopupForm() const { return popupForm_.get(); }

    // The raise, lower and delete buttons: live (their pictures, hover and
    // the two actions) or at rest.
    void EnableSelectionCommands();
    void DisableSelectionCommands();
    // A decorative tile selected: raising and lowering mean nothing for a
    // tile in a wall; deleting does.
    void SetDecorativeTileCommands();
    // The categories above the element list, shown or not (the cupboard
    // designer lists its own objects alone).
    void ShowCategoryArea(bool shown);
    // The view panel's drag events go to the element drag (also the cupboard
    // stickers' drag start).
    void BeginElementDrag(TElement* element);
    // A drag of the element list or of the stickers ended, dropped or not:
    // what was drawn for it goes, after the drop the view may hold yet.
    void DragEnded();
    // An element is being dragged from the list, or its drag waits for the
    // element's model.
    bool DragUnderWay() const;
    // The sub-list of category entry `entry` (null outside the list).
    QListWidget* SubList(int entry) const;

    // ---- controls (for the window and for input in tests) ----
    // The categories.
    QListWidget* CategoryList() const;
    // The elements of the chosen category.
    tessavo::ui::ImageListBox* ObjectList() const;
    // Over the list while it loads.
    QWidget* LoadingOverlay() const;
    QWidget* LoadingIndicator() const;
    // The whole left panel (the window's column of the catalogue and the
    // surface panel).
    QWidget* LeftPanel() const;
    // The catalogue panel.
    QWidget* CataloguePanel() const;
    // The selected element's commands.
    tessavo::ui::PictureButton* RaiseButton() const;
    tessavo::ui::PictureButton* LowerButton() const;
    tessavo::ui::PictureButton* DeleteButton() const;
    // Flips the selected cupboard (the designer's; hidden outside it).
    tessavo::ui::PictureButton* FlipButton() const;

    // ---- TElementsWindow ----
    void CategoryListChanged() override;
    int LowestPrice() const override;
    int HighestPrice() const override;
    void ShowPriceFilterControls(bool on) override;
    void ClearObjectList() override;
    int SelectedObjectTag() const override;
    void ClearListSelections() override;
    void ShowLoadingBackground(bool shown) override;
    void ShowLoadingIndicator(bool shown) override;
    void ShowLoadingProgress(float pieAngle, const QString& percent) override;
    void ShowNotice(const QString& text) override;
    void ShowStopButton(bool shown) override;
    void ShowContinueButton(bool shown) override;
    void LoadUserObjects(TElementLista& list) override;
    TElement* CupboardCatalogueElement(int tag) override;
    void StartThumbnailWorker() override;
    void StopThumbnailWorker() override;
    bool ThumbnailWorkersFinished() const override;
    void ShowElementPopup(const tessavo::app::TElementPopupData& data) override;
    void HideElementPopup() override;
    bool ElementPopupVisible() const override;
    void HideDetailsCard() override;
    void StopShowPopupTimer() override;
    void StopPopupTimer() override;
    void StartPopupTimer() override;
    void SetStatusHint(int textNumber) override;
    void SetSelectionCommandsEnabled(bool enabled) override;
    void ClearSceneFocus() override;
    void SetBusyCursor(bool busy) override;
    void ShowModelComing(int tag) override;
    void ModelCame(int tag, bool arrived) override;
    // Files fetched for the GUI thread have arrived (the window passes it on).
    void OnCatalogueFilesArrived();
    // The small progress shown on the entry whose model is on its way (for
    // tests); null when none is.
    QWidget* ModelComingProgress() const;
    void OnDragElementDestroyed() override;
    void OpenUrl(const QUrl& address) override;
    // ---- TViewStateObserver: the element popup follows the selection ----
    void SelectionChanged(int id, int face) override;
    int LeftPanelHeight() const override;
    void SetLeftPanelHeights(int objectArea, int surfacePanel) override;

protected:
    // The pointer leaving the raise, lower and delete buttons clears the hint line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindControls();
    void BindPopups();
    // The element drags, registered once with the main window's view drop targets.
    void BindViewDrops();
    // Makes the entries' widgets again when the entries changed.
    void RebuildCategoryEntries();
    // Shares the catalogue's splitter between the categories and the
    // elements by the one rule every caller uses.
    void FitCategoryPane();
    // The details card was hidden.
    void OnDetailsCardHide();
    // A drag point of the panel (device pixels) in the view's logical pixels.
    QPoint ViewPoint(double x, double y) const;

    TTessavoMainForm1& window_;
    TObjectsManager* document_ = nullptr;
    tessavo::app::ViewDrops& drops_;
    QTimer& popupTimer_;
    QTimer& showPopupTimer_;

    // ---- controls: the catalogue ----
    QWidget* InsideObjectsLayout = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Layout11 = nullptr;
    QListWidget* ListBox1 = nullptr;  // categories
    tessavo::ui::ImageListBox* ObjectListBox = nullptr;
    QWidget* LoadingBackground = nullptr;
    tessavo::ui::BusySpinner* LoadingIndicator_ = nullptr;  // LoadingIndicator
    QLabel* LoadingPercentage = nullptr;
    QLabel* toManyElementsText = nullptr;
    QPushButton* ZatrzymajLadowanie = nullptr;
    QPushButton* ContinueToDisplay = nullptr;
    QWidget* Layout9 = nullptr;
    QWidget* Layout15 = nullptr;
    tessavo::ui::CheckBox* CheckBox1 = nullptr;
    tessavo::ui::SpinBox* StartingPriceSpinBox = nullptr;
    tessavo::ui::SpinBox* FinalPriceSpinBox = nullptr;
    QPushButton* Button1 = nullptr;
    // ---- controls: the command band's element commands ----
    QWidget* ElementCommands = nullptr;
    tessavo::ui::PictureButton* Image18 = nullptr;  // move the object up
    tessavo::ui::PictureButton* Image4 = nullptr;   // move the object down
    tessavo::ui::PictureButton* Image17 = nullptr;  // delete selected element
    tessavo::ui::PictureButton* Image36 = nullptr;  // flip cupboard (hidden)
    QAction* SelectedUp = nullptr;
    QAction* SelectedDown = nullptr;

    std::unique_ptr<TpopupForm> popupForm_;
    std::unique_ptr<TpopupForm2> popupForm2_;
    std::unique_ptr<TInformationPopupForm> informationPopup_;
    std::unique_ptr<TForm6> helpForm_;
    std::unique_ptr<tessavo::app::ElementsCommands> commands_;
    std::vector<int> shownEntryIds_;
    TCursorHold busyCursor_{Qt::BusyCursor};
    // While an entry's model is on its way: its progress bar, and Esc or a
    // press elsewhere (watched application-wide) gives the wait up.
    QProgressBar* comingProgress_ = nullptr;
    bool watchingForGiveUp_ = false;
};
