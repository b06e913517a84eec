// Loading the tile catalogue: the download and read run on a worker; the
// loader's start, progress and finish reports drive the wait window.
#include "app/MainForm.h"
#include "platform/thread/Worker.h"
#include "platform/trace/Trace.h"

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
    tessavo::platform::Worker& task = *tileCatalogueTask_;
    if (task.Busy()) {
        // Loading already: its callbacks stay as the worker uses them.
        if (done) done(false);
        return;
    }
    tileCatalogueProgress_ = TileCatalogueProgress{};
    tileCatalogueProgress_.quiet = quiet;
    // The reports come from the worker: handed back to this thread, never waited for.
    loader->SetOnStart([this, &task](int32_t minimum, int32_t maximum, const QString& text) {
        task.Post([=, this] { OnTileCatalogueLoadStart(minimum, maximum, text); });
    });
    loader->SetOnProgress([this, &task](int32_t position, const QString& text) {
        task.Post([=, this] { OnTileCatalogueLoadProgress(position, text); });
    });
    loader->SetOnFinish([this, &task](const QString& text) { task.Post([=, this] { OnTileCatalogueLoadFinish(text); }); });
    struct Load {
        bool loaded = false;
        std::string fatal;  // why there was no configuration to load from
    };
    task.Start(
        [loader] {
            // No configuration to load from: the program cannot go on, but it
            // ends from the GUI thread, not from the worker.
            Load load;
            struct Handler {
                TTilesDBLoader* loader;
                ~Handler() { loader->SetFatalHandler({}); }
            } handler{loader};
            loader->SetFatalHandler([&load](const std::string& why) { load.fatal = why.empty() ? "no configuration" : why; });
            load.loaded = loader->LoadTilesDatabase();
            return load;
        },
        [this, loader, done](Load load) {
        loader->SetOnStart({});
        loader->SetOnProgress({});
        loader->SetOnFinish({});
        // A quiet load showed nothing: the wait window may be another's.
        if (!tileCatalogueProgress_.quiet) HideWaitWindow();
        tileCatalogueProgress_ = TileCatalogueProgress{};
        if (!load.fatal.empty()) {
            tessavo::platform::Trace("app", "tile catalogue: " + load.fatal);
            tessavo::ui::InformationBox(96, 12);
            EndProgram(kStartFailedExitCode);
        }
        if (load.loaded) TileCatalogueLoaded();
        if (done) done(load.loaded);
    });
}

void TTessavoMainForm1::ShowTileCatalogueProgress() {
    if (!tileCatalogueTask_->Busy() || !tileCatalogueProgress_.quiet) return;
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
