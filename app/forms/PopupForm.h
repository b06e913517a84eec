#pragma once
// The element popup: a small borderless card the 3D view opens at the mouse
// on a right click on the selected element. It shows the element's name,
// price and sizes, and buttons that turn, raise, lower and delete it (or, in
// the cupboard designer, flip it) and open its shop page. It never takes the
// keyboard focus, so the keys keep going to the 3D view.
//
//     popupForm->Show(ElementPopupData(*element, false));  // fills and shows
//     connect(popupForm->ImageDelete, &QAbstractButton::clicked, ...);
//     popupForm->OnKeyUp = [&](QKeyEvent* e) { ... };     // keys released over it

#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;

namespace tessavo::app {
struct TElementPopupData;
}

namespace tessavo::ui {
class PictureButton;
}

class TpopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TpopupForm(QWidget* parent = nullptr);

    static constexpr QSize kSize{424, 160};

    // Puts the data on the card (texts, which buttons show).
    void Fill(const tessavo::app::TElementPopupData& data);
    // The shop pictures' caption: the page's host ("" hides it).
    void SetShopHost(const QString& host);

    QWidget* Layout2 = nullptr;  // the card
    QLabel* TextName = nullptr;
    QLabel* TextCena = nullptr;
    QLabel* Text3 = nullptr;  // "Length"
    QLabel* Text4 = nullptr;  // "Width"
    QLabel* Text5 = nullptr;  // "Height"
    QLabel* TextDL = nullptr;
    QLabel* TextSZ = nullptr;
    QLabel* TextWY = nullptr;
    QLabel* Text9 = nullptr;  // the footer line
    QLabel* TextZobaczWSklepie = nullptr;  // never shown
    tessavo::ui::PictureButton* ImageRotateLeft = nullptr;
    tessavo::ui::PictureButton* ImageRotateRight = nullptr;
    tessavo::ui::PictureButton* ImageMoveUp = nullptr;
    tessavo::ui::PictureButton* ImageMoveDown = nullptr;
    tessavo::ui::PictureButton* ImageDelete = nullptr;
    tessavo::ui::PictureButton* Image1 = nullptr;  // shop link
    tessavo::ui::PictureButton* Image2 = nullptr;  // shop link
    tessavo::ui::PictureButton* Image3 = nullptr;  // flip (cupboard designer)

    // Keys released while the card has the keyboard (the window's key table).
    std::function<void(QKeyEvent*)> OnKeyUp;
    // The pointer entered (true) or left (false) the card or one of its buttons.
    std::function<void(bool inside)> OnPointerOver;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The program's element popup (creation 23; null when none).
extern TpopupForm* popupForm;
