/*
 * Edits the tile layout of a wall in three bands or of a floor: heights, tile angles, grout widths
 * and grout colours. Load fills the fields, the colour lists and the choice of panels; showing the
 * dialog runs FormShow, which copies the fields into the other controls. Angle and grout handlers
 * write to the fields at once, while heights reach them only on OK, and the colours live only in
 * the lists. Call Load before showing, and Store afterwards only if Cancelled is false, since
 * Cancel does not put edited fields back.
 */
#include "app/forms/KaflePropForm.h"

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

TKaflePropForm1* KaflePropForm1 = nullptr;

namespace {

using tessavo::app::kGroutColours;
using tessavo::ui::CheckBox;
using tessavo::ui::SpinBox;

QString T(int number) { return _TLUM.GetText(number); }

// Drops the fraction towards zero, so 12.9 gives 12. NaN and values beyond the range of int are
// dealt with first, because casting those to int is undefined in C++.
int TruncatedValue(double v) {
    if (std::isnan(v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// For example 0xFF8000 gives red 0, green 128 and blue 255. Bits above the lowest 24 are ignored.
QColor ColourOf(std::int32_t value) {
    // 0xBBGGRR: red in the low byte.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QIcon SwatchIcon(std::int32_t value) {
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(tessavo::ui::kLine.darker(120));
    painter.setBrush(ColourOf(value));
    // The 13-pixel square starts at 0.5, so its outline runs through pixel centres and stays
    // within the 14-pixel pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    return QIcon(p);
}

QGroupBox* Group(QWidget* parent, const char* name) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// One panel: a header and its group boxes one under another.
struct Panel {
    QFrame* frame;
    QLabel* header;
    QVBoxLayout* column;
};

// The role properties set here are what the style sheet in the constructor selects on; change them
// together. The label and the layout belong to the frame, so the returned pointers are valid only
// as long as the frame lives.
Panel MakePanel(QWidget* parent, const char* name, const char* headerName) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setProperty("role", QStringLiteral("layoutband"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(2);
    auto* header = new QLabel(frame);
    header->setObjectName(QString::fromLatin1(headerName));
    header->setProperty("role", QStringLiteral("heading"));
    column->addWidget(header);
    return {frame, header, column};
}

QFrame* Swatch(QWidget* parent, const char* name) {
    auto* s = new QFrame(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setFixedSize(22, 22);
    s->setAutoFillBackground(true);
    return s;
}

}  // namespace

// Builds the four panels from one table, then sets the texts, connects the handlers and fills the
// colour lists. The order matters: the table's loop assigns the member pointers that everything
// after it uses.
TKaflePropForm1::TKaflePropForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("KaflePropForm1"));
    // Group boxes as captions over their controls, the bands as light cards.
    setStyleSheet(QStringLiteral(
        "QFrame[role=\"layoutband\"] { background: #F7F8FA; border: 1px solid #E1E5E9; border-radius: 6px; }"
        "QFrame[role=\"layoutband\"] QLabel[role=\"heading\"] { color: #E97714; padding: 2px 0 4px 0; }"
        "QGroupBox { border: none; margin-top: 14px; padding: 0; background: transparent; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 0; top: 0; color: #6B7785; }"
        "QLabel#HeightsMessage { color: #C0392B; }"));
    Text1 = titleBar()->findChild<QLabel*>();

    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    outer->addLayout(column, 1);
    auto* bands = new QHBoxLayout;
    bands->setSpacing(6);
    column->addLayout(bands, 1);

    // Addresses of the member pointers for one panel, so that a single loop can create the
    // controls and store them in the right members. In names, 0 is the frame, 1 the header, 2 and
    // 3 the height group and box, 4 the rotation group, 5 to 7 the radio buttons, 8 to 10 the
    // grout group, box and check box, and 11 the colour group.
    struct BandControls {
        QFrame** frame;
        QLabel** header;
        QGroupBox** height;
        SpinBox** heightBox;
        QGroupBox** rotation;
        QRadioButton** radios[3];
        QGroupBox** grout;
        SpinBox** groutBox;
        CheckBox** noGrout;
        QGroupBox** colour;
        QComboBox** colourList;
        QFrame** swatch;
        const char* names[12];
    };
    // The first three rows are the wall's bottom, middle and top bands, the fourth is the floor.
    // The floor has no height, so its two height entries are null and their names empty.
    const BandControls controls[4] = {
        {&Rectangle2, &Text2, &GroupBox1, &SpinBox1, &GroupBox2, {&RadioButton1, &RadioButton2, &RadioButton3},
         &GroupBox3, &SpinBox4, &CheckBox1, &GroupBox6, &ComboBox2, &Rectangle7,
         {"Rectangle2", "Text2", "GroupBox1", "SpinBox1", "GroupBox2", "RadioButton1", "RadioButton2",
          "RadioButton3", "GroupBox3", "SpinBox4", "CheckBox1", "GroupBox6"}},
        {&Rectangle3, &Text3, &GroupBox4, &SpinBox2, &GroupBox5, {&RadioButton4, &RadioButton5, &RadioButton6},
         &GroupBox7, &SpinBox5, &CheckBox2, &GroupBox8, &ComboBox3, &Rectangle8,
         {"Rectangle3", "Text3", "GroupBox4", "SpinBox2", "GroupBox5", "RadioButton4", "RadioButton5",
          "RadioButton6", "GroupBox7", "SpinBox5", "CheckBox2", "GroupBox8"}},
        {&Rectangle4, &Text4, &GroupBox9, &SpinBox3, &GroupBox10, {&RadioButton7, &RadioButton8, &RadioButton9},
         &GroupBox11, &SpinBox6, &CheckBox3, &GroupBox12, &ComboBox4, &Rectangle9,
         {"Rectangle4", "Text4", "GroupBox9", "SpinBox3", "GroupBox10", "RadioButton7", "RadioButton8",
          "RadioButton9", "GroupBox11", "SpinBox6", "CheckBox3", "GroupBox12"}},
        {&Rectangle13, &PodlogaHeader, nullptr, nullptr, &KatPlytkiPodloga,
         {&RadioPodloga1, &RadioPodloga2, &RadioPodloga3}, &GruboscFugiPodlogaGBox, &GruboscFugaSpinBox,
         &BezFugiPodloga, &KolorFugiGBox, &ColoryFugPodloga, &ColorPodlogaRect,
         {"Rectangle13", "PodlogaHeader", "", "", "KatPlytkiPodloga", "RadioPodloga1", "RadioPodloga2",
          "RadioPodloga3", "GruboscFugiPodlogaGBox", "GruboscFugaSpinBox", "BezFugiPodloga", "KolorFugiGBox"}},
    };
    // These two arrays run parallel to the table above, so a change in the order of its rows must
    // be made here as well.
    const char* comboNames[4] = {"ComboBox2", "ComboBox3", "ComboBox4", "ColoryFugPodloga"};
    const char* swatchNames[4] = {"Rectangle7", "Rectangle8", "Rectangle9", "ColorPodlogaRect"};
    const QString angles[3] = {QStringLiteral("0°"), QStringLiteral("45°"), QStringLiteral("90°")};

    for (int p = 0; p < 4; ++p) {
        const BandControls& c = controls[p];
        Panel panel = MakePanel(body(), c.names[0], c.names[1]);
        *c.frame = panel.frame;
        *c.header = panel.header;
        // Tests the group only, so height and heightBox must be both set or both null in a row of
        // the table.
        if (c.height) {
            *c.height = Group(panel.frame, c.names[2]);
            auto* row = new QHBoxLayout(*c.height);
            row->setContentsMargins(0, 4, 0, 0);
            *c.heightBox = new SpinBox(*c.height);
            (*c.heightBox)->setObjectName(QString::fromLatin1(c.names[3]));
            (*c.heightBox)->setRange(0, 100000);
            (*c.heightBox)->setSingleStep(100);
            (*c.heightBox)->setSuffix(QStringLiteral(" mm"));
            row->addWidget(*c.heightBox);
            panel.column->addWidget(*c.height);
        }
        *c.rotation = Group(panel.frame, c.names[4]);
        auto* radios = new QHBoxLayout(*c.rotation);
        radios->setContentsMargins(0, 4, 0, 0);
        radios->setSpacing(6);
        // Radio buttons with the same parent exclude one another, so giving each panel's three
        // their own group box keeps the panels independent.
        for (int r = 0; r < 3; ++r) {
            *c.radios[r] = Radio(*c.rotation, c.names[5 + r], angles[r]);
            radios->addWidget(*c.radios[r]);
        }
        radios->addStretch(1);
        panel.column->addWidget(*c.rotation);

        *c.grout = Group(panel.frame, c.names[8]);
        auto* grout = new QHBoxLayout(*c.grout);
        grout->setContentsMargins(0, 4, 0, 0);
        grout->setSpacing(6);
        *c.groutBox = new SpinBox(*c.grout);
        (*c.groutBox)->setObjectName(QString::fromLatin1(c.names[9]));
        (*c.groutBox)->setRange(0, 6);
        (*c.groutBox)->setSingleStep(2);
        (*c.groutBox)->setFixedWidth(58);
        *c.noGrout = new CheckBox(QString(), *c.grout);
        (*c.noGrout)->setObjectName(QString::fromLatin1(c.names[10]));
        (*c.noGrout)->setChecked(true);
        grout->addWidget(*c.groutBox);
        grout->addWidget(*c.noGrout, 1);
        panel.column->addWidget(*c.grout);

        *c.colour = Group(panel.frame, c.names[11]);
        auto* colour = new QHBoxLayout(*c.colour);
        colour->setContentsMargins(0, 4, 0, 0);
        colour->setSpacing(6);
        *c.colourList = new QComboBox(*c.colour);
        (*c.colourList)->setObjectName(QString::fromLatin1(comboNames[p]));
        (*c.colourList)->setMaxVisibleItems(14);
        *c.swatch = Swatch(*c.colour, swatchNames[p]);
        colour->addWidget(*c.colourList, 1);
        colour->addWidget(*c.swatch);
        panel.column->addWidget(*c.colour);
        panel.column->addStretch(1);
        bands->addWidget(panel.frame, 1);
    }
    SpinBox3->setEnabled(false);  // it follows the other two

    // Never made visible here; it carries the top height as text, kept equal to SpinBox3 by
    // FormShow and ShowTop.
    Text20 = new QLabel(body());
    Text20->setObjectName(QStringLiteral("Text20"));
    Text20->setVisible(false);

    auto* footer = new QHBoxLayout;
    CheckBox4 = new CheckBox(QString(), body());
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    footer->addWidget(CheckBox4);
    footer->addStretch(1);
    column->addLayout(footer);
    // Stays hidden until OK finds heights that do not add up, and is hidden again by
    // HideHeightsMessage.
    HeightsMessage = new QLabel(body());
    HeightsMessage->setObjectName(QStringLiteral("HeightsMessage"));
    HeightsMessage->setWordWrap(true);
    HeightsMessage->setVisible(false);
    column->addWidget(HeightsMessage);

    auto* bar = new QWidget(body());
    bar->setObjectName(QStringLiteral("ButtonBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Image7 = tessavo::ui::MakeDialogButton(bar, "Image7", {100, 32}, true);
    Image8 = tessavo::ui::MakeDialogButton(bar, "Image8", {100, 32}, false);
    buttons->addWidget(Image7);
    buttons->addWidget(Image8);
    outer->addWidget(bar);

    // Texts.
    setTitle(T(175));
    Text2->setText(T(161));
    Text3->setText(T(162));
    Text4->setText(T(163));
    PodlogaHeader->setText(T(167));
    // Each loop gives the matching groups of the panels one shared caption. The floor is missing
    // from this first one because it has no height group.
    for (QGroupBox* g : {GroupBox1, GroupBox4, GroupBox9}) g->setTitle(T(171));
    for (QGroupBox* g : {GroupBox2, GroupBox5, GroupBox10, KatPlytkiPodloga}) g->setTitle(T(296));
    for (QGroupBox* g : {GroupBox3, GroupBox7, GroupBox11, GruboscFugiPodlogaGBox}) g->setTitle(T(297));
    for (QGroupBox* g : {GroupBox6, GroupBox8, GroupBox12, KolorFugiGBox}) g->setTitle(T(169));
    for (CheckBox* c : {CheckBox1, CheckBox2, CheckBox3, BezFugiPodloga}) c->setText(T(176));
    Image7->setText(T(6));   // Text18
    Image8->setText(T(7));   // Text19
    CheckBox4->setText(T(313));
    // The 0° button of each panel, so that every group has a choice before FormShow sets the
    // loaded angles.
    for (QRadioButton* r : {RadioButton1, RadioButton4, RadioButton7, RadioPodloga1}) r->setChecked(true);

    // Handlers. A spin box's change runs only for the user's changes.
    SpinBox1->OnChange = [this] { Edit1Change(); };
    SpinBox2->OnChange = [this] { Edit2Change(); };
    // Enter's release edits nothing: its press was OK, whose answer stays.
    const auto edits = [](int key) { return key != Qt::Key_Return && key != Qt::Key_Enter; };
    SpinBox1->OnKeyUp = [this, edits](int key) { if (edits(key)) SpinBox1KeyUp(); };
    SpinBox2->OnKeyUp = [this, edits](int key) { if (edits(key)) SpinBox2KeyUp(); };
    SpinBox4->OnChange = [this] { Edit4Change(); };
    SpinBox5->OnChange = [this] { Edit5Change(); };
    SpinBox6->OnChange = [this] { Edit6Change(); };
    GruboscFugaSpinBox->OnChange = [this] { Rectangle13GruboscFugaSpinBoxChange(); };
    CheckBox1->OnChange = [this] { CheckBox1Click(); };
    CheckBox2->OnChange = [this] { CheckBox2Click(); };
    CheckBox3->OnChange = [this] { CheckBox3Click(); };
    BezFugiPodloga->OnChange = [this] { Rectangle13BezFugiPodlogaChange(); };
    // The clicked signal comes from the user's action and not from setChecked, so FormShow can set
    // the buttons without these handlers writing the angle fields.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::clicked, this, &TKaflePropForm1::RadioPlytkiObrotPDClick);
    for (QRadioButton* r : {RadioButton4, RadioButton5, RadioButton6})
        connect(r, &QRadioButton::clicked, this, &TKaflePropForm1::RadioPlytkiObrotPSClick);
    for (QRadioButton* r : {RadioButton7, RadioButton8, RadioButton9})
        connect(r, &QRadioButton::clicked, this, &TKaflePropForm1::RadioPlytkiObrotPGClick);
    for (QRadioButton* r : {RadioPodloga1, RadioPodloga2, RadioPodloga3})
        connect(r, &QRadioButton::clicked, this, &TKaflePropForm1::RadioPodloga1Click);
    // Unlike clicked, currentIndexChanged is also emitted when code changes the index. That is why
    // the methods that fill or select in these lists block signals and then call the handlers
    // themselves.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TKaflePropForm1::ComboBox2Change);
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, &TKaflePropForm1::ComboBox3Change);
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, &TKaflePropForm1::ComboBox4Change);
    connect(ColoryFugPodloga, &QComboBox::currentIndexChanged, this,
            &TKaflePropForm1::Rectangle13ColoryFugPodlogaChange);
    connect(Image7, &QAbstractButton::clicked, this, &TKaflePropForm1::Button1Click);
    // Enter in a height or grout field is OK, as a person expects of a settings window.
    setDefaultButton(Image7);
    connect(Image8, &QAbstractButton::clicked, this, &TKaflePropForm1::onCancelClick);
    // Marks the close mark as a cancel, so the caller sees the same flag as after the Cancel
    // button.
    connect(this, &ToolDialog::closeMarkClicked, this, [this] { Cancelled = true; });

    // Needs the swatches as well as the lists, because it ends by painting them.
    FillGroutColourLists();
    KaflePropForm1 = this;
}

TKaflePropForm1::~TKaflePropForm1() {
    // If a newer dialog has taken over the global pointer, destroying this one must leave it
    // alone.
    if (KaflePropForm1 == this) KaflePropForm1 = nullptr;
}

// ---- settings in and out ------------------------------------------------------------

void TKaflePropForm1::Load(const tessavo::app::TTileLayoutSettings& s) {
    WallHeight = s.WallHeight;
    BottomHeight = s.BottomHeight;
    MiddleHeight = s.MiddleHeight;
    TopHeight = s.TopHeight;
    BottomAngle = s.BottomAngle;
    MiddleAngle = s.MiddleAngle;
    TopAngle = s.TopAngle;
    FloorAngle = s.FloorAngle;
    // Puts every list back on its first entry before the loaded colours are selected, so a colour
    // that is not found leaves the first entry and not the choice of an earlier use.
    FillGroutColourLists();
    if (s.wall) {
        for (QWidget* w : std::initializer_list<QWidget*>{Rectangle2, Rectangle3, Rectangle4, CheckBox4}) w->setVisible(true);
        Rectangle13->setVisible(false);
        // What one wall band needs from the settings, next to the field and the controls that take
        // it.
        struct Band {
            bool tiled;
            int grout;
            std::int32_t colour;
            int* field;
            QComboBox* list;
            QGroupBox* groutBox;
            QGroupBox* colourBox;
        };
        const Band bands[3] = {
            {s.BottomTiled, s.BottomGrout, s.BottomColour, &BottomGrout, ComboBox2, GroupBox3, GroupBox6},
            {s.MiddleTiled, s.MiddleGrout, s.MiddleColour, &MiddleGrout, ComboBox3, GroupBox7, GroupBox8},
            {s.TopTiled, s.TopGrout, s.TopColour, &TopGrout, ComboBox4, GroupBox11, GroupBox12},
        };
        for (const Band& b : bands) {
            // A band without a tile has no grout to set.
            b.groutBox->setVisible(b.tiled);
            b.colourBox->setVisible(b.tiled);
            // The colour and width are passed over too, so the band's list keeps its first entry.
            if (!b.tiled) continue;
            SelectGroutColour(b.list, b.colour);
            *b.field = b.grout;
        }
        setFixedWidth(507);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{Rectangle2, Rectangle3, Rectangle4, CheckBox4}) w->setVisible(false);
        Rectangle13->setVisible(true);
        // The floor branch sets only the floor's colour and grout width; the wall bands' grout
        // fields stay as they were.
        SelectGroutColour(ColoryFugPodloga, s.FloorColour);
        FloorGrout = s.FloorGrout;
        setFixedWidth(230);
    }
    // Comes after the visibility changes, since hidden widgets take no room in a layout and the
    // size hint differs between wall and floor.
    setFixedHeight(sizeHint().height());
}

// Writes both the wall and the floor values, whichever was being edited. WallHeight, the wall flag
// and the tiled flags are not written, so pass the settings that were given to Load.
void TKaflePropForm1::Store(tessavo::app::TTileLayoutSettings& s) const {
    s.BottomHeight = BottomHeight;
    s.MiddleHeight = MiddleHeight;
    s.TopHeight = TopHeight;
    s.BottomAngle = BottomAngle;
    s.MiddleAngle = MiddleAngle;
    s.TopAngle = TopAngle;
    s.BottomGrout = BottomGrout;
    s.MiddleGrout = MiddleGrout;
    s.TopGrout = TopGrout;
    // Colours are read from the lists at this moment, so the lists must not be refilled between OK
    // and this call.
    s.BottomColour = SelectedColour(ComboBox2);
    s.MiddleColour = SelectedColour(ComboBox3);
    s.TopColour = SelectedColour(ComboBox4);
    s.FloorAngle = FloorAngle;
    s.FloorGrout = FloorGrout;
    s.FloorColour = SelectedColour(ColoryFugPodloga);
    // A tick left from an earlier wall has no effect for a floor, where the check box is hidden.
    s.ApplyToAllWalls = s.wall && CheckBox4->isChecked();
}

// ---- showing ----------------------------------------------------------------------

void TKaflePropForm1::showEvent(QShowEvent* event) {
    // Runs on every show event, so the controls start from the fields again each time. Centring
    // comes last, because FormShow can still change the dialog's height.
    FormShow();
    ToolDialog::showEvent(event);
    centreOnScreen();
}

void TKaflePropForm1::FormShow() {
    HideHeightsMessage();
    // The limit is set before the values, so they are measured against this wall and not the one
    // before. A negative wall height counts as 0, which keeps the maximum from falling below the
    // minimum of 0.
    for (SpinBox* box : {SpinBox1, SpinBox2, SpinBox3}) box->setMaximum(std::max(WallHeight, 0));
    SpinBox1->setValue(BottomHeight);
    SpinBox2->setValue(MiddleHeight);
    SpinBox3->setValue(TopHeight);
    Text20->setText(QString::number(TopHeight));
    SpinBox4->setValue(BottomGrout);
    SpinBox5->setValue(MiddleGrout);
    SpinBox6->setValue(TopGrout);
    GruboscFugaSpinBox->setValue(FloorGrout);
    // "No grout" says what the grout box shows.
    const std::pair<CheckBox*, int> noGrout[] = {
        {CheckBox1, BottomGrout}, {CheckBox2, MiddleGrout}, {CheckBox3, TopGrout}, {BezFugiPodloga, FloorGrout}};
    for (const auto& [box, width] : noGrout) {
        // Lives for one turn of the loop and keeps this tick from being handled as a click on "No
        // grout".
        tessavo::ui::DetachChange quiet(*box);
        box->setChecked(width == 0);
    }
    // 0 picks the first button, 45 the second and any other angle the third. The field itself is
    // not changed here.
    auto check = [](int angle, QRadioButton* a, QRadioButton* b, QRadioButton* c) {
        (angle == 0 ? a : angle == 45 ? b : c)->setChecked(true);
    };
    check(BottomAngle, RadioButton1, RadioButton2, RadioButton3);
    check(MiddleAngle, RadioButton4, RadioButton5, RadioButton6);
    check(TopAngle, RadioButton7, RadioButton8, RadioButton9);
    check(FloorAngle, RadioPodloga1, RadioPodloga2, RadioPodloga3);
}

// ---- band heights -------------------------------------------------------------------

void TKaflePropForm1::ShowTop(int top) {
    SpinBox3->setValue(top);
    Text20->setText(QString::number(top));
}

// Passes the wall height, the three shown heights, the index of the edited band (0 for the bottom)
// and its new value to BalanceBandHeights. Only the edited box and the top one take the result;
// the middle box is left as it is.
void TKaflePropForm1::Edit1Change() {
    HideHeightsMessage();
    const tessavo::app::TBandHeights h = tessavo::app::BalanceBandHeights(
        WallHeight, {TruncatedValue(SpinBox1->value()), TruncatedValue(SpinBox2->value()),
                     TruncatedValue(SpinBox3->value())},
        0, TruncatedValue(SpinBox1->value()));
    SpinBox1->setValue(h.bottom);
    ShowTop(h.top);
}

// The same for the middle band, index 1: the middle and top boxes take the result and the bottom
// box is left as it is.
void TKaflePropForm1::Edit2Change() {
    HideHeightsMessage();
    const tessavo::app::TBandHeights h = tessavo::app::BalanceBandHeights(
        WallHeight, {TruncatedValue(SpinBox1->value()), TruncatedValue(SpinBox2->value()),
                     TruncatedValue(SpinBox3->value())},
        1, TruncatedValue(SpinBox2->value()));
    SpinBox2->setValue(h.middle);
    ShowTop(h.top);
}

// Takes the typed text on each key release, so the top height follows while the user is still
// typing. Text that is not a whole number counts as 0: "1200" gives 1200, while an empty field or
// "12a" gives 0.
void TKaflePropForm1::SpinBox1KeyUp() {
    bool ok = false;
    const int v = SpinBox1->cleanText().trimmed().toInt(&ok);
    SpinBox1->setValue(ok ? v : 0);
    // Called directly, because setValue does not run OnChange.
    Edit1Change();
}

void TKaflePropForm1::SpinBox2KeyUp() {
    bool ok = false;
    const int v = SpinBox2->cleanText().trimmed().toInt(&ok);
    SpinBox2->setValue(ok ? v : 0);
    // As for the bottom box, setValue alone would leave the top height unbalanced.
    Edit2Change();
}

// ---- grout -------------------------------------------------------------------------

namespace {

// The width from the box; "No grout" ticked exactly when it is 0.
void TakeGrout(SpinBox* box, CheckBox* noGrout, int& field) {
    // The field is set before the tick. Should the tick run ClearGrout, it finds a width that is
    // already 0 and only writes 0 again. A width of 2 takes the tick off, and ClearGrout then
    // returns at once.
    field = TruncatedValue(box->value());
    noGrout->setChecked(field == 0);
}

// A tick on "No grout" sets the width to 0; taking it off changes nothing.
void ClearGrout(SpinBox* box, CheckBox* noGrout, int& field) {
    if (!noGrout->isChecked()) return;
    box->setValue(0);
    // Set by hand, because box->setValue(0) does not run the handler that would copy the box to
    // the field.
    field = 0;
}

}  // namespace

// Each of these handlers ties one grout box, its check box and its field together. The same three
// must appear in the matching ClearGrout call below, or a tick would clear another band's width.
void TKaflePropForm1::Edit4Change() { TakeGrout(SpinBox4, CheckBox1, BottomGrout); }
void TKaflePropForm1::Edit5Change() { TakeGrout(SpinBox5, CheckBox2, MiddleGrout); }
void TKaflePropForm1::Edit6Change() { TakeGrout(SpinBox6, CheckBox3, TopGrout); }
void TKaflePropForm1::Rectangle13GruboscFugaSpinBoxChange() { TakeGrout(GruboscFugaSpinBox, BezFugiPodloga, FloorGrout); }
void TKaflePropForm1::CheckBox1Click() { ClearGrout(SpinBox4, CheckBox1, BottomGrout); }
void TKaflePropForm1::CheckBox2Click() { ClearGrout(SpinBox5, CheckBox2, MiddleGrout); }
void TKaflePropForm1::CheckBox3Click() { ClearGrout(SpinBox6, CheckBox3, TopGrout); }
void TKaflePropForm1::Rectangle13BezFugiPodlogaChange() { ClearGrout(GruboscFugaSpinBox, BezFugiPodloga, FloorGrout); }

// ---- rotations --------------------------------------------------------------------

namespace {
// The first button needs no parameter: if neither the second nor the third is checked, the angle
// is 0.
int AngleOf(const QRadioButton* second, const QRadioButton* third) {
    return second->isChecked() ? 45 : third->isChecked() ? 90 : 0;
}
}  // namespace

// One handler serves all three buttons of a group, since it reads which one is checked and not
// which was clicked.
void TKaflePropForm1::RadioPlytkiObrotPDClick() { BottomAngle = AngleOf(RadioButton2, RadioButton3); }
void TKaflePropForm1::RadioPlytkiObrotPSClick() { MiddleAngle = AngleOf(RadioButton5, RadioButton6); }
void TKaflePropForm1::RadioPlytkiObrotPGClick() { TopAngle = AngleOf(RadioButton8, RadioButton9); }
void TKaflePropForm1::RadioPodloga1Click() { FloorAngle = AngleOf(RadioPodloga2, RadioPodloga3); }

// ---- grout colours ------------------------------------------------------------------

void TKaflePropForm1::FillGroutColourLists() {
    for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4, ColoryFugPodloga}) {
        // Clearing a list and adding its first item both change the current index, which would
        // otherwise run the change handler midway through the filling.
        const QSignalBlocker quiet(list);
        list->clear();
        // The colour is stored as an int beside the item. SelectGroutColour searches for it and
        // SelectedColour reads it back as an int, so the three must keep the same type.
        for (const tessavo::app::TGroutColour& c : kGroutColours)
            list->addItem(SwatchIcon(c.colour), T(c.textNumber), static_cast<int>(c.colour));
        list->setCurrentIndex(0);
    }
    // Done by hand because the signals were blocked; otherwise the swatches would keep their
    // former colours.
    ComboBox2Change();
    ComboBox3Change();
    ComboBox4Change();
    Rectangle13ColoryFugPodlogaChange();
}

// Selects the entry with this colour and repaints the swatch that belongs to the list. A null list
// is ignored, and a colour that is not in the list leaves the selection as it was.
void TKaflePropForm1::SelectGroutColour(QComboBox* list, std::int32_t colour) {
    if (!list) return;
    const int i = list->findData(static_cast<int>(colour));
    if (i >= 0) {
        // Blocked so that the swatch is painted once, by the calls below. They run in either case,
        // so the swatch matches the list even when nothing was found.
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(i);
    }
    if (list == ComboBox2) ComboBox2Change();
    if (list == ComboBox3) ComboBox3Change();
    if (list == ComboBox4) ComboBox4Change();
    if (list == ColoryFugPodloga) Rectangle13ColoryFugPodlogaChange();
}

// Without a list or a selected entry the answer is white, 0xFFFFFF, so callers get a usable colour
// in every case.
std::int32_t TKaflePropForm1::SelectedColour(const QComboBox* list) {
    if (!list || list->currentIndex() < 0) return 0xFFFFFF;
    return static_cast<std::int32_t>(list->currentData().toInt());
}

namespace {
void PaintSwatch(QFrame* swatch, const QComboBox* list) {
    const QColor c = ColourOf(TKaflePropForm1::SelectedColour(list));
    // The style sheet needs the colour in red, green, blue order, which c.name() gives: the stored
    // value 0xFF8000 becomes #0080ff.
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #AEB6BF; border-radius: 4px;").arg(c.name()));
}
}  // namespace

// Each handler pairs a list with the swatch beside it. They run when the user picks a colour, and
// directly from FillGroutColourLists and SelectGroutColour.
void TKaflePropForm1::ComboBox2Change() { PaintSwatch(Rectangle7, ComboBox2); }
void TKaflePropForm1::ComboBox3Change() { PaintSwatch(Rectangle8, ComboBox3); }
void TKaflePropForm1::ComboBox4Change() { PaintSwatch(Rectangle9, ComboBox4); }
void TKaflePropForm1::Rectangle13ColoryFugPodlogaChange() { PaintSwatch(ColorPodlogaRect, ColoryFugPodloga); }

// ---- OK and Cancel -----------------------------------------------------------------

void TKaflePropForm1::HideHeightsMessage() {
    // The height is recalculated only if the message was showing, so ordinary edits do not resize
    // the dialog.
    if (HeightsMessage->isVisible()) {
        HeightsMessage->setVisible(false);
        setFixedHeight(sizeHint().height());
    }
}

// Accepts only heights that fill the wall exactly. With a wall of 2500, heights of 1000, 500 and
// 1000 close the dialog, while 1000, 500 and 900 make 2400 and bring up the message. For a floor
// the same test runs on the height fields that Load took from the settings.
void TKaflePropForm1::Button1Click() {
    BottomHeight = TruncatedValue(SpinBox1->value());
    MiddleHeight = TruncatedValue(SpinBox2->value());
    TopHeight = TruncatedValue(SpinBox3->value());
    // Added as long long, so the sum of three int heights cannot overflow before it is compared.
    if (static_cast<long long>(BottomHeight) + MiddleHeight + TopHeight == WallHeight) {
        // Clears a flag left by an earlier cancel, and does so before accept() hands control back
        // to the caller.
        Cancelled = false;
        accept();
        return;
    }
    // The dialog stays open; the person is told why.
    HeightsMessage->setText(_TLUM.GetText(351).arg(WallHeight));
    HeightsMessage->setVisible(true);
    // Makes room for the message, since the dialog's height is fixed and would not grow by itself.
    setFixedHeight(sizeHint().height());
}

void TKaflePropForm1::onCancelClick() {
    // Set before reject(), so whoever reacts to the closing already finds the flag true.
    Cancelled = true;
    reject();
}
