#pragma once
// The main window's commands of the cupboard designer, without widgets:
// entering and leaving the designer's mode, listing the downloaded cupboards
// (Timer3), the automatic-backing switch, the "Stickers" page of colour
// schemes, flipping the selected cupboard, and the user's own objects (the
// saved designs, offered in the object catalogue like catalogue elements).
//
//     CupboardCommands cupboards(document, window);
//     cupboards.TabItem2Click();       // the designer's tab: the designer's scene, the worker starts
//     ...                              // the worker ends: the window starts Timer3
//     cupboards.Timer3Timer();         // every 100 ms until the list is complete,
//                                      // then the projects gallery opens
//
// The cupboard list: the element database's elements that have a cupboard
// type (in catalogue order), with the element database's second list in
// front of them when it has any. It is made once per element database and
// kept (the download worker reads it) for the life of this object.
//
// User objects: an element is made for each saved design that has its
// picture; the elements are kept for the life of this object, since placed
// elements refer to the element they were made from (a design listed again
// unchanged gets the same element).
//
// GUI thread only; the download worker hands the designer's catalogue its
// elements through the GUI thread.
#include <QImage>
#include <QString>
#include <QUuid>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CupboardsController;
class TCupboardCatalogue;
class TElemBase;
class TElement;
class TElementLista;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;

namespace tessavo::platform {
class Worker;
}  // namespace tessavo::platform

namespace tessavo::app {

// What the cupboard commands show and switch in the main window.
class TCupboardsWindow {
public:
    virtual ~TCupboardsWindow() = default;

    // The designer's controls (the "Stickers" tab, the automatic-backing
    // box; the category list, the lighting tab and the room tools hidden),
    // or the room's again.
    virtual void ShowCupboardControls(bool designer) = 0;
    virtual bool AutoBackingChecked() const = 0;
    virtual void ResetLeftPanelLayout() = 0;
    // The loading overlay over the object list, its pie (degrees) and text.
    virtual void ShowCupboardLoading(bool shown) = 0;
    virtual void SetCupboardLoadingProgress(float pieAngle, const QString& percent) = 0;
    // The object list: its rows (name, picture, tag) in one bulk update.
    virtual void ClearObjectList() = 0;
    virtual void ClearColourList() = 0;
    virtual int ObjectListCount() = 0;
    virtual void BeginObjectListUpdate() = 0;
    virtual void EndObjectListUpdate() = 0;
    virtual void AddObjectListEntry(const QString& name, const QImage& picture, int tag) = 0;
    // Starts the cupboard download worker over the list; the window starts
    // Timer3 when the worker ends. Timer3 itself.
    virtual void StartCupboardWorker(TElementLista* list, TCupboardCatalogue* designer) = 0;
    virtual void StopTimer3() = 0;
    // The "Stickers" page: shown, its entries (name, picture, tag = scheme id).
    virtual void ShowColourSchemesPage() = 0;
    virtual void ClearColourSchemeList() = 0;
    virtual void AddColourSchemeEntry(const QString& name, const QImage& picture, int tag) = 0;
    virtual void HidePopupForm() = 0;
    // A catalogue element dragged towards the view (the element commands'
    // drag start).
    virtual void BeginElementDrag(TElement* element) = 0;
    // The status line: a text put there, and taken away when it still shows it.
    virtual void SetStatusHintText(const QString& text) = 0;
    virtual void ClearStatusHintText(const QString& text) = 0;
};

// The status line while the model of the sticker picked is on its way (%1
// the sticker's colour scheme), and when it did not come.
inline constexpr int kTextStickerModelComing = 477;
inline constexpr int kTextStickerModelNotFetched = 380;

// One saved design offered as an object.
struct UserObject {
    QString name;                   // the design's name
    std::filesystem::path picture;  // its ".jpg"
    std::filesystem::path model;    // its ".dwx"
};

// The designs of the folder that have their picture, in file-name order.
std::vector<UserObject> ListUserObjects(const std::filesystem::path& folder);
// The design's picture as the object list shows it: within 160 x 160, decoded
// straight to that size (a photo of 50 megapixels is never held whole); null
// when it does not read.
QImage UserObjectPicture(const UserObject& object);

// Whether an address points at the active catalogue's server (http or
// https, same host and port); what the designer fetches from nowhere else.
bool IsCatalogueServerAddress(const std::string& address, const std::string& catalogueHost);

class CupboardCommands {
public:
    // The special object category that lists the user's own objects.
    static constexpr int kUserObjectsCategory = 123456789;

    CupboardCommands(TObjectsManager& document, TCupboardsWindow& window);
    ~CupboardCommands();
    CupboardCommands(const CupboardCommands&) = delete;
    CupboardCommands& operator=(const CupboardCommands&) = delete;

    // The cupboards of the document's element database (see above); null
    // without one.
    TElementLista* CupboardList();
    CupboardsController* Designer() const;
    bool InDesigner() const;

    // ---- the mode ----
    // The designer's tab: nothing when the view is in its mode already.
    void TabItem2Click();
    // Before the 2D and 3D tabs switch the view: the room's controls back,
    // the designer's listing stopped.
    void LeaveCupboardMode();
    // Lists the next downloaded cupboards; when all are listed, hides the
    // overlay and opens the projects gallery (once per entry of the mode).
    void Timer3Timer();
    bool Listing() const { return listing_; }
    // The check box as it was at the click.
    void AutoBackingClick(bool checkedAtClick);
    // Space, the flip button and the popup's flip: the selected cupboard.
    void FlipSelectedCupboard();

    // ---- the "Stickers" page ----
    // Lists the colour schemes of the cupboards of type 8 whose pictures are
    // here, and fetches the missing pictures (from the catalogue server, on
    // a worker) to list them when they arrive.
    void ShowCupboardColorSchemes();
    // A scheme of the list chosen: its cupboard, dressed in it, starts a
    // drag. The person waits for its model: one not here yet is asked for
    // as a click asks (before what the room shows, and again when it failed
    // before), and the status line says it is on its way.
    void OnCupboardColorSchemeChange(int schemeId);
    // Files have come: once the picked sticker's model has come the status
    // line says no more of it, or says that it did not come.
    void OnCatalogueFilesArrived();
    // The pictures' worker is fetching (its entries come when it is done).
    bool FetchingSchemePictures() const;

    // ---- the user's own objects ----
    // The designs with pictures as catalogue elements (id = position), their
    // models loaded; the caller lists them with their pictures.
    std::vector<TElement*> LoadUserObjects();
    const std::vector<UserObject>& UserObjects() const { return userObjects_; }

private:
    // The element made for a design (made once per model file and time).
    TElement* CreateUserObjectElement(const UserObject& object, int index);
    void ListSchemeEntries();

    TObjectsManager& document_;
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TCupboardsWindow& window_;
    // Cupboard lists by the database they were made for, kept for this
    // object's life (a worker may still read an earlier one); they hold the
    // databases' elements without owning them.
    struct CupboardListOf {
        const TElemBase* database;
        QUuid guid;
        std::unique_ptr<TElementLista> list;
    };
    std::vector<CupboardListOf> cupboardLists_;
    bool listing_ = false;
    bool inTimer3_ = false;
    int listed_ = 0;  // cupboards of the list handled by Timer3
    std::vector<UserObject> userObjects_;
    std::map<std::string, std::unique_ptr<TElement>> userObjectElements_;  // by model path and time
    // The scheme pictures' worker: it fetches, then lists them on the GUI
    // thread. Destroying it cancels the transfer under way and the rest.
    std::unique_ptr<tessavo::platform::Worker> pictureWorker_;
    // The model file of the sticker picked while it is on its way (empty:
    // none), and what the status line says of it.
    std::string stickerModel_;
    QString stickerComingText_;
};

}  // namespace tessavo::app
