// What the project document asks of the main window (TDocumentHost), and the
// wait window around long work.
#include "app/MainForm.h"

#include "app/forms/FormStatus.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

#include <QLabel>
#include <QProgressBar>


void TTessavoMainForm1::ShowStatusWindow(int textNumber) { ShowWaitWindow(textNumber, false); }

void TTessavoMainForm1::HideStatusWindow() { HideWaitWindow(); }

void TTessavoMainForm1::ShowMessage(const QString& text) {
    tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Information, text, 12);
}

void TTessavoMainForm1::ShowWaitWindow(int textNumber, bool progressBar) {
    if (!FormStatus) return;
    FormStatus->Label1->setText(_TLUM.GetText(textNumber));
    FormStatus->show();
    // Showing it hides the bar; a caller that reports progress wants it.
    if (progressBar) {
        FormStatus->ProgressBar->setRange(0, 100);
        FormStatus->ProgressBar->setValue(0);
        FormStatus->ProgressBar->setVisible(true);
    }
    FormStatus->raise();
    FormStatus->repaint();
}

void TTessavoMainForm1::HideWaitWindow() {
    if (FormStatus) FormStatus->hide();
}
