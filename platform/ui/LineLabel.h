#pragma once
// A label of one line for texts that may be far longer than a line shows:
// the hint line that names every picture a room lacks (ten thousand file
// names, some two hundred thousand characters). It keeps the whole text and
// hands the label only its beginning, as much as the widest line shows and
// more, so that a new text is laid out and painted at the cost of a line,
// not of the whole list. What shows is what the whole text would show: the
// line cut at the label's right edge.
//
//     auto* hint = new tessavo::ui::LineLabel(statusLine);
//     hint->setLineText(longText);
//     hint->lineText();   // longText, whole
#include <QLabel>
#include <QString>

namespace tessavo::ui {

class LineLabel : public QLabel {
public:
    explicit LineLabel(QWidget* parent = nullptr);

    // More characters than any screen shows on one line.
    static constexpr qsizetype kShownCharacters = 2048;

    void setLineText(const QString& text);
    const QString& lineText() const { return text_; }

private:
    QString text_;
};

}  // namespace tessavo::ui
