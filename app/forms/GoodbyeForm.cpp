/*
 * Lays out the exit question and records in Answer how it was left. Each showing first resets
 * Answer to Closed; the yes and no buttons then overwrite it before they end the dialog, so the
 * caller reads Answer once the window has closed. The texts are put on separately by ApplyTexts,
 * which can run again when the text table changes.
 */
#include "app/forms/GoodbyeForm.h"

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TGoodbyeForm* GoodbyeForm = nullptr;

namespace {

// Texts of the table end with a line break, which a label would show as an
// empty line.
QString withoutFinalBreak(QString text) {
    // With the breaks made alike, the loop needs to look for one character only: "Close?\r\n\r\n"
    // ends as "Close?". Breaks inside the text remain.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

}  // namespace

TGoodbyeForm::TGoodbyeForm(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("GoodbyeForm"));
    setClientSize({558, 205});
    // The title bar's own button, only pointed to here; the other pictures are made below.
    Image2 = titleBar()->closeButton();
    titleBar()->setObjectName(QStringLiteral("Rectangle3"));

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Rectangle2 = new QWidget(body());
    Rectangle2->setObjectName(QStringLiteral("MessageArea"));
    Rectangle2->setAttribute(Qt::WA_StyledBackground);
    auto* message = new QHBoxLayout(Rectangle2);
    message->setContentsMargins(24, 16, 24, 16);
    message->setSpacing(18);
    Image1 = new QLabel(Rectangle2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(tessavo::ui::RenderIcon(QStringLiteral("exit"), {48, 48}, devicePixelRatioF())));
    message->addWidget(Image1, 0, Qt::AlignVCenter);
    Text1 = new QLabel(Rectangle2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setWordWrap(true);
    QFont f = Text1->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    Text1->setFont(f);
    message->addWidget(Text1, 1, Qt::AlignVCenter);
    column->addWidget(Rectangle2, 1);

    auto* bar = new QWidget(body());
    bar->setObjectName(QStringLiteral("ButtonBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(16, 10, 16, 10);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Image3 = tessavo::ui::MakeDialogButton(bar, "Image3", {110, 34}, true);
    Image4 = tessavo::ui::MakeDialogButton(bar, "Image4", {110, 34}, false);
    buttons->addWidget(Image3);
    buttons->addWidget(Image4);
    column->addWidget(bar);

    connect(Image3, &QAbstractButton::clicked, this, &TGoodbyeForm::Button1Click);
    // Yes is drawn as the default: Enter answers it.
    setDefaultButton(Image3);
    connect(Image4, &QAbstractButton::clicked, this, &TGoodbyeForm::Button2Click);
    connect(this, &ToolDialog::closeMarkClicked, this, &TGoodbyeForm::FormClose);
    // Has to follow the creation of the label and both buttons, as it writes to them.
    ApplyTexts();
}

void TGoodbyeForm::ApplyTexts() {
    Text1->setText(withoutFinalBreak(_TLUM.GetText(250)));
    QString title = _TLUM.GetText(249);
    // A title has a single line, so every such break goes, not just the last.
    title.remove(QStringLiteral("\r\n"));
    setTitle(title);
    Image3->setText(_TLUM.GetText(294));
    Image4->setText(_TLUM.GetText(295));
}

QString TGoodbyeForm::Text2() const { return title(); }

void TGoodbyeForm::showEvent(QShowEvent* event) {
    // The same window can be shown many times; without the reset, leaving it by Esc would repeat
    // the answer given the time before.
    Answer = Closed;
    centreOnScreen();
    ToolDialog::showEvent(event);
}

void TGoodbyeForm::Button1Click() {
    // Set before accept(), so that whatever runs as the dialog finishes already finds the answer.
    Answer = Yes;
    accept();
}

void TGoodbyeForm::Button2Click() {
    // Here too the answer comes first. reject() is also the way of Esc in a QDialog, so No is told
    // apart by Answer.
    Answer = No;
    reject();
}

// Only records the answer; closing the window is not done here.
void TGoodbyeForm::FormClose() { Answer = Closed; }
