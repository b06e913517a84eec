#include "tools/forms/WallsEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue/ListaBaz.h"
#include "platform/trace/Trace.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/WallsEditorDocument.h"
#include "tools/forms/LengthSpinBox.h"
#include "tools/forms/OpenGLPanel.h"
#include "tools/forms/WallsEditorPictures.h"
#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

constexpr int kShapeItemWidth = 118;

}  // namespace

TWallsEditor1::TWallsEditor1(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    InitToolsResources();
    for (int i = 0; i < kRoomShapeCount; ++i)
        RoomShapes[static_cast<std::size_t>(i)].Index = i;
    if (CatalogueList && CatalogueList->Count() > 0)
        Catalogue = CatalogueList->GetActive();
    BuildForm();

    PreviewBitmap = QImage(QSize(kPreviewSize, kPreviewSize) * devicePixelRatioF(), QImage::Format_RGB32);
    PreviewBitmap.setDevicePixelRatio(devicePixelRatioF());
    PreviewBitmap.fill(Qt::white);
    Image5->setPixmap(QPixmap::fromImage(PreviewBitmap));

    connect(HorzImageListBox2, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = HorzImageListBox2->selectedItems();
        if (!selected.isEmpty())
            onChangeRoomShape(selected.front());
    });
    connect(Image17, &QAbstractButton::clicked, this, &TWallsEditor1::onWallFormMinimalize);
    connect(Image24, &QAbstractButton::clicked, this, &TWallsEditor1::CloseButtonClick);
    connect(Image26, &QAbstractButton::clicked, this, &TWallsEditor1::Image26Click);
    connect(Image27, &QAbstractButton::clicked, this, &TWallsEditor1::Image27Click);
    connect(Image18, &QAbstractButton::clicked, this, &TWallsEditor1::onCreateProjectClick);
    connect(SearchProject, &QAbstractButton::clicked, this, &TWallsEditor1::onSearchProjectClick);
    AttachLengthHandlers();
    for (LengthSpinBox* box : LengthBoxes)
        connect(box, &QAbstractSpinBox::editingFinished, this, &TWallsEditor1::FinishLengthEditing);

    Timer2.setInterval(100);
    connect(&Timer2, &QTimer::timeout, this, &TWallsEditor1::Timer2Timer);
}

TWallsEditor1::~TWallsEditor1()
{
    // Closing the window as QWidget goes takes the focus from a length box,
    // which then says its editing finished: by then this window's own part is
    // gone, so nothing of its children may reach it any more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TWallsEditor1::Run()
{
    setWindowModality(Qt::ApplicationModal);
    // The whole screen even where no window manager maximises it.
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
}

bool TWallsEditor1::event(QEvent* e)
{
    // Building the window on its first activation puts the carousel's GL
    // panel in it, and Qt then makes the window's native window again: never
    // while that window's activation is still being delivered.
    if (e->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, [this] { if (isVisible()) FormActivate(); }, Qt::QueuedConnection);
    return QWidget::event(e);
}

void TWallsEditor1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Without a window manager a window may never be activated; the first
    // showing builds the window all the same.
    QMetaObject::invokeMethod(this, [this] { if (isVisible()) FormActivate(); }, Qt::QueuedConnection);
}

void TWallsEditor1::FormActivate()
{
    if (FirstActivation) {
        setFocus();
        CreateCarousel();
        if (Carousel) {
            Carousel->setFocus();
            const QImage none = NoSchemePicture();
            Carousel->AddPicture(QStringLiteral("empty_0.jpg"), &none);
        }
        FillColorSchemes();
        FirstActivation = false;

        const qreal dpr = devicePixelRatioF();
        for (RoomShape& shape : RoomShapes) {
            shape.Normal = ShapePicture(shape.Index, false, dpr);
            shape.Highlighted = ShapePicture(shape.Index, true, dpr);
        }
        {
            const QSignalBlocker quiet(HorzImageListBox2);
            HorzImageListBox2->clear();
            for (int i = 0; i < kRoomShapeCount; ++i)
                HorzImageListBox2->addPicture(QString(), RoomShapes[static_cast<std::size_t>(i)].Normal, i);
        }
        BuildRoomFromShape();
        startWithoutSheme();
        UpdateScrollArrows();
        Timer2.start();
        if (OnFirstActivation)
            OnFirstActivation();
        // Where the start button stands once the window is laid out: what a
        // start-up measurement needs to press it as a person would.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!Image18 || !isVisible())
                    return;
                const QPoint centre = Image18->mapToGlobal(Image18->rect().center());
                tessavo::platform::Trace("tools", "start window ready, start button at " +
                                                      std::to_string(centre.x()) + " " + std::to_string(centre.y()));
            },
            Qt::QueuedConnection);
    }
    ApplySmallScreenRule();
}

void TWallsEditor1::ApplySmallScreenRule()
{
    const QScreen* s = screen();
    if (s && s->geometry().height() <= 768)
        Layout11->setMinimumWidth(s->geometry().width());
}

void TWallsEditor1::CreateCarousel()
{
    delete Carousel;
    Carousel = new OpenGLPanel(Panel2);
    Carousel->setObjectName("Carousel");
    Carousel->SetPanelColor(Panel2->palette().color(QPalette::Window));
    Panel2->layout()->addWidget(Carousel);
    Carousel->InitOpenGL();
}

void TWallsEditor1::FillColorSchemes()
{
    if (!Carousel)
        return;
    const int n = Document ? Document->ColorSchemeCount() : 0;
    for (int i = 0; i < n; ++i) {
        // Always a picture: a scheme without a preview gets a plain card, and
        // its name is never taken for a file to read.
        const QImage preview = Document->ColorSchemePreview(i);
        Carousel->AddPicture(Document->ColorSchemeName(i) + QString::number(i) + QStringLiteral(".jpg"), &preview);
    }
    // The carousel opens on its middle picture.
    Carousel->SetPosition(static_cast<float>(static_cast<int>(n * 0.5)));
    startWithoutSheme();
}

void TWallsEditor1::startWithoutSheme()
{
    ChosenColorScheme = -1;
}

void TWallsEditor1::ApplyChosenColorScheme(TWallsEditorDocument* document)
{
    if (!Carousel)
        return;
    ChosenColorScheme = static_cast<std::int32_t>(std::trunc(Carousel->GetPosition() - 1.0f));
    if (!document)
        return;
    if (ChosenColorScheme >= 0 && ChosenColorScheme < document->ColorSchemeCount()) {
        document->ApplyColorScheme(ChosenColorScheme);
        return;
    }
    const float angles[3] = {0.0f, 0.0f, 0.0f};
    document->SetBandsOnAllWalls(1, 1, angles);
    document->SetDefaultBandHeights(1, 1);
    document->ApplyColorScheme(-1);
}

void TWallsEditor1::UpdateScrollArrows()
{
    const int limit = static_cast<int>((HorzImageListBox2->count() - 5) * kShapeItemWidth);
    const QScrollBar* bar = HorzImageListBox2->horizontalScrollBar();
    if (bar && bar->isVisible()) {
        Image22->setVisible(bar->value() > 0);
        Image23->setVisible(limit > bar->value() + 1);
    }
}

void TWallsEditor1::onChangeRoomShape(QListWidgetItem* sender)
{
    if (!sender)
        return;
    Image1Click();
    const int tag = sender->data(tessavo::ui::ImageListBox::TagRole).toInt();
    for (int i = 0; i < std::min(HorzImageListBox2->count(), kRoomShapeCount); ++i) {
        const RoomShape& shape = RoomShapes[static_cast<std::size_t>(i)];
        HorzImageListBox2->item(i)->setData(tessavo::ui::ImageListBox::PictureRole,
                                           i == tag ? shape.Highlighted : shape.Normal);
    }
}

void TWallsEditor1::Image1Click()
{
    const QList<QListWidgetItem*> selected = HorzImageListBox2->selectedItems();
    if (selected.isEmpty())
        return;
    SelectedShape = selected.front()->data(tessavo::ui::ImageListBox::TagRole).toInt();
    const RoomShapeInfo* info = ShapeInfo(SelectedShape);
    DetachLengthHandlers();
    if (info) {
        for (int k = 0; k < kRoomLengthCount; ++k) {
            ShowLength(k, info->shown[k]);
            if (info->shown[k])
                LengthBoxes[k]->setValue(info->defaultsCm[k]);
        }
    }
    AttachLengthHandlers();
    CurrentShape = SelectedShape;
    BuildRoomFromShape();
}

void TWallsEditor1::ShowLength(int k, bool shown)
{
    LengthBoxes[k]->setVisible(shown);
    LengthPictures[k]->setVisible(shown);
    LengthUnits[k]->setVisible(shown);
}

void TWallsEditor1::DetachLengthHandlers()
{
    for (LengthSpinBox* box : LengthBoxes)
        box->OnChange = nullptr;
}

void TWallsEditor1::AttachLengthHandlers()
{
    for (LengthSpinBox* box : LengthBoxes)
        box->OnChange = [this, box] { onTextBoxChangeTracking(box); };
}

void TWallsEditor1::onTextBoxChangeTracking(LengthSpinBox* sender)
{
    if (!sender)
        return;
    const QString text = sender->text();
    const QString digits = QString::fromStdString(KeepDigitsOnly(text.toStdString()));
    if (digits != text) {
        // Keep the cursor after the same digits it followed.
        const int cursor = sender->Edit()->cursorPosition();
        const int kept = static_cast<int>(KeepDigitsOnly(text.left(cursor).toStdString()).size());
        sender->setText(digits);
        sender->Edit()->setCursorPosition(kept);
    }
    BuildRoomFromShape(sender);
}

void TWallsEditor1::BuildRoomFromShape(const LengthSpinBox* editing)
{
    PreviewWalls = Walls;
    RoomLengths typed{};
    std::array<bool, kRoomLengthCount> keepText{};
    for (int k = 0; k < kRoomLengthCount; ++k) {
        const QString text = LengthBoxes[k]->text();
        typed[k] = LengthFromBoxText(text.toStdString());
        // Emptied to be typed anew, or the first digit of a longer length:
        // writing the shortest wall back would put it under the cursor. The
        // digits deleted on the way (45 of 450) were no length the person chose.
        const bool typing = LengthBoxes[k] == editing;
        if (text.isEmpty() || (typing && typed[k] < kMinRoomLength)) {
            typed[k] = settledLengths_[k];
            keepText[k] = typing;
        }
    }
    const RoomLengths used = ClampRoomLengths(CurrentShape, typed);
    typedLengths_ = typed;
    usedLengths_ = used;
    if (!editing)
        settledLengths_ = used;

    // The boxes show the lengths used; writing them starts no second build.
    DetachLengthHandlers();
    lengthTextKept_ = false;
    for (int k = 0; k < kRoomLengthCount; ++k) {
        if (keepText[k])
            lengthTextKept_ = true;
        else
            LengthBoxes[k]->setText(QString::number(used[k] / 10));
    }
    AttachLengthHandlers();

    if (const char* letters = ShapeWallLetters(CurrentShape))
        WallLetters = letters;
    if (Walls)
        AddRoomWalls(*Walls, RoomShapePoints(CurrentShape, used));
    DrawRoomPreview();
    UpdateCrossingNote();
}

void TWallsEditor1::FinishLengthEditing()
{
    // Only while the window is up: once it has closed, the walls are the
    // new project's.
    if (finished_)
        return;
    if (lengthTextKept_)
        BuildRoomFromShape();
    else
        settledLengths_ = usedLengths_;
}

void TWallsEditor1::DrawRoomPreview()
{
    PreviewBitmap.fill(Qt::white);
    {
        QPainter p(&PreviewBitmap);
        p.setClipRect(QRect(0, 0, kPreviewSize, kPreviewSize));
        if (PreviewWalls)
            PreviewWalls->DrawWalls2D(&p, WallLetters);
    }
    Image5->setPixmap(QPixmap::fromImage(PreviewBitmap));
}

std::string TWallsEditor1::RoomProblem() const
{
    return LengthsToChange(CurrentShape, typedLengths_);
}

namespace {

QString CrossingWallsText(const std::string& letters)
{
    return QString::fromStdString(CrossingWallsMessage(letters, _TLUM.GetText(349).toStdString(),
                                                       _TLUM.GetText(350).toStdString()));
}

}  // namespace

void TWallsEditor1::UpdateCrossingNote()
{
    const std::string letters = RoomProblem();
    CrossingNote->setVisible(!letters.empty());
    if (!letters.empty())
        CrossingNote->setText(CrossingWallsText(letters));
}

void TWallsEditor1::onCreateProjectClick()
{
    FinishLengthEditing();
    const std::string letters = RoomProblem();
    if (!letters.empty()) {
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Error,
                                     CrossingWallsText(letters));
        return;
    }
    tessavo::platform::Trace("tools", "start button pressed");
    Cancelled = false;
    CanCloseWindow = true;
    close();
}

void TWallsEditor1::onSearchProjectClick()
{
    FinishLengthEditing();
    Cancelled = false;
    OpenProjectRequested = true;
    CanCloseWindow = true;
    close();
}

void TWallsEditor1::CloseButtonClick()
{
    quitRequested_ = true;
    CanCloseWindow = true;
    close();
}

void TWallsEditor1::onWallFormMinimalize()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->showMinimized();
}

void TWallsEditor1::Image26Click()
{
    if (Carousel)
        Carousel->ShowPrevious();
}

void TWallsEditor1::Image27Click()
{
    if (Carousel)
        Carousel->ShowNext();
}

void TWallsEditor1::Timer2Timer()
{
    if (Carousel)
        Carousel->update();
}

void TWallsEditor1::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    e->accept();
    Timer2.stop();
    // Closed for good: only the carousel's position is read from here on.
    if (Carousel)
        Carousel->ReleaseGraphics();
    // Its native window and the full-screen picture behind it (the backing
    // store and X's shared image of it) go too, once the close is done.
    QMetaObject::invokeMethod(this, [this] {
        if (!isVisible())
            destroy();
    }, Qt::QueuedConnection);
    if (quitRequested_)
        Finish(TWallsEditorResult::Quit);
    else if (Cancelled)
        Finish(TWallsEditorResult::Cancelled);
    else
        Finish(OpenProjectRequested ? TWallsEditorResult::Load : TWallsEditorResult::Start);
}

void TWallsEditor1::Finish(TWallsEditorResult result)
{
    if (finished_)
        return;
    finished_ = true;
    // After the close has run its course, so that the caller may delete the window.
    QMetaObject::invokeMethod(this, [this, result] {
        if (OnFinished)
            OnFinished(result);
    }, Qt::QueuedConnection);
}

bool TWallsEditor1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Image11 && e->type() == QEvent::MouseButtonRelease && OnLogoClick) {
        OnLogoClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace tessavo::tools
