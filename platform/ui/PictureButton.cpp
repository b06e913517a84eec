#include "platform/ui/PictureButton.h"

#include "platform/ui/Style.h"

#include <QEnterEvent>
#include <QPainter>

namespace tessavo::ui {

namespace {
constexpr int kCaptionGap = 3;
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(fadeMs_);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        update();
    });
}

PictureButton::~PictureButton() = default;

void PictureButton::setIconName(const QString& name) {
    iconName_ = name;
    for (QPixmap& p : given_) p = QPixmap();
    drawnDpr_ = 0;
    updateGeometry();
    update();
}

void PictureButton::setPictures(const QPixmap& normal, const QPixmap& hover, const QPixmap& active) {
    iconName_.clear();
    given_[0] = normal;
    given_[1] = hover;
    given_[2] = active;
    drawnDpr_ = 0;
    update();
}

void PictureButton::setPictureSize(QSize size) {
    if (size == pictureSize_ || size.isEmpty()) return;
    pictureSize_ = size;
    drawnDpr_ = 0;
    updateGeometry();
    update();
}

void PictureButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    updateFace();
}

void PictureButton::setHoverEnabled(bool enabled) {
    if (hoverEnabled_ == enabled) return;
    hoverEnabled_ = enabled;
    updateFace();
}

void PictureButton::setFadeDuration(int ms) {
    fadeMs_ = std::max(0, ms);
    fade_.setDuration(std::max(1, fadeMs_));
}

void PictureButton::setCaptionPlacement(Caption placement) {
    caption_ = placement;
    updateGeometry();
    update();
}

PictureButton::Face PictureButton::wantedFace() const {
    if (active_) return Face::Active;
    if (inside_ && hoverEnabled_ && isEnabled()) return Face::Hover;
    return Face::Normal;
}

void PictureButton::updateFace() {
    const Face wanted = wantedFace();
    if (wanted == to_) {
        update();
        return;
    }
    // A fade interrupted half-way starts from the picture it was heading for,
    // which is what the eye sees most of at that moment.
    from_ = (progress_ >= 0.5) ? to_ : from_;
    to_ = wanted;
    fade_.stop();
    if (fadeMs_ == 0 || !isVisible()) {
        progress_ = 1.0;
        update();
        return;
    }
    progress_ = 0.0;
    fade_.start();
}

void PictureButton::ensurePictures() const {
    const qreal dpr = devicePixelRatioF();
    if (drawnDpr_ == dpr) return;
    drawnDpr_ = dpr;
    if (!iconName_.isEmpty()) {
        const IconPictures pics = MakeIconPictures(iconName_, pictureSize_, dpr);
        drawn_[0] = pics.normal;
        drawn_[1] = pics.hover;
        drawn_[2] = pics.active;
        disabled_ = pics.disabled;
        return;
    }
    for (int i = 0; i < 3; ++i) drawn_[i] = given_[i].isNull() ? given_[0] : given_[i];
    disabled_ = drawn_[0];
}

const QPixmap& PictureButton::picture(Face face) const {
    ensurePictures();
    return drawn_[static_cast<int>(face)];
}

void PictureButton::setCaptionColour(const QColor& colour) {
    captionColour_ = colour;
    update();
}

QRect PictureButton::pictureRect() const {
    if (text().isEmpty() || caption_ == Caption::Over) {
        QRect r(QPoint(0, 0), pictureSize_);
        r.moveCenter(rect().center());
        return r;
    }
    if (caption_ == Caption::Right) {
        return QRect(QPoint(0, (height() - pictureSize_.height()) / 2), pictureSize_);
    }
    return QRect(QPoint((width() - pictureSize_.width()) / 2, 0), pictureSize_);
}

QRect PictureButton::captionRect() const {
    const QRect pic = pictureRect();
    if (caption_ == Caption::Over) return pic;
    if (caption_ == Caption::Right) {
        return QRect(pic.right() + 1 + kCaptionGap * 2, 0, width() - pic.width() - kCaptionGap * 2,
                     height());
    }
    return QRect(0, pic.bottom() + 1 + kCaptionGap, width(), height() - pic.height() - kCaptionGap);
}

QSize PictureButton::sizeHint() const {
    if (text().isEmpty() || caption_ == Caption::Over) return pictureSize_;
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    if (caption_ == Caption::Right) {
        return {pictureSize_.width() + kCaptionGap * 2 + textWidth + 2,
                std::max(pictureSize_.height(), fm.height())};
    }
    return {std::max(pictureSize_.width(), textWidth + 4), pictureSize_.height() + kCaptionGap + fm.height()};
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = pictureRect();
    if (!isEnabled()) {
        ensurePictures();
        p.drawPixmap(target, disabled_);
    } else if (progress_ >= 1.0 || from_ == to_) {
        p.drawPixmap(target, picture(to_));
    } else {
        p.setOpacity(1.0 - progress_);
        p.drawPixmap(target, picture(from_));
        p.setOpacity(progress_);
        p.drawPixmap(target, picture(to_));
        p.setOpacity(1.0);
    }
    if (!text().isEmpty()) {
        QColor colour = captionColour_.isValid() ? captionColour_
                        : active_             ? kAccent
                                              : palette().color(QPalette::WindowText);
        if (!isEnabled()) colour = kInkMuted;
        p.setPen(colour);
        Qt::Alignment align = Qt::AlignHCenter | Qt::AlignTop;
        if (caption_ == Caption::Right) align = Qt::AlignLeft | Qt::AlignVCenter;
        if (caption_ == Caption::Over) align = Qt::AlignCenter;
        p.drawText(captionRect(), align | Qt::TextSingleLine, text());
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    inside_ = true;
    updateFace();
    emit hoverChanged(true);
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    inside_ = false;
    updateFace();
    emit hoverChanged(false);
    QAbstractButton::leaveEvent(event);
}

void PictureButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) updateFace();
    QAbstractButton::changeEvent(event);
}

PictureButton* MakeDialogButton(QWidget* parent, const char* objectName, QSize size, bool primary) {
    auto* button = new PictureButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setPictureSize(size);
    const auto faces = MakeButtonFaces(size, parent->devicePixelRatioF(), primary);
    button->setPictures(faces.normal, faces.hover, faces.active);
    button->setCaptionPlacement(PictureButton::Caption::Over);
    button->setCaptionColour(primary ? QColor(Qt::white) : kInk);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

}  // namespace tessavo::ui
