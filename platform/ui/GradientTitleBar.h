#pragma once
// The title bar of the program's frameless windows: a horizontal gradient
// (orange by default), the title in white bold type indented 5 px, and at the
// right a close mark (and, when asked for, a minimise mark). Pressing and
// dragging the bar moves the window it sits in.
//
//     auto* bar = new tessavo::ui::GradientTitleBar(window);
//     bar->setTitle(_TLUM.GetText(70));
//     connect(bar, &GradientTitleBar::closeClicked, window, &QWidget::close);
//
// ToolDialog (platform/ui/ToolDialog.h) puts one on top of a frameless dialog.

#include <QColor>
#include <QPoint>
#include <QWidget>

class QLabel;

namespace tessavo::ui {

class PictureButton;

class GradientTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientTitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // The two ends of the gradient, left to right.
    void setColours(const QColor& from, const QColor& to);

    void setCloseVisible(bool visible);
    PictureButton* closeButton() const { return close_; }
    PictureButton* minimiseButton() const { return minimise_; }

    QSize sizeHint() const override;

signals:
    void closeClicked();
    void minimiseClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* title_ = nullptr;
    PictureButton* minimise_ = nullptr;
    PictureButton* close_ = nullptr;
    QColor from_;
    QColor to_;
    bool movesWindow_ = true;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace tessavo::ui
