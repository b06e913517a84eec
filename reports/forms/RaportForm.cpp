/*
 * Shows a report model in two lists and a tree, and starts saving, mailing, printing and ordering
 * from it. Fill copies the model and rebuilds the views; list items carry an index into that copy,
 * tree items an element's identity that is looked up in the document on a click. SetCupboardMode
 * switches between a narrow panel with the tree and a wider window with the tile list, and
 * PlaceBeside reads that mode, so it has to be set first. Several actions go out through callbacks
 * that may be unset, and order_ holds the shop order and reports back to the status label.
 */
#include "reports/forms/RaportForm.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/CommandServices.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Style.h"
#include "reports/ReportCommands.h"
#include "reports/ReportMail.h"
#include "reports/ShopOrderCommand.h"
#include "reports/ShopSettings.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

namespace {

using tessavo::Cp1250ToQString;
using tessavo::reports::ReportRow;

QString T(int number) { return _TLUM.GetText(number); }

constexpr int kRowRole = Qt::UserRole + 1;      // index of the row in the model
constexpr int kElementRole = Qt::UserRole + 2;  // the tree's: the element's identity in the document

QTreeWidget* MakeList(QWidget* parent, const char* name) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(5);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt stretches a tree's last column by default, which here holds a number. SetCupboardMode
    // chooses the resizing instead.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    return list;
}

// The grey bar under a list: the total's label and the total, bold, at the right.
QWidget* TotalBar(QWidget* parent, QLabel*& label, QLabel*& value, const char* labelName, const char* valueName) {
    // The two labels go back through the reference parameters so that the form can fill them
    // later; the bar owns them as their Qt parent.
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("TotalBar"));
    // Has the widget paint the background that the dialog's style sheet gives to this object name.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(28);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(labelName));
    value = new QLabel(bar);
    value->setObjectName(QString::fromLatin1(valueName));
    value->setMinimumWidth(144);
    for (QLabel* l : {label, value}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(value);
    return bar;
}

QLabel* Heading(QWidget* parent, const char* name, bool underlined) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", "heading");
    l->setWordWrap(true);
    QFont f = l->font();
    f.setUnderline(underlined);
    l->setFont(f);
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, bool primary = false) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(30);
    // Push buttons in a QDialog are auto-default, so Enter in one of the customer's boxes could
    // otherwise press one of them.
    b->setAutoDefault(false);
    if (primary) b->setProperty("role", "primary");
    return b;
}

// Recurses depth first. The top level passes a null parent and hangs its items on the tree itself;
// deeper levels hang theirs on the item just made.
void AddTreeItems(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<tessavo::reports::ReportTreeItem>& items) {
    for (const auto& i : items) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, Cp1250ToQString(i.text));
        // Stored as qulonglong because TreeView1Click reads it back with toULongLong.
        item->setData(0, kElementRole, QVariant::fromValue<qulonglong>(i.element));
        AddTreeItems(item, tree, i.children);
    }
}

}  // namespace

TRaportForm1::TRaportForm1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RaportForm1"));
    // The orange bar is the window's title: no frame of its own.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setMinimumSize(300, 300);
    resize(kDesignedWidth, kDesignedHeight);
    setStyleSheet(QStringLiteral(
        "QDialog#RaportForm1 { background: #FFFFFF; border: 1px solid #C9CFD6; }"
        "QWidget#TotalBar { background: #E9ECEF; border-top: 1px solid #D5DAE0; }"
        "QWidget#Layout4 { background: #F1F3F5; border-top: 1px solid #E1E5E9; }"
        "QLabel#OrderStatus { color: #6B7785; }"));
    // The widgets must exist before ApplyTexts and SetCupboardMode, which use their pointers
    // without a test.
    BuildLayout();
    ApplyTexts();

    Timer1.setInterval(100);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Comes after ApplyTexts because the column widths are measured from the header titles. It
    // also gives the foot its first layout.
    SetCupboardMode(false);
}

TRaportForm1::~TRaportForm1() = default;

void TRaportForm1::BuildLayout() {
    auto* column = new QVBoxLayout(this);
    // One pixel stays free on each side for the border drawn by the style sheet.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    Text1 = new tessavo::ui::GradientTitleBar(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setColours(tessavo::ui::kAccent, tessavo::ui::kAccentLight);
    // The title bar's close and the button Image2 share one handler, so both ways of closing
    // behave alike.
    connect(Text1, &tessavo::ui::GradientTitleBar::closeClicked, this, [this] { Image2Click(); });
    column->addWidget(Text1);

    auto* content = new QWidget(this);
    auto* lists = new QVBoxLayout(content);
    lists->setContentsMargins(10, 8, 10, 8);
    lists->setSpacing(4);

    Text2 = Heading(content, "Text2", true);
    lists->addWidget(Text2);
    ListView1 = MakeList(content, "ListView1");
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    // The stretch of 3 stands against 4 for the panel below, so spare height is shared 3 to 4
    // between them. Layout1 and Layout2 both have 4, and SetCupboardMode shows one of them at a
    // time.
    lists->addWidget(ListView1, 3);
    ElementsTotalBar = TotalBar(content, Text5, Text4, "Text5", "Text4");
    lists->addWidget(ElementsTotalBar);

    Layout1 = new QWidget(content);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    auto* tiles = new QVBoxLayout(Layout1);
    tiles->setContentsMargins(0, 10, 0, 0);
    tiles->setSpacing(4);
    Text3 = Heading(Layout1, "Text3", true);
    tiles->addWidget(Text3);
    ListView2 = MakeList(Layout1, "ListView2");
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { ListView2DblClick(); });
    tiles->addWidget(ListView2, 1);
    tiles->addWidget(TotalBar(Layout1, Text7, Text6, "Text7", "Text6"));
    lists->addWidget(Layout1, 4);

    Layout2 = new QWidget(content);
    Layout2->setObjectName(QStringLiteral("Layout2"));
    auto* designer = new QVBoxLayout(Layout2);
    designer->setContentsMargins(0, 10, 0, 0);
    designer->setSpacing(6);
    TreeView1 = new QTreeWidget(Layout2);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setMinimumHeight(60);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // A change of the current item also comes from the keyboard, while itemClicked covers a second
    // click on the item that is already current. A click on another item raises both signals, so
    // the handler has to bear running twice.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Click(); });
    designer->addWidget(TreeView1, 1);
    Image3 = Button(Layout2, "Image3");
    // The callback is looked up at the click, so it can be set or changed after the form was
    // built.
    connect(Image3, &QPushButton::clicked, this, [this] {
        if (PrintValuation) PrintValuation();
    });
    Image5 = Button(Layout2, "Image5", true);
    connect(Image5, &QPushButton::clicked, this, [this] { onBuyClick(); });
    Image6 = Button(Layout2, "Image6");
    Image6->setVisible(false);
    for (QPushButton* b : {Image3, Image5, Image6}) designer->addWidget(b);
    OrderStatus = new QLabel(Layout2);
    OrderStatus->setObjectName(QStringLiteral("OrderStatus"));
    OrderStatus->setWordWrap(true);
    OrderStatus->setVisible(false);
    designer->addWidget(OrderStatus);
    lists->addWidget(Layout2, 4);
    column->addWidget(content, 1);

    // Gets no layout here, since the arrangement of its children depends on the mode;
    // SetCupboardMode builds it.
    Layout4 = new QWidget(this);
    Layout4->setObjectName(QStringLiteral("Layout4"));
    Layout4->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(Layout4);
    Text12 = new QLabel(Layout4);
    Text12->setObjectName(QStringLiteral("Text12"));
    Text12->setProperty("role", "muted");
    TextBox1 = new QLineEdit(Layout4);
    TextBox1->setObjectName(QStringLiteral("TextBox1"));
    Text13 = new QLabel(Layout4);
    Text13->setObjectName(QStringLiteral("Text13"));
    Text13->setProperty("role", "muted");
    TextBox2 = new QLineEdit(Layout4);
    TextBox2->setObjectName(QStringLiteral("TextBox2"));
    Image1 = Button(Layout4, "Image1");
    connect(Image1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    Image4 = Button(Layout4, "Image4");
    connect(Image4, &QPushButton::clicked, this, [this] { Text11Click(); });
    Image2 = Button(Layout4, "Image2", true);
    connect(Image2, &QPushButton::clicked, this, [this] { Image2Click(); });
}

void TRaportForm1::ApplyTexts() {
    setWindowTitle(T(50));
    Text1->setTitle(T(50));
    Text2->setText(T(48));
    ListView1->setHeaderLabels({T(51), T(52), T(53), T(15), T(54)});
    ListView2->setHeaderLabels({T(109), T(52), T(15), T(110), T(122)});
    ListView2->setToolTip(T(352));
    // Stands until the form is shown, when showEvent puts text 80 in its place.
    Text3->setText(T(305));
    Text5->setText(T(136));
    Text7->setText(T(136));
    Image3->setText(T(304));
    Image5->setText(T(344));
    Image6->setText(QStringLiteral("Add Product"));
    Text12->setText(T(331));
    Text13->setText(T(330));
    Image1->setText(T(49));
    Image4->setText(T(329));
    Image4->setToolTip(T(329));
    Image2->setText(T(6));
    // Columns 2 to 4 are right-aligned to match the cells that the Fill methods write.
    for (QTreeWidget* list : {ListView1, ListView2})
        for (int c = 2; c < 5; ++c) list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void TRaportForm1::SetCupboardMode(bool cupboards) {
    cupboardMode_ = cupboards;
    // The foot: in the narrow panel everything stacks, in the room window the
    // customer's boxes sit beside each other over the row of buttons.
    delete Layout4->layout();
    // A widget accepts a new layout only when the old one is gone. Deleting the layout leaves its
    // widgets alive as children of Layout4, so they can be placed again. On the constructor's call
    // there is no layout yet, and deleting null does nothing.
    auto* grid = new QGridLayout(Layout4);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    // In the narrow panel the boxes carry their captions inside.
    Text12->setVisible(!cupboards);
    Text13->setVisible(!cupboards);
    TextBox1->setPlaceholderText(cupboards ? T(331) : QString());
    TextBox2->setPlaceholderText(cupboards ? T(330) : QString());
    // A placeholder vanishes once something is typed, so the tooltip keeps the caption within
    // reach in both modes.
    TextBox1->setToolTip(T(331));
    TextBox2->setToolTip(T(330));
    for (QPushButton* b : {Image1, Image4, Image2})
        b->setStyleSheet(cupboards ? QStringLiteral("QPushButton { padding: 4px 2px; }") : QString());
    // The 144 pixels from TotalBar would keep the narrow panel from shrinking, so they are lifted
    // there and restored for the room window.
    Text4->setMinimumWidth(cupboards ? 0 : 144);
    Text6->setMinimumWidth(cupboards ? 0 : 144);
    if (cupboards) {
        int r = 0;
        // Text12 and Text13 are left out because they were hidden above. The casts give the braced
        // list a single element type.
        for (QWidget* w : {static_cast<QWidget*>(TextBox1), static_cast<QWidget*>(TextBox2),
                           static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image4),
                           static_cast<QWidget*>(Image2)})
            grid->addWidget(w, r++, 0);
    } else {
        grid->addWidget(Text12, 0, 0);
        grid->addWidget(Text13, 0, 1);
        grid->addWidget(TextBox1, 1, 0);
        grid->addWidget(TextBox2, 1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addWidget(Image1);
        buttons->addWidget(Image4);
        buttons->addStretch(1);
        buttons->addWidget(Image2);
        // Spans both columns, so the buttons do not affect how the two boxes share the width.
        grid->addLayout(buttons, 2, 0, 1, 2);
        grid->setRowMinimumHeight(2, 40);
    }
    // The tile list and the tree's panel exclude each other; showEvent applies the same rule
    // again.
    Layout1->setVisible(!cupboards);
    Layout2->setVisible(cupboards);
    for (QTreeWidget* list : {ListView1, ListView2}) {
        QHeaderView* h = list->header();
        if (cupboards) {
            h->setSectionResizeMode(QHeaderView::ResizeToContents);
        } else {
            h->setSectionResizeMode(QHeaderView::Interactive);
            // Must follow the call above, which sets the mode of all columns and would undo the
            // stretch.
            h->setSectionResizeMode(1, QHeaderView::Stretch);
        }
    }
    if (!cupboards) {
        // At least as wide as the column's title.
        auto width = [](QTreeWidget* list, int column, int pixels) {
            list->setColumnWidth(column, std::max(pixels, list->header()->sectionSizeHint(column)));
        };
        // Column 1 is missing from these calls because it stretches over whatever the others
        // leave.
        width(ListView1, 0, 130);
        width(ListView1, 2, 60);
        width(ListView1, 3, 90);
        width(ListView1, 4, 100);
        width(ListView2, 0, 130);
        width(ListView2, 2, 72);
        width(ListView2, 3, 60);
        width(ListView2, 4, 86);
    }
    // The narrow panel is narrower than the window may otherwise become.
    setMinimumSize(cupboards ? kCupboardWidth : 300, 300);
    // Comes after the new minimum, because Qt holds a resize to the minimum in force.
    resize(cupboards ? kCupboardWidth : kRoomWidth, height());
}

void TRaportForm1::Fill(const tessavo::reports::ReportModel& model) {
    // The copy takes over the rows' data pointers but not the objects behind them, so those
    // objects must live as long as a row can be double-clicked. All three views are then rebuilt
    // from this copy, which keeps the stored indices in step with it.
    model_ = model;
    FillElementRows();
    FillTileRows();
    FillTree();
}

void TRaportForm1::FillElementRows() {
    ListView1->clear();
    for (std::size_t i = 0; i < model_.elementRows.size(); ++i) {
        const ReportRow& r = model_.elementRows[i];
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, Cp1250ToQString(r.caption));
        // The caption takes column 0, so cell c lands in column c + 1: cells 2 and 3 are columns 3
        // and 4, the two that ListView1DblClick rewrites after an edit.
        for (int c = 0; c < 4; ++c) item->setText(c + 1, Cp1250ToQString(r.cells[static_cast<std::size_t>(c)]));
        for (int c = 2; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, kRowRole, static_cast<int>(i));
    }
    Text4->setText(Cp1250ToQString(model_.elementTotalText));
    // An empty total blanks its label too, so the bar does not show a caption with no figure.
    Text5->setText(model_.elementTotalText.empty() ? QString() : T(136));
}

void TRaportForm1::FillTileRows() {
    ListView2->clear();
    for (std::size_t i = 0; i < model_.tileRows.size(); ++i) {
        const ReportRow& r = model_.tileRows[i];
        auto* item = new QTreeWidgetItem(ListView2);
        item->setText(0, Cp1250ToQString(r.caption));
        for (int c = 0; c < 4; ++c) item->setText(c + 1, Cp1250ToQString(r.cells[static_cast<std::size_t>(c)]));
        for (int c = 2; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // This index counts in tileRows, not elementRows, so it is valid for ListView2 alone.
        item->setData(0, kRowRole, static_cast<int>(i));
    }
    Text6->setText(Cp1250ToQString(model_.tileTotalText));
    Text7->setText(model_.tileTotalText.empty() ? QString() : T(136));
}

void TRaportForm1::FillTree() {
    // Painting is held back until the tree is complete and expanded, which avoids drawing the
    // steps between.
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    AddTreeItems(nullptr, TreeView1, model_.tree);
    TreeView1->expandAll();
    TreeView1->setUpdatesEnabled(true);
}

void TRaportForm1::PlaceBeside(const QWidget* leftPanel, const QWidget* mainWindow) {
    QPoint origin(0, 0);
    int top = 0, panelHeight = kDesignedHeight;
    if (mainWindow) origin = mainWindow->mapToGlobal(QPoint(0, 0));
    // mapTo needs an ancestor of the panel as its target, so both pointers must be there and the
    // panel must lie inside the main window. Otherwise the top stays 0 and the height stays the
    // designed one.
    if (leftPanel && mainWindow) {
        top = leftPanel->mapTo(mainWindow, QPoint(0, 0)).y();
        panelHeight = leftPanel->height();
    }
    int left = cupboardMode_ ? 0 : kRoomLeft;
    // The panel may cover at most half the main window, unless kCupboardWidth is more than that.
    const int widest = mainWindow ? mainWindow->width() / 2 : kRoomWidth;
    int width = cupboardMode_ ? CupboardPanelWidth(leftPanel ? leftPanel->width() : 0, widest) : kRoomWidth;
    int height = cupboardMode_ ? panelHeight : kDesignedHeight;
    QRect place(origin.x() + left, origin.y() + top, width, height);
    // Never past the screen's edge (the designed height is more than a
    // 768-pixel screen has below the main window's bands).
    const QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // QRect's bottom is the last row inside it, hence the + 1: a top of 200 and a last row of
        // 767 leave 568 rows. The form's minimum height wins over that limit, and the moves below
        // then push the form up.
        place.setHeight(std::max(minimumHeight(), std::min(place.height(), avail.bottom() - place.top() + 1)));
        if (place.right() > avail.right()) place.moveRight(avail.right());
        if (place.bottom() > avail.bottom()) place.moveBottom(avail.bottom());
        // Left and top are corrected last, so on a screen too small for the form these edges stay
        // visible, and with them the start of the title bar.
        place.moveLeft(std::max(place.left(), avail.left()));
        place.moveTop(std::max(place.top(), avail.top()));
    }
    setGeometry(place);
}

int TRaportForm1::CupboardPanelWidth(int leftPanelWidth, int widest) const {
    // 200 pixels cut the price and value columns off: the panel takes what
    // the columns need (titles and cells), with the list's frame, its
    // scroll bar and the margins around the list.
    ListView1->ensurePolished();
    // QTreeView makes sizeHintForColumn protected, while it is public in QAbstractItemView, so the
    // call goes through the base class.
    const QAbstractItemView* list = ListView1;
    int columns = 0;
    for (int c = 0; c < ListView1->columnCount(); ++c)
        columns += std::max(list->sizeHintForColumn(c), ListView1->header()->sectionSizeHint(c));
    // The 1 is the dialog's margin and the 10 the content's side margin, both set in BuildLayout
    // and counted for two sides. A change there has to be made here as well.
    const int chrome = 2 * ListView1->frameWidth() + ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       2 * (1 + 10) + 4;
    const int wanted = std::max({kCupboardWidth, leftPanelWidth, columns + chrome});
    // With columns and chrome of 430 and a left panel of 250 the result is 430, or 400 when widest
    // is 400. kCupboardWidth is applied last, so it holds even if widest is smaller.
    return std::max(kCupboardWidth, std::min(wanted, widest));
}

void TRaportForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Text3->setText(T(80));
    if (cupboardMode_) {
        Layout1->setVisible(false);
        Layout2->setVisible(true);
        // The tree takes the lower half of what lies between the title and
        // the foot, which the narrow panel keeps whole.
        const int between = height() - Text1->sizeHint().height() - Layout4->sizeHint().height();
        // A height of 700 with a title of 30 and a foot of 170 leaves 500, so the panel gets at
        // least 250. The max guards against a form lower than its title and foot together.
        Layout2->setMinimumHeight(std::max(0, between / 2));
    } else {
        Layout1->setVisible(true);
        Layout2->setVisible(false);
    }
    // Fires once, 100 ms after the showing, and leads to Timer1Timer.
    Timer1.start();
}

void TRaportForm1::Timer1Timer() {
    // Lays the tree's panel out once more after the first showing.
    Layout2->setMinimumHeight(std::max(0, Layout2->minimumHeight() - 1));
    // Lowering the minimum by one and raising it again makes Qt recompute the layout twice while
    // the panel keeps its size: 250 goes to 249 and back to 250.
    Layout2->setMinimumHeight(Layout2->minimumHeight() + 1);
    Timer1.stop();
}

// Gives the model index kept in the selected item, or -1 without a selection. The lists allow a
// single selection, so the front item is the whole of it.
int TRaportForm1::SelectedRow(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return -1;
    return selected.front()->data(0, kRowRole).toInt();
}

bool TRaportForm1::SpeedButton1Click() {
    // model_ is the form's own copy, so prices edited in the list are saved with it. Without a
    // ViewPanel an empty capture goes along.
    return tessavo::reports::SaveReportToChosenFile(model_, ViewPanel ? Capture : tessavo::reports::ViewCapture{});
}

bool TRaportForm1::Text11Click() {
    tessavo::reports::ReportMailRequest request;
    request.model = &model_;
    request.customerName = TextBox1->text();
    if (ViewPanel) request.capture = Capture;
    TObjectsManager* document = ObjectsManager;
    // Without a renderer saveProject stays unset, and the request goes out with no way to save the
    // project.
    if (document && SceneFollowerOf(*document).GetRenderer()) {
        // The save builds the scene itself when it is not.
        request.saveProject = [document](const std::filesystem::path& file) {
            return ServicesOf(*document).SaveProjectToFile(file);
        };
    }
    // The mail program may answer after the window has closed.
    QPointer<TRaportForm1> self(this);
    return tessavo::reports::SendReportMail(request, [self](const tessavo::reports::MailResult& result) {
        // QPointer turns null when the form is destroyed, so a late answer is dropped instead of
        // reaching a dead object.
        if (self && self->OnMailDone) self->OnMailDone(result);
    });
}

void TRaportForm1::ListView1DblClick() {
    const int row = SelectedRow(ListView1);
    // The sign is tested first, because -1 cast to size_t would become a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= model_.elementRows.size()) return;
    auto* base = static_cast<TElementDaneBazowe*>(model_.elementRows[static_cast<std::size_t>(row)].data);
    const double current = base ? base->Price : 0.0;
    // With no AskPrice set, the answer is empty, as if no price had been given.
    const std::optional<double> answer = AskPrice ? AskPrice(current) : std::nullopt;
    const auto total = tessavo::reports::EditElementPrice(model_, static_cast<std::size_t>(row), base, answer);
    // No total means there is nothing to show, so the list and the labels stay as they are.
    if (!total) return;
    QTreeWidgetItem* item = ListView1->selectedItems().front();
    // Read after EditElementPrice, so the item takes its texts from the model as that call left
    // it.
    const ReportRow& r = model_.elementRows[static_cast<std::size_t>(row)];
    item->setText(3, Cp1250ToQString(r.cells[2]));
    item->setText(4, Cp1250ToQString(r.cells[3]));
    // The total is kept in the model as well as in the label, so a later save or mail carries the
    // same figure.
    model_.elementTotalText = *total;
    Text4->setText(Cp1250ToQString(*total));
    Text5->setText(total->empty() ? QString() : T(136));
}

void TRaportForm1::ListView2DblClick() {
    const int row = SelectedRow(ListView2);
    if (row < 0 || static_cast<std::size_t>(row) >= model_.tileRows.size()) return;
    // The row's data is passed on untouched; what it points to is left to the callback.
    if (ShowTileDetails) ShowTileDetails(model_.tileRows[static_cast<std::size_t>(row)].data);
}

void TRaportForm1::TreeView1Click() {
    const QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !ObjectsManager || !SceneFollowerOf(*ObjectsManager).GetRenderer()) return;
    TMyOpenGL* view = SceneFollowerOf(*ObjectsManager).GetRenderer();
    // The element's mesh of the moment (a rebuild since the report was
    // filled has made new ones).
    const TElementEx* element = ServicesOf(*ObjectsManager).ElementWithId(item->data(0, kElementRole).toULongLong());
    // When the id is no longer found in the document, Select gets null rather than a mesh from an
    // earlier build.
    view->State().Select(element ? element->Object3D : nullptr);
    SceneFollowerOf(*ObjectsManager).RequestRepaint();
}

bool TRaportForm1::onBuyClick() {
    if (!ShopMemory || !ObjectsManager) return false;
    // Must come before order_ is replaced below, since that destroys the previous command, which
    // may not happen while it runs.
    if (order_ && order_->Running()) return false;
    std::vector<tessavo::reports::ShopElement> elements;
    if (TElementLista* list = ServicesOf(*ObjectsManager).GetCurrentElementList()) {
        for (TElement* e : list->Items()) {
            if (!e) continue;
            const TElementDaneBazowe* base = e->GetBaseData();
            // Id, name and price are copied out here, so the order works on the list as it was at
            // the click.
            elements.push_back({base->Id, base->Name, base->Price});
        }
    }
    // The settings are read anew for each order, so a changed settings file counts from the next
    // click.
    order_ = std::make_unique<tessavo::reports::ShopOrderCommand>(tessavo::reports::ReadShopSettings(), *ShopMemory);
    // The button and the label are set before Start, so nothing written by the callbacks is
    // overwritten afterwards. The outcome callback enables the button again.
    Image5->setEnabled(false);
    OrderStatus->setVisible(true);
    OrderStatus->setText(QString());
    const bool started = order_->Start(
        std::move(elements),
        [this](const tessavo::reports::ShopProgress& p) {
            // Step "Sending" with 2 of 5 done reads "Sending (2/5)"; without a total the step
            // stands alone.
            OrderStatus->setText(p.total > 0 ? QStringLiteral("%1 (%2/%3)").arg(p.step).arg(p.done).arg(p.total)
                                             : p.step);
        },
        [this](const tessavo::reports::ShopOrderOutcome& outcome) {
            Image5->setEnabled(true);
            OrderStatus->setVisible(false);
            // A failure without a message opens no box, but OnOrderDone still receives the
            // outcome.
            if (!outcome.ok && !outcome.message.isEmpty())
                tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Error, outcome.message);
            if (OnOrderDone) OnOrderDone(outcome);
        });
    return started;
}
