#pragma once
// The main window's part of the object catalogue and of the elements in the
// room: the category list (ListBox1, each entry a header with its sub-list),
// the element list with its loading overlay, Continue and Stop, the price
// filter, dragging an element from the list into the 3D view, the element
// popup and the other element windows, the raise, lower and delete buttons,
// and the left panel's proportions; wired to commands/Elements.*. It is what
// those commands ask of the window (TElementsWindow).
//
// Made by the main window after its layout, document and download workers;
// destroyed before the window's controls and its worker hooks. The popup
// windows are its own (globals popupForm, popupForm2, InformationPopupForm,
// Form6 point at them while it lives). GUI thread only.
#include <QObject>

#include <memory>

#include "app/commands/Elements.h"

class QWidget;
namespace tessavo::ui {
class ImageListBox;
class PictureButton;
}  // namespace tessavo::ui

class QListWidget;
class TForm6;
class TInformationPopupForm;
class TpopupForm;
class TpopupForm2;
class TTessavoMainForm1;

class TMainFormElements : public QObject, public tessavo::app::TElementsWindow {
    Q_OBJECT
public:
    explicit TMainFormElements(TTessavoMainForm1& window);
    ~TMainFormElements() override;

    tessavo::app::ElementsCommands& Commands() { return *commands_; }
    TpopupForm* PopupForm() const { return popupForm_.get(); }
    TpopupForm2* PopupForm2() const { return popupForm2_.get(); }

    // The raise, lower and delete buttons: live (their pictures, hover and
    // the two actions) or at rest.
    void EnableSelectionCommands();
    void DisableSelectionCommands();
    // The view panel's drag events go to the element drag (also the cupboard
    // stickers' drag start).
    void BeginElementDrag(TElement* element);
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
    // The whole left panel.
    QWidget* LeftPanel() const;
    // The selected element's commands.
    tessavo::ui::PictureButton* RaiseButton() const;
    tessavo::ui::PictureButton* LowerButton() const;
    tessavo::ui::PictureButton* DeleteButton() const;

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
    void UpdateFloorAreaDisplay() override;
    void ClearSceneFocus() override;
    void SetBusyCursor(bool busy) override;
    void OnDragElementDestroyed() override;
    void OpenUrl(const QUrl& address) override;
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
    // The details card was hidden.
    void OnDetailsCardHide();
    // A drag point of the panel (device pixels) in the view's logical pixels.
    QPoint ViewPoint(double x, double y) const;

    TTessavoMainForm1& window_;
    std::unique_ptr<TpopupForm> popupForm_;
    std::unique_ptr<TpopupForm2> popupForm2_;
    std::unique_ptr<TInformationPopupForm> informationPopup_;
    std::unique_ptr<TForm6> helpForm_;
    std::unique_ptr<tessavo::app::ElementsCommands> commands_;
    std::vector<int> shownEntryIds_;
    bool busyCursor_ = false;
};
