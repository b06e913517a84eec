#pragma once
// Three windows that exist from start-up to the end and that nothing of the
// program shows: a console with a read-only text box, a picture preview with
// an OK button, and an on-screen keyboard that types into a line of upper-case
// text (SPACE types "_").

#include <QDialog>

#include "platform/ui/ToolDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TConsoleForm : public QDialog {
    Q_OBJECT
public:
    explicit TConsoleForm(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
};

class TBigPrevForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TBigPrevForm1(QWidget* parent = nullptr);
    // The picture, scaled into the panel with its proportions, centred.
    void SetPicture(const QPixmap& picture);

    QWidget* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;  // OK, also Esc

    // Esc and the window's close answer as OK does.
    void reject() override { done(1); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPicture();
    QPixmap picture_;
};

class TKeyboardForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TKeyboardForm1(QWidget* parent = nullptr);

    // A key with a one-character caption: the caption goes on the text.
    void SpeedButton9Click(QToolButton* key);
    void SpaceButton1Click();
    void BackspaceButton1Click();

    // The key of a caption ("A", "1", "SPACE"); null for none.
    QToolButton* Key(const QString& caption) const;

    QWidget* EditPanel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* BackspaceButton1 = nullptr;
    QWidget* KeyPanel1 = nullptr;
    QToolButton* SpaceButton1 = nullptr;
    QWidget* ButtonPanel1 = nullptr;
    QPushButton* OkButton1 = nullptr;
    QPushButton* CancelButton1 = nullptr;  // also Esc

    // Esc and the window's close answer as Cancel does (2).
    void reject() override { done(2); }

private:
    QList<QToolButton*> keys_;
};

// The three windows made at start-up (creations 16, 28 and 30; null when none).
extern TConsoleForm* ConsoleForm;
extern TBigPrevForm1* BigPrevForm1;
extern TKeyboardForm1* KeyboardForm1;
