#pragma once
// The tile details window: producer, collection, name, kind, unit, net
// price, width, height and the picture of one catalogue tile. The cost
// report opens it for the tile chosen in its list:
//
//     TTilePropertiesForm1 form;
//     form.SetTile(tile);         // texts at once; the picture when it is there
//     form.exec();
//
// A picture missing from the cache is fetched on a worker and shown when it
// arrives; the window never waits for it. The tile is not owned.

#include "platform/ui/ToolDialog.h"

#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TTile;

namespace tessavo::app {
class TilePictureWorkers;
}

class TTilePropertiesForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TTilePropertiesForm1(QWidget* parent = nullptr);
    ~TTilePropertiesForm1() override;

    // Fills the texts and the picture; null shows the captions alone and
    // leaves the picture as it is.
    void SetTile(TTile* tile);
    TTile* Tile() const { return tile_; }
    // True while the picture is still being fetched.
    bool PicturePending() const { return pictureJob_ >= 0; }

    // Text 190 for kind 1, 191 for 2, 192 for 3, 193 for any other.
    static QString ListKindName(int kind);
    // Text 112 ("pcs") for a tile sold by the piece, "m2" by area.
    static QString ListUnitName(int countingMethod);

    void Label9Click();
    void Label9MouseEnter();
    void Label9MouseLeave();

    QFrame* Panel1 = nullptr;  // button bar
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // "Preview"
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;  // producer
    QLabel* Label2 = nullptr;  // collection
    QLabel* Label3 = nullptr;  // name
    QLabel* Label5 = nullptr;  // kind
    QLabel* Label6 = nullptr;  // unit
    QLabel* Label7 = nullptr;  // price
    QLabel* Label4 = nullptr;  // width
    QLabel* Label8 = nullptr;  // height
    QLabel* Label9 = nullptr;  // shop link (hidden)
    QPushButton* Button1 = nullptr;  // Close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPicture(const QImage& picture);
    void CancelPicture();

    TTile* tile_ = nullptr;
    int pictureJob_ = -1;
    tessavo::app::TilePictureWorkers* pictureHolder_ = nullptr;
    // Used when the main window's holder is not there (a window on its own).
    std::unique_ptr<tessavo::app::TilePictureWorkers> ownWorkers_;
};

// The last tile details window made (null when none lives).
extern TTilePropertiesForm1* TilePropertiesForm1;
