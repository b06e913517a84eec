#include "platform/ui/MessageBox.h"

#include "platform/ui/DialogSeam.h"
#include "resources/Tlumaczenie.h"

namespace tessavo::ui {

MessageAnswer DefaultAnswer(MessageStyle style) {
    switch (style) {
        case MessageStyle::Question: return MessageAnswer::No;
        case MessageStyle::AbortRetryIgnore: return MessageAnswer::Abort;
        case MessageStyle::Information:
        case MessageStyle::Error:
        case MessageStyle::Plain: break;
    }
    return MessageAnswer::Ok;
}

MessageAnswer ShowMessage(MessageStyle style, int textNumber, int captionNumber) {
    return ShowMessageText(style, _TLUM.GetText(textNumber), captionNumber, textNumber);
}

MessageAnswer ShowMessageText(MessageStyle style, const QString& text, int captionNumber,
                              int textNumber) {
    MessageRequest request;
    request.style = style;
    request.textNumber = textNumber;
    request.captionNumber = captionNumber < 0 ? -1 : captionNumber;
    request.text = text;
    if (captionNumber >= 0) request.caption = _TLUM.GetText(captionNumber);
    const DialogUnderWay asking;
    return CurrentDialogBackend()->showMessage(request);
}

MessageAnswer ShowMessageCaptioned(MessageStyle style, const QString& text, const QString& caption,
                                   int textNumber) {
    MessageRequest request;
    request.style = style;
    request.textNumber = textNumber;
    request.text = text;
    request.caption = caption;
    const DialogUnderWay asking;
    return CurrentDialogBackend()->showMessage(request);
}

void InformationBox(int textNumber, int captionNumber) {
    ShowMessage(MessageStyle::Information, textNumber, captionNumber);
}

void ErrorBox(int textNumber, int captionNumber) {
    ShowMessage(MessageStyle::Error, textNumber, captionNumber);
}

void PlainBox(int textNumber, int captionNumber) {
    ShowMessage(MessageStyle::Plain, textNumber, captionNumber);
}

bool QuestionBox(int textNumber, int captionNumber) {
    return ShowMessage(MessageStyle::Question, textNumber, captionNumber) == MessageAnswer::Yes;
}

MessageAnswer AbortRetryIgnoreBox(int textNumber, int captionNumber) {
    return ShowMessage(MessageStyle::AbortRetryIgnore, textNumber, captionNumber);
}

MessageAnswer AbortRetryIgnoreBox(int textNumber, int captionNumber, std::function<bool()> withdrawn) {
    MessageRequest request;
    request.style = MessageStyle::AbortRetryIgnore;
    request.textNumber = textNumber;
    request.captionNumber = captionNumber < 0 ? -1 : captionNumber;
    request.text = _TLUM.GetText(textNumber);
    if (captionNumber >= 0) request.caption = _TLUM.GetText(captionNumber);
    request.withdrawn = std::move(withdrawn);
    // Ended before it could be asked: nothing to ask.
    if (request.withdrawn && request.withdrawn()) return MessageAnswer::Withdrawn;
    const DialogUnderWay asking;
    return CurrentDialogBackend()->showMessage(request);
}

}  // namespace tessavo::ui
