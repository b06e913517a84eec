#pragma once
// The element details card: a borderless card with an orange header (name,
// price, old price), the product's sizes, its description, a link to the
// larger picture, the producer's row and two link pictures. The program
// never fills or shows it; the commands hide it whenever it would be in the
// way, and its hiding clears the element list's selection.

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace tessavo::ui {
class PictureButton;
}

class TpopupForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TpopupForm2(QWidget* parent = nullptr);

    static constexpr QSize kSize{379, 219};

    QWidget* Header = nullptr;
    QLabel* Text1 = nullptr;  // name
    QLabel* Text2 = nullptr;  // "Cena:"
    QLabel* Text3 = nullptr;  // price
    QLabel* Text8 = nullptr;  // old price, struck out
    QLabel* Text4 = nullptr;  // "Wymiary produktu"
    QLabel* Text5 = nullptr;  // the sizes
    QPlainTextEdit* Memo1 = nullptr;  // description
    QLabel* Text6 = nullptr;  // "Powiększ"
    tessavo::ui::PictureButton* Image3 = nullptr;
    QLabel* TextProducent = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Text7 = nullptr;  // "48h"
    tessavo::ui::PictureButton* Image1 = nullptr;
    tessavo::ui::PictureButton* Image2 = nullptr;

    // Runs when the card is hidden.
    std::function<void()> OnHide;
    // A click on Text6 (Image3 is a button of its own).
    std::function<void()> OnText6Click;

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The program's details card (creation 24; null when none).
extern TpopupForm2* popupForm2;
