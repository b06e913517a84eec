// The object catalogue and the elements in the room, as the main window
// shows them; the logic is commands/Elements.*.
#include "app/MainFormElements.h"

#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormTiles.h"
#include "app/MainFormWidgets.h"
#include "app/ViewDrops.h"
#include "app/ViewPanel.h"
#include "app/commands/Cupboards.h"
#include "app/forms/ImagePreviewForm.h"
#include "app/forms/Info3dForm.h"
#include "app/forms/InformationPopupForm.h"
#include "app/forms/PopupForm.h"
#include "app/forms/PopupForm2.h"
#include "catalogue/ElementList.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/BusySpinner.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using tessavo::app::ElementsCommands;
using tessavo::app::TCategoryEntry;
using tessavo::app::TSubCategoryEntry;
using tessavo::app::ViewDragInput;
using tessavo::app::ViewDrops;

namespace {

// Builds the catalogue panel and the element buttons of the main window, and translates between Qt
// widgets and ElementsCommands. BuildCatalogue and BuildCommands have to run before ApplyTexts and
// Start, which use the widgets they make; Start then creates the popups and commands_ and wires
// everything together. From there clicks, drags and popup actions go into commands_, and commands_
// calls back into the methods here to change what is shown. The category list is a QListWidget
// whose rows carry CategoryEntry widgets, refreshed through CategoryListChanged. Dragging works by
// one mime type, shared by the object list as source and the view drops as target. The
// TTessavoMainForm1 methods near the end forward to this panel, and most of them test
// ElementsStarted first.
const std::string kElementMime = "application/x-tessavo-element";
// These heights are fixed because EntryHeight computes a row's size from them instead of asking
// the widgets. The header widget and the sub-list delegate have to keep to the same two numbers,
// or entries would be cut off or leave gaps.
constexpr int kHeaderHeight = 34;
constexpr int kSubEntryHeight = 26;
// Item data roles of a sub-list row: the delegate reads the first as a shift in pixels, and the
// second keeps the category's id with the row.
constexpr int kOffsetRole = Qt::UserRole + 1;
constexpr int kIdRole = Qt::UserRole + 2;

// A sub-list entry stands in by its level's offset.
class SubEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Moves only the left edge of a copied option, so the row is drawn narrower from the left
    // while its right edge stays in place. With an offset of 12, a row from x 0 to 200 is painted
    // from 12 to 200.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(shifted.rect.left() + index.data(kOffsetRole).toInt());
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    // The width is the base delegate's, but the height is forced, so that the fixed height set in
    // SetSubEntries matches the rows exactly.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kSubEntryHeight};
    }
};

// One entry of the category list: its header and its sub-list.
class CategoryEntry : public QWidget {
public:
    // Builds the header row with an empty, hidden sub-list below it. The title is set here and
    // nowhere else, so a new name needs a new entry. SetExpanded comes last because it uses the
    // header, title, chevron and sub-list made above it.
    CategoryEntry(const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("CategoryEntry"));
        // A plain QWidget subclass paints its style sheet background only with this attribute;
        // without it the rules of kCategoryStyle for the entry would show nothing.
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
        // Plain text keeps a category name that contains markup characters from being read as rich
        // text.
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
        // Neither scroll bar is needed, since the sub-list is always made tall enough for all its
        // rows; scrolling is left to the outer category list.
        subList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        subList->setFocusPolicy(Qt::NoFocus);
        subList->setVisible(false);
        column->addWidget(subList);
        header->installEventFilter(this);
        SetExpanded(false);
    }

    // Replaces all rows and shows the one whose id equals `chosen` in bold. It doesn't touch the
    // expanded state or the row height of the outer list, so the caller follows it with
    // SetExpanded and a new size hint.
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
        // The 2 pixels come on top of the rows: three entries give 3 * 26 + 2 = 80. An empty list
        // still gets a height of 2, but SetExpanded keeps it hidden.
        subList->setFixedHeight(subList->count() * kSubEntryHeight + 2);
    }

    // Decides the sub-list's visibility from its present row count, so the entries must be filled
    // in first. An entry without sub-categories can be expanded, which changes its header but
    // shows no list.
    void SetExpanded(bool on) {
        expanded = on;
        subList->setVisible(on && subList->count() > 0);
        header->setProperty("expanded", on);
        title->setProperty("expanded", on);
        // Qt doesn't evaluate style sheet selectors on a dynamic property again when the property
        // changes. Unpolishing and polishing makes the [expanded="true"] rules of kCategoryStyle
        // take effect or drop out.
        for (QWidget* w : {header, static_cast<QWidget*>(title)}) {
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
        // The icon is rendered for the screen's pixel ratio, so the 14 x 14 chevron stays sharp on
        // scaled displays.
        const qreal dpr = devicePixelRatioF();
        chevron->setPixmap(QPixmap::fromImage(tessavo::ui::RenderIcon(
            on ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), {14, 14}, dpr)));
    }

    // n x h1 + header + 4 when expanded, the header's height when not.
    int EntryHeight() const {
        // With three sub-entries an expanded entry is 3 * 26 + 34 + 4 = 116 high, which holds the
        // 34 of the header and the 80 of the sub-list. Expanded without sub-entries it is 38,
        // collapsed 34.
        const int n = subList->count();
        return expanded && n > 0 ? n * kSubEntryHeight + kHeaderHeight + 4 : kHeaderHeight + (expanded ? 4 : 0);
    }

    // Set by the owner of the list after construction; while it is empty, header clicks pass
    // through the filter unhandled.
    std::function<void()> OnHeaderClick;
    QWidget* header = nullptr;
    QLabel* title = nullptr;
    QLabel* chevron = nullptr;
    QListWidget* subList = nullptr;
    bool expanded = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Reacts to any mouse button's release on the header. The handler is copied into the
        // queued call and the entry is its context, so the call is dropped if the entry is
        // destroyed before it runs.
        if (watched == header && event->type() == QEvent::MouseButtonRelease && OnHeaderClick) {
            // Run after the release: the list may be rebuilt by the click.
            QMetaObject::invokeMethod(this, [f = OnHeaderClick] { f(); }, Qt::QueuedConnection);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
};

// The selectors work on the object names given in CategoryEntry's constructor and on the
// "expanded" property set in SetExpanded. Renaming either there silently removes the styling here.
const char* const kCategoryStyle =
    "#CategoryEntry { background: #FFFFFF; }"
    "#headerRectangle { background: #FFFFFF; border-bottom: 1px solid #EEF0F3; }"
    "#headerRectangle:hover { background: #F4F5F7; }"
    "#headerRectangle[expanded=\"true\"] { background: #FDEBDC; border-left: 3px solid #E97714; }"
    "#CategoryTitle { color: #2E3A46; }"
    "#CategoryTitle[expanded=\"true\"] { color: #C25E0A; font-weight: bold; }"
    "QListWidget#myListBox { background: #FBFBFC; border: none; border-bottom: 1px solid #EEF0F3; }";

// Gives null for a row outside the list or a row without a widget. The static_cast relies on
// RebuildCategoryEntries being the place that fills ListBox1, and on it putting nothing but
// CategoryEntry widgets there.
CategoryEntry* EntryAt(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    return item ? static_cast<CategoryEntry*>(list->itemWidget(item)) : nullptr;
}

}  // namespace

QString TMainFormElements::ElementDragType() { return QString::fromStdString(kElementMime); }

// Only stores the references; there are no widgets before the Build methods and no commands_
// before Start.
TMainFormElements::TMainFormElements(TTessavoMainForm1& window, ViewDrops& drops, QTimer& popupTimer,
                                     QTimer& showPopupTimer)
    : window_(window), drops_(drops), popupTimer_(popupTimer), showPopupTimer_(showPopupTimer) {}

// ---- building ------------------------------------------------------------------------

QWidget* TMainFormElements::BuildCatalogue(QWidget* parent) {
    // Creates the whole panel hidden parts included, but connects no clicks; BindControls does
    // that once there are commands to run.
    InsideObjectsLayout = new QWidget(parent);
    InsideObjectsLayout->setObjectName(QStringLiteral("InsideObjectsLayout"));
    InsideObjectsLayout->setProperty("role", QStringLiteral("panel"));
    InsideObjectsLayout->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(InsideObjectsLayout);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    Splitter1 = new QSplitter(Qt::Vertical, InsideObjectsLayout);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Layout11 = new QWidget(Splitter1);
    Layout11->setObjectName(QStringLiteral("Layout11"));
    auto* cats = new QVBoxLayout(Layout11);
    cats->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(Layout11);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    cats->addWidget(ListBox1);
    auto* objects = new QWidget(Splitter1);
    auto* stack = new QStackedLayout(objects);
    // With StackAll both pages are laid out over the same area, so the loading overlay can lie on
    // top of the object list while the list stays visible beneath it.
    stack->setStackingMode(QStackedLayout::StackAll);
    ObjectListBox = new tessavo::ui::ImageListBox(objects);
    ObjectListBox->setObjectName(QStringLiteral("ObjectListBox"));
    ObjectListBox->setColumns(2);
    ObjectListBox->setItemHeight(110);
    // This has to be the type that BindViewDrops registers, otherwise the view wouldn't recognise
    // what is dragged out of the list.
    ObjectListBox->setDragMimeType(QString::fromStdString(kElementMime));
    LoadingBackground = new QWidget(objects);
    LoadingBackground->setObjectName(QStringLiteral("LoadingBackground"));
    LoadingBackground->setAttribute(Qt::WA_StyledBackground);
    LoadingBackground->setStyleSheet(
        QStringLiteral("#LoadingBackground { background: rgba(46, 58, 70, 150); border-radius: 5px; }"
                       "#LoadingBackground QLabel { color: white; }"));
    {
        auto* overlay = new QVBoxLayout(LoadingBackground);
        overlay->setAlignment(Qt::AlignCenter);
        LoadingIndicator_ = new tessavo::ui::BusySpinner(LoadingBackground);
        LoadingIndicator_->setObjectName(QStringLiteral("LoadingIndicator"));
        LoadingIndicator_->setFixedSize(56, 56);
        LoadingPercentage = tessavo::app::label(LoadingBackground, "LoadingPercentage");
        LoadingPercentage->setAlignment(Qt::AlignCenter);
        toManyElementsText = tessavo::app::label(LoadingBackground, "toManyElementsText");
        toManyElementsText->setWordWrap(true);
        toManyElementsText->setAlignment(Qt::AlignCenter);
        ZatrzymajLadowanie = new QPushButton(LoadingBackground);
        ZatrzymajLadowanie->setObjectName(QStringLiteral("ZatrzymajLadowanie"));
        ContinueToDisplay = new QPushButton(LoadingBackground);
        ContinueToDisplay->setObjectName(QStringLiteral("ContinueToDisplay"));
        ContinueToDisplay->setProperty("role", QStringLiteral("primary"));
        overlay->addWidget(LoadingIndicator_, 0, Qt::AlignHCenter);
        overlay->addWidget(LoadingPercentage);
        overlay->addWidget(toManyElementsText);
        overlay->addWidget(ZatrzymajLadowanie, 0, Qt::AlignHCenter);
        overlay->addWidget(ContinueToDisplay, 0, Qt::AlignHCenter);
    }
    // The overlay and the list share the stack; ShowLoadingBackground raises the overlay whenever
    // it is shown, so the order of the two here doesn't decide which one is on top then.
    stack->addWidget(LoadingBackground);
    stack->addWidget(ObjectListBox);
    LoadingBackground->setVisible(false);
    // Categories go to index 0 and elements to index 1. The stretch factors below and the sizes
    // set by FitCategoryPane count on this order and on there being exactly two panes.
    Splitter1->addWidget(Layout11);
    Splitter1->addWidget(objects);
    // The left panel's resets set the two heights (SetLeftPanelHeights).
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    column->addWidget(Splitter1, 1);
    // Whatever changes the catalogue's height, the categories are fitted again.
    Splitter1->installEventFilter(this);

    // The price filter; kept out of sight unless someone shows it.
    Layout9 = new QWidget(InsideObjectsLayout);
    Layout9->setObjectName(QStringLiteral("Layout9"));
    auto* l9 = new QHBoxLayout(Layout9);
    l9->setContentsMargins(0, 0, 0, 0);
    Layout15 = new QWidget(Layout9);
    Layout15->setObjectName(QStringLiteral("Layout15"));
    auto* l15 = new QHBoxLayout(Layout15);
    l15->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = new tessavo::ui::CheckBox({}, Layout15);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    StartingPriceSpinBox = new tessavo::ui::SpinBox(Layout15);
    StartingPriceSpinBox->setObjectName(QStringLiteral("StartingPriceSpinBox"));
    FinalPriceSpinBox = new tessavo::ui::SpinBox(Layout15);
    FinalPriceSpinBox->setObjectName(QStringLiteral("FinalPriceSpinBox"));
    // Both price boxes start disabled and become usable through ShowPriceFilterControls. Nothing
    // here ties them together, so the lower price can be set above the higher one.
    for (tessavo::ui::SpinBox* spin : {StartingPriceSpinBox, FinalPriceSpinBox}) {
        spin->setRange(0, 1000);
        spin->setSingleStep(1);
        spin->setEnabled(false);
    }
    // Set after the range, because QSpinBox clamps a value to the range in force at that moment.
    StartingPriceSpinBox->setValue(10);
    FinalPriceSpinBox->setValue(100);
    Button1 = new QPushButton(QStringLiteral("OK"), Layout15);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, StartingPriceSpinBox, FinalPriceSpinBox, Button1}) {
        l15->addWidget(w);
    }
    l9->addWidget(Layout15);
    // ShowPriceFilterControls switches only the inner Layout15, so the filter stays out of sight
    // as long as this outer widget is hidden.
    Layout9->setVisible(false);
    column->addWidget(Layout9);
    return InsideObjectsLayout;
}

// Makes the buttons and the two actions disabled, so nothing can be triggered before commands_
// exists; EnableSelectionCommands turns them on. The delete, raise and lower buttons get their
// clicks in BindControls.
QWidget* TMainFormElements::BuildCommands(QWidget* parent) {
    QHBoxLayout* row = nullptr;
    ElementCommands = tessavo::app::group(parent, "ElementCommands", &row);
    row->setSpacing(parent->layout() ? parent->layout()->spacing() : 4);  // as if they stood in the band itself
    Image18 = tessavo::app::toolButton(ElementCommands, "Image18", "raise");
    Image4 = tessavo::app::toolButton(ElementCommands, "Image4", "lower");
    Image17 = tessavo::app::toolButton(ElementCommands, "Image17", "delete");
    Image36 = tessavo::app::toolButton(ElementCommands, "Image36", "flip");
    for (QWidget* w : {Image18, Image4, Image17, Image36}) {
        row->addWidget(w);
        w->setEnabled(false);  // until the commands are wired
    }
    Image36->setVisible(false);

    // Takes the member pointer by reference, since the action is created and stored in one step.
    // The window becomes the action's parent and so destroys it.
    auto make = [this](QAction*& action, const char* name) {
        action = new QAction(&window_);
        action->setObjectName(QString::fromLatin1(name));
        window_.addAction(action);  // shortcuts work anywhere in the window
        action->setEnabled(false);
    };
    make(SelectedUp, "SelectedUp");
    make(SelectedDown, "SelectedDown");
    return ElementCommands;
}

// Needs the widgets of both Build methods. The text put on toManyElementsText is a starting value
// that ShowNotice replaces.
void TMainFormElements::ApplyTexts() {
    const std::pair<QWidget*, int> hints[] = {{Image17, 27}, {Image18, 36}, {Image4, 37}};
    for (const auto& [widget, number] : hints) widget->setToolTip(_TLUM.GetText(number));
    toManyElementsText->setText(_TLUM.GetText(228));
    ZatrzymajLadowanie->setText(_TLUM.GetText(323));
    ContinueToDisplay->setText(_TLUM.GetText(229));
}

// The order matters: the popups exist before BindPopups connects them, commands_ before any
// handler can run, and the observer is added last, so that the first selection change meets a
// panel that is fully wired.
void TMainFormElements::Start(TObjectsManager& document) {
    TTessavoMainForm1& window = window_;
    document_ = &document;
    popupForm_ = std::make_unique<TpopupForm>(&window);
    // The unique_ptr owns the form and the plain pointer beside it makes it reachable from
    // elsewhere. The destructor clears that pointer again; the same holds for the three forms
    // below.
    popupForm = popupForm_.get();
    popupForm2_ = std::make_unique<TpopupForm2>(&window);
    popupForm2 = popupForm2_.get();
    informationPopup_ = std::make_unique<TInformationPopupForm>(&window);
    InformationPopupForm = informationPopup_.get();
    helpForm_ = std::make_unique<TForm6>(&window);
    Form6 = helpForm_.get();
    commands_ = std::make_unique<ElementsCommands>(document, *this, window.DownloadLists(), ElementList);
    BindControls();
    BindPopups();
    BindViewDrops();
    DisableSelectionCommands();
    SceneFollowerOf(document).Scene().State().AddObserver(this);
}

// May be called more than once: the first call clears document_ and commands_, and later ones find
// nothing to do. The observer is removed while the document can still be reached, and only then is
// the pointer dropped.
void TMainFormElements::DocumentGoing() {
    if (document_) SceneFollowerOf(*document_).Scene().State().RemoveObserver(this);
    // The commands go with the document they work on.
    commands_.reset();
    document_ = nullptr;
}

void TMainFormElements::SelectionChanged(int, int) {
    // Not while the document goes (the panel has let go of it then).
    if (commands_ && document_) commands_->SelectionChanged();
}

// Lets go of the document first, then takes back every hook that leads into this object: event
// filters, the drop handlers, the card's hide callback and the application filter. Anything new
// that registers `this` outside its own children needs its counterpart here.
TMainFormElements::~TMainFormElements() {
    DocumentGoing();
    for (QWidget* b : {static_cast<QWidget*>(Image18), static_cast<QWidget*>(Image4),
                       static_cast<QWidget*>(Image17), static_cast<QWidget*>(Splitter1)})
        if (b) b->removeEventFilter(this);
    // The registered handlers capture this object, so they mustn't stay behind in drops_ after it
    // is gone.
    drops_.Unregister(kElementMime);
    commands_.reset();
    // OnDetailsCardHide touches the object list and, through its selection signal, commands_. With
    // the callback still set, a hide during the teardown of the form would run it after commands_
    // was reset.
    if (popupForm2_) popupForm2_->OnHide = nullptr;
    // Each shared pointer is cleared only if it still points at the form owned here, so a form
    // that someone else put there in the meantime is left alone.
    if (popupForm == popupForm_.get()) popupForm = nullptr;
    if (popupForm2 == popupForm2_.get()) popupForm2 = nullptr;
    if (InformationPopupForm == informationPopup_.get()) InformationPopupForm = nullptr;
    if (Form6 == helpForm_.get()) Form6 = nullptr;
    if (watchingForGiveUp_) qApp->removeEventFilter(this);
}

// Connects the built widgets to commands_. The handlers look up commands_ when they run and don't
// keep a pointer of their own, which is why the connections can be made once.
void TMainFormElements::BindControls() {
    ListBox1->setStyleSheet(QString::fromLatin1(kCategoryStyle));
    // Selection is off because the open category is shown by the "expanded" property of its entry,
    // not by a selected row.
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListBox1->setFocusPolicy(Qt::NoFocus);

    // The element list: a drag of an entry places the element in the room.
    ObjectListBox->setDragGate([this](int tag) { return commands_->onObjectStartDrag(tag); });
    // The drag's end comes after its drop, which the view may hold yet.
    connect(ObjectListBox, &tessavo::ui::ImageListBox::dragEnded, this, [this] { DragEnded(); });
    // A double click places the element where a drop at the view's middle would.
    connect(ObjectListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        ::ViewPanel* panel = window_.View();
        // Without a view there is no size to take the middle of, so the double click does nothing.
        if (!item || !panel) return;
        // The point is in the widget's own units, as ViewPoint delivers for drops: a view of 800 x
        // 600 gives 400, 300. The row is translated to its tag, because a row number and a tag can
        // differ.
        commands_->onObjectDoubleClick(ObjectListBox->tagAt(ObjectListBox->row(item)),
                                       panel->width() / 2, panel->height() / 2);
    });
    // Fires on clearing as well as on selecting. ClearListSelections blocks the list's signals to
    // avoid it, while OnDetailsCardHide lets it happen.
    connect(ObjectListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // onObjectSelectionChange
        commands_->ResetLeftPanelLayout();
    });

    connect(ZatrzymajLadowanie, &QAbstractButton::clicked, this, [this] { commands_->ZatrzymajLadowanieClick(); });
    connect(ContinueToDisplay, &QAbstractButton::clicked, this, [this] { commands_->onAllowClick(); });
    // The overlay's parts start hidden one by one; ShowNotice, ShowStopButton and
    // ShowContinueButton each bring back their own, so showing the overlay alone shows none of
    // these three.
    toManyElementsText->setVisible(false);
    ZatrzymajLadowanie->setVisible(false);
    ContinueToDisplay->setVisible(false);
    connect(CheckBox1, &QAbstractButton::toggled, this, [this](bool on) { commands_->onPriceFilterChange(on); });
    connect(Button1, &QAbstractButton::clicked, this, [this] { commands_->onAcceptPriceFilter(); });

    // The selected element's commands: Image18 raises, Image4 lowers.
    connect(Image18, &QAbstractButton::clicked, this, [this] { commands_->MoveDownToolClick(); });
    // The command's name runs against the button's direction: the lowering button calls
    // MoveUpToolClick. The popup's ImageMoveDown is paired the same way, so a change to one pair
    // has to be made to both.
    connect(Image4, &QAbstractButton::clicked, this, [this] { commands_->MoveUpToolClick(); });
    connect(Image17, &QAbstractButton::clicked, this, [this] { commands_->onDeleteElementToolClick(); });
    connect(SelectedUp, &QAction::triggered, this, [this] { commands_->SelectedUpExecute(); });
    connect(SelectedDown, &QAction::triggered, this, [this] { commands_->SelectedDownExecute(); });
    // The filter watches for the pointer leaving these buttons, which eventFilter answers by
    // resetting the status hint.
    for (QWidget* b : {static_cast<QWidget*>(Image18), static_cast<QWidget*>(Image4),
                       static_cast<QWidget*>(Image17)})
        b->installEventFilter(this);
}

// Receives the events of Splitter1 and the three element buttons all the time, and those of the
// whole application while a dragged element's model is awaited. In that time an event of a watched
// widget arrives twice, once for each filter, so the handling here must bear repetition.
bool TMainFormElements::eventFilter(QObject* watched, QEvent* event) {
    if (watchingForGiveUp_ && commands_ && commands_->PendingDragTag() >= 0) {
        // Escape gives up the wait wherever the focus is, and the key is consumed, so it doesn't
        // also act on the view or close a window. Without a pending drag the key passes on
        // untouched.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            commands_->CancelPendingDrag();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            // A press on the waiting entry itself keeps the wait; any other gives it up.
            bool onEntry = false;
            if (watched == ObjectListBox->viewport()) {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                const QListWidgetItem* item = ObjectListBox->itemAt(at);
                onEntry = item && ObjectListBox->tagAt(ObjectListBox->row(item)) == commands_->PendingDragTag();
            }
            if (!onEntry) commands_->CancelPendingDrag();
        }
    }
    // Before the splitter's own handling, which keeps the shares set here.
    if (watched == Splitter1 && event->type() == QEvent::Resize) FitCategoryPane();
    if (event->type() == QEvent::Leave &&
        (watched == Image18 || watched == Image4 || watched == Image17))
        window_.SetStatusHint(-1);
    return QObject::eventFilter(watched, event);
}

// Wires both popups to the same commands_ as the panel. The popup's arrows run the commands of
// Image18 and Image4, so raising and lowering behave alike in both places.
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
    // The popup timer stands still while the pointer is over the popup and starts anew when it
    // leaves, so the popup's time isn't used up while someone is working with it.
    p->OnPointerOver = [this](bool inside) { inside ? StopPopupTimer() : StartPopupTimer(); };
    // Translates a Qt key into the view's key input and hands it to the window as if it had been
    // pressed there. The keypad modifier goes into the translation separately, and a key for which
    // VirtualKeyOf gives 0 is dropped.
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
    // Hooked to the hiding itself and not to a button, so the cleanup runs whichever way the card
    // is closed.
    card->OnHide = [this] { OnDetailsCardHide(); };
}

// Closes the preview that goes with the card and deselects the entry. Deselecting emits
// itemSelectionChanged, so this also resets the left panel's layout through commands_.
void TMainFormElements::OnDetailsCardHide() {
    if (ImagePreviewForm) ImagePreviewForm->hide();
    ObjectListBox->setCurrentRow(-1);
    ObjectListBox->clearSelection();
}

// ---- the selection commands ----------------------------------------------------

void TMainFormElements::EnableSelectionCommands() {
    // Brings back the actions and the three buttons together. Visibility and enabled state are set
    // separately, because DisableSelectionCommands changes both for the actions, while the buttons
    // stay visible throughout.
    SelectedUp->setVisible(true);
    SelectedDown->setVisible(true);
    SelectedUp->setEnabled(true);
    SelectedDown->setEnabled(true);
    for (tessavo::ui::PictureButton* b : {Image4, Image18, Image17}) {
        b->setEnabled(true);
        b->setHoverEnabled(true);
    }
}

void TMainFormElements::DisableSelectionCommands() {
    SelectedUp->setVisible(false);
    SelectedDown->setVisible(false);
    for (tessavo::ui::PictureButton* b : {Image4, Image18, Image17}) {
        b->setHoverEnabled(false);
        b->setEnabled(false);
    }
}

// Allows deleting but neither raising nor lowering. Only the buttons are changed; SelectedUp and
// SelectedDown and the hover setting keep what the last enable or disable gave them.
void TMainFormElements::SetDecorativeTileCommands() {
    Image18->setEnabled(false);
    Image4->setEnabled(false);
    Image17->setEnabled(true);
}

// Hiding takes away only the category pane and leaves the element list. Showing also shows the
// splitter, since a child can't be seen inside a hidden parent.
void TMainFormElements::ShowCategoryArea(bool shown) {
    Layout11->setVisible(shown);
    if (shown) Splitter1->setVisible(true);
}

// Passes the end of the drag through the view's own queue, so that a drop still held there is
// handled before OnElementDragEnded runs. Without a view there is no queue, and the end is
// reported at once.
void TMainFormElements::DragEnded() {
    auto leave = [this] {
        // Checked again inside the lambda, because the view may run it later, when DocumentGoing
        // may already have reset commands_.
        if (commands_) commands_->OnElementDragEnded();
    };
    if (::ViewPanel* panel = window_.View()) {
        panel->DeliverInOrder(leave);
    } else {
        leave();
    }
}

void TMainFormElements::BeginElementDrag(TElement* element) {
    commands_->BeginElementDrag(element);
}

// Null when the entry doesn't exist, for example before the first CategoryListChanged.
QListWidget* TMainFormElements::SubList(int entry) const {
    CategoryEntry* e = EntryAt(ListBox1, entry);
    return e ? e->subList : nullptr;
}

// ---- the category list --------------------------------------------------------------

void TMainFormElements::RebuildCategoryEntries() {
    // Throws all entries away and makes new ones in the order of CategoryEntries. Sub-entries,
    // expansion and size hints are left to CategoryListChanged, which has to follow.
    QListWidget* list = ListBox1;
    list->clear();
    shownEntryIds_.clear();
    const std::vector<TCategoryEntry>& entries = commands_->CategoryEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QListWidgetItem(list);
        // Enabled but not selectable, so a click goes to the entry's own widgets and leaves no
        // selection behind.
        item->setFlags(Qt::ItemIsEnabled);
        auto* entry = new CategoryEntry(tessavo::Cp1250ToQString(entries[i].name), list);
        const int row = static_cast<int>(i);
        // The row number is captured by value. It stays right because any change of the ids or of
        // their order leads to a full rebuild.
        entry->OnHeaderClick = [this, row] { commands_->onListBoxClick(row, true); };
        // Queued: the click rebuilds the very list it came from.
        connect(entry->subList, &QListWidget::itemClicked, this,
                [this, sub = entry->subList](QListWidgetItem* clicked) {
                    // Read during the click itself: by the time the queued call runs, the item may
                    // have been deleted along with its list, while a plain number stays valid.
                    const int subRow = sub->row(clicked);
                    QMetaObject::invokeMethod(
                        this, [this, subRow] { commands_->OnSubCategoryListClick(subRow); }, Qt::QueuedConnection);
                });
        // The list takes ownership of the widget, so clearing the list also disposes of the
        // entries.
        list->setItemWidget(item, entry);
        shownEntryIds_.push_back(entries[i].id);
    }
}

// Brings the shown list in line with commands_. Entries are kept as long as the ids match in
// number and order, and only their contents are refreshed: ids 1, 2, 3 against 1, 2, 3 keep the
// widgets, while 1, 3, 2 rebuilds them.
void TMainFormElements::CategoryListChanged() {
    const std::vector<TCategoryEntry>& entries = commands_->CategoryEntries();
    // The size is compared first, so the loop never indexes past the end of shownEntryIds_.
    bool same = shownEntryIds_.size() == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i) same = shownEntryIds_[i] == entries[i].id;
    if (!same) RebuildCategoryEntries();

    QListWidget* list = ListBox1;
    const int expanded = commands_->ExpandedEntry();
    for (int i = 0; i < list->count(); ++i) {
        CategoryEntry* entry = EntryAt(list, i);
        if (!entry) continue;
        // The three steps build on each other: SetExpanded needs the new row count, and
        // EntryHeight needs both the count and the expanded state.
        entry->SetSubEntries(entries[static_cast<std::size_t>(i)].subList, commands_->ChosenCategory());
        entry->SetExpanded(i == expanded);
        // The list doesn't measure an item's widget by itself; without this hint the row would
        // keep its old height when the entry opens or closes.
        list->item(i)->setSizeHint(QSize(0, entry->EntryHeight()));
    }
    FitCategoryPane();
    // Scrolled to only after the pane has its new height, as that decides how much of the list is
    // visible. An expanded index below 0 or past the end means there is nothing to scroll to.
    if (expanded >= 0 && expanded < list->count()) list->scrollToItem(list->item(expanded));
}

int TMainFormElements::LowestPrice() const { return StartingPriceSpinBox->value(); }

int TMainFormElements::HighestPrice() const { return FinalPriceSpinBox->value(); }

// Switches the inner group and both boxes together. The values are kept, so turning the filter on
// again continues with the prices set before.
void TMainFormElements::ShowPriceFilterControls(bool on) {
    StartingPriceSpinBox->setEnabled(on);
    FinalPriceSpinBox->setEnabled(on);
    Layout15->setVisible(on);
}

// ---- the element list and its overlay ---------------------------------------------------

void TMainFormElements::ClearObjectList() { ObjectListBox->clear(); }

int TMainFormElements::SelectedObjectTag() const { return ObjectListBox->selectedTag(); }

// Empties the selection in the object, tile and colour lists at once. The current row is reset
// too, since in Qt it is separate from the selection and would otherwise remain.
void TMainFormElements::ClearListSelections() {
    for (QListWidget* l : std::initializer_list<QListWidget*>{ObjectListBox, window_.Tiles().TileList(),
                                                              window_.Tiles().ColourList()}) {
        // Keeps the selection handlers from running; for the object list that would be a reset of
        // the left panel's layout.
        const QSignalBlocker quiet(l);
        l->setCurrentRow(-1);
        l->clearSelection();
    }
}

// Raised on every showing, because the overlay and the object list share one place and the list
// might be on top.
void TMainFormElements::ShowLoadingBackground(bool shown) {
    LoadingBackground->setVisible(shown);
    if (shown) LoadingBackground->raise();
}

void TMainFormElements::ShowLoadingIndicator(bool shown) {
    LoadingIndicator_->setVisible(shown);
    LoadingPercentage->setVisible(shown);
}

// The percentage text goes both to the spinner and to the label below it, so the two can't show
// different values.
void TMainFormElements::ShowLoadingProgress(float pieAngle, const QString& percent) {
    LoadingIndicator_->setProgress(pieAngle, percent);
    LoadingPercentage->setText(percent);
}

// A null string hides the notice, while an empty but non-null one shows an empty label, because
// visibility is decided by the text as passed in. Line ends are unified and the edges trimmed:
// "a\r\nb\r\n" is shown as "a\nb".
void TMainFormElements::ShowNotice(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    toManyElementsText->setText(shown.trimmed());
    toManyElementsText->setVisible(!text.isNull());
}

void TMainFormElements::ShowStopButton(bool shown) { ZatrzymajLadowanie->setVisible(shown); }

void TMainFormElements::ShowContinueButton(bool shown) { ContinueToDisplay->setVisible(shown); }

void TMainFormElements::LoadUserObjects(TElementLista& list) {
    window_.Cupboards().ListUserObjects(list);
}

// The tag is tested before the cast, since -1 as unsigned would become a huge index. Gives null
// when there is no cupboard list or the tag is negative.
TElement* TMainFormElements::CupboardCatalogueElement(int tag) {
    TElementLista* list = window_.Cupboards().Commands().CupboardList();
    return list && tag >= 0 ? list->GetAt(static_cast<unsigned>(tag)) : nullptr;
}

void TMainFormElements::StartThumbnailWorker() { window_.DownloadWorkers().StartThumbnails(); }

void TMainFormElements::StopThumbnailWorker() { window_.DownloadWorkers().StopThumbnails(); }

bool TMainFormElements::ThumbnailWorkersFinished() const { return window_.DownloadWorkers().AllFinished(); }

// ---- popups ------------------------------------------------------------------------------

void TMainFormElements::ShowElementPopup(const tessavo::app::TElementPopupData& data) {
    // The popup is filled before it is placed, because ElementPopupPosition works with its size.
    // The cursor and the view frame's corner are both given in screen coordinates, as a top-level
    // window needs them.
    TpopupForm* p = popupForm_.get();
    p->Fill(data);
    p->SetShopHost(data.shopHost);
    const QPoint panel = window_.ViewFrame()->mapToGlobal(QPoint(0, 0));
    p->move(tessavo::app::ElementPopupPosition(QCursor::pos(), p->size(), panel));
    if (!p->isVisible()) p->show();
    p->raise();
    // The keys keep going to the 3D view.
    if (window_.View())
        window_.View()->setFocus();
    else
        window_.ViewFrame()->setFocus();
}

void TMainFormElements::HideElementPopup() { popupForm_->hide(); }

bool TMainFormElements::ElementPopupVisible() const { return popupForm_->isVisible(); }

// True both for a drag in progress and for one still waiting for its model, which has a pending
// tag of 0 or more. The null checks allow the question before the panel is built or started.
bool TMainFormElements::DragUnderWay() const {
    return (ObjectListBox && ObjectListBox->dragging()) || (commands_ && commands_->PendingDragTag() >= 0);
}

void TMainFormElements::HideDetailsCard() {
    if (popupForm2_->isVisible()) popupForm2_->hide();
}

void TMainFormElements::StopShowPopupTimer() { showPopupTimer_.stop(); }

void TMainFormElements::StopPopupTimer() { popupTimer_.stop(); }

void TMainFormElements::StartPopupTimer() { popupTimer_.start(); }

// ---- the rest of the window ------------------------------------------------------------

void TMainFormElements::SetStatusHint(int textNumber) { window_.SetStatusHint(textNumber); }

void TMainFormElements::SetSelectionCommandsEnabled(bool enabled) { window_.SetSelectionCommandsEnabled(enabled); }

void TMainFormElements::ClearSceneFocus() { window_.ClearCatalogueFocus(); }

void TMainFormElements::SetBusyCursor(bool busy) { busyCursor_.Set(busy); }

// A tag of 0 or more marks that entry as waiting for its model, with a busy cursor, a progress bar
// and the application-wide filter. A negative tag takes all three back.
void TMainFormElements::ShowModelComing(int tag) {
    const bool coming = tag >= 0;
    if (coming) {
        // Searched by tag, because elements without a preview have no row and so rows and tags
        // drift apart. The loop stops at the first match; without one the row stays -1 and the bar
        // is hidden, though the wait itself still goes on.
        int row = -1;
        for (int r = 0; r < ObjectListBox->count() && row < 0; ++r)
            if (ObjectListBox->tagAt(r) == tag) row = r;
        ObjectListBox->viewport()->setCursor(Qt::BusyCursor);
        // Made on the first wait and reused afterwards. It is a child of the list's viewport, so
        // item rectangles can serve as its coordinates directly.
        if (!comingProgress_) {
            comingProgress_ = new QProgressBar(ObjectListBox->viewport());
            comingProgress_->setObjectName(QStringLiteral("ModelComingProgress"));
            comingProgress_->setTextVisible(false);
            comingProgress_->setRange(0, 0);  // turning: how long the server takes is not known
            comingProgress_->setFixedHeight(6);
        }
        const QRect rect = row >= 0 ? ObjectListBox->visualItemRect(ObjectListBox->item(row)) : QRect();
        // Lies along the lower edge of the entry, 8 pixels in from each side: an entry 140 x 110
        // at 0, 0 has its bottom at 109 and gets a bar at 8, 99 that is 124 wide. The width never
        // falls below 16.
        comingProgress_->setGeometry(rect.left() + 8, rect.bottom() - 10, std::max(16, rect.width() - 16), 6);
        comingProgress_->setVisible(row >= 0);
        comingProgress_->raise();
    } else {
        ObjectListBox->viewport()->unsetCursor();
        if (comingProgress_) comingProgress_->hide();
    }
    // Acts only on a change between waiting and not waiting, so moving from one awaited tag to
    // another leaves the filter alone. The destructor relies on the flag to know whether the
    // filter is still installed.
    if (coming != watchingForGiveUp_) {
        watchingForGiveUp_ = coming;
        if (coming)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
}

void TMainFormElements::ModelCame(int tag, bool arrived) {
    // A model that failed to arrive starts no drag, and nothing is reported here. For one that did
    // arrive the start is tied to this object, so it lapses if the panel is destroyed first.
    if (!arrived) return;
    // The drag begins only while the person still holds the entry; after a
    // release the hint says it is ready, and the next drag begins at once.
    // Begun from a fresh turn of the loop, not from inside the arrival call.
    QTimer::singleShot(0, this, [this, tag] {
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
        ObjectListBox->beginDrag(tag);
    });
}

void TMainFormElements::OnCatalogueFilesArrived() {
    if (commands_) commands_->OnCatalogueFilesArrived();
}

// Null unless the bar is really visible, so the result also tells whether a wait is being shown.
QWidget* TMainFormElements::ModelComingProgress() const {
    return comingProgress_ && comingProgress_->isVisible() ? comingProgress_ : nullptr;
}

// Turns device pixels into the widget units that commands_ works with, cutting off the fraction:
// 301 at a ratio of 1.5 gives 200. Without a view the ratio is 1 and the coordinates are only
// truncated.
QPoint TMainFormElements::ViewPoint(double x, double y) const {
    const qreal dpr = window_.View() ? window_.View()->devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
}

void TMainFormElements::BindViewDrops() {
    // Registered once; a drag start binds nothing.
    drops_.Register(kElementMime, {[this](const ViewDragInput& in) {
                                                        // Drag-over and drop convert their point in the same
                                                        // way, so a drop lands where the last drag-over at
                                                        // that position tested it. The Ctrl state is read
                                                        // anew on each event and can change during the drag.
                                                        const QPoint p = ViewPoint(in.x, in.y);
                                                        return commands_->OnViewPanelDragOver(p.x(), p.y(),
                                                                                              in.modifiers.ctrl);
                                                    },
                                                    [this](const ViewDragInput& in) {
                                                        const QPoint p = ViewPoint(in.x, in.y);
                                                        commands_->OnViewPanelDragDrop(p.x(), p.y(), in.modifiers.ctrl);
                                                    },
                                                    [this] { commands_->OnViewPanelDragLeave(); }, false, false});
}

void TMainFormElements::OnDragElementDestroyed() {
    // The drag object goes with the window, whose destruction takes its
    // application-wide key hook away itself.
}

void TMainFormElements::OpenUrl(const QUrl& address) { QDesktopServices::openUrl(address); }

int TMainFormElements::LeftPanelHeight() const { return window_.LeftPanel()->height(); }

// Works with proportions, not pixels: 200 and 400 share the column 1 to 2. Values below 1 are
// raised to 1, because a stretch of 0 would give that panel no part of the spare height.
void TMainFormElements::SetLeftPanelHeights(int objectArea, int surfacePanel) {
    // The two share the column by these proportions; neither goes below
    // what its controls need.
    window_.SetLeftPanelShares(std::max(1, objectArea), std::max(1, surfacePanel));
    // The catalogue's new height reaches its splitter with the next layout,
    // which fits the categories again (FitCategoryPane). Heights that stay
    // leave the list as the person left it: an element's press selects it,
    // and that reset runs while the element is dragged away.
}

void TMainFormElements::FitCategoryPane() {
    // The categories show whole, as far as they can take three fifths of the
    // catalogue; the chosen category's elements get the rest.
    QListWidget* categories = ListBox1;
    // Run from the splitter's resize and after each change of the categories, so it can come
    // before the widgets have a usable size; in such cases it returns and leaves the division as
    // it is.
    QSplitter* split = Splitter1;
    if (!categories || !split || split->count() != 2) return;
    const int area = split->height() - split->handleWidth();
    if (area <= 0) return;
    // Frame and a little slack first, then the height of each row as set by its size hint. Six
    // collapsed entries and a frame of 1 give 2 + 2 + 6 * 34 = 208.
    int wanted = 2 * categories->frameWidth() + 2;
    for (int i = 0; i < categories->count(); ++i) wanted += categories->sizeHintForRow(i);
    // With 500 pixels to share the limit is 300: a wanted 208 is granted and leaves 292 for the
    // elements, while a wanted 344 is cut to 300 and the categories scroll.
    const int top = std::min(wanted, area * 3 / 5);
    // Leaves the splitter alone when the division is already right, which saves a new layout on
    // repeated calls.
    if (split->sizes().value(0) == top) return;
    split->setSizes({top, area - top});
}

// ---- the main window's element commands ------------------------------------------------

bool TTessavoMainForm1::ElementsStarted() const { return ElementsUi && ElementsUi->Started(); }

// The stretch factor is found by widget, so both panels have to sit directly in the left panel's
// column. If that layout isn't a QVBoxLayout, nothing is changed.
void TTessavoMainForm1::SetLeftPanelShares(int catalogue, int surfacePanel) {
    if (auto* column = qobject_cast<QVBoxLayout*>(LeftPanelLayout->layout())) {
        column->setStretchFactor(ElementsUi->CataloguePanel(), catalogue);
        column->setStretchFactor(TilesPanel->SurfacePanel(), surfacePanel);
    }
}

// Like the forwarders below, it does nothing until the panel has started, so callers needn't know
// how far the window's construction has come.
void TTessavoMainForm1::FillCategoryList() {
    if (ElementsStarted()) ElementsUi->Commands().FillCategoryList();
}

void TTessavoMainForm1::BeginElementDrag(TElement* element) {
    if (ElementsStarted()) ElementsUi->BeginElementDrag(element);
}

void TTessavoMainForm1::RotateSelectedElement(float degrees) {
    if (ElementsStarted()) ElementsUi->Commands().RotateSelectedElement(degrees);
}

void TTessavoMainForm1::SelectedUpExecute() {
    if (ElementsStarted()) ElementsUi->Commands().SelectedUpExecute();
}

void TTessavoMainForm1::SelectedDownExecute() {
    if (ElementsStarted()) ElementsUi->Commands().SelectedDownExecute();
}

void TTessavoMainForm1::onDeleteElementToolClick() {
    if (ElementsStarted()) ElementsUi->Commands().onDeleteElementToolClick();
}

// False before the panel has started, as there is no popup to be visible then.
bool TTessavoMainForm1::IsPopupFormVisible() const { return ElementsStarted() && ElementsUi->ElementPopupVisible(); }

void TTessavoMainForm1::HidePopupForm() {
    if (ElementsStarted()) ElementsUi->HideElementPopup();
}

void TTessavoMainForm1::EnableSelectionCommands() {
    if (ElementsStarted()) ElementsUi->EnableSelectionCommands();
}

void TTessavoMainForm1::DisableSelectionCommands() {
    if (ElementsStarted()) ElementsUi->DisableSelectionCommands();
}

// The flag is stored even when the panel hasn't started and the call to it has no effect.
void TTessavoMainForm1::SetSelectionCommandsEnabled(bool enabled) {
    SelectionCommandsEnabled = enabled;
    if (enabled)
        EnableSelectionCommands();
    else
        DisableSelectionCommands();
    // Switched off for either value of `enabled`, so whoever wants the layout action enabled has
    // to do it after this call.
    if (TilesPanel) TilesPanel->LayoutAction()->setEnabled(false);
}

// Before the start there are no popups to hide, but the timer belongs to the window and could
// still be running, so it is stopped directly.
void TTessavoMainForm1::HideElementPopups() {
    if (ElementsStarted())
        ElementsUi->Commands().HideElementPopups();
    else
        ShowPopupTimer.stop();
}

void TTessavoMainForm1::ResetLeftPanelLayout() {
    if (ElementsStarted()) ElementsUi->Commands().ResetLeftPanelLayout();
}

void TTessavoMainForm1::ShowElementInfoPopup(TElementEx* element) {
    if (ElementsStarted()) ElementsUi->Commands().ShowElementInfoPopup(element);
}

bool TTessavoMainForm1::IsCatalogueDragInProgress() const {
    // The dragged element is drawn while the last drag-over took its place.
    return ElementsStarted() && ElementsUi->Commands().IsDragAccepted();
}

bool TTessavoMainForm1::IsDragAccepted() const { return ElementsStarted() && ElementsUi->Commands().IsDragAccepted(); }

// Turns the pointer to the dragged element into a yes or no. It differs from IsDragAccepted, which
// asks whether the last place under the drag was accepted.
bool TTessavoMainForm1::HasDragObject() const { return ElementsStarted() && ElementsUi->Commands().DragElement(); }

// ---- controls ----------------------------------------------------------------------

QListWidget* TMainFormElements::CategoryList() const { return ListBox1; }
tessavo::ui::ImageListBox* TMainFormElements::ObjectList() const { return ObjectListBox; }
QWidget* TMainFormElements::LoadingOverlay() const { return LoadingBackground; }
QWidget* TMainFormElements::LoadingIndicator() const { return LoadingIndicator_; }
QWidget* TMainFormElements::LeftPanel() const { return window_.LeftPanel(); }
// SetLeftPanelShares sets its stretch on exactly this widget, so it has to be the outermost one of
// the catalogue.
QWidget* TMainFormElements::CataloguePanel() const { return InsideObjectsLayout; }
tessavo::ui::PictureButton* TMainFormElements::RaiseButton() const { return Image18; }
tessavo::ui::PictureButton* TMainFormElements::LowerButton() const { return Image4; }
tessavo::ui::PictureButton* TMainFormElements::DeleteButton() const { return Image17; }
tessavo::ui::PictureButton* TMainFormElements::FlipButton() const { return Image36; }
