// The object catalogue and the elements in the room, as the main window
// shows them; the logic is commands/Elements.*.
#include "app/MainFormElements.h"

#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/ViewPanel.h"
#include "app/commands/Cupboards.h"
#include "catalogue/ElementList.h"
#include "app/forms/ImagePreviewForm.h"
#include "app/forms/Info3dForm.h"
#include "app/forms/InformationPopupForm.h"
#include "app/forms/PopupForm.h"
#include "app/forms/PopupForm2.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using tessavo::app::ElementsCommands;
using tessavo::app::TCategoryEntry;
using tessavo::app::TSubCategoryEntry;
using tessavo::app::ViewDragInput;

namespace {

const std::string kElementMime = "application/x-tessavo-element";
constexpr int kHeaderHeight = 34;
constexpr int kSubEntryHeight = 26;
constexpr int kOffsetRole = Qt::UserRole + 1;
constexpr int kIdRole = Qt::UserRole + 2;

// A sub-list entry stands in by its level's offset.
class SubEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(shifted.rect.left() + index.data(kOffsetRole).toInt());
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kSubEntryHeight};
    }
};

// One entry of the category list: its header and its sub-list.
class CategoryEntry : public QWidget {
public:
    CategoryEntry(const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("CategoryEntry"));
        setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        header = new QWidget(this);
        header->setObjectName(QStringLiteral("headerRectangle"));
        header->setAttribute(Qt::WA_StyledBackground);
        header->setFixedHeight(kHeaderHeight);
        header->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(10, 0, 8, 0);
        title = new QLabel(name, header);
        title->setObjectName(QStringLiteral("CategoryTitle"));
        title->setTextFormat(Qt::PlainText);
        chevron = new QLabel(header);
        row->addWidget(title, 1);
        row->addWidget(chevron);
        column->addWidget(header);
        subList = new QListWidget(this);
        subList->setObjectName(QStringLiteral("myListBox"));
        subList->setCursor(Qt::PointingHandCursor);
        subList->setItemDelegate(new SubEntryDelegate(subList));
        subList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        subList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        subList->setFocusPolicy(Qt::NoFocus);
        subList->setVisible(false);
        column->addWidget(subList);
        header->installEventFilter(this);
        SetExpanded(false);
    }

    void SetSubEntries(const std::vector<TSubCategoryEntry>& entries, int chosen) {
        subList->clear();
        for (const TSubCategoryEntry& e : entries) {
            auto* item = new QListWidgetItem(tessavo::Cp1250ToQString(e.name));
            item->setData(kOffsetRole, e.offset);
            item->setData(kIdRole, e.id);
            if (e.id == chosen) {
                QFont f = subList->font();
                f.setBold(true);
                item->setFont(f);
            }
            subList->addItem(item);
        }
        subList->setFixedHeight(subList->count() * kSubEntryHeight + 2);
    }

    void SetExpanded(bool on) {
        expanded = on;
        subList->setVisible(on && subList->count() > 0);
        header->setProperty("expanded", on);
        title->setProperty("expanded", on);
        for (QWidget* w : {header, static_cast<QWidget*>(title)}) {
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
        const qreal dpr = devicePixelRatioF();
        chevron->setPixmap(QPixmap::fromImage(tessavo::ui::RenderIcon(
            on ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), {14, 14}, dpr)));
    }

    // n x h1 + header + 4 when expanded, the header's height when not.
    int EntryHeight() const {
        const int n = subList->count();
        return expanded && n > 0 ? n * kSubEntryHeight + kHeaderHeight + 4 : kHeaderHeight + (expanded ? 4 : 0);
    }

    std::function<void()> OnHeaderClick;
    QWidget* header = nullptr;
    QLabel* title = nullptr;
    QLabel* chevron = nullptr;
    QListWidget* subList = nullptr;
    bool expanded = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == header && event->type() == QEvent::MouseButtonRelease && OnHeaderClick) {
            // Run after the release: the list may be rebuilt by the click.
            QMetaObject::invokeMethod(this, [f = OnHeaderClick] { f(); }, Qt::QueuedConnection);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
};

const char* const kCategoryStyle =
    "#CategoryEntry { background: #FFFFFF; }"
    "#headerRectangle { background: #FFFFFF; border-bottom: 1px solid #EEF0F3; }"
    "#headerRectangle:hover { background: #F4F5F7; }"
    "#headerRectangle[expanded=\"true\"] { background: #FDEBDC; border-left: 3px solid #E97714; }"
    "#CategoryTitle { color: #2E3A46; }"
    "#CategoryTitle[expanded=\"true\"] { color: #C25E0A; font-weight: bold; }"
    "QListWidget#myListBox { background: #FBFBFC; border: none; border-bottom: 1px solid #EEF0F3; }";

CategoryEntry* EntryAt(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    return item ? static_cast<CategoryEntry*>(list->itemWidget(item)) : nullptr;
}

}  // namespace

TMainFormElements::TMainFormElements(TTessavoMainForm1& window) : window_(window) {
    popupForm_ = std::make_unique<TpopupForm>(&window);
    popupForm = popupForm_.get();
    popupForm2_ = std::make_unique<TpopupForm2>(&window);
    popupForm2 = popupForm2_.get();
    informationPopup_ = std::make_unique<TInformationPopupForm>(&window);
    InformationPopupForm = informationPopup_.get();
    helpForm_ = std::make_unique<TForm6>(&window);
    Form6 = helpForm_.get();
    commands_ = std::make_unique<ElementsCommands>(*window.Document, *this, window, window.ElementList);
    BindControls();
    BindPopups();
    BindViewDrops();
    DisableSelectionCommands();
}

TMainFormElements::~TMainFormElements() {
    for (QWidget* b : {static_cast<QWidget*>(window_.Image18), static_cast<QWidget*>(window_.Image4),
                       static_cast<QWidget*>(window_.Image17)})
        if (b) b->removeEventFilter(this);
    window_.ViewDropTargets.Unregister(kElementMime);
    commands_.reset();
    if (popupForm2_) popupForm2_->OnHide = nullptr;
    if (popupForm == popupForm_.get()) popupForm = nullptr;
    if (popupForm2 == popupForm2_.get()) popupForm2 = nullptr;
    if (InformationPopupForm == informationPopup_.get()) InformationPopupForm = nullptr;
    if (Form6 == helpForm_.get()) Form6 = nullptr;
    if (busyCursor_) QApplication::restoreOverrideCursor();
}

void TMainFormElements::BindControls() {
    TTessavoMainForm1& w = window_;
    w.ListBox1->setObjectName(QStringLiteral("ListBox1"));
    w.ListBox1->setStyleSheet(QString::fromLatin1(kCategoryStyle));
    w.ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    w.ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    w.ListBox1->setFocusPolicy(Qt::NoFocus);

    // The element list: a drag of an entry places the element in the room.
    connect(w.ObjectListBox, &tessavo::ui::ImageListBox::dragStarting, this,
            [this](int tag) { commands_->onObjectStartDrag(tag); });
    connect(w.ObjectListBox, &tessavo::ui::ImageListBox::dragEnded, this,
            [this] { commands_->OnViewPanelDragLeave(); });
    // A double click places the element where a drop at the view's middle would.
    connect(w.ObjectListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        ::ViewPanel* panel = window_.ViewPanel;
        if (!item || !panel) return;
        commands_->onObjectDoubleClick(window_.ObjectListBox->tagAt(window_.ObjectListBox->row(item)),
                                       panel->width() / 2, panel->height() / 2);
    });
    connect(w.ObjectListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // onObjectSelectionChange
        commands_->ResetLeftPanelLayout();
    });

    connect(w.ZatrzymajLadowanie, &QAbstractButton::clicked, this, [this] { commands_->ZatrzymajLadowanieClick(); });
    connect(w.ContinueToDisplay, &QAbstractButton::clicked, this, [this] { commands_->onAllowClick(); });
    w.toManyElementsText->setVisible(false);
    w.ZatrzymajLadowanie->setVisible(false);
    w.ContinueToDisplay->setVisible(false);
    connect(w.CheckBox1, &QAbstractButton::toggled, this, [this](bool on) { commands_->onPriceFilterChange(on); });
    connect(w.Button1, &QAbstractButton::clicked, this, [this] { commands_->onAcceptPriceFilter(); });

    // The selected element's commands: Image18 raises, Image4 lowers.
    connect(w.Image18, &QAbstractButton::clicked, this, [this] { commands_->MoveDownToolClick(); });
    connect(w.Image4, &QAbstractButton::clicked, this, [this] { commands_->MoveUpToolClick(); });
    connect(w.Image17, &QAbstractButton::clicked, this, [this] { commands_->onDeleteElementToolClick(); });
    connect(w.SelectedUp, &QAction::triggered, this, [this] { commands_->SelectedUpExecute(); });
    connect(w.SelectedDown, &QAction::triggered, this, [this] { commands_->SelectedDownExecute(); });
    for (QWidget* b : {static_cast<QWidget*>(w.Image18), static_cast<QWidget*>(w.Image4),
                       static_cast<QWidget*>(w.Image17)})
        b->installEventFilter(this);
}

bool TMainFormElements::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave &&
        (watched == window_.Image18 || watched == window_.Image4 || watched == window_.Image17))
        window_.SetStatusHint(-1);
    return QObject::eventFilter(watched, event);
}

void TMainFormElements::BindPopups() {
    TpopupForm* p = popupForm_.get();
    connect(p->ImageRotateLeft, &QAbstractButton::clicked, this, [this] { commands_->onPopupRotateLeft(); });
    connect(p->ImageRotateRight, &QAbstractButton::clicked, this,
            [this] { commands_->PopupRotateRightButtonClick(); });
    connect(p->ImageMoveUp, &QAbstractButton::clicked, this, [this] { commands_->MoveDownToolClick(); });
    connect(p->ImageMoveDown, &QAbstractButton::clicked, this, [this] { commands_->MoveUpToolClick(); });
    connect(p->ImageDelete, &QAbstractButton::clicked, this, [this] { commands_->onPopupDeleteButton(); });
    connect(p->Image1, &QAbstractButton::clicked, this, [this] { commands_->HrefLinkClick(); });
    connect(p->Image2, &QAbstractButton::clicked, this, [this] { commands_->HrefLinkClick(); });
    connect(p->Image3, &QAbstractButton::clicked, this, [this] { commands_->OnPopupFlipCupboardClick(); });
    p->OnPointerOver = [this](bool inside) { inside ? StopPopupTimer() : StartPopupTimer(); };
    p->OnKeyUp = [this](QKeyEvent* event) {
        tessavo::app::ViewKeyInput key;
        key.virtualKey = tessavo::app::VirtualKeyOf(event->key(), event->modifiers() & Qt::KeypadModifier);
        key.modifiers.shift = event->modifiers() & Qt::ShiftModifier;
        key.modifiers.ctrl = event->modifiers() & Qt::ControlModifier;
        key.modifiers.alt = event->modifiers() & Qt::AltModifier;
        if (key.virtualKey != 0) window_.FormKeyDown(key);
    };

    TpopupForm2* card = popupForm2_.get();
    connect(card->Image1, &QAbstractButton::clicked, this, [this] { commands_->OnDetailsCardLinkClick(); });
    connect(card->Image2, &QAbstractButton::clicked, this, [this] { commands_->OnDetailsCardLinkClick(); });
    card->OnHide = [this] { OnDetailsCardHide(); };
}

void TMainFormElements::OnDetailsCardHide() {
    if (ImagePreviewForm) ImagePreviewForm->hide();
    window_.ObjectListBox->setCurrentRow(-1);
    window_.ObjectListBox->clearSelection();
}

// ---- the selection commands ----------------------------------------------------

void TMainFormElements::EnableSelectionCommands() {
    window_.SelectedUp->setVisible(true);
    window_.SelectedDown->setVisible(true);
    window_.SelectedUp->setEnabled(true);
    window_.SelectedDown->setEnabled(true);
    for (tessavo::ui::PictureButton* b : {window_.Image4, window_.Image18, window_.Image17}) {
        b->setEnabled(true);
        b->setHoverEnabled(true);
    }
}

void TMainFormElements::DisableSelectionCommands() {
    window_.SelectedUp->setVisible(false);
    window_.SelectedDown->setVisible(false);
    for (tessavo::ui::PictureButton* b : {window_.Image4, window_.Image18, window_.Image17}) {
        b->setHoverEnabled(false);
        b->setEnabled(false);
    }
}

void TMainFormElements::BeginElementDrag(TElement* element) {
    commands_->BeginElementDrag(element);
}

QListWidget* TMainFormElements::SubList(int entry) const {
    CategoryEntry* e = EntryAt(window_.ListBox1, entry);
    return e ? e->subList : nullptr;
}

// ---- the category list --------------------------------------------------------------

void TMainFormElements::RebuildCategoryEntries() {
    QListWidget* list = window_.ListBox1;
    list->clear();
    shownEntryIds_.clear();
    const std::vector<TCategoryEntry>& entries = commands_->CategoryEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QListWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled);
        auto* entry = new CategoryEntry(tessavo::Cp1250ToQString(entries[i].name), list);
        const int row = static_cast<int>(i);
        entry->OnHeaderClick = [this, row] { commands_->onListBoxClick(row, true); };
        // Queued: the click rebuilds the very list it came from.
        connect(entry->subList, &QListWidget::itemClicked, this,
                [this, sub = entry->subList](QListWidgetItem* clicked) {
                    const int subRow = sub->row(clicked);
                    QMetaObject::invokeMethod(
                        this, [this, subRow] { commands_->OnSubCategoryListClick(subRow); }, Qt::QueuedConnection);
                });
        list->setItemWidget(item, entry);
        shownEntryIds_.push_back(entries[i].id);
    }
}

void TMainFormElements::CategoryListChanged() {
    const std::vector<TCategoryEntry>& entries = commands_->CategoryEntries();
    bool same = shownEntryIds_.size() == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i) same = shownEntryIds_[i] == entries[i].id;
    if (!same) RebuildCategoryEntries();

    QListWidget* list = window_.ListBox1;
    const int expanded = commands_->ExpandedEntry();
    int content = 0;
    for (int i = 0; i < list->count(); ++i) {
        CategoryEntry* entry = EntryAt(list, i);
        if (!entry) continue;
        entry->SetSubEntries(entries[static_cast<std::size_t>(i)].subList, commands_->ChosenCategory());
        entry->SetExpanded(i == expanded);
        const int height = entry->EntryHeight();
        list->item(i)->setSizeHint(QSize(0, height));
        content += height;
    }
    // The list as high as its entries, at most 60 % of the left panel.
    content += 4;
    const int cap = static_cast<int>(window_.LeftPanelLayout->height() * 0.6);
    const int h = std::min(content, cap);
    if (QSplitter* splitter = window_.Splitter1) {
        const int total = splitter->height();
        if (total > h + 4) splitter->setSizes({h + 4, total - h - 4});
    }
    if (expanded >= 0 && expanded < list->count()) list->scrollToItem(list->item(expanded));
}

int TMainFormElements::LowestPrice() const { return window_.StartingPriceSpinBox->value(); }

int TMainFormElements::HighestPrice() const { return window_.FinalPriceSpinBox->value(); }

void TMainFormElements::ShowPriceFilterControls(bool on) {
    window_.StartingPriceSpinBox->setEnabled(on);
    window_.FinalPriceSpinBox->setEnabled(on);
    window_.Layout15->setVisible(on);
}

// ---- the element list and its overlay ---------------------------------------------------

void TMainFormElements::ClearObjectList() { window_.ObjectListBox->clear(); }

int TMainFormElements::SelectedObjectTag() const { return window_.ObjectListBox->selectedTag(); }

void TMainFormElements::ClearListSelections() {
    for (QListWidget* l : std::initializer_list<QListWidget*>{window_.ObjectListBox, window_.TilesListBox,
                                                              window_.ColorsAndTexturesListBox}) {
        const QSignalBlocker quiet(l);
        l->setCurrentRow(-1);
        l->clearSelection();
    }
}

void TMainFormElements::ShowLoadingBackground(bool shown) {
    window_.LoadingBackground->setVisible(shown);
    if (shown) window_.LoadingBackground->raise();
}

void TMainFormElements::ShowLoadingIndicator(bool shown) {
    window_.LoadingIndicator->setVisible(shown);
    window_.LoadingPercentage->setVisible(shown);
}

void TMainFormElements::ShowLoadingProgress(float pieAngle, const QString& percent) {
    window_.LoadingIndicator->setProgress(pieAngle, percent);
    window_.LoadingPercentage->setText(percent);
}

void TMainFormElements::ShowNotice(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    window_.toManyElementsText->setText(shown.trimmed());
    window_.toManyElementsText->setVisible(!text.isNull());
}

void TMainFormElements::ShowStopButton(bool shown) { window_.ZatrzymajLadowanie->setVisible(shown); }

void TMainFormElements::ShowContinueButton(bool shown) { window_.ContinueToDisplay->setVisible(shown); }

void TMainFormElements::LoadUserObjects(TElementLista& list) {
    if (window_.CupboardsUi) window_.CupboardsUi->ListUserObjects(list);
}

TElement* TMainFormElements::CupboardCatalogueElement(int tag) {
    TElementLista* list = window_.CupboardsUi ? window_.CupboardsUi->Commands().CupboardList() : nullptr;
    return list && tag >= 0 ? list->GetAt(static_cast<unsigned>(tag)) : nullptr;
}

void TMainFormElements::StartThumbnailWorker() { window_.DownloadWorkers().StartThumbnails(); }

void TMainFormElements::StopThumbnailWorker() { window_.DownloadWorkers().StopThumbnails(); }

bool TMainFormElements::ThumbnailWorkersFinished() const { return window_.DownloadWorkers().AllFinished(); }

// ---- popups ------------------------------------------------------------------------------

void TMainFormElements::ShowElementPopup(const tessavo::app::TElementPopupData& data) {
    TpopupForm* p = popupForm_.get();
    p->Fill(data);
    p->SetShopHost(data.shopHost);
    const QPoint panel = window_.GfxParentPanel1->mapToGlobal(QPoint(0, 0));
    p->move(tessavo::app::ElementPopupPosition(QCursor::pos(), p->size(), panel));
    if (!p->isVisible()) p->show();
    p->raise();
    // The keys keep going to the 3D view.
    if (window_.ViewPanel)
        window_.ViewPanel->setFocus();
    else
        window_.GfxParentPanel1->setFocus();
}

void TMainFormElements::HideElementPopup() { popupForm_->hide(); }

bool TMainFormElements::ElementPopupVisible() const { return popupForm_->isVisible(); }

void TMainFormElements::HideDetailsCard() {
    if (popupForm2_->isVisible()) popupForm2_->hide();
}

void TMainFormElements::StopShowPopupTimer() { window_.ShowPopupTimer.stop(); }

void TMainFormElements::StopPopupTimer() { window_.popupTimer.stop(); }

void TMainFormElements::StartPopupTimer() { window_.popupTimer.start(); }

// ---- the rest of the window ------------------------------------------------------------

void TMainFormElements::SetStatusHint(int textNumber) { window_.SetStatusHint(textNumber); }

void TMainFormElements::SetSelectionCommandsEnabled(bool enabled) { window_.SetSelectionCommandsEnabled(enabled); }

void TMainFormElements::UpdateFloorAreaDisplay() { window_.UpdateFloorAreaDisplay(); }

void TMainFormElements::ClearSceneFocus() { window_.ClearCatalogueFocus(); }

void TMainFormElements::SetBusyCursor(bool busy) {
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

QPoint TMainFormElements::ViewPoint(double x, double y) const {
    const qreal dpr = window_.ViewPanel ? window_.ViewPanel->devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
}

void TMainFormElements::BindViewDrops() {
    // Registered once; a drag start binds nothing.
    window_.ViewDropTargets.Register(kElementMime, {[this](const ViewDragInput& in) {
                                                        const QPoint p = ViewPoint(in.x, in.y);
                                                        return commands_->OnViewPanelDragOver(p.x(), p.y(),
                                                                                              in.modifiers.ctrl);
                                                    },
                                                    [this](const ViewDragInput& in) {
                                                        const QPoint p = ViewPoint(in.x, in.y);
                                                        commands_->OnViewPanelDragDrop(p.x(), p.y(), in.modifiers.ctrl);
                                                    },
                                                    [this] { commands_->OnViewPanelDragLeave(); }});
}

void TMainFormElements::OnDragElementDestroyed() {
    // The drag object goes with the window, whose destruction takes its
    // application-wide key hook away itself.
}

void TMainFormElements::OpenUrl(const QUrl& address) { QDesktopServices::openUrl(address); }

int TMainFormElements::LeftPanelHeight() const { return window_.LeftPanelLayout->height(); }

void TMainFormElements::SetLeftPanelHeights(int objectArea, int surfacePanel) {
    // The two share the column by these proportions; neither goes below
    // what its controls need.
    if (auto* column = qobject_cast<QVBoxLayout*>(window_.LeftPanelLayout->layout())) {
        column->setStretchFactor(window_.InsideObjectsLayout, std::max(1, objectArea));
        column->setStretchFactor(window_.TilesAndColorsBackground, std::max(1, surfacePanel));
    }
    // In the catalogue the categories show whole, as far as they can take
    // three fifths of it; the chosen category's elements get the rest.
    QListWidget* categories = window_.ListBox1;
    QSplitter* split = window_.Splitter1;
    if (!categories || !split) return;
    const int area = std::max(0, objectArea - 12 - split->handleWidth());
    int wanted = area / 2;
    if (categories->count() > 0)
        wanted = categories->sizeHintForRow(0) * categories->count() + 2 * categories->frameWidth() + 2;
    const int top = std::min(wanted, area * 3 / 5);
    split->setSizes({top, std::max(0, area - top)});
}

// ---- the main window's element commands ------------------------------------------------

void TTessavoMainForm1::FillCategoryList() {
    if (ElementsUi) ElementsUi->Commands().FillCategoryList();
}

void TTessavoMainForm1::BeginElementDrag(TElement* element) {
    if (ElementsUi) ElementsUi->BeginElementDrag(element);
}

void TTessavoMainForm1::RotateSelectedElement(float degrees) {
    if (ElementsUi) ElementsUi->Commands().RotateSelectedElement(degrees);
}

void TTessavoMainForm1::SelectedUpExecute() {
    if (ElementsUi) ElementsUi->Commands().SelectedUpExecute();
}

void TTessavoMainForm1::SelectedDownExecute() {
    if (ElementsUi) ElementsUi->Commands().SelectedDownExecute();
}

void TTessavoMainForm1::onDeleteElementToolClick() {
    if (ElementsUi) ElementsUi->Commands().onDeleteElementToolClick();
}

bool TTessavoMainForm1::IsPopupFormVisible() const { return ElementsUi && ElementsUi->ElementPopupVisible(); }

void TTessavoMainForm1::HidePopupForm() {
    if (ElementsUi) ElementsUi->HideElementPopup();
}

void TTessavoMainForm1::EnableSelectionCommands() {
    if (ElementsUi) ElementsUi->EnableSelectionCommands();
}

void TTessavoMainForm1::DisableSelectionCommands() {
    if (ElementsUi) ElementsUi->DisableSelectionCommands();
}

void TTessavoMainForm1::SetSelectionCommandsEnabled(bool enabled) {
    SelectionCommandsEnabled = enabled;
    if (enabled)
        EnableSelectionCommands();
    else
        DisableSelectionCommands();
    KafleProperties1->setEnabled(false);
}

void TTessavoMainForm1::HideElementPopups() {
    if (ElementsUi)
        ElementsUi->Commands().HideElementPopups();
    else
        ShowPopupTimer.stop();
}

void TTessavoMainForm1::ResetLeftPanelLayout() {
    if (ElementsUi) ElementsUi->Commands().ResetLeftPanelLayout();
}

void TTessavoMainForm1::ShowElementInfoPopup(TElementEx* element) {
    if (ElementsUi) ElementsUi->Commands().ShowElementInfoPopup(element);
}

bool TTessavoMainForm1::IsCatalogueDragInProgress() const {
    // The dragged element is drawn while the last drag-over took its place.
    return ElementsUi && ElementsUi->Commands().IsDragAccepted();
}

bool TTessavoMainForm1::IsDragAccepted() const { return ElementsUi && ElementsUi->Commands().IsDragAccepted(); }

bool TTessavoMainForm1::HasDragObject() const { return ElementsUi && ElementsUi->Commands().DragElement(); }

// ---- controls ----------------------------------------------------------------------

QListWidget* TMainFormElements::CategoryList() const { return window_.ListBox1; }
tessavo::ui::ImageListBox* TMainFormElements::ObjectList() const { return window_.ObjectListBox; }
QWidget* TMainFormElements::LoadingOverlay() const { return window_.LoadingBackground; }
QWidget* TMainFormElements::LoadingIndicator() const { return window_.LoadingIndicator; }
QWidget* TMainFormElements::LeftPanel() const { return window_.LeftPanelLayout; }
tessavo::ui::PictureButton* TMainFormElements::RaiseButton() const { return window_.Image18; }
tessavo::ui::PictureButton* TMainFormElements::LowerButton() const { return window_.Image4; }
tessavo::ui::PictureButton* TMainFormElements::DeleteButton() const { return window_.Image17; }
