// The stylesheet and the icon family: the sheet parses, every icon draws at
// the sizes the windows use, and a contact sheet of them is written next to
// the test for a person to look at (look_contact_sheet.png).
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace tessavo::ui;

// Counts the pixels that carry visible paint.
int paintedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 40) ++n;
    return n;
}

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) g_warnings << text;
}

TEST(Look, TheStylesheetParsesAndStylesAButton) {
    g_warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    ASSERT_TRUE(ApplyApplicationStyle(*qApp));
    // Qt parses the sheet when a widget is polished; a broken sheet warns then.
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* primary = new QPushButton("Go", &w);
    primary->setProperty("role", "primary");
    layout->addWidget(primary);
    w.resize(120, 60);
    const QImage shot = w.grab().toImage();
    qInstallMessageHandler(previous);
    for (const QString& warning : g_warnings) ADD_FAILURE() << warning.toStdString();
    const QPoint inside = primary->geometry().center() + QPoint(primary->width() / 3, 0);
    EXPECT_EQ(shot.pixelColor(inside).rgb(), kAccent.rgb());
    qApp->setStyleSheet({});
}

// The desktop's icon theme gave every OK of a message box a picture of its
// own (a banknote, in one theme); the program's buttons carry words only.
TEST(Look, MessageBoxButtonsCarryNoIcons) {
    ASSERT_TRUE(ApplyApplicationStyle(*qApp));
    QMessageBox box(QMessageBox::Critical, "Tessavo", "The walls would cross.",
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.show();
    for (QMessageBox::StandardButton which : {QMessageBox::Ok, QMessageBox::Cancel}) {
        QAbstractButton* button = box.button(which);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    }
    box.hide();
    qApp->setStyleSheet({});
}

TEST(Look, EveryIconDrawsAtEverySizeAndTheContactSheetIsWritten) {
    const QStringList names = IconNames();
    // The commands of the main window and the windows of the shell.
    for (const char* needed :
         {"new", "open", "save", "report", "pdf", "print", "picture", "snapshot", "select", "zoom-window",
          "draw-walls", "divide", "view-top", "view-side", "view-3d", "person", "walk", "zoom-in", "zoom-out",
          "rotate-left", "rotate-right", "lights", "shadows", "mirror", "measure", "delete", "raise", "lower",
          "rotate-element", "tiles-whole", "tiles-single", "help", "about", "close", "minimise", "exit"}) {
        EXPECT_TRUE(names.contains(needed)) << needed;
    }

    const int sizes[] = {16, 24, 32};
    const int cell = 150;
    const int columns = 6;
    const int rows = int((names.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * 70 + 10, QImage::Format_RGB32);
    sheet.fill(kWindow);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const int x0 = (i % columns) * cell + 8;
        const int y0 = (i / columns) * 70 + 8;
        int x = x0;
        for (int size : sizes) {
            for (qreal dpr : {1.0, 2.0}) {
                const QImage icon = RenderIcon(name, {size, size}, dpr);
                ASSERT_FALSE(icon.isNull()) << name.toStdString();
                EXPECT_EQ(icon.width(), int(size * dpr));
                EXPECT_GT(paintedPixels(icon), size * dpr / 2) << name.toStdString() << " at " << size;
            }
            p.drawImage(QPointF(x, y0 + (32 - size)), RenderIcon(name, {size, size}, 1.0));
            x += size + 6;
        }
        const IconPictures pics = MakeIconPictures(name, {32, 32}, 1.0);
        p.drawPixmap(x0 + 90, y0, pics.active);
        p.setPen(kInk);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRect(x0, y0 + 36, cell - 10, 20), Qt::AlignLeft, name);
    }
    p.end();
    const QString out = QDir::current().absoluteFilePath("look_contact_sheet.png");
    EXPECT_TRUE(sheet.save(out)) << out.toStdString();
}

TEST(Look, AMissingIconDrawsNothing) {
    EXPECT_FALSE(HasIcon("no-such-icon"));
    EXPECT_TRUE(RenderIcon("no-such-icon", {24, 24}, 1.0).isNull());
    EXPECT_TRUE(LoadIcon("no-such-icon").isNull());
}

}  // namespace
