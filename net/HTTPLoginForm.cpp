#include "net/HTTPLoginForm.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

QColor Argb(const char* text) { return QColor(QString::fromLatin1(text)); }

}  // namespace

TLineIndicator::TLineIndicator(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

void TLineIndicator::SetRotationAngle(double degrees) {
    angle_ = degrees;
    while (angle_ >= 360.0) angle_ -= 360.0;
    update();
}

void TLineIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    const int lines = 12;
    for (int i = 0; i < lines; ++i) {
        QColor c(60, 60, 60);
        c.setAlphaF(0.15 + 0.85 * i / lines);
        p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -7), QPointF(0, -13));
        p.rotate(360.0 / lines);
    }
}

THTTPLoginForm::THTTPLoginForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(225.0 / 255.0);
    resize(471, 201);

    UserNameLabel = new QLabel(QStringLiteral("Login:"), this);
    UserNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UserNameLabel->setGeometry(40, 50, 110, 24);
    UserPassLabel = new QLabel(QString::fromUtf8("Has\u0142o:"), this);
    UserPassLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UserPassLabel->setGeometry(40, 84, 110, 24);

    UserNameTextBox = new QLineEdit(this);
    UserNameTextBox->setGeometry(160, 50, 220, 24);
    UserPassTextBox = new QLineEdit(this);
    UserPassTextBox->setEchoMode(QLineEdit::Password);
    UserPassTextBox->setGeometry(160, 84, 220, 24);

    LoginButton = new QPushButton(QStringLiteral("Login"), this);
    LoginButton->setCursor(Qt::PointingHandCursor);
    LoginButton->setFlat(true);
    LoginButton->setAutoDefault(false);
    LoginButton->setGeometry(280, 140, 100, 30);
    LoginClose = new QPushButton(QStringLiteral("\u2715"), this);
    LoginClose->setCursor(Qt::PointingHandCursor);
    LoginClose->setFlat(true);
    LoginClose->setAutoDefault(false);
    LoginClose->setGeometry(471 - 34, 8, 24, 24);

    BadLoginMessage = new QLabel(QString::fromUtf8("Z\u0142y login lub has\u0142o!"), this);
    BadLoginMessage->setStyleSheet(QStringLiteral("color: %1;").arg(Argb("#FFEE274F").name(QColor::HexArgb)));
    BadLoginMessage->setGeometry(160, 114, 220, 20);
    BadLoginMessage->hide();

    PleaseWaitIndicator = new TLineIndicator(this);
    PleaseWaitIndicator->move(230, 140);
    PleaseWaitIndicator->hide();
    PleaseWaitIndicator->setEnabled(false);

    RemindPasswordLabel = new QLabel(QString::fromUtf8("Przypomnij has\u0142o"), this);
    RemindPasswordLabel->setCursor(Qt::PointingHandCursor);
    RemindPasswordLabel->setGeometry(40, 146, 150, 20);
    RemindPasswordLabel->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { onTimer(); });
    Timer1->start();

    connect(LoginClose, &QPushButton::clicked, this, [this] { onLoginCloseButton(); });
    connect(LoginButton, &QPushButton::clicked, this, [this] { PerformLogin(); });
    connect(UserNameTextBox, &QLineEdit::textChanged, this, [this] { onLoginChange(); });
    connect(UserPassTextBox, &QLineEdit::textChanged, this, [this] { onPassChange(); });
    UserNameTextBox->installEventFilter(this);
    UserPassTextBox->installEventFilter(this);
}

void THTTPLoginForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Argb("#78000000"));
    // The panel sits in the middle at the dialog's design size.
    QRectF panel(0, 0, 471, 201);
    panel.moveCenter(QRectF(rect()).center());
    QPainterPath path;
    path.addRoundedRect(panel, 5, 5);
    p.fillPath(path, Argb("#FFEEEEEE"));
}

bool THTTPLoginForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) onFormActivate();
    return QDialog::event(e);
}

bool THTTPLoginForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == UserNameTextBox) onLoginKeyDown(key);
        if (watched == UserPassTextBox) onPassKeyDown(key);
    } else if (e->type() == QEvent::MouseButtonRelease && watched == RemindPasswordLabel) {
        onRemaindPasswordClick();
    }
    return QDialog::eventFilter(watched, e);
}

void THTTPLoginForm::onFormActivate() {
    if (!isMaximized()) showMaximized();
    UserNameTextBox->setFocus();
    setFocus();
}

void THTTPLoginForm::onLoginCloseButton() { close(); }

void THTTPLoginForm::onLoginChange() { BadLoginMessage->hide(); }

void THTTPLoginForm::onPassChange() { BadLoginMessage->hide(); }

void THTTPLoginForm::onLoginKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) PerformLogin();
}

void THTTPLoginForm::onPassKeyDown(int key) { onLoginKeyDown(key); }

void THTTPLoginForm::onTimer() {
    if (PleaseWaitIndicator->isEnabled()) PleaseWaitIndicator->SetRotationAngle(PleaseWaitIndicator->RotationAngle() + 4.0);
}

void THTTPLoginForm::onRemaindPasswordClick() {}

void THTTPLoginForm::PerformLogin() {
    if (loginAction_) loginAction_();
}
