// What the download workers ask of the main window (TDownloadWorkerHooks):
// the rows of the object list and of the colours list, the loading progress,
// and the worker hold (stopping them without waiting on the GUI thread).
#include "app/MainForm.h"

#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"

#include "platform/codepage/CodePage.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"

#include <QApplication>
#include <QLabel>

int TTessavoMainForm1::ObjectListRowCount() { return ElementsUi->ObjectList()->count(); }

void TTessavoMainForm1::AddObjectListRow(const std::string& name, const QImage& picture, int tag) {
    // The row's tag is the element's place in the element list (an element
    // without a preview gets no row).
    if (ElementsStarted()) tag = ElementsUi->Commands().RowTagOfPrepared(tag);
    ElementsUi->ObjectList()->addPicture(tessavo::Cp1250ToQString(name), picture, tag);
}

void TTessavoMainForm1::SetLoadingProgress(float pieAngle, const std::string& percentText) {
    ElementsUi->ShowLoadingProgress(pieAngle, QString::fromStdString(percentText));
}

void TTessavoMainForm1::StartObjectThumbnailLoading() {
    if (ElementsStarted()) ElementsUi->Commands().StartObjectThumbnailLoading();
}

void TTessavoMainForm1::StopObjectThumbnailLoading() {
    // Never waits: the caller may be the worker's own sync step.
    if (ElementsStarted())
        ElementsUi->Commands().StopObjectThumbnailLoading();
    else
        downloadWorkers_->StopThumbnails();
}

int TTessavoMainForm1::ColourListRowCount() { return TilesPanel->ColourList()->count(); }

void TTessavoMainForm1::AddColourListRow(const std::string& name, const QImage& picture, int tag) {
    TilesPanel->ColourList()->addPicture(tessavo::Cp1250ToQString(name), picture, tag);
}

void TTessavoMainForm1::ColourListLoaded() {
    if (TilesStarted()) TilesPanel->ColourListLoaded();
}

void TTessavoMainForm1::StopDownloadWorkers(std::function<void()> then) {
    downloadWorkers_->RequestStopAll();
    afterWorkersStopped_ = std::move(then);
    // Stopped, each ends by itself; the timer looks for that without waiting.
    workersStopping_.start();
}
