// Loading the tile catalogue: the download and read run on a worker; the
// loader's start, progress and finish reports drive the wait window.
#include "app/MainForm.h"
#include "platform/trace/Trace.h"

#include "app/BackgroundTask.h"
#include "app/MainFormTiles.h"
#include "app/commands/NewProject.h"
#include "app/forms/FormStatus.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QProgressBar>

#include <memory>

void TTessavoMainForm1::LoadTileCatalogue(std::function<void(bool loaded)> done, bool quiet) {
    TTilesDBLoader* loader = TTilesDBLoader::Instance();
    if (!tileCatalogueTask_->Running()) {
        tileCatalogueProgress_ = TileCatalogueProgress{};
        tileCatalogueProgress_.quiet = quiet;
    }
    // The reports come from the worker: carried to this thread, never waited for.
    loader->SetOnStart([this](int32_t minimum, int32_t maximum, const QString& text) {
        QMetaObject::invokeMethod(
            this, [=, this] { OnTileCatalogueLoadStart(minimum, maximum, text); }, Qt::QueuedConnection);
    });
    loader->SetOnProgress([this](int32_t position, const QString& text) {
        QMetaObject::invokeMethod(this, [=, this] { OnTileCatalogueLoadProgress(position, text); },
                                  Qt::QueuedConnection);
    });
    loader->SetOnFinish([this](const QString& text) {
        QMetaObject::invokeMethod(this, [=, this] { OnTileCatalogueLoadFinish(text); }, Qt::QueuedConnection);
    });
    // No configuration to load from: the program cannot go on, but it ends
    // from this thread, not from the worker.
    auto fatal = std::make_shared<std::string>();
    loader->SetFatalHandler([fatal](const std::string& why) { *fatal = why.empty() ? "no configuration" : why; });
    auto loaded = std::make_shared<bool>(false);
    const bool started = tileCatalogueTask_->Start([loader, loaded] { *loaded = loader->LoadTilesDatabase(); },
                                                   [this, loader, loaded, fatal, done] {
        loader->SetOnStart({});
        loader->SetOnProgress({});
        loader->SetOnFinish({});
        loader->SetFatalHandler({});
        // A quiet load showed nothing: the wait window may be another's.
        if (!tileCatalogueProgress_.quiet) HideWaitWindow();
        tileCatalogueProgress_ = TileCatalogueProgress{};
        if (!fatal->empty()) {
            tessavo::platform::Trace("app", "tile catalogue: " + *fatal);
            tessavo::ui::InformationBox(96, 12);
            EndProgram(kStartFailedExitCode);
        }
        if (*loaded) TileCatalogueLoaded();
        if (done) done(*loaded);
    });
    if (!started && done) done(false);
}

void TTessavoMainForm1::ShowTileCatalogueProgress() {
    if (!tileCatalogueTask_->Running() || !tileCatalogueProgress_.quiet) return;
    tileCatalogueProgress_.quiet = false;
    const TileCatalogueProgress p = tileCatalogueProgress_;
    if (!p.started) {
        ShowWaitWindow(10, false);
        return;
    }
    OnTileCatalogueLoadStart(p.minimum, p.maximum, p.text);
    if (FormStatus) FormStatus->ProgressBar->setValue(p.position);
}

void TTessavoMainForm1::OnTileCatalogueLoadStart(int minimum, int maximum, const QString& text) {
    tileCatalogueProgress_.started = true;
    tileCatalogueProgress_.minimum = minimum;
    tileCatalogueProgress_.maximum = maximum;
    tileCatalogueProgress_.position = minimum;
    tileCatalogueProgress_.text = text;
    if (!FormStatus || tileCatalogueProgress_.quiet) return;
    FormStatus->ProgressBar->setValue(0);
    FormStatus->ProgressBar->setRange(minimum, maximum);
    FormStatus->Label1->setText(text);
    FormStatus->show();
    // Showing the window hides its bar: this load has progress to show.
    FormStatus->ProgressBar->setVisible(true);
    FormStatus->raise();
    FormStatus->repaint();
}

void TTessavoMainForm1::OnTileCatalogueLoadProgress(int position, const QString& text) {
    tileCatalogueProgress_.position = position;
    if (!text.isEmpty()) tileCatalogueProgress_.text = text;
    if (!FormStatus || tileCatalogueProgress_.quiet) return;
    FormStatus->ProgressBar->setValue(position);
    if (!text.isEmpty()) FormStatus->Label1->setText(text);
}

void TTessavoMainForm1::OnTileCatalogueLoadFinish(const QString& text) {
    if (!FormStatus || tileCatalogueProgress_.quiet) return;
    FormStatus->Label1->setText(text);
    FormStatus->ProgressBar->setValue(FormStatus->ProgressBar->maximum());
    FormStatus->hide();
}

void TTessavoMainForm1::TileCatalogueLoaded() {
    // The surface panel fills TilesTreeView1 from the loader's tree and the selectors.
    if (TilesStarted()) TilesPanel->CatalogueLoaded();
}
