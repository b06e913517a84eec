// The room start window's controls and pictures: a top strip, the header,
// and three cards for the three steps, with the two buttons that end it.
#include "tools/forms/WallsEditor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/RoomBuilder.h"
#include "tools/forms/LengthSpinBox.h"
#include "tools/forms/WallsEditorPictures.h"

namespace tessavo::tools {

namespace {

// The role is a dynamic property, for style rules to select on. It is set only when one is given,
// so a label without a role has no such property at all.
QLabel* Label(const QString& text, QWidget* parent, const char* role = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (role)
        l->setProperty("role", QString::fromLatin1(role));
    return l;
}

// The picture is drawn at the parent's pixel ratio, while the label's size is in logical pixels:
// at a ratio of 2, a 50 by 50 marker gets a 100 by 100 pixel picture and still takes up 50 by 50.
// If the resource can't be drawn, the label stays empty but keeps its place in the layout.
QLabel* PictureLabel(const QString& resource, QSize size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(RenderPicture(resource, size, parent->devicePixelRatioF())));
    l->setFixedSize(size);
    return l;
}

tessavo::ui::PictureButton* IconButton(const QString& name, QWidget* parent)
{
    auto* b = new tessavo::ui::PictureButton(parent);
    b->setIconName(name);
    b->setPictureSize(QSize(32, 32));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Draws the same SVG twice, the hover picture with one colour text replaced. The replacement
// matches the exact text, so an arrow file that wrote this colour in lower case would look the
// same in both states.
tessavo::ui::PictureButton* ArrowButton(const QString& resource, QWidget* parent)
{
    auto* b = new tessavo::ui::PictureButton(parent);
    const qreal dpr = parent->devicePixelRatioF();
    const QSize size(32, 32);
    QImage normal = RenderPicture(resource, size, dpr);
    QImage hover = RenderPicture(resource, size, dpr, {{"#2E3A46", "#E97714"}});
    b->setPictureSize(size);
    b->setPictures(QPixmap::fromImage(normal), QPixmap::fromImage(hover));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QFrame* Card(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setProperty("role", QStringLiteral("panel"));
    return card;
}

// A step's marker and title in one row.
QHBoxLayout* StepHeader(QLabel*& marker, QLabel*& title, int step, int textNumber, QWidget* card)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The marker and title are references to the window's fields, so this call is what fills
    // Image10 and Text1 for step 1, and likewise the pairs for steps 2 and 3.
    marker = PictureLabel(QStringLiteral(":/tools/step-%1.svg").arg(step), QSize(50, 50), card);
    title = Label(_TLUM.GetText(textNumber), card, "heading");
    QFont f = title->font();
    f.setPointSize(13);
    f.setBold(true);
    title->setFont(f);
    title->setWordWrap(true);
    row->addWidget(marker, 0, Qt::AlignVCenter);
    row->addWidget(title, 1, Qt::AlignVCenter);
    return row;
}

// Letters a to z only: the plain upper-case conversion some captions use.
QString AsciiUpper(QString s)
{
    // The string is a copy, so the caller's text stays as it is. Letters outside a to z keep their
    // case: "zażółć" becomes "ZAżółć", where toUpper would change them all.
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

}  // namespace

// Creates the controls, stores them in the public fields and nests them in layouts. Every control
// gets a Qt parent, so the window destroys them with itself. It must run once per window, since a
// widget accepts only one top layout. No button is connected to its handler here; the logo's event
// filter is the only hook installed.
void TWallsEditor1::BuildForm()
{
    setWindowTitle(_TLUM.GetText(1));
    setProperty("role", QStringLiteral("startwindow"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tessavo::ui::kWindow);
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    // Without margins the top strip reaches the window's edges. The strip is added with no stretch
    // and the centre row with 1, so extra height goes to the content.
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // ---- the top strip: logo, tag line, minimise and close ----
    Layout11 = new QWidget(this);
    Layout11->setObjectName("Layout11");
    Layout11->setProperty("role", QStringLiteral("toolbar"));
    Layout11->setAttribute(Qt::WA_StyledBackground);
    auto* top = new QHBoxLayout(Layout11);
    top->setContentsMargins(16, 6, 10, 6);
    top->setSpacing(10);
    Image11 = new QLabel(Layout11);
    Image11->setObjectName("Image11");
    Image11->setPixmap(tessavo::ui::LoadIcon("logo").pixmap(QSize(30, 30)));
    Image11->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the logo's events in its own
    // eventFilter.
    Image11->installEventFilter(this);
    Text3 = Label(_TLUM.GetText(308), Layout11, "muted");
    Image17 = IconButton("minimise", Layout11);
    Image17->setObjectName("Image17");
    Image24 = IconButton("close", Layout11);
    Image24->setObjectName("Image24");
    // Both buttons start hidden and take no room in the strip until the code that opens the window
    // shows them.
    Image17->hide();
    Image24->hide();
    top->addWidget(Image11);
    top->addWidget(Text3);
    top->addStretch(1);
    top->addWidget(Image17);
    top->addWidget(Image24);
    root->addWidget(Layout11);

    // ---- the content column ----
    auto* column = new QWidget(this);
    // The column grows up to 1260 pixels and the equal stretches beside it share the rest: in a
    // window 1920 wide, 330 are left on each side. In a narrower window the factor of 100 gives
    // the column nearly all the width.
    column->setMaximumWidth(1260);
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(24, 10, 24, 14);
    content->setSpacing(12);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    root->addLayout(centre, 1);

    TextHeader = Label(_TLUM.GetText(309), column, "heading");
    TextHeader->setObjectName("TextHeader");
    QFont hf = TextHeader->font();
    hf.setPointSize(20);
    hf.setBold(true);
    TextHeader->setFont(hf);
    TextHeader->setAlignment(Qt::AlignHCenter);
    // The header and the steps stand together in the middle of the height
    // left; the buttons keep to the bottom.
    content->addStretch(1);
    content->addWidget(TextHeader);

    // ---- step 1: the shape strip ----
    QFrame* step1 = Card(column);
    auto* s1 = new QVBoxLayout(step1);
    s1->setContentsMargins(16, 10, 16, 12);
    s1->setSpacing(6);
    s1->addLayout(StepHeader(Image10, Text1, 1, 310, step1));
    auto* strip = new QHBoxLayout;
    strip->setSpacing(6);
    Image22 = ArrowButton(":/tools/arrow-left.svg", step1);
    Image23 = ArrowButton(":/tools/arrow-right.svg", step1);
    // The strip's arrows start hidden, and the list is then centred alone between the two
    // stretches.
    Image22->hide();
    Image23->hide();
    HorzImageListBox2 = new tessavo::ui::ImageListBox(step1);
    HorzImageListBox2->setObjectName("HorzImageListBox2");
    // One column per shape keeps all the shapes in a single row.
    HorzImageListBox2->setColumns(kRoomShapeCount);
    HorzImageListBox2->setItemHeight(98 + 8);
    HorzImageListBox2->setItemPadding(2, 2);
    HorzImageListBox2->setCaptionsShown(false);
    HorzImageListBox2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is sized to hold the whole row: with eight shapes, 8 * (118 + 6) + 4 = 996 pixels
    // wide and 98 + 12 = 110 high. The 118 by 98 is the size ShapePicture draws, so a change there
    // has to be made here and in the item height too.
    HorzImageListBox2->setFixedSize(kRoomShapeCount * (118 + 6) + 4, 98 + 12);
    HorzImageListBox2->setCursor(Qt::PointingHandCursor);
    HorzImageListBox2->setToolTip(_TLUM.GetText(5));
    strip->addStretch(1);
    strip->addWidget(Image22);
    strip->addWidget(HorzImageListBox2);
    strip->addWidget(Image23);
    strip->addStretch(1);
    s1->addLayout(strip);
    content->addWidget(step1);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(12);

    // ---- step 2: lengths, height and the plan preview ----
    QFrame* step2 = Card(column);
    auto* s2 = new QVBoxLayout(step2);
    s2->setContentsMargins(16, 10, 16, 12);
    s2->setSpacing(8);
    s2->addLayout(StepHeader(Image8, Text6, 2, 307, step2));
    auto* body2 = new QHBoxLayout;
    body2->setSpacing(18);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    static const char* const kLetterPictures[5] = {"a", "b", "c", "d", "e"};
    // Starting lengths A to E in centimetres, the unit the boxes show.
    static const int kDefaults[5] = {450, 450, 450, 200, 200};
    // The two tables above and the window's three arrays hold five entries each, so
    // kRoomLengthCount must not exceed five. The object names follow the index: k = 2 gives
    // Image14, SpinBox3 and Text9.
    for (int k = 0; k < kRoomLengthCount; ++k) {
        LengthPictures[k] = PictureLabel(QStringLiteral(":/tools/length-%1.svg").arg(kLetterPictures[k]),
                                         QSize(24, 24), step2);
        LengthPictures[k]->setObjectName(QStringLiteral("Image%1").arg(12 + k));
        LengthBoxes[k] = new LengthSpinBox(step2);
        LengthBoxes[k]->setObjectName(QStringLiteral("SpinBox%1").arg(k + 1));
        // The room limits are in millimetres and the boxes in centimetres, hence the division: a
        // limit of 4500 would be 450 here. One step of the box is 10 cm.
        LengthBoxes[k]->setSpinRange(kMinRoomLength / 10, kMaxRoomLength / 10, 10);
        // The box has only just been made and has no change handler of the window yet, so putting
        // in the default doesn't rebuild the room.
        LengthBoxes[k]->setText(QString::number(kDefaults[k]));
        LengthBoxes[k]->setFixedWidth(96);
        LengthBoxes[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LengthUnits[k] = Label(QStringLiteral("cm"), step2, "muted");
        LengthUnits[k]->setObjectName(QStringLiteral("Text%1").arg(7 + k));
        grid->addWidget(LengthPictures[k], k, 0);
        grid->addWidget(LengthBoxes[k], k, 1);
        grid->addWidget(LengthUnits[k], k, 2);
    }
    auto* heightRow = new QHBoxLayout;
    heightRow->setSpacing(8);
    Image28 = PictureLabel(QStringLiteral(":/tools/wall-height.svg"), QSize(24, 24), step2);
    Text18 = Label(_TLUM.GetText(332), step2);
    Text18->setToolTip(_TLUM.GetText(332));
    SpinBox6 = new tessavo::ui::SpinBox(step2);
    SpinBox6->setObjectName("SpinBox6");
    // The range goes in before the value, so that 260 is judged against 200 to 320 and not against
    // whatever range the control starts with.
    SpinBox6->setRange(200, 320);
    SpinBox6->setSingleStep(10);
    SpinBox6->setValue(260);
    SpinBox6->setFixedWidth(80);
    SpinBox6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text17 = Label(QStringLiteral("cm"), step2, "muted");
    heightRow->addWidget(Image28);
    heightRow->addWidget(Text18);
    heightRow->addWidget(SpinBox6);
    heightRow->addWidget(Text17);
    heightRow->addStretch(1);
    auto* lengths = new QVBoxLayout;
    lengths->setSpacing(10);
    lengths->addLayout(grid);
    lengths->addLayout(heightRow);
    lengths->addStretch(1);
    body2->addLayout(lengths);

    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(4);
    Rectangle1 = new QFrame(step2);
    Rectangle1->setObjectName("Rectangle1");
    Rectangle1->setProperty("role", QStringLiteral("panel"));
    auto* frame = new QVBoxLayout(Rectangle1);
    frame->setContentsMargins(3, 3, 3, 3);
    Image5 = new QLabel(Rectangle1);
    Image5->setObjectName("Image5");
    // The fixed size keeps the card from changing shape with the preview picture, and it is the
    // size that kPreviewSize promises to the drawing code.
    Image5->setFixedSize(kPreviewSize, kPreviewSize);
    frame->addWidget(Image5);
    CrossingNote = Label(QString(), step2);
    CrossingNote->setObjectName("CrossingNote");
    CrossingNote->setWordWrap(true);
    // With a fixed width of 172 + 8 = 180 pixels, a long note wraps and grows downwards instead of
    // widening the card. It stays hidden, and takes no room, until there is something to say.
    CrossingNote->setFixedWidth(kPreviewSize + 8);
    QPalette notePalette = CrossingNote->palette();
    // A label draws its text in the palette's WindowText colour, so this changes the note's text
    // and not its background.
    notePalette.setColor(QPalette::WindowText, tessavo::ui::kAccent);
    CrossingNote->setPalette(notePalette);
    CrossingNote->hide();
    previewColumn->addWidget(Rectangle1, 0, Qt::AlignTop);
    previewColumn->addWidget(CrossingNote);
    previewColumn->addStretch(1);
    body2->addLayout(previewColumn);
    s2->addLayout(body2, 1);
    // Step 2 keeps the width it needs and step 3 takes what is left, because only the latter has a
    // stretch factor.
    steps->addWidget(step2, 0);

    // ---- step 3: the colour-scheme carousel ----
    QFrame* step3 = Card(column);
    auto* s3 = new QVBoxLayout(step3);
    s3->setContentsMargins(16, 10, 16, 12);
    s3->setSpacing(8);
    s3->addLayout(StepHeader(Image9, Text2, 3, 306, step3));
    auto* body3 = new QHBoxLayout;
    body3->setSpacing(6);
    Image26 = ArrowButton(":/tools/arrow-left.svg", step3);
    Image26->setObjectName("Image26");
    Image27 = ArrowButton(":/tools/arrow-right.svg", step3);
    Image27->setObjectName("Image27");
    Panel2 = new QWidget(step3);
    Panel2->setObjectName("Panel2");
    // The panel has a fixed size and its own background colour, which shows for as long as nothing
    // covers it.
    Panel2->setFixedSize(624, 190);
    Panel2->setAutoFillBackground(true);
    QPalette carouselPalette = Panel2->palette();
    carouselPalette.setColor(QPalette::Window, tessavo::ui::kInk);
    Panel2->setPalette(carouselPalette);
    // The layout is left empty here and no field keeps it; it can be reached as Panel2->layout().
    // With zero margins, a widget added to it fills the whole 624 by 190 panel.
    auto* host = new QVBoxLayout(Panel2);
    host->setContentsMargins(0, 0, 0, 0);
    body3->addStretch(1);
    body3->addWidget(Image26);
    body3->addWidget(Panel2);
    body3->addWidget(Image27);
    body3->addStretch(1);
    s3->addLayout(body3, 1);
    s3->addStretch(1);
    steps->addWidget(step3, 1);
    content->addLayout(steps);
    content->addStretch(1);

    // ---- the two ways on ----
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The version is read once, while the form is built, so the application has to set it before
    // this window is made.
    Text16 = Label(QStringLiteral("Build version: ") + QCoreApplication::applicationVersion(), column, "muted");
    Text16->setObjectName("Text16");
    SearchProject = new QPushButton(column);
    SearchProject->setObjectName("SearchProject");
    // Two captions joined by a middle dot. The first is converted with the full Unicode rules, the
    // second only in the letters a to z, so an accented letter may stay small in the second half.
    SearchProject->setText(_TLUM.GetText(298).toUpper() + QStringLiteral("  \u00B7  ") + AsciiUpper(_TLUM.GetText(311)));
    SearchProject->setIcon(tessavo::ui::LoadIcon("open"));
    SearchProject->setIconSize(QSize(22, 22));
    SearchProject->setToolTip(_TLUM.GetText(214));
    SearchProject->setMinimumHeight(44);
    SearchProject->setCursor(Qt::PointingHandCursor);
    Image18 = new QPushButton(column);
    Image18->setObjectName("Image18");
    Image18->setProperty("role", QStringLiteral("primary"));
    Image18->setText(AsciiUpper(_TLUM.GetText(312)));
    // The icon is drawn in white at the window's pixel ratio instead of being loaded in its usual
    // colours like the one on the other button.
    Image18->setIcon(QIcon(QPixmap::fromImage(
        tessavo::ui::RenderIcon("continue", QSize(22, 22), devicePixelRatioF(), Qt::white))));
    Image18->setIconSize(QSize(22, 22));
    // A button puts its icon before the text in reading direction, so right-to-left layout moves
    // the icon to the right of the caption.
    Image18->setLayoutDirection(Qt::RightToLeft);
    Image18->setMinimumHeight(44);
    Image18->setMinimumWidth(240);
    Image18->setCursor(Qt::PointingHandCursor);
    QFont bf = Image18->font();
    bf.setPointSize(12);
    bf.setBold(true);
    Image18->setFont(bf);
    buttons->addWidget(Text16, 0, Qt::AlignBottom);
    // The stretch keeps the version at the left edge and pushes both buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(SearchProject);
    buttons->addWidget(Image18);
    content->addLayout(buttons);
}

}  // namespace tessavo::tools
