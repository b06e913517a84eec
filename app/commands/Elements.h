#pragma once
// The main window's object catalogue and the elements standing in the room,
// without widgets:
//   - the category list (top-level entries, each with a sub-list of its
//     path and children), the elements of the chosen category and their
//     listing by the thumbnail worker, with the notices that hold back large
//     categories (more than 50, more than 200) and the price filter;
//   - dragging a catalogue element into the 3D view: the drag start, each
//     drag-over (the document moves its temporary element to the point) and
//     the drop (a placed element, selected, the project modified);
//   - the element popup's data and where it sits, and the commands on the
//     selected element: raise, lower, turn, delete, flip, its shop page;
//   - the selection commands' enabling and the left panel's proportions.
//
// The main window owns one and implements TElementsWindow for the controls
// the commands show, fill or switch; the download module's lists
// (TDownloadLists: the element list the thumbnail worker reads, the elements
// it has prepared, its flags) and the window's element list are shared with it:
//
//     ElementsCommands elements(document, window, lists, window.ElementList);
//     elements.FillCategoryList();                     // a new project
//     elements.onListBoxClick(row, true);              // ListBox1
//     elements.OnSubCategoryListClick(subRow);         // the expanded sub-list
//     elements.onObjectStartDrag(tag);                 // ObjectListBox's drag
//     bool ok = elements.OnViewPanelDragOver(x, y, ctrl);
//     elements.OnViewPanelDragDrop(x, y);
//     elements.SelectedUpExecute();                    // raise
//
// Points are view pixels as the mouse reports them (logical, y down).
//
// Threads: GUI thread. The thumbnail worker reads the element list the
// download lists point at; a replaced list is kept (untouched) until no
// worker that may still hold it runs, so the GUI thread never waits for a
// worker, and it takes no lock of theirs.

#include <QLocale>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/TileTexture.h"

class TDownloadLists;
class TElement;
class TElementEx;
class TElementLista;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;

namespace tessavo::app {

// ---- categories ---------------------------------------------------------------

// One category of the element database: name (single-byte text as the
// catalogue holds it), id and parent id (0: top level).
struct TCategoryRecord {
    std::string name;
    int id = 0;
    int parentId = 0;
};

// The category id of the user's own objects.
inline constexpr int kUserObjectsCategory = 123456789;

// The hints of a drag whose element's model is still on its way.
inline constexpr int kTextModelComing = 379;
inline constexpr int kTextModelNotFetched = 380;
inline constexpr int kTextModelReady = 381;
// A sticker (cupboard type 8) dragged in the designer where no cupboard is.
inline constexpr int kTextStickerNeedsCupboard = 430;

// One entry of a sub-list: a category and its left offset (15 per level).
struct TSubCategoryEntry {
    std::string name;
    int id = 0;
    int offset = 0;
    bool operator==(const TSubCategoryEntry&) const = default;
};

// One entry of the category list: a top-level category with its sub-list.
struct TCategoryEntry {
    std::string name;
    int id = 0;
    std::vector<TSubCategoryEntry> subList;
};

// The ids of every category below `id`, depth first (each child followed by
// its own descendants), in list order. A category met a second time (a loop
// in the parent ids) is not followed again.
std::vector<int> CollectDescendantCategoryIds(const std::vector<TCategoryRecord>& categories, int id);

// The category-id text the catalogue search takes for a category: its own id
// followed by its descendants', each followed by ", "; `leaf` tells whether it
// has no descendants (then the text is its id alone).
std::string CategoryIdText(const std::vector<TCategoryRecord>& categories, int id, bool* leaf = nullptr);

// The path of a category below the top level, top-most first: every category
// from the one below the top-level ancestor down to `id` itself, the k-th
// (from 1) at offset 15 x k. Empty for a top-level category. The walk upwards
// ends at the top level, at a parent id no category carries, and at a loop.
std::vector<TSubCategoryEntry> CategoryPath(const std::vector<TCategoryRecord>& categories, int id);

// A sub-list: the path of `id`, then its children that pass `passes` (all
// when it is empty), each at offset 15 x (path length + 1).
std::vector<TSubCategoryEntry> SubCategoryEntries(const std::vector<TCategoryRecord>& categories, int id,
                                                  const std::function<bool(int id)>& passes = {});

// ---- the element popup ----------------------------------------------------------

// What the element popup shows for an element.
struct TElementPopupData {
    QString name;
    QString price;   // empty without a shop price
    QString length;  // "60.0cm"
    QString width;
    QString height;
    bool shopLinks = false;     // the two shop-link pictures
    QString shopHost;           // the shop page's host, when it may be opened
    bool cupboardMode = false;  // the flip button instead of turning and raising
};

// The popup's data for a catalogue element's base data; sizes in the given
// locale (one decimal, no group separator).
TElementPopupData ElementPopupData(TElement& element, bool cupboardMode, const QLocale& locale = QLocale());

// Where the popup's top-left corner goes: its lower right corner 4 pixels
// above and left of the mouse, but never left of or above the 3D view's host
// panel. Screen pixels.
QPoint ElementPopupPosition(QPoint mouse, QSize popup, QPoint panelTopLeft);

// The shop page of a product as an address to open: only http and https
// addresses with a host; an empty address otherwise.
QUrl ShopPageAddress(const TElementShopData& shop);

// ---- the drag object ------------------------------------------------------------

// The drag of a catalogue element: whether the last drag-over accepted the
// place, and a closure run when it is destroyed. The window makes one on the
// first drag and keeps it to the end.
class TDragElement {
public:
    TDragElement() = default;
    ~TDragElement();
    TDragElement(const TDragElement&) = delete;
    TDragElement& operator=(const TDragElement&) = delete;

    std::function<void()> OnBeforeDestruction;
    std::uint8_t Accepted = 0;
};

// ---- what the commands need of the main window ---------------------------------

class TElementsWindow {
public:
    virtual ~TElementsWindow() = default;

    // ---- the category list (ListBox1) ----
    // The entries or the expanded entry changed: show them again
    // (ElementsCommands::CategoryEntries, ExpandedEntry).
    virtual void CategoryListChanged() = 0;
    // The price range of the filter's two boxes.
    virtual int LowestPrice() const = 0;
    virtual int HighestPrice() const = 0;
    // The filter's boxes enabled and its panel shown, or not.
    virtual void ShowPriceFilterControls(bool on) = 0;

    // ---- the element list and its loading overlay ----
    virtual void ClearObjectList() = 0;
    // The tag of the selected entry of ObjectListBox, -1 without one.
    virtual int SelectedObjectTag() const = 0;
    // ObjectListBox, TilesListBox and ColorsAndTexturesListBox lose their selection.
    virtual void ClearListSelections() = 0;
    virtual void ShowLoadingBackground(bool shown) = 0;
    virtual void ShowLoadingIndicator(bool shown) = 0;
    // Pie1's end angle (degrees) and LoadingPercentage's text.
    virtual void ShowLoadingProgress(float pieAngle, const QString& percent) = 0;
    // toManyElementsText with its text; hidden when the text is null.
    virtual void ShowNotice(const QString& text) = 0;
    virtual void ShowStopButton(bool shown) = 0;
    virtual void ShowContinueButton(bool shown) = 0;
    // The user's own objects into ObjectListBox; `list` gets their elements,
    // the entry with tag k standing for the element at k.
    virtual void LoadUserObjects(TElementLista& list) = 0;
    // The cupboard designer's catalogue cupboard listed under `tag` (its
    // place in the designer's cupboard list); null when there is none.
    virtual TElement* CupboardCatalogueElement(int tag) = 0;

    // ---- the thumbnail worker (the window holds it) ----
    // Starts one unless one runs (a running one goes on with the new list).
    virtual void StartThumbnailWorker() = 0;
    // Asks it to end without waiting for it.
    virtual void StopThumbnailWorker() = 0;
    // No worker that may read an element list runs any more.
    virtual bool ThumbnailWorkersFinished() const = 0;

    // ---- popups ----
    // popupForm with the data, placed at the mouse (ElementPopupPosition).
    virtual void ShowElementPopup(const TElementPopupData& data) = 0;
    virtual void HideElementPopup() = 0;
    virtual bool ElementPopupVisible() const = 0;
    // popupForm2, when shown.
    virtual void HideDetailsCard() = 0;
    virtual void StopShowPopupTimer() = 0;
    virtual void StopPopupTimer() = 0;
    virtual void StartPopupTimer() = 0;

    // ---- the rest of the window ----
    virtual void SetStatusHint(int textNumber) = 0;
    // The raise, lower and delete commands of the selected element.
    virtual void SetSelectionCommandsEnabled(bool enabled) = 0;
    // The window's controls give up the keyboard focus.
    virtual void ClearSceneFocus() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // The model of the entry a drag began on is on its way (tag), or no
    // longer waited for (-1): the window shows it on the entry (a busy
    // pointer, a small progress) while it goes on drawing and answering.
    virtual void ShowModelComing(int tag) = 0;
    // The model waited for has come (arrived) or cannot come: the window
    // begins the drag (onObjectStartDrag again) when the person still holds
    // the entry.
    virtual void ModelCame(int tag, bool arrived) = 0;
    // The drag object is going: the application-wide key hook goes with it.
    virtual void OnDragElementDestroyed() = 0;
    // Opens an http or https address in the user's browser.
    virtual void OpenUrl(const QUrl& address) = 0;
    // The left panel: the object area's height and the surface panel's.
    virtual int LeftPanelHeight() const = 0;
    virtual void SetLeftPanelHeights(int objectArea, int surfacePanel) = 0;
};

// ---- the commands ----------------------------------------------------------------

class ElementsCommands {
public:
    // elementList: the window's list of the chosen category, which the
    // download lists' CategoryElements points at.
    ElementsCommands(TObjectsManager& document, TElementsWindow& window, TDownloadLists& lists,
                     std::unique_ptr<TElementLista>& elementList);
    ~ElementsCommands();
    ElementsCommands(const ElementsCommands&) = delete;
    ElementsCommands& operator=(const ElementsCommands&) = delete;

    // ======== the category list (ElementsCatalogue.cpp) ========

    // Rebuilds the entries from the document's categories (ordered).
    void FillCategoryList();
    const std::vector<TCategoryEntry>& CategoryEntries() const { return entries_; }
    const std::vector<TCategoryRecord>& Categories() const { return categories_; }
    // The selected (expanded) entry; -1 when none.
    int ExpandedEntry() const { return expanded_; }
    // The category whose elements were asked for last; -1 when none.
    int ChosenCategory() const { return chosenCategory_; }

    // A click on the category list, entry `entry` selected (-1: none);
    // fromCategoryList false when a sub-list's click runs it.
    void onListBoxClick(int entry, bool fromCategoryList = true);
    // A click on entry `subEntry` of the expanded entry's sub-list.
    void OnSubCategoryListClick(int subEntry);
    // Fills the element list for a category, refills the sub-list of entry
    // `entry` for it and starts the listing.
    void ShowCategoryElements(int entry, int id);
    // The object list shows the chosen category's elements again, after
    // the cupboard designer listed its own in it (nothing when no category
    // is open).
    void ListChosenCategoryAgain();
    bool CategoryHasElementsInPriceRange(int id);

    // ======== the listing (ElementsCatalogue.cpp) ========

    void StartObjectThumbnailLoading();
    void StopObjectThumbnailLoading();
    void onAllowClick();
    void ZatrzymajLadowanieClick() { StopObjectThumbnailLoading(); }
    void onPriceFilterChange(bool on);
    void onAcceptPriceFilter();
    // The worker's GUI step adds a row for prepared element `loaded` (its
    // place among the prepared ones); the row's tag is the element's index in
    // the element list. Called inside the step.
    int RowTagOfPrepared(int loaded) const;

    // The listing's state, as the last command left it.
    bool LoadingActive() const { return loadingActive_; }
    bool LeafCategoryChosen() const { return leafCategoryChosen_; }
    bool PriceFilterOn() const { return priceFilterOn_; }
    // "Continue" was clicked and not yet used up by a listing.
    bool ContinueGranted() const { return continueGranted_; }
    // The notice of more than 200 elements is shown; the person let the
    // first 200 be listed.
    bool Over200Shown() const { return over200Shown_; }
    bool Over200Granted() const { return over200Granted_; }
    // Replaced element lists not freed yet (a worker may still hold one).
    int RetiredListCount() const { return static_cast<int>(retiredLists_.size()); }

    // ======== dragging an element (ElementsDrag.cpp) ========

    // ObjectListBox's drag start with the dragged entry's tag. False when
    // the drag cannot begin yet: the entry's model is not in the cache, and
    // is fetched on the download module's worker while the window goes on
    // (ShowModelComing); OnCatalogueFilesArrived tells the window when it
    // has come (ModelCame). Esc or a click elsewhere (CancelPendingDrag)
    // gives the wait up; the model still comes into the cache.
    bool onObjectStartDrag(int tag);
    // Files asked for on the download module's worker have arrived or
    // failed (the catalogue's fetched-later listeners).
    void OnCatalogueFilesArrived();
    void CancelPendingDrag();
    // The tag of the entry whose model is waited for; -1 for none.
    int PendingDragTag() const { return pendingTag_; }
    // Makes the drag object once and the document's temporary element.
    void BeginElementDrag(TElement* element);
    // Whether a drop there would be taken; ctrlHeld keeps the element from
    // turning towards or snapping into walls.
    bool OnViewPanelDragOver(int x, int y, bool ctrlHeld = false);
    void OnViewPanelDragDrop(int x, int y, bool ctrlHeld = false);
    // The drag left the view or ended elsewhere: nothing is shown for it,
    // and no wall stays open for it.
    void OnViewPanelDragLeave();
    // The list's drag has ended, after its drop if any (dropped, Esc, let go
    // elsewhere): its element goes, and the walls are as they were.
    void OnElementDragEnded();
    // A double click on ObjectListBox's entry: the element placed as a drop
    // at the view point (x, y) would place it (the window passes the view's
    // middle). True when it was placed.
    bool onObjectDoubleClick(int tag, int x, int y);
    TDragElement* DragElement() const { return dragElement_.get(); }
    bool IsDragAccepted() const { return dragElement_ && dragElement_->Accepted; }

    // ======== the selected element (ElementsSelection.cpp) ========

    void ShowElementInfoPopup(TElementEx* element);
    void HideElementPopups();
    // The view's selection changed. The popup names the element it was
    // opened for, and its buttons act on the selected one: it goes when
    // that element is no longer selected (Esc, a deletion).
    void SelectionChanged();
    void SelectedUpExecute();
    void SelectedDownExecute();
    void MoveUpToolClick() { SelectedDownExecute(); }    // Image4: lowers
    void MoveDownToolClick() { SelectedUpExecute(); }    // Image18: raises
    void RotateSelectedElement(float step);
    void onPopupRotateLeft() { RotateSelectedElement(+15.0f); }
    void PopupRotateRightButtonClick() { RotateSelectedElement(-15.0f); }
    void onDeleteElementToolClick();
    void onPopupDeleteButton();
    void HrefLinkClick();
    void OnDetailsCardLinkClick();
    void OnPopupFlipCupboardClick();
    void Image36Click() { OnPopupFlipCupboardClick(); }

    // The left panel: the surface panel at its resting height, or enlarged.
    void ResetLeftPanelLayout();
    void EnlargeSurfacePanel();
    static constexpr int kSurfacePanelRestingHeight = 143;  // the least, on a low column

private:
    TElementEx* ElementOfSelectedObject() const;
    // Raises (+1) or lowers (-1) the selected element by up to 20 mm.
    void MoveSelectedElementVertically(int direction);
    // The new list of the chosen category; the old one is kept until no
    // worker may hold it.
    void ReplaceElementList(std::unique_ptr<TElementLista> next);
    void ReleaseRetiredLists();
    void SetOver200Granted(bool granted);
    std::function<bool(int)> PriceFilter();
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TElementsWindow& window_;
    TDownloadLists& lists_;
    bool continueGranted_ = false;
    bool loadingActive_ = false;
    bool over200Shown_ = false;
    bool over200Granted_ = false;
    bool leafCategoryChosen_ = false;
    bool priceFilterOn_ = false;
    // The details card's own shop data; it keeps its first values.
    TElementShopData detailsCardShopData_;
    std::unique_ptr<TElementLista>& elementList_;
    std::vector<std::unique_ptr<TElementLista>> retiredLists_;
    std::vector<TCategoryRecord> categories_;
    std::vector<TCategoryEntry> entries_;
    int expanded_ = -1;
    int chosenCategory_ = -1;
    std::unique_ptr<TDragElement> dragElement_;
    // The entry whose model is on its way (compared, never used, until its
    // tag gives the same element again).
    int pendingTag_ = -1;
    const TElement* pendingElement_ = nullptr;
    // The element the popup was last opened for (compared, never used).
    const TElementEx* popupElement_ = nullptr;
    TElement* ElementOfTag(int tag);
};

}  // namespace tessavo::app
