#pragma once
// The projects gallery: a modal window listing the project files (".tvo")
// of a folder and its subfolders, each with its thumbnail, name and date; the
// person picks one (OK, or a double click) or deletes one.
//
//     TProjectsGalleryForm1 gallery(nullptr);
//     gallery.SetDocument(document);
//     gallery.FillFromFolder(tessavo::app::GalleryFolder());
//     if (gallery.exec() == QDialog::Accepted && !gallery.ChosenPath().empty()) ...
//
// The chosen path is set by clicking an item, not by the first item's
// selection after filling: OK at once chooses nothing. A thumbnail is read
// from its file the first time its item is drawn and kept; a file that cannot
// be read then (deleted after the scan, say) is marked unreadable once and
// shows an empty square. Folder links are not followed, so a link back up the
// tree cannot make the scan endless. GUI thread only.

#include <QDateTime>
#include <QDialog>
#include <QImage>

#include "platform/ui/ToolDialog.h"

#include <filesystem>
#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class TObjectsManager;

// One gallery entry.
class TProjectFile {
public:
    std::filesystem::path Path;
    QDateTime Date;  // the file's last change
    // Null until the entry is first drawn; an empty square for a file
    // without thumbnail or one that could not be read.
    std::unique_ptr<QImage> Thumbnail;
    bool Unreadable = false;
    // Times the file was opened for its thumbnail (at most once).
    int ThumbnailReads = 0;
};

class TProjectsGalleryForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 90;
    // Deeper folders than this are not scanned.
    static constexpr int kMaxDepth = 32;

    explicit TProjectsGalleryForm1(QWidget* parent = nullptr);
    ~TProjectsGalleryForm1() override;

    void SetDocument(TObjectsManager* document) { document_ = document; }
    void FillFromFolder(const std::filesystem::path& folder);
    void ScanFolder(const std::filesystem::path& folder, int depth = 0);

    const std::filesystem::path& ChosenPath() const { return chosenPath_; }
    // The entries in the order of the scan; the list shows them sorted by caption.
    const std::vector<std::unique_ptr<TProjectFile>>& Entries() const { return entries_; }
    // The entry of a list row (null for none).
    TProjectFile* EntryOfRow(int row) const;
    // "name  [date]"
    static QString Caption(const TProjectFile& entry);
    // Reads the entry's thumbnail when it has none yet (what drawing it does).
    const QImage& EnsureThumbnail(TProjectFile& entry);

    void ListBox1Click();
    void ListBox1DblClick();
    void Button3Click();

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Anuluj"
    QPushButton* Button2 = nullptr;  // "OK"
    QPushButton* Button3 = nullptr;  // "Usuń"

private:
    std::vector<std::unique_ptr<TProjectFile>> entries_;
    std::filesystem::path chosenPath_;
    TObjectsManager* document_ = nullptr;
};

// The gallery made at start-up (creation 26; null when none).
extern TProjectsGalleryForm1* ProjectsGalleryForm1;
