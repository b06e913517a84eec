// Every caption and hint of the main window, by text number.
#include "app/MainForm.h"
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
        {Image8, 26},        {Image17, 27},         {Image16, 28},          {Image31, 29},
        {Image10, 30},       {Image11, 31},         {Image15, 32},          {Image18, 36},
        {Image4, 37},        {WallPropertiesButton, 38}, {ZoomOutTool, 39}, {ZoomInTool, 40},
        {Text8, 45},         {Text9, 46},           {SingleTileImage, 123}, {TilesB2, 124},
        {Image19, 182},      {Image24, 183},
        {Image25, 184},      {Image12, 201},        {Image28, 206},         {Text1, 207},
        {Text2, 208},        {TileProducentComboBox, 209}, {TileCollectionComboBox, 210},
        {TileSubCollectionCombobox, 211}, {TileAngleLayout, 212}, {RadioButton1, 212},
        {RadioButton2, 212}, {RadioButton3, 212},   {Text6, 320},
        {Image35, 333},
    };
    for (const auto& [widget, number] : hints) widget->setToolTip(T(number));
    toolsPanel_->ApplyTexts();

    // Action hints and menu captions.
    ShowMeasuringLines->setToolTip(T(159));
    Image32->setToolTip(T(159));
    KafleProperties1->setToolTip(T(38));
    SaveGLBitmap->setToolTip(T(32));
    Pokazuj1->setText(T(126));
    Wywietlajpytkicienne1->setText(T(127));
    Wyswietlajpytkidekoracyjne1->setText(T(128));
    Wywietlajpytkiuniwersalne1->setText(T(129));
    Rozwiwszystkie1->setText(T(177));
    Rozwiwszystkiekolekcje1->setText(T(178));
    Zwiwszystkie1->setText(T(179));

    // Texts. The tiles and colours tabs carry two texts each in turn; the
    // later ones (283, 319) are what they show.
    SingleTileImage->setText(T(321));  // Text16
    TilesB2->setText(T(322));          // Text18
    Text17->setText(T(296));
    Text8->setText(T(283));
    Text9->setText(T(319));
    toManyElementsText->setText(T(228));
    Text1->setText(T(180));
    Text2->setText(T(181));
    Text14->setText(T(308));
    Text6->setText(T(316));
    Text3->setText(T(314));
    Text7->setText(T(315));
    Text4->setText(T(317));
    ProjectNameTextBox->setText(T(230));
    QString colour = T(196);
    colour.chop(1);
    Text20->setText(colour);

    ZatrzymajLadowanie->setText(T(323));
    ContinueToDisplay->setText(T(229));

    if (auto* productName = findChild<QLabel*>(QStringLiteral("ProductName"))) productName->setText(T(251));
    Image3->setToolTip(QString());
    Image7->setToolTip(QString());
}
