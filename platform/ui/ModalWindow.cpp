#include "platform/ui/ModalWindow.h"

#include "platform/ui/DialogSeam.h"

#include <QDialog>

namespace tessavo::ui {

int RunModalWindow(QDialog& dialog, const QString& windowName, int defaultAnswer,
                   const std::function<int()>& answerOf) {
    ModalWindowRequest request;
    request.window = windowName;
    request.defaultAnswer = defaultAnswer;
    const DialogUnderWay asking;
    if (std::optional<int> answer = CurrentDialogBackend()->answerWindow(request)) return *answer;
    dialog.exec();
    return answerOf ? answerOf() : defaultAnswer;
}

}  // namespace tessavo::ui
