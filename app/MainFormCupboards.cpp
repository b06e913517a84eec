/*
 * Connects the main window's controls to the cupboard designer, in both directions. Clicks, timer
 * ticks and sticker drags go to the commands object made in Bind; the designer calls back through
 * the host methods to fill lists, show progress, ask for a name or switch the window between room
 * and designer mode. BuildTab and BuildBandCommands must run before Bind, which connects the
 * widgets they create. ShowCupboardControls does the mode switch and remembers the current mode in
 * designerControls_, so that leaving the designer restores only what entering it changed.
 */
#include "app/MainFormCupboards.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QPushButton>

#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormReport.h"
#include "app/MainFormTiles.h"
#include "app/MainFormToolsPanel.h"
#include "app/MainFormViews.h"
#include "app/MainFormWidgets.h"
#include "app/forms/AskFileName.h"
#include "app/forms/OpenProjectForm.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardsController.h"
#include "document/ObjectsManager.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

using tessavo::app::CupboardCommands;

TMainFormCupboards::TMainFormCupboards(TTessavoMainForm1& window, QTimer& designerTimer)
    : window_(window), designerTimer_(designerTimer)
{
}

QPushButton* TMainFormCupboards::BuildTab(QWidget* parent)
{
    Text4 = tessavo::app::tabButton(parent, "Text4");
    Text4->setText(_TLUM.GetText(317));
    Text4->setEnabled(false);  // until Bind
    return Text4;
}

QWidget* TMainFormCupboards::BuildBandCommands(QWidget* parent)
{
    autoBacking_ = new QCheckBox(_TLUM.GetText(324), parent);
    autoBacking_->setObjectName(QStringLiteral("AutoBacking"));
    // Stays hidden until ShowCupboardControls switches to the designer.
    autoBacking_->setVisible(false);
    return autoBacking_;
}

// Links the finished widgets to a document. Before this call there is no commands object, so the
// tab and the flip button are enabled only here, once their handlers have something to work on.
void TMainFormCupboards::Bind(TObjectsManager& document)
{
    TTessavoMainForm1& window = window_;
    document_ = &document;
    commands_ = std::make_unique<CupboardCommands>(document, *this);
    tessavo::cupboards::InstallCupboardsFactory(this);
    openProjectForm_ = new TOpenProjectForm(&window);

    connect(Text4, &QAbstractButton::clicked, this, [this] { commands_->TabItem2Click(); });
    Text4->setEnabled(true);
    // The clicked signal fires for the user's clicks but not for setChecked, so code that sets the
    // box does not run the command.
    connect(autoBacking_, &QCheckBox::clicked, this, [this](bool checked) { commands_->AutoBackingClick(checked); });

    window.Elements().FlipButton()->setEnabled(true);
    connect(window.Elements().FlipButton(), &QAbstractButton::clicked, this,
            [this] { commands_->FlipSelectedCupboard(); });
    connect(&designerTimer_, &QTimer::timeout, this, [this] { commands_->Timer3Timer(); });
    // Picking a sticker readies its cupboard in that colour scheme, and the
    // row's drag carries it into the view, where the element drop places it.
    tessavo::ui::ImageListBox* stickers = window.Tiles().ColourSchemeList();
    stickers->setDragMimeType(TMainFormElements::ElementDragType());
    // Qt reports row -1 when the list loses its current row, hence the check. The command gets the
    // row's tag, not its position: row 2 with tag 15 passes 15.
    connect(stickers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            commands_->OnCupboardColorSchemeChange(window_.Tiles().ColourSchemeList()->tagAt(row));
    });
    // A second drag of the row already picked (the first drop used the
    // cupboard up) readies it again.
    connect(stickers, &tessavo::ui::ImageListBox::dragStarting, this, [this](int schemeId) {
        // On a first drag the row change has already readied an element, so nothing is done. After
        // a drop DraggedElement is null and the row has not changed, so this is the one place that
        // readies the next cupboard.
        if (document_ && !document_->Services().DraggedElement())
            commands_->OnCupboardColorSchemeChange(schemeId);
    });
    connect(stickers, &tessavo::ui::ImageListBox::dragEnded, this, [this] { window_.Elements().DragEnded(); });
}

void TMainFormCupboards::DocumentGoing()
{
    // The commands go with the document they work on.
    commands_.reset();
    // The drag handler and the destructor both test this pointer, so clearing it keeps them from
    // touching a document that is gone.
    document_ = nullptr;
}

TMainFormCupboards::~TMainFormCupboards()
{
    // The designer lives with the document, which may outlive this.
    TObjectsManager::SetCupboardsFactory(nullptr);
    // Detaches the designer from this host, so a surviving designer does not keep a pointer to a
    // destroyed object.
    if (document_)
        if (CupboardsController* designer = tessavo::cupboards::DesignerOf(*document_))
            designer->SetHost(nullptr);
}

QCheckBox* TMainFormCupboards::AutoBacking() const
{
    return autoBacking_.data();
}

// Gives the tiles tab and the new-room button the handlers of one mode. Both modes share these
// buttons, so the old handlers must go first, or a click would run the room's action and the
// designer's together.
void TMainFormCupboards::BindModeButtons(bool designer)
{
    QPushButton* tilesTab = window_.Tiles().TilesTab();
    // A null receiver drops every connection of this signal, whoever made it. Any other listener
    // on these clicks is lost at each mode switch.
    QObject::disconnect(tilesTab, &QAbstractButton::clicked, nullptr, nullptr);
    tessavo::ui::PictureButton* newRoom = window_.ProjectsAndViews().NewRoomButton();
    QObject::disconnect(newRoom, &QAbstractButton::clicked, nullptr, nullptr);
    if (designer) {
        connect(tilesTab, &QAbstractButton::clicked, this, [this] { commands_->ShowCupboardColorSchemes(); });
        connect(newRoom, &QAbstractButton::clicked, this, [this] {
            if (CupboardsController* d = commands_->Designer())
                d->OnOpenProjectClick();
        });
    } else {
        // The room handlers use the panel and the window as context, so these connections end with
        // those objects and not with this one.
        connect(tilesTab, &QAbstractButton::clicked, &window_.Tiles(), &tessavo::app::TilesPanel::onTilesTabClick);
        connect(newRoom, &QAbstractButton::clicked, &window_, [w = &window_] { w->onNewProjectExecute(); });
    }
}

// Shows the user's own objects in the element list. Each picture's tag is its index k, and
// elements[k] is added to the list in the same order, so the two vectors must run parallel. With
// three objects the tags are 0, 1 and 2.
void TMainFormCupboards::ListUserObjects(TElementLista& list)
{
    // Loading comes before UserObjects is read, so that the names and pictures belong to the
    // elements just loaded.
    const std::vector<TElement*> elements = commands_->LoadUserObjects();
    const std::vector<tessavo::app::UserObject>& objects = commands_->UserObjects();
    if (objects.empty())
        return;  // the category's click has emptied the list already
    window_.Elements().ObjectList()->clear();
    // Repainting is held back while the rows go in and must be switched on again after the loop.
    window_.Elements().ObjectList()->setUpdatesEnabled(false);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        window_.Elements().ObjectList()->addPicture(objects[k].name, tessavo::app::UserObjectPicture(objects[k]),
                                                    static_cast<int>(k));
        list.Add(elements[k]);
    }
    window_.Elements().ObjectList()->setUpdatesEnabled(true);
}

void TMainFormCupboards::LeaveCupboardMode()
{
    commands_->LeaveCupboardMode();
}

void TMainFormCupboards::SaveProjectAs()
{
    if (CupboardsController* d = commands_->Designer())
        d->SaveProjectAs();
}

void TMainFormCupboards::OpenProject()
{
    if (CupboardsController* d = commands_->Designer())
        d->OnOpenProjectClick();
}

// ---- TCupboardsWindow ----

void TMainFormCupboards::ShowCupboardControls(bool designer)
{
    TTessavoMainForm1& w = window_;
    TMainFormViews& views = w.ProjectsAndViews();
    // What the designer has no use for: the editing tools, the view's
    // picture, the collision control, the area texts, the view animations
    // and the dimension lines.
    const std::initializer_list<QWidget*> roomOnly = {w.Tools().DrawWallsButton(), w.Tools().DivideButton(),
                                                      w.Report().SaveViewButton(), views.CollisionButton(),
                                                      w.AreaTexts(), views.AnimationButtons()};
    if (designer) {
        // The designer may show its design's name; the room's comes back
        // when it is left.
        if (!designerControls_)
            roomName_ = views.ProjectName();
        w.Elements().ShowCategoryArea(false);
        w.Tiles().TilesTab()->setText(_TLUM.GetText(318));
        views.LightingTab()->setVisible(false);
        for (QWidget* c : roomOnly)
            if (c)
                c->setVisible(false);
        views.DimensionLinesButton()->setVisible(false);
        views.WalkButton()->setVisible(false);
        w.Elements().FlipButton()->setVisible(true);
        autoBacking_->setVisible(true);
        // The designer's tab is the one shown, not the room's 2D or 3D view.
        views.PlanTab()->setChecked(false);
        views.ThreeDTab()->setChecked(false);
    } else {
        // Only a real exit from the designer restores these. A call with false while already in
        // the room leaves the lighting tab, walk button and name as they are.
        if (designerControls_) {
            views.LightingTab()->setVisible(true);
            views.WalkButton()->setVisible(true);
            views.ShowProjectName(roomName_);
        }
        autoBacking_->setVisible(false);
        w.Elements().FlipButton()->setVisible(false);
        w.Tiles().TilesTab()->setVisible(true);
        w.Tiles().TilesTab()->setText(_TLUM.GetText(283));
        w.Elements().ShowCategoryArea(true);
        // The designer listed its cupboards where the open category's
        // elements were: they come back.
        if (designerControls_ && w.Elements().Started())
            w.Elements().Commands().ListChosenCategoryAgain();
        for (QWidget* c : roomOnly)
            if (c)
                c->setVisible(true);
        views.DimensionLinesButton()->setVisible(false);
        // The stickers page is the designer's: the room's tiles page instead.
        QWidget* schemes = w.Tiles().ColourSchemesPage();
        // isVisibleTo asks whether the page would show if its parent did, so the answer holds even
        // while the whole panel is hidden.
        if (schemes->isVisibleTo(schemes->parentWidget()))
            w.Tiles().onTilesTabClick();
    }
    Text4->setChecked(designer);
    // Set last, after the tests of the previous mode.
    designerControls_ = designer;
    BindModeButtons(designer);
}

bool TMainFormCupboards::AutoBackingChecked() const
{
    // A missing box counts as unchecked.
    return autoBacking_ && autoBacking_->isChecked();
}

void TMainFormCupboards::ResetLeftPanelLayout()
{
    window_.ResetLeftPanelLayout();
}

void TMainFormCupboards::ShowCupboardLoading(bool shown)
{
    window_.Elements().LoadingOverlay()->setVisible(shown);
    window_.Elements().LoadingIndicator()->setVisible(shown);
}

void TMainFormCupboards::SetCupboardLoadingProgress(float pieAngle, const QString& percent)
{
    window_.SetLoadingProgress(pieAngle, percent.toStdString());
}

void TMainFormCupboards::ClearObjectList()
{
    window_.Elements().ObjectList()->clear();
}

void TMainFormCupboards::ClearColourList()
{
    window_.Tiles().ClearColoursList();
}

int TMainFormCupboards::ObjectListCount()
{
    return window_.Elements().ObjectList()->count();
}

// Pair with EndObjectListUpdate; until that call the list does not repaint.
void TMainFormCupboards::BeginObjectListUpdate()
{
    window_.Elements().ObjectList()->setUpdatesEnabled(false);
}

void TMainFormCupboards::EndObjectListUpdate()
{
    window_.Elements().ObjectList()->setUpdatesEnabled(true);
}

void TMainFormCupboards::AddObjectListEntry(const QString& name, const QImage& picture, int tag)
{
    window_.Elements().ObjectList()->addPicture(name, picture, tag);
}

void TMainFormCupboards::StartCupboardWorker(TElementLista* list, TCupboardCatalogue* designer)
{
    window_.DownloadWorkers().StartCupboards(list, designer);
}

// Stops the ticks that Bind routes to Timer3Timer. The timer is borrowed by reference, not owned
// here.
void TMainFormCupboards::StopTimer3()
{
    designerTimer_.stop();
}

void TMainFormCupboards::ShowColourSchemesPage()
{
    window_.Tiles().ShowColourSchemesPage();
}

void TMainFormCupboards::ClearColourSchemeList()
{
    // Clearing changes the current row, which Bind has connected to the colour scheme command; the
    // blocker keeps that signal from going out.
    const QSignalBlocker quiet(window_.Tiles().ColourSchemeList());
    window_.Tiles().ColourSchemeList()->clear();
}

void TMainFormCupboards::AddColourSchemeEntry(const QString& name, const QImage& picture, int tag)
{
    // Filling the list must not look like the user picking a sticker. The tag given here is what a
    // later pick passes to the command as the colour scheme.
    const QSignalBlocker quiet(window_.Tiles().ColourSchemeList());
    window_.Tiles().ColourSchemeList()->addPicture(name, picture, tag);
}

void TMainFormCupboards::HidePopupForm()
{
    window_.HidePopupForm();
}

void TMainFormCupboards::BeginElementDrag(TElement* element)
{
    window_.BeginElementDrag(element);
}

void TMainFormCupboards::SetStatusHintText(const QString& text)
{
    window_.SetStatusHintText(text);
}

void TMainFormCupboards::ClearStatusHintText(const QString& text)
{
    window_.ClearStatusHintText(text);
}

void TMainFormCupboards::OnCatalogueFilesArrived()
{
    // There are no commands before Bind or after DocumentGoing, so files arriving then are
    // ignored.
    if (commands_)
        commands_->OnCatalogueFilesArrived();
}

// ---- TCupboardsHost ----

void TMainFormCupboards::SetProjectName(const QString& name)
{
    // A design saved under a name is shown under it, as a saved room is.
    window_.ProjectsAndViews().ShowProjectName(name);
}

// Takes no text and sets none: it ends the editing of the name, while SetProjectName puts a new
// one on show.
void TMainFormCupboards::ShowProjectName()
{
    window_.ProjectsAndViews().EndProjectNameEdit();
}

TProjectGalleryWindow* TMainFormCupboards::ProjectGallery()
{
    return openProjectForm_.data();
}

// Returns the name from the box, or nullopt when the user cancels. Callers should test for nullopt
// rather than for an empty string.
std::optional<QString> TMainFormCupboards::AskDesignName(const QString& proposed)
{
    TAskFileName ask(&window_);
    ask.NewFileName->setText(proposed);
    ask.FilterFileName();
    // Scripted: 0 accepts the name in the box, anything else cancels.
    const int answer = tessavo::ui::RunModalWindow(ask, QStringLiteral("TAskFileName"), 1,
                                                   [&ask] { return ask.Cancelled ? 1 : 0; });
    if (answer != 0)
        return std::nullopt;
    return ask.NewFileName->text();
}

// Qt keeps override cursors on a stack, so each call with true needs one with false. Two true
// calls and one false still leave the wait cursor showing.
void TMainFormCupboards::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// ---- controls ----------------------------------------------------------------------

QPushButton* TMainFormCupboards::CupboardTab() const { return Text4; }
tessavo::ui::PictureButton* TMainFormCupboards::FlipButton() const { return window_.Elements().FlipButton(); }
