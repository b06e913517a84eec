#pragma once
// The help card of the 3D view: how the mouse and the keys work the camera,
// select objects and lay tiles. Texts from the translation table; the bold
// labels are headings. No command of the main window shows it.

#include <QDialog>

class QLabel;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    static constexpr QSize kClientSize{279, 490};

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
    QLabel *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    QLabel *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr;
    QLabel* Label21 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's help card (creation 22; null when none).
extern TForm6* Form6;
