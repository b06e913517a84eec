#include "app/forms/TilePropertiesForm.h"

#include "app/commands/TilePictures.h"
#include "catalogue/TileTree.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TTilePropertiesForm1* TilePropertiesForm1 = nullptr;

namespace {

QString T(int number) { return _TLUM.GetText(number); }

QLabel* InfoLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedWidth(460);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

TTilePropertiesForm1::TTilePropertiesForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setObjectName(QStringLiteral("TilePropertiesForm1"));
    setStyleSheet(QStringLiteral(
        "QGroupBox#GroupBox1 { border: none; background: transparent; margin: 0; padding: 0; }"
        "QGroupBox#GroupBox2 { border: 1px solid #E1E5E9; border-radius: 6px; margin-top: 16px; background: #FAFAFA; }"
        "QGroupBox#GroupBox2::title { subcontrol-origin: margin; left: 8px; top: 0; color: #6B7785; }"
        "QLabel#Label3 { font-weight: bold; font-size: 12pt; }"
        "QLabel#Label9 { color: blue; text-decoration: underline; }"));
    // Client 773 x 341 below the title bar.
    setClientSize({775, 343 + titleBar()->sizeHint().height()});

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel2 = new QFrame(body());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel = new QHBoxLayout(Panel2);
    panel->setContentsMargins(12, 8, 12, 8);
    GroupBox1 = new QGroupBox(Panel2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* content = new QHBoxLayout(GroupBox1);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(22);

    GroupBox2 = new QGroupBox(GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFixedSize(265, 271);
    auto* preview = new QVBoxLayout(GroupBox2);
    preview->setContentsMargins(12, 14, 12, 12);
    Image1 = new QLabel(GroupBox2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(220, 220);  // under the group's title, inside its frame
    Image1->setAlignment(Qt::AlignCenter);
    preview->addWidget(Image1, 0, Qt::AlignCenter);
    content->addWidget(GroupBox2, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 14, 0, 0);
    texts->setSpacing(0);
    Label1 = InfoLabel(GroupBox1, "Label1");
    Label2 = InfoLabel(GroupBox1, "Label2");
    Label3 = InfoLabel(GroupBox1, "Label3");
    Label5 = InfoLabel(GroupBox1, "Label5");
    Label6 = InfoLabel(GroupBox1, "Label6");
    Label7 = InfoLabel(GroupBox1, "Label7");
    Label4 = InfoLabel(GroupBox1, "Label4");
    Label8 = InfoLabel(GroupBox1, "Label8");
    // The rows at their places: producer, collection and name close together,
    // the figures below them.
    texts->addWidget(Label1);
    texts->addSpacing(6);
    texts->addWidget(Label2);
    texts->addSpacing(6);
    texts->addWidget(Label3);
    texts->addSpacing(22);
    for (QLabel* l : {Label5, Label6, Label7, Label4, Label8}) {
        texts->addWidget(l);
        texts->addSpacing(8);
    }
    Label9 = InfoLabel(GroupBox1, "Label9");
    Label9->setCursor(Qt::PointingHandCursor);
    Label9->setVisible(false);
    Label9->installEventFilter(this);
    texts->addWidget(Label9);
    texts->addStretch(1);
    content->addLayout(texts, 1);
    panel->addWidget(GroupBox1);
    column->addWidget(Panel2, 1);

    Panel1 = new QFrame(body());
    Panel1->setObjectName(QStringLiteral("ButtonBar"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setFixedHeight(41);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(12, 0, 12, 0);
    bar->addStretch(1);
    Button1 = new QPushButton(Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(75);
    Button1->setDefault(true);
    bar->addWidget(Button1);
    column->addWidget(Panel1);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    SetTile(nullptr);
    setTitle(T(84));
    GroupBox2->setTitle(T(113));
    Button1->setText(T(137));
    TilePropertiesForm1 = this;
}

TTilePropertiesForm1::~TTilePropertiesForm1() {
    CancelPicture();
    if (TilePropertiesForm1 == this) TilePropertiesForm1 = nullptr;
}

QString TTilePropertiesForm1::ListKindName(int kind) {
    switch (kind) {
    case 1: return T(190);
    case 2: return T(191);
    case 3: return T(192);
    default: return T(193);
    }
}

QString TTilePropertiesForm1::ListUnitName(int countingMethod) {
    return countingMethod != 0 ? T(112) : QStringLiteral("m2");
}

void TTilePropertiesForm1::SetTile(TTile* tile) {
    tile_ = tile;
    const QString blank = QStringLiteral(" ");
    if (!tile) {
        const std::pair<QLabel*, int> captions[] = {{Label1, 120}, {Label2, 114}, {Label3, 121}, {Label5, 115},
                                                    {Label6, 116}, {Label7, 117}, {Label4, 118}, {Label8, 119}};
        for (const auto& [label, number] : captions) label->setText(T(number));
        return;
    }
    if (const TTileTreeNode* node = tile->GetNode()) {
        Label1->setText(T(120) + blank + tessavo::Cp1250ToQString(node->GetData()->producer));
        Label2->setText(T(114) + blank + tessavo::Cp1250ToQString(node->GetData()->name));
    } else {
        Label1->setText(T(120));
        Label2->setText(T(114));
    }
    Label3->setText(T(121) + blank + tessavo::Cp1250ToQString(tile->name));
    Label5->setText(T(115) + blank + ListKindName(tile->type));
    Label6->setText(T(116) + blank + ListUnitName(tile->countingMethod));
    Label7->setText(T(117) + blank + QLocale().toString(static_cast<double>(tile->price), 'f', 2) + blank +
                    QStringLiteral("PLN"));
    Label4->setText(T(118) + blank + QString::number(tile->width));
    Label8->setText(T(119) + blank + QString::number(tile->height));

    // The picture, fetched first when it is missing: never on this thread.
    CancelPicture();
    tessavo::app::TilePictureWorkers* workers = tessavo::app::TilePictureWorkers::Program();
    if (!workers) {
        if (!ownWorkers_) ownWorkers_ = std::make_unique<tessavo::app::TilePictureWorkers>();
        workers = ownWorkers_.get();
    }
    pictureHolder_ = workers;
    pictureJob_ = workers->Start(
        tessavo::app::TilePictureJob::Picture(tile),
        [this](int, const QImage& picture, bool failed) {
            if (failed && tile_) tile_->failed = true;
            if (!picture.isNull()) ShowPicture(picture);
        },
        [this] { pictureJob_ = -1; });
}

void TTilePropertiesForm1::ShowPicture(const QImage& picture) {
    const qreal dpr = devicePixelRatioF();
    QPixmap p = QPixmap::fromImage(
        picture.scaled(Image1->size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    p.setDevicePixelRatio(dpr);
    Image1->setPixmap(p);
}

void TTilePropertiesForm1::CancelPicture() {
    if (pictureJob_ < 0) return;
    // The main window's holder may have gone first; then so has its worker.
    if (pictureHolder_ == ownWorkers_.get() || pictureHolder_ == tessavo::app::TilePictureWorkers::Program())
        pictureHolder_->Cancel(pictureJob_);
    pictureJob_ = -1;
    pictureHolder_ = nullptr;
}

void TTilePropertiesForm1::Label9Click() {
    // The link to a shop page of the tile is not offered: there is no shop
    // address to lead to.
}

void TTilePropertiesForm1::Label9MouseEnter() { Label9->setStyleSheet(QStringLiteral("color: red;")); }

void TTilePropertiesForm1::Label9MouseLeave() { Label9->setStyleSheet(QStringLiteral("color: blue;")); }

bool TTilePropertiesForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label9) {
        if (event->type() == QEvent::Enter) Label9MouseEnter();
        if (event->type() == QEvent::Leave) Label9MouseLeave();
        if (event->type() == QEvent::MouseButtonRelease) Label9Click();
    }
    return ToolDialog::eventFilter(watched, event);
}
