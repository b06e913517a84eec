// The image list box, the title bar, the tool dialog through the dialog seam,
// and the busy spinner.
#include "platform/ui/BusySpinner.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ToolDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace tessavo::ui;

QImage picture(int w, int h, const QColor& colour) {
    // A new QImage has undefined pixels until it is filled.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

TEST(ImageListBox, ItemsKeepTheirTagsAndFitTheirPictures) {
    ImageListBox box;
    box.setColumns(3);
    box.setItemHeight(110);
    box.resize(330 + 12, 300);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    for (int i = 0; i < 5; ++i) {
        // addPicture returns the new row. Tags start at 10, so a row returned in place of a tag
        // would show.
        EXPECT_EQ(box.addPicture(QStringLiteral("tile %1").arg(i), picture(200, 100, Qt::darkCyan), 10 + i), i);
    }
    EXPECT_EQ(box.tagAt(3), 13);
    // Five items fill rows 0 to 4. A row past the end gives -1, the same answer as no selection
    // below.
    EXPECT_EQ(box.tagAt(5), -1);
    EXPECT_EQ(box.selectedTag(), -1);
    box.setCurrentRow(4);
    EXPECT_EQ(box.selectedTag(), 14);
    // Qt keeps the current row when the selection is cleared, so selectedTag has to go by the
    // selection, not by the current row.
    box.clearSelection();
    EXPECT_EQ(box.selectedTag(), -1);

    // Three columns side by side, the fourth item on the second row.
    EXPECT_EQ(box.gridSize().height(), 110);
    // Measured against the viewport, as the frame takes some of the box's width. Integer division
    // rounds down, so three cells still fit in one row.
    EXPECT_EQ(box.gridSize().width(), box.viewport()->width() / 3);
    const QRect first = box.visualItemRect(box.item(0));
    const QRect third = box.visualItemRect(box.item(2));
    const QRect fourth = box.visualItemRect(box.item(3));
    EXPECT_EQ(first.top(), third.top());
    EXPECT_GT(third.left(), first.left());
    EXPECT_EQ(fourth.left(), first.left());
    EXPECT_EQ(fourth.top(), first.top() + 110);

    // The wide picture is fitted into its cell: its colour shows in the middle
    // of the first cell, not beyond it.
    const QImage shot = box.viewport()->grab().toImage();
    // Fitted to a cell about 110 wide, the 200 x 100 picture is at most about 55 high, so 30
    // pixels down lies inside it and the cell's corner lies in the margin.
    EXPECT_EQ(shot.pixelColor(first.center().x(), first.top() + 30), QColor(Qt::darkCyan));
    EXPECT_NE(shot.pixelColor(first.left() + 1, first.top() + 1), QColor(Qt::darkCyan));
}

TEST(ImageListBox, DragsCarryTheTagUnderThePrivateType) {
    ImageListBox box;
    box.addPicture("a", picture(8, 8, Qt::red), 7);
    EXPECT_FALSE(box.dragEnabled());
    box.setDragMimeType("application/x-tessavo-tile");
    EXPECT_TRUE(box.dragEnabled());
    // The item was added before the type was set, so setting the type has to make existing items
    // draggable too.
    EXPECT_TRUE(box.item(0)->flags() & Qt::ItemIsDragEnabled);
    box.setCurrentRow(0);
    // QListWidget builds the drag's data through mimeData(); ask it the same way.
    std::unique_ptr<QMimeData> data(box.model()->mimeData({box.model()->index(0, 0)}));
    ASSERT_TRUE(data);
    // The tag travels as decimal text, not as raw bytes.
    EXPECT_EQ(data->data("application/x-tessavo-tile"), "7");
}

TEST(GradientTitleBar, DrawsItsGradientAndReportsTheCloseMark) {
    GradientTitleBar bar;
    bar.setTitle("Tiles properties");
    bar.resize(300, bar.sizeHint().height());
    const QImage shot = bar.grab().toImage();
    const QColor left = shot.pixelColor(0, 2);
    const QColor right = shot.pixelColor(shot.width() - 1, 2);
    // The tolerance of 3 levels leaves room for the gradient's blending and rounding at the
    // outermost pixels.
    EXPECT_NEAR(left.red(), kAccent.red(), 3);
    EXPECT_NEAR(left.green(), kAccent.green(), 3);
    EXPECT_NEAR(right.green(), kAccentLight.green(), 3);
    QSignalSpy closed(&bar, &GradientTitleBar::closeClicked);
    bar.closeButton()->click();
    EXPECT_EQ(closed.count(), 1);
    // The bar itself is not shown, so isVisible would be false for any child. isVisibleTo tells
    // whether the button would appear along with the bar.
    EXPECT_FALSE(bar.minimiseButton()->isVisibleTo(&bar));
}

TEST(ToolDialog, TheCloseMarkRejectsAndSaysSo) {
    ToolDialog dialog;
    dialog.setTitle("Goodbye");
    dialog.setClientSize({558, 205});
    EXPECT_EQ(dialog.size(), QSize(558, 205));
    // exec blocks in its own event loop, so the click is queued first and runs once that loop
    // turns.
    QTimer::singleShot(0, &dialog, [&] { dialog.titleBar()->closeButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.closedByMark());
    // The same dialog runs again to check that closedByMark is cleared and does not keep the first
    // run's true.
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog.closedByMark());
}

TEST(ModalWindow, TheSeamAnswersForTheWindowOrLetsItShow) {
    ToolDialog dialog;
    int shown = 0;
    // finished is emitted when a dialog run ends, so the count tells real runs from scripted ones.
    QObject::connect(&dialog, &QDialog::finished, [&] { ++shown; });
    {
        ScriptedDialogs script;
        script.answerNextWindow(1);
        // The script holds one answer. The first call takes the 1, the second finds none and falls
        // back to the third argument, 3; neither returns the 99 of the reading function.
        EXPECT_EQ(RunModalWindow(dialog, "TGoodbyeForm", 3, [] { return 99; }), 1);
        EXPECT_EQ(RunModalWindow(dialog, "TGoodbyeForm", 3, [] { return 99; }), 3);
        ASSERT_EQ(script.windows().size(), 2u);
        EXPECT_EQ(script.windows()[0].window, "TGoodbyeForm");
        // Both calls are recorded, but only the second counts as unscripted.
        EXPECT_EQ(script.unscriptedWindows().size(), 1u);
    }
    EXPECT_EQ(shown, 0);
    // The real backend shows it and reads the answer afterwards.
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    // The script has gone out of scope. The reading function gives 0, unlike the fallback 3, so
    // the result shows which of them was used.
    EXPECT_EQ(RunModalWindow(dialog, "TGoodbyeForm", 3, [] { return 0; }), 0);
    EXPECT_EQ(shown, 1);
}

TEST(BusySpinner, TurnsOnlyWhileShownAndKeepsItsAnglesInRange) {
    BusySpinner spinner;
    // Angles wrap into one turn: 725 - 2 x 360 = 5, then 5 - 10 = -5, which becomes 355.
    spinner.setAngle(725);
    EXPECT_DOUBLE_EQ(spinner.angle(), 5);
    spinner.rotateBy(-10);
    EXPECT_DOUBLE_EQ(spinner.angle(), 355);

    spinner.start();
    EXPECT_FALSE(spinner.timerActive());  // hidden: no ticks
    spinner.resize(48, 48);
    spinner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
    // start was called while hidden; the request is remembered and showing the spinner sets the
    // timer going.
    EXPECT_TRUE(spinner.timerActive());
    const double before = spinner.angle();
    // Waits for the first change for up to a second, so no exact tick interval is assumed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner.angle() != before; }, 1000));
    spinner.hide();
    EXPECT_FALSE(spinner.timerActive());
    // Stopped while hidden, so the next show must not bring the timer back.
    spinner.stop();
    spinner.show();
    EXPECT_FALSE(spinner.timerActive());

    spinner.setProgress(400, "100%");
    // Progress is held to 0..360 and not wrapped: 400 gives a full circle where wrapping would
    // give 40, and -3 gives 0.
    EXPECT_DOUBLE_EQ(spinner.progressAngle(), 360);
    EXPECT_EQ(spinner.mode(), BusySpinner::Mode::Progress);
    spinner.setProgress(-3, "0%");
    EXPECT_DOUBLE_EQ(spinner.progressAngle(), 0);
}

}  // namespace
