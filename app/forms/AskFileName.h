#pragma once
// The file-name question: a small window with one box for a name of at most
// 30 characters made of ASCII letters, digits, "_", "-" and spaces (every
// other character goes as it is typed). Accept or Enter takes the name; the
// close mark, Esc or Cancel set the cancelled flag.
//
//     TAskFileName ask(parent);
//     ask.NewFileName->setText(start);
//     ask.exec();
//     if (!ask.Cancelled) use(ask.NewFileName->text());

#include "platform/ui/ToolDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TAskFileName : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 30;

    explicit TAskFileName(QWidget* parent = nullptr);

    bool Cancelled = false;

    // Keeps the allowed characters of the box's text, in order.
    void FilterFileName();
    static QString FilteredFileName(const QString& text);

    void onDialogActivate();
    void onAcceptNameClick();
    // After every key released in the box; Enter accepts.
    void onNewFileNameKeyDown(int key);
    void onDialogClose();

    QLabel* Text1 = nullptr;
    QLineEdit* NewFileName = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QWidget* Image1 = nullptr;  // the close mark

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The file-name question made at start-up (creation 11; null when none).
extern TAskFileName* AskFileName;
