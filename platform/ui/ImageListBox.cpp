#include "platform/ui/ImageListBox.h"

#include "platform/ui/Style.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace tessavo::ui {

class ImageListDelegate : public QStyledItemDelegate {
public:
    explicit ImageListDelegate(ImageListBox* box) : QStyledItemDelegate(box), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return box_->gridSize().isValid() ? box_->gridSize() : QSize(box_->itemHeight_, box_->itemHeight_);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect cell = option.rect.adjusted(2, 1, -2, -1);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        if (selected || hovered) {
            p->setPen(selected ? QPen(kAccent, 1.5) : Qt::NoPen);
            p->setBrush(selected ? QColor(kAccentSoft) : QColor(kWindow));
            p->drawRoundedRect(QRectF(cell).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
        }

        const QString caption = index.data(Qt::DisplayRole).toString();
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        const QFontMetrics fm(font);
        const bool showCaption = box_->captionsShown_ && !caption.isEmpty();
        const bool oneColumn = box_->columns_ <= 1;

        QRect pictureArea;
        QRect captionArea;
        if (oneColumn) {
            const int side = cell.height() - box_->padTop_ - box_->padBottom_;
            pictureArea = QRect(cell.left() + 4, cell.top() + box_->padTop_, std::max(0, side),
                                std::max(0, side));
            captionArea = QRect(pictureArea.right() + 8, cell.top(), cell.right() - pictureArea.right() - 10,
                                cell.height());
        } else {
            const int captionHeight = showCaption ? fm.height() * 2 : 0;
            pictureArea = cell.adjusted(4, box_->padTop_ + 2, -4, -(box_->padBottom_ + captionHeight));
            captionArea = QRect(cell.left() + 3, pictureArea.bottom() + 3, cell.width() - 6, captionHeight);
        }

        const QImage picture = index.data(ImageListBox::PictureRole).value<QImage>();
        if (!picture.isNull() && pictureArea.width() > 0 && pictureArea.height() > 0) {
            const QSize fitted = picture.size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), fitted);
            target.moveCenter(pictureArea.center());
            p->drawImage(target, picture);
        }
        if (showCaption) {
            p->setFont(font);
            p->setPen(option.palette.color(option.state & QStyle::State_Enabled ? QPalette::Active
                                                                                : QPalette::Disabled,
                                           QPalette::Text));
            Qt::Alignment align = Qt::Alignment(index.data(ImageListBox::CaptionAlignmentRole).toInt());
            if (oneColumn) {
                align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            } else {
                align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            }
            const QString shown = oneColumn ? fm.elidedText(caption, Qt::ElideRight, captionArea.width())
                                            : caption;
            p->drawText(captionArea, int(align) | Qt::TextWordWrap, shown);
        }
        p->restore();
    }

private:
    ImageListBox* box_;
};

ImageListBox::ImageListBox(QWidget* parent) : QListWidget(parent) {
    setProperty("role", QStringLiteral("imagelist"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the columns keep their width when a list grows
    // past one screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setSpacing(0);
    setItemDelegate(new ImageListDelegate(this));
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    updateGrid();
}

void ImageListBox::setColumns(int columns) {
    columns_ = std::max(1, columns);
    updateGrid();
}

void ImageListBox::setItemHeight(int height) {
    itemHeight_ = std::max(8, height);
    updateGrid();
}

void ImageListBox::setItemPadding(int top, int bottom) {
    padTop_ = std::max(0, top);
    padBottom_ = std::max(0, bottom);
    viewport()->update();
}

void ImageListBox::setCaptionsShown(bool shown) {
    captionsShown_ = shown;
    viewport()->update();
}

int ImageListBox::addPicture(const QString& caption, const QImage& picture, int tag,
                             Qt::Alignment captionAlignment, int fontPointSize) {
    auto* item = new QListWidgetItem(caption);
    item->setData(TagRole, tag);
    item->setData(PictureRole, picture);
    item->setData(CaptionAlignmentRole, int(captionAlignment));
    QFont f = font();
    if (fontPointSize > 0) f.setPointSize(fontPointSize);
    item->setData(Qt::FontRole, f);
    item->setToolTip(caption);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!dragMimeType_.isEmpty()) flags |= Qt::ItemIsDragEnabled;
    item->setFlags(flags);
    addItem(item);
    return count() - 1;
}

int ImageListBox::tagAt(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(TagRole).toInt() : -1;
}

int ImageListBox::selectedTag() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(TagRole).toInt();
}

QImage ImageListBox::pictureAt(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(PictureRole).value<QImage>() : QImage();
}

void ImageListBox::setDragMimeType(const QString& mimeType) {
    dragMimeType_ = mimeType;
    const bool drags = !mimeType.isEmpty();
    setDragEnabled(drags);
    setDragDropMode(drags ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        it->setFlags(drags ? it->flags() | Qt::ItemIsDragEnabled : it->flags() & ~Qt::ItemIsDragEnabled);
    }
}

QStringList ImageListBox::mimeTypes() const {
    return dragMimeType_.isEmpty() ? QStringList() : QStringList{dragMimeType_};
}

QMimeData* ImageListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    if (dragMimeType_.isEmpty() || items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(dragMimeType_, QByteArray::number(items.first()->data(TagRole).toInt()));
    return data;
}

void ImageListBox::setDragGate(std::function<bool(int tag)> gate) { dragGate_ = std::move(gate); }

bool ImageListBox::beginDrag(int tag) {
    for (int row = 0; row < count(); ++row) {
        if (tagAt(row) != tag) continue;
        setCurrentRow(row);
        startDrag(Qt::CopyAction);
        return true;
    }
    return false;
}

void ImageListBox::startDrag(Qt::DropActions) {
    const QList<QListWidgetItem*> items = selectedItems();
    if (items.isEmpty() || dragMimeType_.isEmpty()) return;
    const int tag = items.first()->data(TagRole).toInt();
    if (!dragMayBegin(tag)) return;
    QMimeData* data = mimeData(items);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage picture = items.first()->data(PictureRole).value<QImage>();
    if (!picture.isNull()) {
        const qreal dpr = devicePixelRatioF();
        QPixmap shown = QPixmap::fromImage(
            picture.scaled(QSize(64, 64) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        shown.setDevicePixelRatio(dpr);
        drag->setPixmap(shown);
        drag->setHotSpot(QPoint(int(shown.width() / dpr / 2), int(shown.height() / dpr / 2)));
    }
    dragging_ = true;
    emit dragStarting(tag);
    // Copying only: a move would take the item out of the list.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    emit dragEnded();
    dragging_ = false;
}

void ImageListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    updateGrid();
}

void ImageListBox::updateGrid() {
    // The columns share the width beside the vertical scroll bar.
    const int available = viewport()->width();
    const int width = std::max(16, available / columns_);
    setGridSize(QSize(width, itemHeight_));
}

}  // namespace tessavo::ui
