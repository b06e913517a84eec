/*
 * Drives the cupboard designer from the window: entering and leaving the mode, filling the
 * cupboard gallery, the sticker page, and the user's own objects. CupboardList builds and caches
 * one element list per database, and the gallery, the sticker page and the sticker drag work from
 * it. Entering the mode resets listed_ and listing_, after which Timer3Timer fills the gallery in
 * batches and then opens the project. Sticker pictures are listed from disk at once, the missing
 * ones are fetched on pictureWorker_, and the page is listed again when they are in. A sticker
 * whose model is still coming is remembered in stickerModel_ until OnCatalogueFilesArrived settles
 * its status hint.
 */
#include "app/commands/Cupboards.h"

#include <QImage>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ListaBaz.h"
#include "cupboards/CupboardTypes.h"
#include "cupboards/CupboardsController.h"
#include "cupboards/ProjectsFolder.h"
#include "document/DocumentFaces.h"
#include "document/DocumentModel.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/http/WebScheme.h"
#include "platform/image/Image.h"
#include "platform/thread/Worker.h"
#include "model3d/Object3D.h"
#include "net/NetModule.h"
#include "resources/Tlumaczenie.h"
#include "view3d/Kamera.h"
#include "view3d/MyOpenGL.h"

namespace fs = std::filesystem;

namespace tessavo::app {

namespace {

// Cupboards listed per tick of Timer3, so a large catalogue does not hold
// the window up.
constexpr int kListedPerTick = 25;
// Pictures in the lists are shown small.
constexpr int kListPicture = 160;

// Gives a null image for an empty path, a missing file or something that is not a regular file.
// The gallery and the sticker page test for that and leave the entry out.
QImage ListPicture(const fs::path& file)
{
    // With an error_code the file test reports failure as false instead of throwing into the
    // window's code.
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec))
        return {};
    return tessavo::image::loadFileToFit(file, QSize(kListPicture, kListPicture)).image;
}

// The catalogue server of the element database ("host[:port]", may name
// its scheme) and the catalogue's folder on it.
const TParametryBaz* CatalogueOf(const TElemBase* database)
{
    return database ? database->Catalogue : nullptr;
}

// The picture file of a colour scheme: its own name as a plain file name,
// or the catalogue's "scheme_<id>.jpg" when it names none.
std::string SchemePictureName(const TKolorystyka& scheme)
{
    // The same name serves as the local file under the element's preview folder and as the remote
    // name under "preview/", so listing and fetching must both get it from here. A scheme with Id
    // 12 and no usable name of its own gives "scheme_12.jpg".
    const std::string own = tessavo::elements::SafeFileName(scheme.PreviewFile);
    return own.empty() ? "scheme_" + std::to_string(scheme.Id) + ".jpg" : own;
}

}  // namespace

// True when the address is a web address with the host and port of the catalogue server; the path
// plays no part. CupboardList uses it to drop foreign addresses, and ShowCupboardColorSchemes to
// choose where a picture is fetched from.
bool IsCatalogueServerAddress(const std::string& address, const std::string& catalogueHost)
{
    // Without a catalogue host nothing can match, so CupboardList then clears the model and
    // preview addresses that the elements carry.
    if (catalogueHost.empty())
        return false;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // The host may come without a scheme, so it is made into a full address first and both sides
    // go through the same parser.
    const QUrl server(QString::fromStdString(JoinAddress(catalogueHost, "/")), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !server.isValid() || !tessavo::platform::IsWebScheme(scheme.toStdString()))
        return false;
    return tessavo::platform::EqualsAsciiNoCase(url.host(), server.host()) &&
           url.port(scheme == "https" ? 443 : 80) == server.port(server.scheme() == "https" ? 443 : 80);
}

QImage UserObjectPicture(const UserObject& object)
{
    return ListPicture(object.picture);
}

// Builds the list from the saved cupboard projects: a project file "a" with its extension swapped
// gives the picture "a.jpg" and the model "a.dwx" beside it. The model file is not tested for
// here.
std::vector<UserObject> ListUserObjects(const fs::path& folder)
{
    std::vector<UserObject> objects;
    for (const auto& [name, path] : tessavo::cupboards::ListCupboardProjects(folder)) {
        fs::path picture = path, model = path;
        picture.replace_extension(".jpg");
        model.replace_extension(".dwx");
        std::error_code ec;
        if (!fs::is_regular_file(picture, ec))
            continue;  // listed only with its picture
        objects.push_back({QString::fromStdString(path.stem().string()), picture, model});
    }
    return objects;
}

CupboardCommands::CupboardCommands(TObjectsManager& document, TCupboardsWindow& window)
    : document_(document), edits_(EditsOf(document)), scene_(SceneFollowerOf(document)),
      services_(ServicesOf(document)), window_(window), pictureWorker_(std::make_unique<tessavo::platform::Worker>())
{
}

// The worker goes first because its follow-up captures this and reads cupboardLists_ through
// ListSchemeEntries.
CupboardCommands::~CupboardCommands()
{
    // Closing does not wait for the pictures still to come: the transfer
    // under way ends and the rest are not fetched.
    pictureWorker_.reset();
    // The elements are the databases' (which may be gone): the lists only
    // let go of them.
    for (CupboardListOf& l : cupboardLists_)
        l.list->Items().clear();
}

CupboardsController* CupboardCommands::Designer() const
{
    return tessavo::cupboards::DesignerOf(document_);
}

// Both conditions are needed: callers go on to use the designer, and work that ends late must not
// act once the room is shown again.
bool CupboardCommands::InDesigner() const
{
    return services_.InCupboardMode() && Designer();
}

// Returns the list of the current database, or null without one. It is filled on the first call
// and reused afterwards, so positions in it stay the same and the gallery can use them as entry
// numbers. The elements still belong to the database.
TElementLista* CupboardCommands::CupboardList()
{
    const TElemBase* database = services_.GetElementDatabase();
    if (!database)
        return nullptr;
    // The Guid is compared as well as the pointer, since a new database may be created at the
    // address of an old one.
    for (const CupboardListOf& l : cupboardLists_)
        if (l.database == database && l.guid == database->Guid)
            return l.list.get();
    // The list sits behind a unique_ptr, so pointers handed out earlier stay good when
    // cupboardLists_ grows.
    cupboardLists_.push_back({database, database->Guid, std::make_unique<TElementLista>()});
    TElementLista* list = cupboardLists_.back().list.get();
    const TParametryBaz* catalogue = CatalogueOf(database);
    // Changes the database's own element data in place, so the corrected addresses are seen by
    // other users of these elements too.
    auto take = [&](TElement* e) {
        if (!e)
            return;
        TElementDaneBazowe* b = e->GetBaseData();
        // The catalogue server only: a preview or model address elsewhere is
        // dropped; a cupboard without a preview address takes its preview
        // from the catalogue's preview folder, under its own file name.
        const std::string host = catalogue ? catalogue->Host : std::string();
        if (!b->ModelAddress.empty() && !IsCatalogueServerAddress(b->ModelAddress, host))
            b->ModelAddress.clear();
        if (!b->PreviewAddress.empty() && !IsCatalogueServerAddress(b->PreviewAddress, host))
            b->PreviewAddress.clear();
        // Runs after the foreign address was cleared, so such a cupboard gets the catalogue's
        // preview as well. Without a catalogue or a preview path the address stays empty.
        if (b->PreviewAddress.empty() && catalogue && !b->MakePreviewRemotePath().empty())
            b->PreviewAddress = JoinAddress(catalogue->Host, catalogue->RemotePath + b->MakePreviewRemotePath());
        list->Add(e);
    };
    // The second elements go in unfiltered and come first; from the main elements just those with
    // a cupboard type follow.
    if (database->SecondElements)
        for (TElement* e : database->SecondElements->Items())
            take(e);
    if (database->Elements)
        for (TElement* e : database->Elements->Items())
            if (e && e->GetBaseData()->CupboardType != kNoCupboardType)
                take(e);
    return list;
}

// ---- the mode ----

void CupboardCommands::TabItem2Click()
{
    // Does nothing when the designer is already shown, so a repeated click does not restart the
    // listing or reset the camera.
    TMyOpenGL* view = scene_.GetRenderer();
    if (!view || view->State().InCupboardDesigner())
        return;
    window_.ShowCupboardControls(true);
    // A fixed camera in front of the designer's wall.
    Kamera camera;
    // The line of sight starts at (8, 0, 3.5) and, 8 steps of the direction further, reaches (0,
    // 0, 0.3): straight along the first axis and slightly down.
    camera.SetEye(Punkt(8.0, 0.0, 3.5));
    camera.SetDirection(Punkt(-1.0, 0.0, -0.4));
    camera.UpdateUpVector();
    view->GetCamera() = camera;
    view->State().SetIsometricView(false);
    // The view-rotation popup goes with the plan (the view commands follow the mode).
    scene_.SetViewMode(TSceneMode::CupboardDesigner);
    scene_.UpdatePlanOffsets();
    CupboardsController* designer = Designer();
    if (designer)
        designer->SetAutoBacking(window_.AutoBackingChecked());
    window_.SetCupboardLoadingProgress(0.0f, QStringLiteral("0%"));
    window_.ResetLeftPanelLayout();
    window_.ClearColourList();
    window_.ClearObjectList();
    window_.ShowCupboardLoading(true);
    // Set before the worker is started, because a tick that finds listing_ false stops the timer
    // and lists nothing.
    listed_ = 0;
    listing_ = true;
    window_.StartCupboardWorker(CupboardList(), designer);
    // The surface panel's tab is "Stickers" now: its page with it.
    ShowCupboardColorSchemes();
}

void CupboardCommands::LeaveCupboardMode()
{
    // A listing under way ends here: the gallery must not open in the room.
    listing_ = false;
    window_.StopTimer3();
    TMyOpenGL* view = scene_.GetRenderer();
    // Tests the view's present mode, so the lists are cleared when this is called before the view
    // has switched away from the designer.
    if (view && view->State().InCupboardDesigner()) {
        window_.ClearObjectList();
        window_.ClearColourList();
    }
    window_.ShowCupboardLoading(false);
    window_.ShowCupboardControls(false);
}

void CupboardCommands::Timer3Timer()
{
    // A tick that arrives while another is still running is dropped; the running one carries on
    // from listed_.
    if (inTimer3_)
        return;
    inTimer3_ = true;
    // Clears the flag on each way out, including the early returns below; a flag left set would
    // block the later ticks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inTimer3_};
    if (!listing_ || !InDesigner()) {
        window_.StopTimer3();
        return;
    }
    TElementLista* list = CupboardList();
    const int total = list ? list->Count() : 0;
    {
        window_.BeginObjectListUpdate();
        // listed_ keeps its place between ticks, while done limits this one. With 60 cupboards the
        // ticks take 25, 25 and 10.
        for (int done = 0; listed_ < total && done < kListedPerTick; ++listed_, ++done) {
            // Entry 50 of 200 gives 25 percent, shown as "25%" with an arc of 90 degrees. The
            // division is reached only when total is above zero.
            const float percent = static_cast<float>(listed_) * 100.0f / static_cast<float>(total);
            window_.SetCupboardLoadingProgress(percent * 360.0f * 0.01f,
                                               QString::number(static_cast<int>(percent)) + QStringLiteral("%"));
            TElement* e = list->GetAt(static_cast<unsigned>(listed_));
            if (!e)
                continue;
            // A cupboard whose picture did not come is left out (and does
            // not keep the listing from its end).
            const QImage picture = ListPicture(e->GetBaseData()->MakePreviewPath());
            // The entry carries its position in CupboardList, not its row in the gallery, so
            // skipped cupboards leave gaps in the numbers.
            if (!picture.isNull())
                window_.AddObjectListEntry(tessavo::Cp1250ToQString(e->GetBaseData()->Name), picture, listed_);
            e->FreePictures(true);
        }
        window_.EndObjectListUpdate();
    }
    // An empty or missing list has a total of 0 and passes here on the first tick, so the project
    // is opened even when there is nothing to list.
    if (listed_ < total)
        return;
    window_.StopTimer3();
    window_.ShowCupboardLoading(false);
    listing_ = false;
    if (CupboardsController* designer = Designer())
        designer->OpenProject();
}

void CupboardCommands::AutoBackingClick(bool nowChecked)
{
    CupboardsController* designer = Designer();
    if (!designer)
        return;
    // The setting is handed over first, then the backing is added to or removed from the present
    // design to agree with it.
    designer->SetAutoBacking(nowChecked);
    if (nowChecked)
        designer->AddAutoBacking();
    else
        designer->RemoveAutoBacking();
}

void CupboardCommands::FlipSelectedCupboard()
{
    if (!InDesigner())
        return;
    if (TElementEx* selected = services_.ElementOfSurface(services_.SelectedSurface()))
        edits_.FlipCupboard(selected, false);
}

// ---- the "Stickers" page ----

void CupboardCommands::ListSchemeEntries()
{
    // Rebuilds the page from the pictures already on disk. It runs when the page is shown and
    // again after a fetch, so it starts by clearing the old entries.
    window_.ClearColourSchemeList();
    TElementLista* list = CupboardList();
    if (!list)
        return;
    std::vector<int> listed;
    for (TElement* e : list->Items()) {
        if (!e || e->GetBaseData()->CupboardType != 8 || !e->GetColourSchemes())
            continue;
        const fs::path folder = e->GetBaseData()->ElementFolder / "preview";
        for (const TKolorystyka& scheme : e->GetColourSchemes()->Items) {
            // Several elements can carry the same scheme, and it is shown once, by its Id.
            if (std::find(listed.begin(), listed.end(), scheme.Id) != listed.end())
                continue;
            const QImage picture = ListPicture(folder / SchemePictureName(scheme));
            if (picture.isNull())
                continue;
            // Marked after its picture has loaded, so that another element with the same scheme
            // can still supply the picture if this one's is missing.
            listed.push_back(scheme.Id);
            window_.AddColourSchemeEntry(tessavo::Cp1250ToQString(scheme.Name), picture, scheme.Id);
        }
    }
}

void CupboardCommands::ShowCupboardColorSchemes()
{
    window_.ShowColourSchemesPage();
    ListSchemeEntries();
    if (pictureWorker_->Busy())
        return;  // the pictures under way are listed when they arrive
    TElementLista* list = CupboardList();
    const TParametryBaz* catalogue = CatalogueOf(services_.GetElementDatabase());
    // Paths and addresses are gathered here as plain values and copied into the job, which
    // therefore does not touch the elements from the worker.
    std::vector<std::pair<fs::path, std::string>> pending;  // (local file, what to fetch)
    for (TElement* e : list ? list->Items() : std::vector<TElement*>{}) {
        if (!e || e->GetBaseData()->CupboardType != 8 || !e->GetColourSchemes())
            continue;
        const fs::path folder = e->GetBaseData()->ElementFolder;
        if (folder.empty())
            continue;
        for (const TKolorystyka& scheme : e->GetColourSchemes()->Items) {
            const std::string name = SchemePictureName(scheme);
            const fs::path local = folder / "preview" / name;
            // An empty file counts as missing and is fetched again.
            if (tessavo::elements::FileExistsNotEmpty(local))
                continue;
            // From the scheme's own address when it is on the catalogue
            // server, else from the catalogue's preview folder.
            const bool ownAddress = !scheme.PreviewAddress.empty() && catalogue &&
                                    IsCatalogueServerAddress(scheme.PreviewAddress, catalogue->Host);
            // The "preview/" prefix also tells the job which way to fetch. An own address got here
            // by passing the web scheme test, so it does not begin that way.
            pending.emplace_back(local, ownAddress ? scheme.PreviewAddress : "preview/" + name);
        }
    }
    if (pending.empty())
        return;
    // Not fetching: the worker and its follow-up have ended.
    pictureWorker_->Start(
        [pending] {
            for (const auto& [local, remote] : pending) {
                // Checked between files, so a cancelled job finishes at most the transfer under
                // way.
                if (tessavo::platform::Worker::CancelledHere())
                    break;
                std::error_code ec;
                // The folder may not exist yet. Failure lands in ec instead of being thrown out of
                // the worker.
                fs::create_directories(local.parent_path(), ec);
                if (remote.rfind("preview/", 0) == 0)
                    CatalogueDownload(remote, local);
                else if (TNetModule* net = NetModule)
                    net->DownloadFile(true, remote, false, local);
            }
        },
        [this] {
            // The user may have left the designer while the pictures were coming; the page is then
            // left alone.
            if (InDesigner())
                ListSchemeEntries();
        });
}

bool CupboardCommands::FetchingSchemePictures() const { return pictureWorker_->Busy(); }

// Starts dragging the element that owns the chosen scheme, coloured with that scheme. The
// selection and popup go first, even if no element is found afterwards.
void CupboardCommands::OnCupboardColorSchemeChange(int schemeId)
{
    window_.HidePopupForm();
    services_.DeselectAll();
    if (!InDesigner())
        return;
    const TElemBase* database = services_.GetElementDatabase();
    TElementLista* list = CupboardList();
    if (!database || !list)
        return;
    const TKolorystyka scheme = database->GetColorScheme(schemeId);
    TElement* cupboard = nullptr;
    for (TElement* e : list->Items())
        if (e && e->GetBaseData()->Id == scheme.ElementId) {
            cupboard = e;
            break;
        }
    if (!cupboard)
        return;
    // Asked for before the drag's element is made, which would ask for it
    // as the room asks for what it shows.
    const TElement::ModelState model = cupboard->EnsureModelFile(/*askAgain=*/true, TFetchNeed::Asked);
    // The old hint is withdrawn by its own text, so this must come before stickerComingText_ is
    // overwritten below.
    if (!stickerModel_.empty())
        window_.ClearStatusHintText(stickerComingText_);
    stickerModel_.clear();
    if (model == TElement::ModelState::Coming) {
        // The model path is the key by which OnCatalogueFilesArrived later asks how the fetch
        // went. A newer choice replaces it, so just the latest sticker is followed.
        stickerModel_ = cupboard->GetModelPath().string();
        stickerComingText_ = _TLUM.GetText(kTextStickerModelComing).arg(tessavo::Cp1250ToQString(scheme.Name));
        window_.SetStatusHintText(stickerComingText_);
    }
    window_.BeginElementDrag(cupboard);
    cupboard->GetModel();
    // With an Id of -1 no colours are applied, and the drag goes on with the element as it is.
    if (scheme.Id != -1) {
        TMyOpenGL* view = scene_.GetRenderer();
        TElement::ApplyColorScheme(cupboard, scheme.Id, database, view ? view->GetTextureManager() : nullptr);
        // Noted on the list's element and on the dragged one, if there is one, so both name the
        // scheme that was applied.
        cupboard->ColourSchemeId = scheme.Id;
        if (services_.DraggedElement())
            services_.DraggedElement()->ColourSchemeId = scheme.Id;
    }
}

void CupboardCommands::OnCatalogueFilesArrived()
{
    if (stickerModel_.empty())
        return;
    // Files of other elements arrive through here too. While the awaited model is still waiting,
    // the hint and stickerModel_ stay as they are.
    const TFetchLaterState state = CatalogueFetchLaterState(stickerModel_);
    if (state == TFetchLaterState::Waiting)
        return;  // others came first
    // Forgotten on success and on failure alike, so later arrivals return at the top and leave the
    // status line alone.
    stickerModel_.clear();
    if (state == TFetchLaterState::Failed)
        window_.SetStatusHintText(_TLUM.GetText(kTextStickerModelNotFetched));
    else
        window_.ClearStatusHintText(stickerComingText_);
}

// ---- the user's own objects ----

TElement* CupboardCommands::CreateUserObjectElement(const UserObject& object, int index)
{
    // If the write time cannot be read, 0 stands in for it and the key becomes the path followed
    // by "|0".
    std::error_code ec;
    const auto written = fs::last_write_time(object.model, ec);
    const std::string key =
        object.model.string() + "|" + std::to_string(ec ? 0 : written.time_since_epoch().count());
    // Path and write time together form the key, so a model saved again gets a fresh element
    // instead of the cached one. The earlier element is not erased here, and pointers to it stay
    // good.
    std::unique_ptr<TElement>& slot = userObjectElements_[key];
    if (!slot) {
        slot = std::make_unique<TElement>();
        TElementDaneBazowe* b = slot->GetBaseData();
        b->GroupId = "0";
        b->Name = tessavo::QStringToCp1250(object.name);
        b->SetSize(0.0f, 0.0f, 0.0f);
        b->InsertionHeight = 0.0f;
        b->BelowFloor = 1;  // takes no part in the collision tests between elements
        b->SyncCode = "0";
        b->OrderKind = 0;
        b->SetFolderAndModelName(object.model.parent_path(), object.model.stem().string());
        b->Price = 0.0f;
        slot->Name = b->Name;
        services_.PrepareUserObjectModel(slot.get(), object.model.string());
        slot->UserObject = 1;
    }
    // Set on reuse too, because the position can change: when an earlier object is removed, the
    // one at 3 moves to 2 and its cached element must follow.
    slot->GetBaseData()->Id = index;
    return slot.get();
}

// Reads the folder anew and returns one element per object, in the same order, so an element's Id
// is its index in userObjects_. The elements belong to userObjectElements_ and must not be deleted
// by the caller. The next call renumbers them.
std::vector<TElement*> CupboardCommands::LoadUserObjects()
{
    userObjects_ = ListUserObjects(tessavo::cupboards::CupboardProjectsFolder());
    std::vector<TElement*> elements;
    elements.reserve(userObjects_.size());
    for (std::size_t k = 0; k < userObjects_.size(); ++k)
        elements.push_back(CreateUserObjectElement(userObjects_[k], static_cast<int>(k)));
    return elements;
}

}  // namespace tessavo::app
