#pragma once
// The exit window: asks whether to close the program while the project has
// changes. Answer: 0 yes, 1 no, 3 closed with the close mark (or Esc) without
// answering, which the caller takes as no.
//
//     int answer = tessavo::ui::RunModalWindow(*GoodbyeForm, "TGoodbyeForm", 3,
//                                              [] { return GoodbyeForm->Answer; });

#include "platform/ui/ToolDialog.h"

class QLabel;

namespace tessavo::ui {
class PictureButton;
}

class TGoodbyeForm : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TGoodbyeForm(QWidget* parent = nullptr);

    enum Answer { Yes = 0, No = 1, Closed = 3 };
    int Answer = Closed;

    QWidget* Rectangle2 = nullptr;  // message area
    QLabel* Text1 = nullptr;        // the question
    QLabel* Image1 = nullptr;       // picture beside it
    tessavo::ui::PictureButton* Image2 = nullptr;  // close mark of the title bar
    tessavo::ui::PictureButton* Image3 = nullptr;  // yes
    tessavo::ui::PictureButton* Image4 = nullptr;  // no

    // The title bar's text (Text2).
    QString Text2() const;
    // Puts the texts on the window (texts 250, 249, 294, 295).
    void ApplyTexts();

    void Button1Click();
    void Button2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's exit window (creation 32; null when none).
extern TGoodbyeForm* GoodbyeForm;
