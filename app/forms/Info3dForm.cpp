/*
 * Builds a fixed-width card of help texts from the translation table and centres it over its
 * parent on each show. The constructor does all the layout: a heading, a two-column grid of keys
 * and explanations, then a second heading with wrapped text. The texts are read only at
 * construction, so a later change in the table does not reach an existing card.
 */
#include "app/forms/Info3dForm.h"

#include "resources/Tlumaczenie.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TForm6* Form6 = nullptr;

namespace {

enum class Kind { Heading, Key, Text };

// Plain text keeps any markup characters in a translation visible as typed. Headings and keys are
// bold, and headings are also a tenth larger, so 10 pt becomes 11 pt.
QLabel* make(QWidget* parent, const char* name, const QString& text, Kind kind) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    if (kind != Kind::Text) {
        QFont f = l->font();
        f.setBold(true);
        if (kind == Kind::Heading) f.setPointSizeF(f.pointSizeF() * 1.1);
        l->setFont(f);
    }
    if (kind == Kind::Heading) l->setStyleSheet(QStringLiteral("color: #E97714;"));
    return l;
}

}  // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(_TLUM.GetText(41));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#Form6 { background: white; }"));
    auto T = [](int n) { return _TLUM.GetText(n); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    Label1 = make(this, "Label1", T(59), Kind::Heading);
    column->addWidget(Label1);

    // Key (bold) and what it does, one row each.
    auto* camera = new QGridLayout;
    camera->setHorizontalSpacing(8);
    camera->setVerticalSpacing(4);
    int row = 0;
    // Fills two label fields through references and puts them in the next grid row. The shared row
    // counter makes the order of the calls below the order on screen, whatever the label numbers
    // are.
    auto pair = [&](QLabel*& key, const char* keyName, const QString& keyText, QLabel*& what, const char* whatName,
                    const QString& whatText) {
        key = make(this, keyName, keyText, Kind::Key);
        what = make(this, whatName, whatText, Kind::Text);
        what->setWordWrap(true);
        camera->addWidget(key, row, 0, Qt::AlignTop);
        camera->addWidget(what, row, 1, Qt::AlignTop);
        ++row;
    };
    pair(Label2, "Label2", T(60), Label3, "Label3", T(61));
    pair(Label4, "Label4", T(65), Label5, "Label5", T(66));
    pair(Label6, "Label6", T(67), Label7, "Label7", T(68));
    pair(Label20, "Label20", T(187), Label21, "Label21", T(188));
    pair(Label12, "Label12", T(62), Label13, "Label13", T(63));
    pair(Label14, "Label14", QStringLiteral("ESC:"), Label15, "Label15", T(64));
    pair(Label16, "Label16", QStringLiteral("F4:"), Label19, "Label19", T(72));
    pair(Label8, "Label8", QStringLiteral("F5 / F6:"), Label9, "Label9", T(69));
    pair(Label17, "Label17", T(148), Label18, "Label18", T(149));
    // The explanations take all the spare width, so the key column stays as narrow as its widest
    // key.
    camera->setColumnStretch(1, 1);
    column->addLayout(camera);

    Label10 = make(this, "Label10", T(133), Kind::Heading);
    column->addWidget(Label10);
    Label11 = make(this, "Label11", T(134) + QStringLiteral("\r\n\r\n") + T(135), Kind::Text);
    Label11->setWordWrap(true);
    column->addWidget(Label11);
    column->addStretch(1);

    // The design's size, grown by what the wrapped texts need.
    setFixedWidth(kClientSize.width());
    setMinimumHeight(kClientSize.height());
    // Comes after the width is fixed, because the height of wrapped text depends on it.
    adjustSize();
}

void TForm6::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on its owner.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        // The offset is half the card's own size: with the owner's centre at (800, 500) and a card
        // of 279 by 490, rect().center() is (139, 244) and the card goes to (661, 256).
        move(area.center() - rect().center());
    }
}
