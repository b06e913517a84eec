#include "app/MainFormWidgets.h"

#include "platform/ui/PictureButton.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tessavo::app {

namespace {
const QSize kToolPicture(30, 30);
}  // namespace

tessavo::ui::PictureButton* toolButton(QWidget* parent, const char* name, const char* icon) {
    auto* b = new tessavo::ui::PictureButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPictureSize(kToolPicture);
    b->setIconName(QString::fromLatin1(icon));
    return b;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("separator"));
    line->setFixedWidth(1);
    return line;
}

QPushButton* tabButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("role", QStringLiteral("tab"));
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget* group(QWidget* parent, const char* name, QHBoxLayout** layout) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    *layout = row;
    return w;
}

QLabel* label(QWidget* parent, const char* name, const char* role) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (role) l->setProperty("role", QString::fromLatin1(role));
    return l;
}

BandRows::BandRows(QWidget* band, QGridLayout* rows, QWidget* tabs, QWidget* commands, QWidget* leadingSeparator)
    : QObject(band), band_(band), rows_(rows), tabs_(tabs), commands_(commands), lead_(leadingSeparator) {
    band->installEventFilter(this);
    commands->installEventFilter(this);
    tabs->installEventFilter(this);
}

bool BandRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        Arrange();
    return QObject::eventFilter(watched, event);
}

void BandRows::Arrange() {
    // A hidden band has no width of its own yet (a window not yet shown is
    // at its default size): it is arranged when it is shown at its own.
    if (!band_->isVisible()) return;
    const QMargins m = rows_->contentsMargins();
    int commands = commands_->sizeHint().width();
    // Measured as if on one row, so that the choice does not flip back
    // and forth with the separator that only that row shows.
    if (lead_->isHidden()) commands += lead_->sizeHint().width() + 3;
    const int needed = m.left() + tabs_->sizeHint().width() + rows_->horizontalSpacing() + commands + m.right();
    const bool twoRows = needed > band_->width();
    if (twoRows == twoRows_) return;
    twoRows_ = twoRows;
    rows_->removeWidget(commands_);
    if (twoRows)
        rows_->addWidget(commands_, 1, 0, 1, 2);
    else
        rows_->addWidget(commands_, 0, 1);
    lead_->setVisible(!twoRows);
}

}  // namespace tessavo::app
