#pragma once
// The element information card: a card placed at the mouse with a price,
// a green title, three sizes and delete and turn pictures. Nothing in the
// program fills or shows it; it exists as the program's other windows do.

#include <QWidget>

class QLabel;

namespace tessavo::ui {
class PictureButton;
}

class TInformationPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TInformationPopupForm(QWidget* parent = nullptr);

    static constexpr QSize kSize{292, 171};
    // Where the card sits relative to the mouse.
    static constexpr QPoint kMouseOffset{-243, -126};

    QWidget* Card = nullptr;
    QLabel* Price = nullptr;   // "0zł"
    QLabel* Title = nullptr;   // green
    QLabel* SizeX = nullptr;   // "0,0 m"
    QLabel* SizeY = nullptr;
    QLabel* SizeZ = nullptr;
    tessavo::ui::PictureButton* Delete = nullptr;
    tessavo::ui::PictureButton* Rotate = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The program's information card (creations 13 and 31; null when none).
extern TInformationPopupForm* InformationPopupForm;
