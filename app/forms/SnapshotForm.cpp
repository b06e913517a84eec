#include "app/forms/SnapshotForm.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"

namespace {

tessavo::ui::PictureButton* BarButton(QWidget* parent, const char* name, const char* icon, int hint) {
    auto* b = new tessavo::ui::PictureButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconName(QString::fromLatin1(icon));
    b->setPictureSize({36, 36});
    b->setToolTip(_TLUM.GetText(hint));
    return b;
}

}  // namespace

TSnapshotForm::TSnapshotForm(QWidget* parent) : tessavo::ui::ToolDialog(parent, Kind::Tool) {
    setObjectName(QStringLiteral("SnapshotForm"));
    setTitle(_TLUM.GetText(334));
    setMinimumSize(220, 260);
    resize(330, 420);

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The list with the flash lying over it.
    auto* listArea = new QWidget(body());
    auto* stack = new QGridLayout(listArea);
    stack->setContentsMargins(6, 6, 6, 6);
    ImageListBox1 = new tessavo::ui::ImageListBox(listArea);
    ImageListBox1->setObjectName(QStringLiteral("ImageListBox1"));
    ImageListBox1->setProperty("role", "imagelist");
    ImageListBox1->setColumns(3);
    ImageListBox1->setItemHeight(100);
    stack->addWidget(ImageListBox1, 0, 0);
    // Says what the window is for while it holds no picture.
    EmptyHint = new QLabel(_TLUM.GetText(353), listArea);
    EmptyHint->setObjectName(QStringLiteral("EmptyHint"));
    EmptyHint->setProperty("role", "muted");
    EmptyHint->setWordWrap(true);
    EmptyHint->setAlignment(Qt::AlignCenter);
    EmptyHint->setContentsMargins(24, 0, 24, 0);
    EmptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(EmptyHint, 0, 0);
    Image4 = new QLabel(listArea);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    Image4->setAttribute(Qt::WA_TransparentForMouseEvents);
    flashOpacity_ = new QGraphicsOpacityEffect(Image4);
    flashOpacity_->setOpacity(0.0);
    Image4->setGraphicsEffect(flashOpacity_);
    Image4->setVisible(false);
    stack->addWidget(Image4, 0, 0);
    column->addWidget(listArea, 1);

    FloatAnimation1 = new QPropertyAnimation(flashOpacity_, "opacity", this);
    FloatAnimation1->setStartValue(0.8);
    FloatAnimation1->setEndValue(1.0);
    FloatAnimation1->setDuration(10);
    FloatAnimation2 = new QPropertyAnimation(flashOpacity_, "opacity", this);
    FloatAnimation2->setEndValue(0.0);
    FloatAnimation2->setDuration(200);
    connect(FloatAnimation1, &QPropertyAnimation::finished, this, [this] {
        FloatAnimation2->setStartValue(flashOpacity_->opacity());
        FloatAnimation2->start();
    });

    auto* bar = new QWidget(body());
    bar->setObjectName(QStringLiteral("ButtonBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 10, 4);
    Image2 = BarButton(bar, "Image2", "delete", 336);
    Image1 = BarButton(bar, "Image1", "snapshot", 335);
    Image3 = BarButton(bar, "Image3", "pdf", 337);
    row->addWidget(Image2);
    row->addStretch(1);
    row->addWidget(Image1);
    row->addStretch(1);
    row->addWidget(Image3);
    column->addWidget(bar);

    connect(Image1, &QAbstractButton::clicked, this, [this] {
        if (OnTake) OnTake();
    });
    connect(Image2, &QAbstractButton::clicked, this, [this] {
        if (OnDelete) OnDelete();
    });
    connect(Image3, &QAbstractButton::clicked, this, [this] {
        if (OnExport) OnExport();
    });
}

TSnapshotForm::~TSnapshotForm() = default;

void TSnapshotForm::ShowSnapshots(const std::vector<QImage>& pictures) {
    ImageListBox1->clear();
    for (std::size_t k = 0; k < pictures.size(); ++k)
        ImageListBox1->addPicture(QStringLiteral("Snapshot %1").arg(k + 1), pictures[k], static_cast<int>(k));
    EmptyHint->setVisible(pictures.empty());
    ImageListBox1->doItemsLayout();
    ImageListBox1->viewport()->update();
}

int TSnapshotForm::SelectedSnapshot() const { return ImageListBox1->selectedTag(); }

void TSnapshotForm::Flash() {
    Image4->setVisible(true);
    Image4->raise();
    FloatAnimation2->stop();
    FloatAnimation1->start();
}

bool TSnapshotForm::Flashing() const {
    return FloatAnimation1->state() == QAbstractAnimation::Running ||
           FloatAnimation2->state() == QAbstractAnimation::Running;
}

void TSnapshotForm::resizeEvent(QResizeEvent* event) {
    tessavo::ui::ToolDialog::resizeEvent(event);
    FormResize();
}

void TSnapshotForm::FormResize() {
    // One column per 100 pixels of the list.
    if (ImageListBox1) ImageListBox1->setColumns(std::max(1, static_cast<int>(ImageListBox1->width() * 0.01)));
}
