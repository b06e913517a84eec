// Every caption and hint of the main window, by text number.
#include "app/MainForm.h"
#include "app/MainFormReport.h"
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
        {Image17, 27},       {Image16, 28},
        {Image18, 36},
        {Image4, 37},        {WallPropertiesButton, 38},
        {Text8, 45},         {Text9, 46},           {SingleTileImage, 123}, {TilesB2, 124},
        {Image13, 157},      {ZoomAreaTool, 158},
        {Image28, 206},
        {TileProducentComboBox, 209}, {TileCollectionComboBox, 210},
        {TileSubCollectionCombobox, 211}, {TileAngleLayout, 212}, {RadioButton1, 212},
        {RadioButton2, 212}, {RadioButton3, 212},   {Image14, 234},
    };
    for (const auto& [widget, number] : hints) widget->setToolTip(T(number));
    // The panels' own controls.
    ViewsUi->ApplyTexts();
    ReportUi->ApplyTexts();

    // Action hints and menu captions.
    KafleProperties1->setToolTip(T(38));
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
    Text14->setText(T(308));
    Text3->setText(T(314));
    Text7->setText(T(315));
    QString colour = T(196);
    colour.chop(1);
    Text20->setText(colour);

    ZatrzymajLadowanie->setText(T(323));
    ContinueToDisplay->setText(T(229));

    if (auto* productName = findChild<QLabel*>(QStringLiteral("ProductName"))) productName->setText(T(251));
    Image3->setToolTip(QString());
    Image7->setToolTip(QString());
}
