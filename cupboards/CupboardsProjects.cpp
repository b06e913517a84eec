// Cupboard designs on disk: opening one (through the open-project window),
// the gallery of saved designs, deleting one, and the ".cpf" file itself.
#include "cupboards/CupboardsController.h"

#include <QImage>

#include <system_error>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ElementRecord.h"
#include "cupboards/ProjectsFolder.h"
#include "document/ObjectsManager.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/image/Image.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

namespace fs = std::filesystem;
using namespace tessavo::cupboards;
using tessavo::ui::MessageAnswer;
using tessavo::ui::MessageStyle;

namespace {

// Gallery pictures are shown small; a large picture is read at this size.
constexpr int kGalleryPicture = 160;

// A design without a picture file gives a null image, which the gallery window shows as its
// placeholder. The error code keeps an unreadable path from throwing.
QImage GalleryPicture(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return {};
    return tessavo::image::loadFileToFit(file, QSize(kGalleryPicture, kGalleryPicture)).image;
}

QString FileText(const fs::path& p) { return QString::fromStdString(p.filename().string()); }

}  // namespace

// ---- opening ----

void CupboardsController::OpenProject()
{
    // Three answers come back: nothing (closed), an empty path (start a new design) and a full
    // path (load that file). The first must be told apart from the second, since an empty path
    // clears the design.
    const std::optional<fs::path> chosen = AskProjectToOpen();
    if (!chosen) {
        // Closed without a choice: the design stays as it is.
        if (ViewShowsDesign())
            document_.SceneFollower().RequestRepaint();
        return;
    }
    if (chosen->empty()) {
        SetProjectPath({});
        OpenedProjectName.clear();
        Clear();
        RebuildAndRepaint();
        KeepAsSaved();
        return;
    }
    // Read first: a design that does not read leaves the one on screen.
    CupboardProject project;
    // Reads into a local project, so returning on an error leaves the path, the name and the
    // cupboards untouched.
    const CupboardFileError error = ReadCupboardProject(*chosen, project);
    lastReadError_ = error;
    if (error != CupboardFileError::None) {
        tessavo::ui::ShowMessageText(MessageStyle::Error,
                                     _TLUM.GetText(22) + QStringLiteral(":\n") + FileText(*chosen) +
                                         QStringLiteral("\n") + QString::fromLatin1(CupboardFileErrorText(error)),
                                     tessavo::ui::kDefaultCaption, 22);
        return;
    }
    SetProjectPath(*chosen);
    // Must come before ApplyProject, which only appends to the cupboard list.
    Clear();
    RebuildAndRepaint();
    const QString name = QString::fromStdString(chosen->stem().string());
    if (host_) {
        host_->SetProjectName(name);
        host_->ShowProjectName();
    }
    // False for a file with no records, though the design still takes the file's name and path.
    ProjectLoaded = ApplyProject(project);
    OpenedProjectName = name;
    // Relations depend on the cupboards being in the list, so they are computed after
    // ApplyProject, and the scene is then built once more.
    document_.ComputeCupboardRelations();
    RebuildAndRepaint();
    KeepAsSaved();
    if (lastReadSkipped_ > 0)
        tessavo::ui::ShowMessageText(
            MessageStyle::Information,
            QStringLiteral("%1 of the cupboards of \"%2\" are not in this catalogue and were left out.")
                .arg(lastReadSkipped_)
                .arg(name));
}

// Reads a file into the current list without clearing it first. On a read error the skipped count
// is set to zero, so that it does not keep the number from an earlier file.
bool CupboardsController::ReadProjectFile(const fs::path& path)
{
    CupboardProject project;
    lastReadError_ = ReadCupboardProject(path, project);
    lastReadSkipped_ = 0;
    if (lastReadError_ != CupboardFileError::None)
        return false;
    return ApplyProject(project);
}

// Adds a cupboard for each record that is usable and found in the catalogue, and counts the others
// in lastReadSkipped_. The result tells whether the file had records, not whether any was added:
// five records with no database give five skipped and still true.
bool CupboardsController::ApplyProject(const CupboardProject& project)
{
    lastReadSkipped_ = 0;
    const TElemBase* database = document_.Services().GetElementDatabase();
    const int version = RecordVersionOf(project.version);
    for (const TElementRecord& r : project.records) {
        TElement* c = database ? FindRecordElement(r, *database, version, ElementRecordReader::Cupboard) : nullptr;
        if (!c || !IsUsableCupboardRecord(r)) {
            ++lastReadSkipped_;
            continue;
        }
        // Starts from the catalogue element, then lays the record's own values over it; the wall
        // check below needs both done.
        auto* e = new TElementEx(c);
        ApplyElementRecord(*e, r, ElementRecordReader::Cupboard);
        cupboards_->Add(e);
        // Elements that stand in a wall are listed by the walls they overlap.
        const TElementDaneBazowe* base = e->GetBaseData();
        if (base && base->OrderKind == 3)
            document_.AssignElementToWalls(e);
    }
    if (!project.records.empty()) {
        std::vector<TElementEx*> ordered;
        for (TElement* e : cupboards_->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e))
                ordered.push_back(p);
        // The sorted pointers are written back over the same slots, which is right only if every
        // item was a TElementEx. With 4 of 5 items in the sorted list, copying would duplicate
        // some and lose others, so the order is then left alone.
        if (ordered.size() == cupboards_->Items().size()) {
            SortElementsByDrawOrder(ordered);
            std::copy(ordered.begin(), ordered.end(), cupboards_->Items().begin());
        }
    }
    if (ViewShowsDesign())
        document_.SceneFollower().RebuildScene();
    // A design without cupboards is a valid file, but nothing was loaded.
    return !project.records.empty();
}

// Carries the current date and time, so two calls on one design can differ; comparisons use
// DesignBytes instead.
std::string CupboardsController::ProjectFileBytes() const
{
    std::vector<TElementEx*> list;
    for (TElement* e : cupboards_->Items())
        if (auto* p = dynamic_cast<TElementEx*>(e))
            list.push_back(p);
    return EncodeCupboardProject(list, CurrentFileDateTime());
}

// The same encoding with a fixed date of 0.0, so that an unchanged design gives equal bytes
// whenever it is asked.
std::string CupboardsController::DesignBytes() const
{
    std::vector<TElementEx*> list;
    for (TElement* e : cupboards_->Items())
        if (auto* p = dynamic_cast<TElementEx*>(e))
            list.push_back(p);
    return EncodeCupboardProject(list, 0.0);
}

bool CupboardsController::WriteProjectFile(const fs::path& path)
{
    const TMemoryStream bytes(ProjectFileBytes());
    return bytes.SaveToFile(path);
}

// ---- the gallery ----

void CupboardsController::FillProjectsGallery()
{
    // The listing is renewed even when there is no window, because ProjectAtTag looks tags up in
    // it.
    ProjectFiles = ListCupboardProjects(CupboardProjectsFolder());
    TProjectGalleryWindow* window = host_ ? host_->ProjectGallery() : nullptr;
    if (!window)
        return;
    window->ClearProjects();
    // The handler holds this controller's pointer, so the controller must outlive the window's use
    // of it.
    window->SetDeleteHandler([this] { OnDeleteProjectClick(); });
    // A tag is the position in the sorted map: "A.cpf" gets 0 and "B.cpf" gets 1. ProjectAtTag
    // counts the same way, so the window must be refilled whenever ProjectFiles changes.
    int tag = 0;
    for (const auto& [name, path] : ProjectFiles) {
        fs::path picture = path;
        picture.replace_extension(".jpg");
        window->AddProject(QString::fromStdString(path.stem().string()), GalleryPicture(picture), tag++);
    }
}

std::optional<fs::path> CupboardsController::ProjectAtTag(int tag) const
{
    // Also turns away the -1 that the window gives when no entry is selected.
    if (tag < 0 || tag >= static_cast<int>(ProjectFiles.size()))
        return std::nullopt;
    return std::next(ProjectFiles.begin(), tag)->second;
}

std::optional<fs::path> CupboardsController::AskProjectToOpen()
{
    FillProjectsGallery();
    TProjectGalleryWindow* window = host_ ? host_->ProjectGallery() : nullptr;
    if (!window)
        return std::nullopt;
    // The delete handler can run during this call and list the files anew, so the tag is looked up
    // afterwards in the latest listing.
    const int choice = window->ShowModal();
    if (choice == TProjectGalleryWindow::kClosed)
        return std::nullopt;
    if (choice == TProjectGalleryWindow::kNewProject)
        return fs::path();
    // A tag the listing no longer has (deleted meanwhile) starts a new design.
    return ProjectAtTag(choice).value_or(fs::path());
}

void CupboardsController::OnOpenProjectClick()
{
    // The question is put only when there are changes; any answer but yes keeps the design and
    // does not open the gallery.
    if (HasUnsavedChanges() && !tessavo::ui::QuestionBox(232, 233))
        return;
    OpenProject();
}

// Compares content rather than keeping a changed flag, so an edit that is taken back exactly no
// longer counts as a change.
bool CupboardsController::HasUnsavedChanges() const { return DesignBytes() != savedDesign_; }

// Removes the files that share the selected design's name, after a question, and then fills the
// gallery again. Files that could not be deleted are gathered and told in one message, so one
// failure does not stop the rest.
void CupboardsController::OnDeleteProjectClick()
{
    TProjectGalleryWindow* window = host_ ? host_->ProjectGallery() : nullptr;
    const std::optional<fs::path> chosen = window ? ProjectAtTag(window->SelectedTag()) : std::nullopt;
    if (chosen) {
        const QString name = QString::fromStdString(chosen->stem().string());
        const QString question = QStringLiteral("%1 \"%2\"?").arg(_TLUM.GetText(155), name);
        if (tessavo::ui::ShowMessageText(MessageStyle::Question, question, tessavo::ui::kDefaultCaption, 155) !=
            MessageAnswer::Yes)
            return;
        if (host_)
            host_->SetBusy(true);
        QStringList failed;
        for (const char* extension : {".xml", ".cpf", ".jpg", ".dwx"}) {
            fs::path file = *chosen;
            file.replace_extension(extension);
            std::error_code ec;
            // Looks at the link itself, not its target, so a dangling link is still removed. Files
            // the design does not have are passed over without counting as failures.
            if (fs::symlink_status(file, ec).type() == fs::file_type::not_found)
                continue;
            if (!fs::remove(file, ec) || ec)
                failed << FileText(file);
        }
        if (host_)
            host_->SetBusy(false);
        if (!failed.isEmpty())
            tessavo::ui::ShowMessageText(MessageStyle::Error,
                                         QStringLiteral("These files of \"%1\" could not be deleted:\n%2")
                                             .arg(name, failed.join(QStringLiteral("\n"))));
    }
    // Renumbers the tags: after tag 1 of three is deleted, the entry that had tag 2 gets tag 1.
    FillProjectsGallery();
}
