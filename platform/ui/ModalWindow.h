#pragma once
// Runs one of the program's own modal windows (the exit window, say) through
// the dialog seam (platform/ui/DialogSeam.h), so that tests can answer it the
// way they answer message boxes:
//
//     int answer = tessavo::ui::RunModalWindow(goodbye, "TGoodbyeForm", 3,
//                                              [&] { return goodbye.Answer; });
//
// With the Qt backend the window is shown with exec() and `answerOf` reads
// its answer afterwards; a scripted backend answers without showing it; with
// no QApplication the default answer is taken. GUI thread only.

#include <QString>

#include <functional>

class QDialog;

namespace tessavo::ui {

int RunModalWindow(QDialog& dialog, const QString& windowName, int defaultAnswer,
                   const std::function<int()>& answerOf);

}  // namespace tessavo::ui
