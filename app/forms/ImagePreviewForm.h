#pragma once
// A borderless window with one picture that closes when clicked. The element
// popup hides it; nothing of the program shows it.

#include <QDialog>

class QLabel;

class TImagePreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TImagePreviewForm(QWidget* parent = nullptr);

    // The picture, fitted into the window.
    void SetPicture(const QPixmap& picture);
    void FormClick() { close(); }
    void Image1Click() { close(); }

    QLabel* Image1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The preview made at start-up (creation 19; null when none).
extern TImagePreviewForm* ImagePreviewForm;
