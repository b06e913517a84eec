// Every caption and hint of the main window, by text number.
#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"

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
        {Image8, 26},        {Image16, 28},          {Image31, 29},
        {Image10, 30},       {Image11, 31},         {Image15, 32},
        {ZoomOutTool, 39}, {ZoomInTool, 40},
        {Image19, 182},         {Image24, 183},
        {Image25, 184},      {Image12, 201},        {Image28, 206},         {Text1, 207},
        {Text2, 208},
        {Text6, 320},
        {Image35, 333},
    };
    for (const auto& [widget, number] : hints) widget->setToolTip(T(number));
    toolsPanel_->ApplyTexts();

    // Action hints and menu captions.
    ShowMeasuringLines->setToolTip(T(159));
    Image32->setToolTip(T(159));
    SaveGLBitmap->setToolTip(T(32));

    // Texts.
    Text1->setText(T(180));
    Text2->setText(T(181));
    Text14->setText(T(308));
    Text6->setText(T(316));
    Text3->setText(T(314));
    Text7->setText(T(315));
    Text4->setText(T(317));
    ProjectNameTextBox->setText(T(230));

    if (auto* productName = findChild<QLabel*>(QStringLiteral("ProductName"))) productName->setText(T(251));
    Image3->setToolTip(QString());
    Image7->setToolTip(QString());

    // The panels' own.
    ElementsUi->ApplyTexts();
    TilesPanel->ApplyTexts();
}
