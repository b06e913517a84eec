/*
 * Builds three independent windows, almost wholly in their constructors, and gives their buttons
 * fixed dialog results. The preview keeps the unscaled picture and fits it again at each resize.
 * In the keyboard, the character keys, space and backspace all rewrite the text of Edit1, which
 * stays there after the window closes with 1 for OK or 2 for Cancel. Captions are read from the
 * text table during construction and are not refreshed here afterwards.
 */
#include "app/forms/ConsoleForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/GradientTitleBar.h"
#include "resources/Tlumaczenie.h"

namespace {
constexpr int kKeyboardTitleText = 371;  // "Keyboard"
constexpr int kBackspaceText = 372;      // "Backspace"
}  // namespace

// The constructors do not fill these in; the code that creates the windows has to.
TConsoleForm* ConsoleForm = nullptr;
TBigPrevForm1* BigPrevForm1 = nullptr;
TKeyboardForm1* KeyboardForm1 = nullptr;

// ---- the console ------------------------------------------------------------------------

TConsoleForm::TConsoleForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConsoleForm"));
    setWindowTitle(QStringLiteral("ConsoleForm"));
    resize(132, 245);
    setWindowOpacity(0.0);  // fully transparent when shown
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Memo1);
}

// ---- the picture preview --------------------------------------------------------------------

TBigPrevForm1::TBigPrevForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent, Kind::Tool) {
    setObjectName(QStringLiteral("BigPrevForm1"));
    setTitle(_TLUM.GetText(113));
    // The size covers the title bar too, so its height is added to the 410 left for the picture
    // and the button.
    resize(359, 410 + titleBar()->sizeHint().height());
    // Without a screen the position is left to the window system. Otherwise the window is centred
    // in the area that task bars and the like leave free.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Panel2 = new QWidget(body());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAttribute(Qt::WA_StyledBackground);
    // The selector limits the white to the panel itself, so the label inside does not get the rule
    // as well.
    Panel2->setStyleSheet(QStringLiteral("#Panel2 { background: #FFFFFF; }"));
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // A label's minimum size otherwise follows its pixmap, so once a picture was scaled up the
    // window could not be made smaller again.
    Image1->setMinimumSize(1, 1);
    auto* picture = new QVBoxLayout(Panel2);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->addWidget(Image1);

    Panel1 = new QWidget(body());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Button1 = new QPushButton(_TLUM.GetText(6), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    // Without a frame of its own it is resized from its corner.
    buttons->addWidget(new QSizeGrip(Panel1), 0, Qt::AlignBottom | Qt::AlignRight);

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel2, 1);
    column->addWidget(Panel1);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
}

// The original is kept, so each resize scales from it and repeated resizing does not wear the
// picture down.
void TBigPrevForm1::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    ShowPicture();
}

void TBigPrevForm1::ShowPicture() {
    // An empty picture also removes the one shown before.
    if (picture_.isNull()) {
        Image1->clear();
        return;
    }
    // An 800 by 600 picture in a 400 by 400 label becomes 400 by 300, centred by the label's
    // alignment. Pictures smaller than the label are enlarged.
    Image1->setPixmap(picture_.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The constructor calls resize() before Image1 exists. That is harmless because Qt holds the
// resize event of a hidden window back until it is shown, and by then the label is there. The same
// event fits a picture that was set before the first show.
void TBigPrevForm1::resizeEvent(QResizeEvent* event) {
    tessavo::ui::ToolDialog::resizeEvent(event);
    ShowPicture();
}

// ---- the on-screen keyboard -------------------------------------------------------------------

TKeyboardForm1::TKeyboardForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("KeyboardForm1"));
    setTitle(_TLUM.GetText(kKeyboardTitleText));
    setClientSize({458, 262 + titleBar()->sizeHint().height()});
    titleBar()->setCloseVisible(false);  // closed by its buttons only

    EditPanel1 = new QWidget(body());
    EditPanel1->setObjectName(QStringLiteral("EditPanel1"));
    EditPanel1->setFixedHeight(41);
    Edit1 = new QLineEdit(EditPanel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Shown in upper case, as typed on the keys.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText sends the cursor to the end, so a letter typed in mid-text would carry the user
        // away from it; the place is noted and put back. textEdited comes only from the user's
        // edits, not from setText, so this handler does not call itself.
        const int at = Edit1->cursorPosition();
        Edit1->setText(text.toUpper());
        Edit1->setCursorPosition(at);
    });
    BackspaceButton1 = new QToolButton(EditPanel1);
    BackspaceButton1->setObjectName(QStringLiteral("BackspaceButton1"));
    BackspaceButton1->setText(QStringLiteral("<-"));
    BackspaceButton1->setToolTip(_TLUM.GetText(kBackspaceText));
    auto* editRow = new QHBoxLayout(EditPanel1);
    editRow->setContentsMargins(8, 6, 8, 6);
    editRow->addWidget(Edit1, 1);
    editRow->addWidget(BackspaceButton1);

    KeyPanel1 = new QWidget(body());
    KeyPanel1->setObjectName(QStringLiteral("KeyPanel1"));
    auto* grid = new QGridLayout(KeyPanel1);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setSpacing(3);
    // The last row has seven letters in columns 0 to 6, which leaves columns 7 to 9 for the space
    // key. Changing its length means moving that key.
    const QStringList rows = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"),
                              QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM")};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* key = new QToolButton(KeyPanel1);
            key->setText(rows[r].at(c));
            key->setObjectName(QStringLiteral("Key") + rows[r].at(c));
            key->setAutoRaise(true);
            key->setMinimumSize(36, 30);
            grid->addWidget(key, r, c);
            // Each connection holds its own copy of the key pointer, so one handler serves all 36
            // character keys and reads the caption of the one clicked.
            connect(key, &QToolButton::clicked, this, [this, key] { SpeedButton9Click(key); });
            keys_.push_back(key);
        }
    }
    SpaceButton1 = new QToolButton(KeyPanel1);
    SpaceButton1->setObjectName(QStringLiteral("SpaceButton1"));
    SpaceButton1->setText(QStringLiteral("SPACE"));
    SpaceButton1->setAutoRaise(true);
    SpaceButton1->setMinimumHeight(30);
    SpaceButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Row 3, from column 7, one row high and three columns wide.
    grid->addWidget(SpaceButton1, 3, 7, 1, 3);
    // Listed so that Key("SPACE") finds it, though its click has a handler of its own. The
    // backspace button is not listed, so Key("<-") gives null.
    keys_.push_back(SpaceButton1);
    connect(SpaceButton1, &QToolButton::clicked, this, &TKeyboardForm1::SpaceButton1Click);
    connect(BackspaceButton1, &QToolButton::clicked, this, &TKeyboardForm1::BackspaceButton1Click);

    ButtonPanel1 = new QWidget(body());
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    ButtonPanel1->setFixedHeight(41);
    OkButton1 = new QPushButton(_TLUM.GetText(6), ButtonPanel1);
    OkButton1->setObjectName(QStringLiteral("OkButton1"));
    OkButton1->setProperty("role", QStringLiteral("primary"));
    CancelButton1 = new QPushButton(_TLUM.GetText(7), ButtonPanel1);
    CancelButton1->setObjectName(QStringLiteral("CancelButton1"));
    auto* buttons = new QHBoxLayout(ButtonPanel1);
    buttons->setContentsMargins(8, 4, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(OkButton1);
    buttons->addWidget(CancelButton1);
    connect(OkButton1, &QPushButton::clicked, this, [this] { done(1); });
    // Cancel answers 2, not QDialog::Rejected, which is 0; a caller must compare with 2.
    connect(CancelButton1, &QPushButton::clicked, this, [this] { done(2); });

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(EditPanel1);
    column->addWidget(KeyPanel1, 1);
    column->addWidget(ButtonPanel1);
}

// Compares captions exactly, case included: "A" is found, "a" is not.
QToolButton* TKeyboardForm1::Key(const QString& caption) const {
    for (QToolButton* key : keys_)
        if (key->text() == caption) return key;
    return nullptr;
}

// The character goes to the end of the text, wherever the cursor stands. A null key or a longer
// caption such as "SPACE" changes nothing.
void TKeyboardForm1::SpeedButton9Click(QToolButton* key) {
    if (key && key->text().size() == 1) Edit1->setText(Edit1->text() + key->text());
}

void TKeyboardForm1::SpaceButton1Click() { Edit1->setText(Edit1->text() + QLatin1Char('_')); }

// Takes the last character off, not the one before the cursor: "AB_" becomes "AB". Empty text
// stays empty.
void TKeyboardForm1::BackspaceButton1Click() {
    QString text = Edit1->text();
    if (!text.isEmpty()) text.chop(1);
    Edit1->setText(text);
}
