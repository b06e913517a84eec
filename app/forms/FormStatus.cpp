/*
 * Builds the wait window and ties the busy pointer, the centring and the watch for modal windows
 * to its show and hide events, so callers need only show() and hide(). While it is visible it
 * filters the events of the whole application; a modal window that appears makes it move clear
 * once that window has its size. The timer starts with construction, and the first hide or its
 * first timeout ends it.
 */
#include "app/forms/FormStatus.h"

#include "platform/ui/Style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFormStatus* FormStatus = nullptr;

TFormStatus::TFormStatus(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormStatus"));
    setFixedSize(447, 70);
    // Appears without taking the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setProperty("role", QStringLiteral("panel"));
    outer->addWidget(Panel2);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(1, 1, 1, 1);
    Panel = new QWidget(Panel2);
    Panel->setObjectName(QStringLiteral("Panel"));
    panel2Layout->addWidget(Panel);

    auto* column = new QVBoxLayout(Panel);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    Image1 = new QLabel(Panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(tessavo::ui::RenderIcon(QStringLiteral("wait"), {30, 30}, devicePixelRatioF())));
    Image1->setVisible(false);
    row->addWidget(Image1);
    Label1 = new QLabel(Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    row->addWidget(Label1, 1);
    Animate = new QLabel(Panel);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->setVisible(false);
    row->addWidget(Animate);
    column->addLayout(row, 1);
    ProgressBar = new QProgressBar(Panel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(6);
    column->addWidget(ProgressBar);

    Timer.setInterval(kTimerMs);
    connect(&Timer, &QTimer::timeout, this, &TFormStatus::TimerTimer);
    // Counts from creation, not from show(), and can fire only while events are being processed,
    // so work that blocks the event loop delays it.
    Timer.start();
}

TFormStatus::~TFormStatus() {
    // Destroyed while visible, the window no longer gets this class's hideEvent, so the filter is
    // taken off here. qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
    if (FormStatus == this) FormStatus = nullptr;
}

void TFormStatus::centreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
}

void TFormStatus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // must not centre the window or set the pointer again.
    if (!event->spontaneous()) {
        FormShow();
        // Questions that come while it shows; a modal window up already
        // (the wait window shown over an open question) is stood aside from too.
        qApp->installEventFilter(this);
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) StandAsideFrom(modal);
    }
}

void TFormStatus::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        qApp->removeEventFilter(this);
        FormHide();
    }
}

bool TFormStatus::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of every object, so the type check has to come before the cast to
    // QWidget.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal()) {
            // A box takes its final size as it shows: looked at once it has.
            QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(window)] {
                // Runs from the event loop, when either window may already be hidden or the box
                // deleted; QPointer is null in that case. With this window as context, the call is
                // dropped if it is destroyed first.
                if (target && target->isVisible() && isVisible()) StandAsideFrom(target);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormStatus::StandAsideFrom(QWidget* window) {
    const QRect other = window->frameGeometry();
    QRect mine = frameGeometry();
    // Windows that do not overlap leave it in place.
    if (!mine.intersects(other)) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    constexpr int kGap = 12;
    mine.moveLeft(other.center().x() - mine.width() / 2);
    // Below first, else above. QRect::bottom() is the last row inside, hence the 1. For a box in
    // rows 300 to 499 the 70 high window gets top 512 and bottom 581; if the screen's free area
    // ends at 560, it goes above with bottom 287 and top 218.
    mine.moveTop(other.bottom() + 1 + kGap);
    if (area.isValid() && mine.bottom() > area.bottom()) mine.moveBottom(other.top() - 1 - kGap);
    if (area.isValid() && mine.top() < area.top()) return;  // no room beside it: stays where it was
    move(mine.topLeft());
}

void TFormStatus::FormShow() {
    centreOnScreen();
    busyCursor_.Set(true);
    // A caller that wants the bar must make it visible after show(), since showing hides it.
    ProgressBar->setVisible(false);
    Image1->setVisible(true);
}

void TFormStatus::FormHide() {
    // A hide before the 5 s are over also ends the timer, so it cannot close a later wait.
    Timer.stop();
    busyCursor_.Set(false);
}

void TFormStatus::TimerTimer() {
    hide();
    // hide() on a window already hidden sends no hide event, so FormHide would not run and the
    // timer would go on.
    Timer.stop();
}
