#include "app/forms/ProjectsGalleryForm.h"

#include "app/commands/Projects.h"
#include "document/CommandServices.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <system_error>

TProjectsGalleryForm1* ProjectsGalleryForm1 = nullptr;

namespace fs = std::filesystem;

namespace {

constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kGalleryTitleText = 370;  // "Projects gallery"

// Draws an entry: the thumbnail at the left (read the first time it is
// drawn), the caption beside it, a line along the top and the bottom.
class GalleryItemDelegate : public QStyledItemDelegate {
public:
    explicit GalleryItemDelegate(TProjectsGalleryForm1& form) : QStyledItemDelegate(&form), form_(form) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), TProjectsGalleryForm1::kItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        TProjectFile* entry = form_.EntryOfRow(index.row());
        int textLeft = option.rect.left() + 10;
        if (entry) {
            const QImage& thumbnail = form_.EnsureThumbnail(*entry);
            painter->drawImage(option.rect.topLeft(), thumbnail);
            textLeft += thumbnail.width();
        }
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(option.font);
        const QRect text(textLeft, option.rect.top(), option.rect.right() - textLeft, option.rect.height());
        painter->setClipRect(option.rect);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->setPen(tessavo::ui::kLine);
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    TProjectsGalleryForm1& form_;
};

// A project without a picture: an empty square, framed so that it reads as one.
QImage EmptySquare() {
    const int side = TProjectsGalleryForm1::kItemHeight;
    QImage square(side, side, QImage::Format_RGB32);
    square.fill(tessavo::ui::kWindow);
    QPainter p(&square);
    p.setPen(tessavo::ui::kLine);
    p.drawRect(0, 0, side - 1, side - 1);
    return square;
}

}  // namespace

TProjectsGalleryForm1::TProjectsGalleryForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("ProjectsGalleryForm1"));
    setTitle(_TLUM.GetText(kGalleryTitleText));
    setClientSize({402, 350 + titleBar()->sizeHint().height()});
    titleBar()->setCloseVisible(false);  // closed by its buttons only

    ListBox1 = new QListWidget(body());
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSortingEnabled(true);
    ListBox1->setItemDelegate(new GalleryItemDelegate(*this));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    ListBox1->setFont(font);

    Button1 = new QPushButton(_TLUM.GetText(7), body());
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(_TLUM.GetText(6), body());
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setProperty("role", QStringLiteral("primary"));
    Button3 = new QPushButton(_TLUM.GetText(155), body());
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    Button2->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 8, 10, 10);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ListBox1, 1);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &TProjectsGalleryForm1::Button3Click);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

TProjectsGalleryForm1::~TProjectsGalleryForm1() {
    if (ProjectsGalleryForm1 == this) ProjectsGalleryForm1 = nullptr;
}

QString TProjectsGalleryForm1::Caption(const TProjectFile& entry) {
    return QFile::decodeName(entry.Path.stem().c_str()) + QStringLiteral("  [") +
           QLocale().toString(entry.Date, QLocale::ShortFormat) + QStringLiteral("]");
}

void TProjectsGalleryForm1::FillFromFolder(const fs::path& folder) {
    entries_.clear();
    ListBox1->clear();
    ScanFolder(folder);
    chosenPath_.clear();
    for (const auto& entry : entries_) {
        auto* item = new QListWidgetItem(Caption(*entry));
        item->setData(kEntryRole, QVariant::fromValue(static_cast<void*>(entry.get())));
        ListBox1->addItem(item);
    }
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TProjectsGalleryForm1::ScanFolder(const fs::path& folder, int depth) {
    if (depth > kMaxDepth) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    std::vector<fs::path> subfolders;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& found = *it;
        std::error_code typeError;
        // Links to folders are not followed: one back up the tree would never end.
        if (found.is_directory(typeError) && !found.is_symlink(typeError)) {
            subfolders.push_back(found.path());
            continue;
        }
        if (!tessavo::app::HasProjectExtension(found.path())) continue;
        auto entry = std::make_unique<TProjectFile>();
        entry->Path = found.path();
        const QFileInfo info(QFile::decodeName(found.path().c_str()));
        entry->Date = info.lastModified();
        entries_.push_back(std::move(entry));
    }
    for (const fs::path& sub : subfolders) ScanFolder(sub, depth + 1);
}

TProjectFile* TProjectsGalleryForm1::EntryOfRow(int row) const {
    QListWidgetItem* item = ListBox1->item(row);
    return item ? static_cast<TProjectFile*>(item->data(kEntryRole).value<void*>()) : nullptr;
}

const QImage& TProjectsGalleryForm1::EnsureThumbnail(TProjectFile& entry) {
    if (entry.Thumbnail) return *entry.Thumbnail;
    ++entry.ThumbnailReads;
    std::unique_ptr<QImage> picture;
    try {
        TFileStream file(entry.Path, TFileStream::Mode::OpenRead);
        picture = TCommandServices::ReadProjectThumbnail(&file);
    } catch (const std::exception&) {
        // Gone or unreadable since the scan: shown empty, not tried again.
        entry.Unreadable = true;
    }
    if (picture && !picture->isNull()) {
        // The view's picture is as large as the view: the row shows it in its height.
        entry.Thumbnail = std::make_unique<QImage>(
            picture->scaled(kItemHeight * 4, kItemHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        entry.Thumbnail = std::make_unique<QImage>(EmptySquare());
    }
    return *entry.Thumbnail;
}

void TProjectsGalleryForm1::ListBox1Click() {
    TProjectFile* entry = EntryOfRow(ListBox1->currentRow());
    chosenPath_ = entry ? entry->Path : fs::path();
}

void TProjectsGalleryForm1::ListBox1DblClick() {
    ListBox1Click();
    Button2->click();
}

void TProjectsGalleryForm1::Button3Click() {
    const int row = ListBox1->currentRow();
    TProjectFile* entry = EntryOfRow(row);
    chosenPath_ = entry ? entry->Path : fs::path();
    std::error_code ec;
    if (!entry || !fs::exists(chosenPath_, ec)) return;
    if (tessavo::ui::ShowMessageCaptioned(tessavo::ui::MessageStyle::Question,
                                          QStringLiteral("Czy chesz usunąć zaznaczony projekt ?"),
                                          QStringLiteral("UWAGA")) != tessavo::ui::MessageAnswer::Yes) {
        return;
    }
    if (!fs::remove(chosenPath_, ec) || ec) {
        tessavo::ui::ShowMessageCaptioned(tessavo::ui::MessageStyle::Error,
                                          QFile::decodeName(chosenPath_.c_str()) + QStringLiteral(":\n") +
                                              QString::fromStdString(ec.message()),
                                          QStringLiteral("UWAGA"));
        return;
    }
    delete ListBox1->takeItem(row);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->get() == entry) {
            entries_.erase(it);
            break;
        }
    }
    chosenPath_.clear();
}
