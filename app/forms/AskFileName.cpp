#include "app/forms/AskFileName.h"

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAskFileName* AskFileName = nullptr;

TAskFileName::TAskFileName(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("AskFileName"));
    setClientSize({395, 135});
    Image1 = titleBar()->closeButton();

    Text1 = new QLabel(_TLUM.GetText(291), body());
    Text1->setObjectName(QStringLiteral("Text1"));
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    NewFileName = new QLineEdit(body());
    NewFileName->setObjectName(QStringLiteral("NewFileName"));
    NewFileName->setMaxLength(kMaxLength);
    NewFileName->setFixedWidth(220);
    NewFileName->installEventFilter(this);
    AcceptButton = new QPushButton(_TLUM.GetText(292), body());
    AcceptButton->setObjectName(QStringLiteral("AcceptButton"));
    AcceptButton->setProperty("role", QStringLiteral("primary"));
    AcceptButton->setAutoDefault(false);
    CancelButton = new QPushButton(_TLUM.GetText(7), body());
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    for (QPushButton* b : {AcceptButton, CancelButton}) b->setMinimumWidth(80);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(Text1);
    row->addWidget(NewFileName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(16, 14, 16, 12);
    column->addLayout(row);
    column->addStretch(1);
    column->addLayout(buttons);

    connect(AcceptButton, &QPushButton::clicked, this, &TAskFileName::onAcceptNameClick);
    connect(CancelButton, &QPushButton::clicked, this, &TAskFileName::onDialogClose);
    // The close mark and Esc.
    connect(this, &ToolDialog::closeMarkClicked, this, [this] { Cancelled = true; });
}

QString TAskFileName::FilteredFileName(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '-' ||
            u == ' ')
            kept.append(c);
    }
    return kept;
}

void TAskFileName::FilterFileName() {
    const QString text = NewFileName->text();
    const QString kept = FilteredFileName(text);
    if (kept != text) NewFileName->setText(kept);
}

void TAskFileName::onDialogActivate() { NewFileName->setFocus(); }

void TAskFileName::onAcceptNameClick() {
    FilterFileName();
    accept();
}

void TAskFileName::onNewFileNameKeyDown(int key) {
    FilterFileName();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) onAcceptNameClick();
}

void TAskFileName::onDialogClose() {
    Cancelled = true;
    reject();
}

void TAskFileName::showEvent(QShowEvent* event) {
    centreOnScreen();
    ToolDialog::showEvent(event);
    onDialogActivate();
}

bool TAskFileName::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NewFileName && event->type() == QEvent::KeyRelease) {
        onNewFileNameKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    // Enter is taken on its release (above), not by the dialog's default button.
    if (watched == NewFileName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return ToolDialog::eventFilter(watched, event);
}
