#include "app/forms/PriceEntryForm.h"

#include "platform/ui/GradientTitleBar.h"
#include "resources/Tlumaczenie.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TForm1* Form1 = nullptr;

TUpDown::TUpDown(int maximum, int step, QWidget* parent) : QWidget(parent), maximum_(maximum), step_(step) {
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QToolButton* b : {Up, Down}) {
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        column->addWidget(b);
    }
    connect(Up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(Down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void TUpDown::setValue(int value) {
    value = std::clamp(value, 0, maximum_);
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value_);
}

TForm1::TForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("Form1"));
    setTitle(_TLUM.GetText(15));
    setClientSize({209, 110 + titleBar()->sizeHint().height()});

    Label1 = new QLabel(_TLUM.GetText(15), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(153);
    Edit1->installEventFilter(this);
    // Pasted text keeps to digits as typed text does.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    UpDown1 = new TUpDown(kMaximum, kStep, this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    connect(UpDown1, &TUpDown::valueChanged, this, [this](int value) { Edit1->setText(QString::number(value)); });

    Button1 = new QPushButton(_TLUM.GetText(6), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setProperty("role", QStringLiteral("primary"));
    Button2 = new QPushButton(_TLUM.GetText(7), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) b->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(Edit1);
    row->addWidget(UpDown1);
    row->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    column->addWidget(Label1);
    column->addLayout(row);
    column->addStretch(1);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // OK is drawn as the default: Enter in the price is OK.
    setDefaultButton(Button1);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TForm1::Edit1KeyPress(QChar key) { return (key >= QChar('0') && key <= QChar('9')) || key == QChar('\b'); }

void TForm1::Button1Click() {
    Cancelled = false;
    accept();
}

void TForm1::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->window()->frameGeometry().center());
        move(frame.topLeft());
    }
    tessavo::ui::ToolDialog::showEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without a printable character (arrows, Delete, Tab, Esc) keep
        // their roles; typed characters other than digits go nowhere.
        if (!text.isEmpty() && text.front().isPrint() && !Edit1KeyPress(text.front())) return true;
    }
    return tessavo::ui::ToolDialog::eventFilter(watched, event);
}
