/*
 * Stands in for the main window with plain fields in place of widgets and threads, so element
 * commands can run without a visible program. A test sets the fields the commands read, such as
 * the panel height or the selected tag, calls a command, then checks what the overrides left
 * behind. Depending on the call, that is the last value, a counter or a list in call order.
 * Loading progress can arrive through either base class and lands in the same two fields.
 */
#pragma once
// A recording main window for the element commands (app/commands/Elements.h):
// the controls the commands show, fill or switch become fields, the
// thumbnail worker a counter, and it is the worker's hooks as the window is;
// `lists` stands for the download module's lists.

#include "app/commands/Elements.h"
#include "catalogue/ElementList.h"
#include "net/DownloadLists.h"
#include "net/WorkerHooks.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace elementstest {

class RecordingElementsWindow : public tessavo::app::TElementsWindow, public TDownloadWorkerHooks {
public:
    // ---- what the commands set ----
    int categoryListChanges = 0;
    int lowestPrice = 10;
    int highestPrice = 100;
    bool priceControls = false;
    int objectListClears = 0;
    // Set by a test to pretend a row is picked; -1 stands for no selection, and
    // ClearListSelections goes back to it.
    int selectedObjectTag = -1;
    int selectionClears = 0;
    bool loadingBackground = false;
    bool loadingIndicator = false;
    float pieAngle = -1.0f;
    QString percent;
    QString notice;  // null: hidden
    bool stopButton = false;
    bool continueButton = false;
    int userObjectLoads = 0;
    int workersStarted = 0;
    int workersStopped = 0;
    // Independent of workerRunning: starting or stopping the worker leaves it alone, so a test
    // that needs a worker still winding down sets it to false itself.
    bool workersFinished = true;
    bool workerRunning = false;
    std::vector<tessavo::app::TElementPopupData> popupsShown;
    bool popupVisible = false;
    int detailsCardHides = 0;
    int showPopupTimerStops = 0;
    bool popupTimer = false;
    // Kept in call order and empty until the first hint, so check empty() before back() when a
    // command may give none.
    std::vector<int> hints;
    std::vector<bool> selectionCommands;
    int focusClears = 0;
    // Counts only the switches to busy: true, false, true leaves 2, and a switch back leaves no
    // trace.
    int busyCursor = 0;
    std::vector<int> modelComing;                  // ShowModelComing's tags, -1 for "no longer"
    std::vector<std::pair<int, bool>> modelsCame;  // ModelCame
    int dragObjectsDestroyed = 0;
    std::vector<QUrl> opened;
    int leftPanelHeight = 600;
    int objectAreaHeight = -1;
    int surfacePanelHeight = -1;

    void CategoryListChanged() override { ++categoryListChanges; }
    int LowestPrice() const override { return lowestPrice; }
    int HighestPrice() const override { return highestPrice; }
    void ShowPriceFilterControls(bool on) override { priceControls = on; }
    // Drops the worker's rows too, so ObjectListRowCount starts again from 0; the selected tag
    // stays as it was.
    void ClearObjectList() override {
        ++objectListClears;
        rows.clear();
    }
    int SelectedObjectTag() const override { return selectedObjectTag; }
    void ClearListSelections() override {
        ++selectionClears;
        selectedObjectTag = -1;
    }
    void ShowLoadingBackground(bool shown) override { loadingBackground = shown; }
    void ShowLoadingIndicator(bool shown) override { loadingIndicator = shown; }
    void ShowLoadingProgress(float angle, const QString& text) override {
        pieAngle = angle;
        percent = text;
    }
    void ShowNotice(const QString& text) override { notice = text; }
    void ShowStopButton(bool shown) override { stopButton = shown; }
    void ShowContinueButton(bool shown) override { continueButton = shown; }
    // The user's objects the category lists.
    std::vector<TElement*> userObjects;
    void LoadUserObjects(TElementLista& list) override {
        ++userObjectLoads;
        for (TElement* e : userObjects) list.Add(e);
    }
    // The designer's catalogue cupboards by their list tags.
    std::vector<TElement*> cupboards;
    // With three cupboards, tags 0 to 2 give an element while -1 and 3 give null. The sign is
    // tested before the cast, which would turn -1 into a huge index.
    TElement* CupboardCatalogueElement(int tag) override {
        return tag >= 0 && tag < static_cast<int>(cupboards.size()) ? cupboards[static_cast<std::size_t>(tag)] : nullptr;
    }
    // A start while running is ignored, so start, start, stop, stop counts one of each.
    void StartThumbnailWorker() override {
        if (workerRunning) return;
        workerRunning = true;
        ++workersStarted;
    }
    void StopThumbnailWorker() override {
        if (!workerRunning) return;
        workerRunning = false;
        ++workersStopped;
    }
    bool ThumbnailWorkersFinished() const override { return workersFinished; }
    // Stores a copy of the data, which stays readable after the popup is hidden.
    void ShowElementPopup(const tessavo::app::TElementPopupData& data) override {
        popupsShown.push_back(data);
        popupVisible = true;
    }
    void HideElementPopup() override { popupVisible = false; }
    bool ElementPopupVisible() const override { return popupVisible; }
    void HideDetailsCard() override { ++detailsCardHides; }
    void StopShowPopupTimer() override { ++showPopupTimerStops; }
    void StopPopupTimer() override { popupTimer = false; }
    void StartPopupTimer() override { popupTimer = true; }
    void SetStatusHint(int n) override { hints.push_back(n); }
    void SetSelectionCommandsEnabled(bool on) override { selectionCommands.push_back(on); }
    void ClearSceneFocus() override { ++focusClears; }
    void SetBusyCursor(bool busy) override { busyCursor += busy ? 1 : 0; }
    void ShowModelComing(int tag) override { modelComing.push_back(tag); }
    void ModelCame(int tag, bool arrived) override { modelsCame.emplace_back(tag, arrived); }
    // Runs while the commands are being destroyed, so this window must outlive them.
    void OnDragElementDestroyed() override { ++dragObjectsDestroyed; }
    void OpenUrl(const QUrl& address) override { opened.push_back(address); }
    int LeftPanelHeight() const override { return leftPanelHeight; }
    // Both heights are ints, so swapped arguments would still compile; a 200 high panel is
    // expected to arrive as 57, 143.
    void SetLeftPanelHeights(int objectArea, int surfacePanel) override {
        objectAreaHeight = objectArea;
        surfacePanelHeight = surfacePanel;
    }

    TDownloadLists lists;

    // ---- the worker's hooks ----
    std::vector<std::pair<std::string, int>> rows;
    int ObjectListRowCount() override { return static_cast<int>(rows.size()); }
    // The picture is dropped; only name and tag are kept.
    void AddObjectListRow(const std::string& name, const QImage&, int tag) override { rows.emplace_back(name, tag); }
    void SetLoadingProgress(float angle, const std::string& text) override {
        pieAngle = angle;
        percent = QString::fromStdString(text);
    }
    void StartObjectThumbnailLoading() override {}
    void StopObjectThumbnailLoading() override {}
    int ColourListRowCount() override { return 0; }
    void AddColourListRow(const std::string&, const QImage&, int) override {}
    void ColourListLoaded() override {}
    void StartTimer3() override {}

    // The command tests pass this pointer by reference to the commands and its raw list to
    // `lists`, so a replaced list has to be handed to `lists` again.
    std::unique_ptr<TElementLista> elementList;
};

}  // namespace elementstest
