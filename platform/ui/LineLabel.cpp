#include "platform/ui/LineLabel.h"

namespace tessavo::ui {

LineLabel::LineLabel(QWidget* parent) : QLabel(parent) {}

void LineLabel::setLineText(const QString& text) {
    text_ = text;
    if (text.size() <= kShownCharacters) {
        setText(text);
        return;
    }
    // Not between the two halves of a character outside the basic plane.
    qsizetype cut = kShownCharacters;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    setText(text.left(cut));
}

}  // namespace tessavo::ui
