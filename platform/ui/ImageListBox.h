#pragma once
// A list of pictures with captions laid out in a fixed number of columns:
// the tile list, the element thumbnails and the colours list of the main
// window. Every item carries a tag (an index into the owner's own vector).
//
//     auto* tiles = new tessavo::ui::ImageListBox(page);
//     tiles->setColumns(3);
//     tiles->setItemHeight(110);
//     tiles->setItemPadding(2, 10);                     // above and below
//     tiles->setDragMimeType("application/x-tessavo-tile");
//     tiles->addPicture(name, thumbnail, int(shown.size()));
//     ...
//     int tag = tiles->selectedTag();                  // -1 when none
//
// Pictures are fitted into the item keeping their proportions. A drag
// carries the dragged item's tag as decimal text under the MIME type given;
// without one the list does not start drags. A drag offers copying only, so
// the list keeps its items whatever the target does; dragStarting(tag) comes
// before it runs and dragEnded() after it, dropped or not. A drag gate may
// hold a drag back until the owner is ready for it (beginDrag). With one column an
// item shows its picture at the left and the caption beside it.

#include <QListWidget>

#include <functional>

namespace tessavo::ui {

class ImageListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ImageListBox(QWidget* parent = nullptr);

    void setColumns(int columns);
    int columns() const { return columns_; }
    void setItemHeight(int height);
    void setItemPadding(int top, int bottom);
    void setCaptionsShown(bool shown);

    // Appends an item and returns its row.
    int addPicture(const QString& caption, const QImage& picture, int tag,
                   Qt::Alignment captionAlignment = Qt::AlignHCenter, int fontPointSize = 10);
    // The tag of a row; -1 for a row that does not exist.
    int tagAt(int row) const;
    int selectedTag() const;
    QImage pictureAt(int row) const;

    void setDragMimeType(const QString& mimeType);
    // Asked with the entry's tag before a drag begins: false, and no drag
    // begins now (the owner may begin it later with beginDrag).
    void setDragGate(std::function<bool(int tag)> gate);
    // What the gate says for the tag (true without a gate): the step a drag
    // by the pointer takes first.
    bool dragMayBegin(int tag) const { return !dragGate_ || dragGate_(tag); }
    // Begins the drag of the entry with the tag (selecting it), as a drag by
    // the pointer would; the drag follows the pointer until the button is
    // let go. False when no entry has the tag.
    bool beginDrag(int tag);
    // A drag of this list is under way: Qt's drag loop runs, from the
    // dragStarting signal to the end of the dragEnded one.
    bool dragging() const { return dragging_; }

    // Item roles beyond Qt's own.
    enum Role { TagRole = Qt::UserRole + 1, PictureRole, CaptionAlignmentRole };

signals:
    void dragStarting(int tag);
    void dragEnded();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    void updateGrid();

    int columns_ = 1;
    int itemHeight_ = 110;
    int padTop_ = 2;
    int padBottom_ = 10;
    bool captionsShown_ = true;
    QString dragMimeType_;
    std::function<bool(int tag)> dragGate_;
    bool dragging_ = false;

    friend class ImageListDelegate;
};

}  // namespace tessavo::ui
