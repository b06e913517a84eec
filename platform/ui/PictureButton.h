#pragma once
// A button drawn as a picture, with a normal, a hover and an active picture.
//
// At rest it shows the normal picture; while the pointer is over it the hover
// picture; while it is switched on (a tool in use, a chosen mode) the active
// picture, whatever the pointer does. Every change of picture cross-fades
// over fadeDuration() milliseconds (200 by default). Hover changes can be
// switched off, as an active tool button does.
//
//     auto* save = new tessavo::ui::PictureButton(toolbar);
//     save->setObjectName("Image11");
//     save->setIconName("save");                       // pictures from the icon family
//     save->setToolTip(_TLUM.GetText(31));
//     connect(save, &QAbstractButton::clicked, ...);
//     connect(save, &PictureButton::hoverChanged, ...);  // hints in the status line
//
//     tileMode->setPictures(normal, hover, active);       // or pictures of its own
//     tileMode->setText(_TLUM.GetText(321));              // caption below the picture
//     tileMode->setActive(true);

#include <QAbstractButton>
#include <QPixmap>
#include <QVariantAnimation>

namespace tessavo::ui {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    // Where text() goes: under the picture, beside it, or centred over it
    // (a picture that is the button's face).
    enum class Caption { Below, Right, Over };

    explicit PictureButton(QWidget* parent = nullptr);
    ~PictureButton() override;

    // Pictures made from an icon of the family at pictureSize(), redrawn when
    // the screen's scale changes.
    void setIconName(const QString& name);
    QString iconName() const { return iconName_; }
    // Pictures of its own; a null hover or active picture falls back to the
    // normal one. They are drawn into pictureSize().
    void setPictures(const QPixmap& normal, const QPixmap& hover = {}, const QPixmap& active = {});

    void setPictureSize(QSize size);

    void setActive(bool active);
    bool isActive() const { return active_; }

    // When off, entering and leaving change no picture (the hover signal is
    // still sent).
    void setHoverEnabled(bool enabled);
    bool isHoverEnabled() const { return hoverEnabled_; }

    void setFadeDuration(int ms);

    void setCaptionPlacement(Caption placement);
    // The caption's colour; by default the text colour, the accent while active.
    void setCaptionColour(const QColor& colour);

    // Which picture is showing or being faded to.
    enum class Face { Normal, Hover, Active };
    Face currentFace() const { return to_; }
    bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void hoverChanged(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Face wantedFace() const;
    void updateFace();
    void ensurePictures() const;
    const QPixmap& picture(Face face) const;
    QRect pictureRect() const;
    QRect captionRect() const;

    QString iconName_;
    QPixmap given_[3];
    mutable QPixmap drawn_[3];
    mutable QPixmap disabled_;
    mutable qreal drawnDpr_ = 0;
    QSize pictureSize_{28, 28};
    Caption caption_ = Caption::Below;
    QColor captionColour_;
    bool active_ = false;
    bool hoverEnabled_ = true;
    bool inside_ = false;
    int fadeMs_ = 200;
    Face from_ = Face::Normal;
    Face to_ = Face::Normal;
    qreal progress_ = 1.0;
    QVariantAnimation fade_;
};

// A dialog's text button: the rounded faces of MakeButtonFaces (accent filled
// when primary, white with a border otherwise) at the given size, with its
// caption in bold over them.
PictureButton* MakeDialogButton(QWidget* parent, const char* objectName, QSize size, bool primary);

}  // namespace tessavo::ui
