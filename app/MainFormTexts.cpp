// Every caption and hint of the main window, by text number.
#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"

#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString T(int number) { return _TLUM.GetText(number); }
}  // namespace

void TTessavoMainForm1::ApplyTexts() {
    // Hints.
    const std::pair<QWidget*, int> hints[] = {
        {Image16, 28},
        {Image28, 206},
    };
    for (const auto& [widget, number] : hints) widget->setToolTip(T(number));

    // Texts.
    Text14->setText(T(308));
    Text3->setText(T(314));
    Text7->setText(T(315));

    if (auto* productName = findChild<QLabel*>(QStringLiteral("ProductName"))) productName->setText(T(251));
    Image3->setToolTip(QString());
    Image7->setToolTip(QString());

    // The panels' own.
    ElementsUi->ApplyTexts();
    TilesPanel->ApplyTexts();
    toolsPanel_->ApplyTexts();
    ViewsUi->ApplyTexts();
    ReportUi->ApplyTexts();
}
