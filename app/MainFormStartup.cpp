// The main window's one-time start, its activations, the 3D view's first set-up
// and the end of the program.
#include "app/MainForm.h"
#include "platform/thread/Worker.h"
#include "platform/trace/Trace.h"

#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/ViewPanel.h"
#include "app/commands/NewProject.h"
#include "app/forms/FormStatus.h"
#include "catalogue/ListaBaz.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "view3d/PhotoHook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <memory>
#include <string>

namespace {

constexpr int kConnectingText = 469;

}  // namespace

void TTessavoMainForm1::LoadDatabaseListAtStartup() {
    if (!catalogueListPending_ || CatalogueList) {
        catalogueListPending_ = false;
        newProject_->Execute();
        return;
    }
    catalogueListPending_ = false;
    // The configuration page is fetched and read on a worker; the start goes
    // on from CatalogueListRead when it is there. Meanwhile the GUI thread
    // runs its own events: a second start handing its project over is
    // answered, and the proxy settings a failed connection offers can show.
    // The main window is not up yet: the wait window says what the start
    // waits for (a server that does not answer keeps it for a long time),
    // and stays until the list is read. A window closed first ends the fetch
    // with it.
    struct Read {
        std::unique_ptr<TListaBaz> list;
        bool loaded = false;
        std::string problem;  // why the page that came is no usable configuration
    };
    catalogueListTask_->Start(
        [root = server_.ServerRoot(), page = server_.configPage] {
            Read read;
            read.list = std::make_unique<TListaBaz>();
            try {
                read.loaded = LoadCatalogueConfiguration(read.list.get(), root,
                                                         tessavo::catalogue::CatalogueServerSettings::kConfigPath, page);
            } catch (const CatalogueConfigurationError& e) {
                read.problem = e.what();
            }
            return read;
        },
        [this](Read read) {
            // A work that threw leaves an empty value: no list came.
            if (!read.list) read.list = std::make_unique<TListaBaz>();
            CatalogueListRead(std::move(read.list), read.loaded, read.problem);
        });
    ShowWaitWindow(kConnectingText, false);
    if (FormStatus) FormStatus->Timer.stop();
}

bool TTessavoMainForm1::CatalogueListLoading() const { return catalogueListTask_ && catalogueListTask_->Busy(); }

void TTessavoMainForm1::CatalogueListRead(std::unique_ptr<TListaBaz> list, bool loaded, const std::string& problem) {
    if (!CatalogueList) CatalogueList = list.release();
    if (!problem.empty()) tessavo::platform::Trace("app", "catalogue list: " + problem);
    HideWaitWindow();
    // The program was closed while the list was on its way.
    if (exitCode_) return;
    if (!loaded || CatalogueList->Count() == 0) {
        tessavo::ui::InformationBox(96, 12);
        EndProgram(kStartFailedExitCode);
        return;
    }
    newProject_->Execute();
}

void TTessavoMainForm1::onNewProjectExecute() {
    if (newProject_) newProject_->Execute();
}

void TTessavoMainForm1::CloseProgram() {
    // Before the window is up nothing of the start needs asking about: it
    // ends now, and what it was waiting for says nothing more. The start has
    // failed then, as when the stall question is answered Abort.
    if (!isVisible()) {
        EndProgram(closing_ ? 0 : kStartFailedExitCode);
        return;
    }
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TTessavoMainForm1::EndProgram(int code) {
    if (!exitCode_) exitCode_ = code;
    // Before the event loop runs, Start() hands the code back instead.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(*exitCode_);
}

bool TTessavoMainForm1::ShowMainWindow() {
    if (exitCode_) return false;
    if (!isVisible()) {
        // At its final size from the start: the view's context and its
        // multisampled framebuffer are made once, not again for the resize.
        if (firstActivation_) PlaceOnScreen();
        show();
    }
    if (firstActivation_) return FormActivate();
    return true;
}

void TTessavoMainForm1::SetPhotoHook(TPhotoHook* hook) {
    photoHook_ = hook;
    if (TMyOpenGL* view = GetRenderer()) {
        view->SetPhotoHook(hook);
        ViewsUi->SetPhotoRenderSupported(view->PhotoSupported());
    }
}

bool TTessavoMainForm1::InitOpenGLOnce() {
    setWindowTitle(_TLUM.GetText(251));
    if (!openGLPending_) return true;
    openGLPending_ = false;
    // The panel makes its context when it is first shown; not shown yet, now.
    // (It draws with as many samples as the driver offers of those asked for.)
    ViewPanel->Initialise();
    if (!ViewPanel->ContextCreated() || !CreateRenderer()) {
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Plain,
                                     _TLUM.GetText(185) + QStringLiteral("\r\n") + _TLUM.GetText(186),
                                     tessavo::ui::kDefaultCaption, 185);
        EndProgram(kStartFailedExitCode);
        return false;
    }
    tessavo::platform::Trace("app", "wszystko_gra");
    tessavo::platform::Trace("app", "view context: " + ViewPanel->ContextDescription());
    toolsPanel_->EndEditorTool();
    return true;
}

void TTessavoMainForm1::PlaceOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.topLeft());
        resize(area.size());
        PlaceAreaTexts(screen->geometry().width());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TTessavoMainForm1::FormActivate() {
    PlaceOnScreen();
    if (firstActivation_) {
        firstActivation_ = false;
        if (!InitOpenGLOnce()) return false;
        BindPopupWindows();
        // The photo renderer's probe only reads the view context's version
        // and extensions (no renderer, no GL objects): asked once, the answer
        // does not change while the program runs.
        if (TMyOpenGL* view = GetRenderer()) {
            view->SetPhotoHook(photoHook_);
            ViewsUi->SetPhotoRenderSupported(view->PhotoSupported());
        }
    }
    ViewsUi->ShowActivationHints();
    return true;
}

void TTessavoMainForm1::BindPopupWindows() {
    if (popupsBound_) return;
    popupsBound_ = true;
    // The element popups (popupForm, popupForm2) bind their pointer and
    // click handlers here once they exist: entering them stops popupTimer,
    // leaving starts it.
}

void TTessavoMainForm1::changeEvent(QEvent* event) {
    // Later activations (the first one runs from the new-project command).
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !firstActivation_ && !destroyed_) {
        FormActivate();
    }
    QWidget::changeEvent(event);
}
