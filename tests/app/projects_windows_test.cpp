// The small windows of projects and views, driven by widget events: the
// projects gallery (what its scan lists and in which order, the chosen path,
// thumbnails read once, a damaged file marked once, deleting), the file-name
// question, the price box, the on-screen keyboard, the picture preview, the
// view-rotation popup and the about window with its link and connection
// options. Screenshots of the gallery and the about window go into the
// working folder.
#include "app/commands/Edition.h"
#include "app/forms/AboutForm.h"
#include "app/forms/AskFileName.h"
#include "app/forms/ConsoleForm.h"
#include "app/forms/ImagePreviewForm.h"
#include "app/forms/IsometricProjectionForm.h"
#include "app/forms/PriceEntryForm.h"
#include "app/forms/ProjectsGalleryForm.h"

#include "document/ObjectsManager.h"
#include "geometry/GlobalClasses/Streams.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/document/document_access.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

// Types text as a keyboard does, also letters QTest has no key for: a press
// with the character and its release, one character after the other.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // For ASCII letters Qt's key codes equal the capital's character code, so 'a' is sent with
        // key 65, the code of Qt::Key_A. For a character beyond ASCII, such as 'Ł', the key is 0
        // and the letter travels in the event's text alone.
        const int key = c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the widget has dealt with one character before the next is sent.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Waits 100 ms with the event loop running, so that pending layout and painting are done before
// the grab. The picture is written as a PNG into the current directory; a failed write fails the
// test but lets it go on.
void Screenshot(QWidget& widget, const QString& name) {
    QTest::qWait(100);
    EXPECT_TRUE(widget.grab().save(QDir::current().absoluteFilePath(name + QStringLiteral(".png"))));
}

// Shared ground for the window tests. GoogleTest builds a new fixture object for each test, so the
// temporary folder and the project files written into it are not carried from one test to the
// next, while the application style is set once, before the first of them.
class Windows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tessavo::ui::ApplyApplicationStyle(*qApp); }

    // A project file of a small room; with a thumbnail of that colour when given.
    fs::path Project(const fs::path& file, QColor thumbnail = {}) {
        // Makes the parent folders first, so that a caller can name a file several levels down,
        // such as rooms/attic/Attic.TVO.
        fs::create_directories(file.parent_path());
        TObjectsManager doc;
        TObjectsManagerTestAccess::Walls(doc)->AddSegment(Point3{0, 0, 0, 1}, Point3{3000, 0, 0, 1}, 0, 150, 2600, 0);
        TViewJpeg picture;
        // A default QColor is not valid, so a call without a colour leaves the thumbnail unset.
        // The gallery then has to show its substitute square.
        if (thumbnail.isValid()) {
            // 320 x 180 is twice the size the gallery test expects back: at a row height of 90 the
            // picture becomes 160 wide.
            picture.Picture = QImage(320, 180, QImage::Format_RGB888);
            picture.Picture.fill(thumbnail);
            TObjectsManagerTestAccess::Project(doc).SetThumbnail(&picture);
        }
        TMemoryStream bytes;
        // EXPECT and not ASSERT, because GoogleTest's fatal checks need a function that returns
        // void and this one returns the path.
        EXPECT_TRUE(doc.SaveProject(&bytes));
        EXPECT_TRUE(bytes.SaveToFile(file));
        return file;
    }
    QStringList Captions(const TProjectsGalleryForm1& gallery) const {
        QStringList out;
        for (int i = 0; i < gallery.ListBox1->count(); ++i) out << gallery.ListBox1->item(i)->text();
        return out;
    }

    TempDir dir;
};

TEST_F(Windows, TheGalleryListsProjectsOfTheFolderTreeSortedByCaption) {
    const fs::path gallery = dir / "GALLERY";
    // Created out of alphabetical order and at different depths, so that the order checked below
    // has to come from the form's sorting. Attic.TVO also shows that an extension in capitals
    // counts, and bath.tvo has no thumbnail.
    Project(gallery / "zebra.tvo", QColor(200, 60, 40));
    Project(gallery / "rooms" / "attic" / "Attic.TVO", QColor(40, 90, 200));
    Project(gallery / "bath.tvo");
    tessavo::test::writeFile(gallery / "bath.tvo.bak", "old");
    tessavo::test::writeFile(gallery / "notes.txt", "x");
    // A link back up the tree is not followed.
    fs::create_directory_symlink(gallery, gallery / "rooms" / "loop");

    TProjectsGalleryForm1 form;
    form.FillFromFolder(gallery);
    ASSERT_EQ(form.Entries().size(), 3u);
    const QStringList captions = Captions(form);
    ASSERT_EQ(captions.size(), 3);
    // A caption is the file's name without extension, two spaces and a part in square brackets.
    // What stands inside the brackets is left unchecked.
    EXPECT_TRUE(captions[0].startsWith(QStringLiteral("Attic  [")));
    EXPECT_TRUE(captions[1].startsWith(QStringLiteral("bath  [")));
    EXPECT_TRUE(captions[2].startsWith(QStringLiteral("zebra  [")));
    EXPECT_TRUE(captions[2].endsWith(QLatin1Char(']')));
    // The first row is selected, yet nothing is chosen until a click.
    EXPECT_EQ(form.ListBox1->currentRow(), 0);
    EXPECT_TRUE(form.ChosenPath().empty());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Screenshot(form, QStringLiteral("projects_gallery"));
    // Thumbnails: the picture in the row's height, a 90 x 90 square without one.
    for (int row = 0; row < 3; ++row) {
        TProjectFile* entry = form.EntryOfRow(row);
        ASSERT_NE(entry->Thumbnail, nullptr) << row;
        EXPECT_EQ(entry->Thumbnail->height(), TProjectsGalleryForm1::kItemHeight);
        EXPECT_EQ(entry->ThumbnailReads, 1);
    }
    EXPECT_EQ(form.EntryOfRow(1)->Thumbnail->width(), 90);
    // Row 0 is Attic, saved with a 320 x 180 picture: 320 * 90 / 180 = 160. The pixel at (80, 45)
    // is the middle of the scaled picture, and its blue of 200 comes from QColor(40, 90, 200),
    // which proves the row got its own file's picture.
    EXPECT_EQ(form.EntryOfRow(0)->Thumbnail->width(), 160);
    EXPECT_EQ(form.EntryOfRow(0)->Thumbnail->pixelColor(80, 45).blue(), 200);
    // Scrolling and repainting read no file again.
    form.ListBox1->viewport()->repaint();
    EXPECT_EQ(form.EntryOfRow(2)->ThumbnailReads, 1);

    // A double click takes that row and closes with OK.
    QListWidget* list = form.ListBox1;
    // visualItemRect answers in the viewport's coordinates, so the mouse events must go to the
    // viewport and not to the list itself.
    const QPoint zebra = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, zebra);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, zebra);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ChosenPath(), gallery / "zebra.tvo");
}

TEST_F(Windows, AGalleryFileThatCannotBeReadIsMarkedOnce) {
    const fs::path gallery = dir / "GALLERY";
    Project(gallery / "gone.tvo", Qt::green);
    Project(gallery / "kept.tvo", Qt::red);
    // Forty bytes of 0xFF exist as a file but hold no project. The name ends in .tvo, so the scan
    // still lists it, and the three rows below are this file, gone.tvo and kept.tvo.
    tessavo::test::writeFile(gallery / "damaged.tvo", std::string(40, '\xFF'));
    TProjectsGalleryForm1 form;
    form.FillFromFolder(gallery);
    fs::remove(gallery / "gone.tvo");  // after the scan
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // repaint() paints at once. If a failed read were not remembered, these three rounds would
    // raise ThumbnailReads above 1.
    for (int i = 0; i < 3; ++i) form.ListBox1->viewport()->repaint();
    for (int row = 0; row < 3; ++row) {
        TProjectFile* entry = form.EntryOfRow(row);
        SCOPED_TRACE(entry->Path.string());
        EXPECT_EQ(entry->ThumbnailReads, 1);
        const bool gone = entry->Path.filename() == "gone.tvo";
        // Unreadable is set for the file that vanished after the scan. The damaged one can still
        // be opened, so its flag stays false, yet both end up with the 90 x 90 square.
        EXPECT_EQ(entry->Unreadable, gone);
        if (entry->Path.filename() != "kept.tvo") {
            EXPECT_EQ(entry->Thumbnail->size(), QSize(90, 90));
        }
    }
    // An empty or missing folder lists nothing; OK then chooses nothing.
    form.FillFromFolder(dir / "nothing");
    EXPECT_EQ(form.ListBox1->count(), 0);
    form.Button2->click();
    EXPECT_TRUE(form.ChosenPath().empty());
}

TEST_F(Windows, DeletingAProjectAsksFirst) {
    const fs::path gallery = dir / "GALLERY";
    const fs::path file = Project(gallery / "old.tvo");
    TProjectsGalleryForm1 form;
    form.FillFromFolder(gallery);
    form.ListBox1->setCurrentRow(0);
    {
        // This script lives only inside the block, so the count of messages starts again from zero
        // with the one made for the "yes" answer.
        ScriptedDialogs dialogs;
        dialogs.answerNext(MessageAnswer::No);
        form.Button3->click();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Czy chesz usunąć zaznaczony projekt ?"));
        EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("UWAGA"));
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(form.ListBox1->count(), 1);
    }
    ScriptedDialogs dialogs;
    dialogs.answerNext(MessageAnswer::Yes);
    form.Button3->click();
    // After "yes" the file, its row and its entry must go together; a row left behind would point
    // at a project that no longer exists.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_TRUE(form.Entries().empty());
    EXPECT_TRUE(form.ChosenPath().empty());
    // Nothing selected, or the file already gone: no question.
    form.Button3->click();
    // Still the one message of the confirmed deletion: the click on the empty list added none.
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(Windows, TheFileNameQuestionKeepsItsCharacters) {
    TAskFileName ask;
    ask.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ask));
    EXPECT_EQ(ask.Text1->text(), _TLUM.GetText(291));
    // Typed with Type() because of the Polish letters. 'Ł', 'ó', 'ż' and the slash are dropped,
    // while the space, digit, underscore and hyphen stay, which leaves "ko 2a_b-c".
    Type(ask.NewFileName, QStringLiteral("Łóżko 2/a_b-c"));
    EXPECT_EQ(ask.NewFileName->text(), QStringLiteral("ko 2a_b-c"));
    // The same filter without a window. Dots and both kinds of slash go as well, so a typed name
    // can carry neither a path nor an extension.
    EXPECT_EQ(TAskFileName::FilteredFileName(QStringLiteral("Dom ąę/..\\x")), QStringLiteral("Dom x"));
    // A 31st character does not go in.
    ask.NewFileName->clear();
    QTest::keyClicks(ask.NewFileName, QString(31, QLatin1Char('a')));
    EXPECT_EQ(ask.NewFileName->text().size(), 30);
    // Enter accepts.
    QTest::keyClick(ask.NewFileName, Qt::Key_Return);
    EXPECT_EQ(ask.result(), QDialog::Accepted);
    EXPECT_FALSE(ask.Cancelled);

    // The close mark cancels.
    TAskFileName closed;
    closed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&closed));
    QTest::mouseClick(closed.Image1, Qt::LeftButton);
    EXPECT_TRUE(closed.Cancelled);
    EXPECT_FALSE(closed.isVisible());
}

TEST_F(Windows, ThePriceBoxTakesDigitsOnly) {
    TForm1 price;
    price.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&price));
    // Cancelled starts as true and Button1 clears it, so a box left in some other way than by OK
    // counts as cancelled.
    EXPECT_TRUE(price.Cancelled);
    price.Edit1->clear();
    QTest::keyClicks(price.Edit1, QStringLiteral("12a5"));
    EXPECT_EQ(price.Edit1->text(), QStringLiteral("125"));
    QTest::keyClick(price.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(price.Edit1->text(), QStringLiteral("12"));
    price.UpDown1->setValue(9995);
    // One click on the arrow takes 9995 to 10000, and the new value must also appear in the edit
    // field, here with five digits.
    QTest::mouseClick(price.UpDown1->Up, Qt::LeftButton);
    EXPECT_EQ(price.Edit1->text(), QStringLiteral("10000"));
    price.Button2->click();
    EXPECT_TRUE(price.Cancelled);

    TForm1 ok;
    ok.show();
    // click() works without waiting for the window to be exposed, unlike the simulated mouse
    // events above.
    ok.Button1->click();
    EXPECT_FALSE(ok.Cancelled);
    EXPECT_EQ(ok.Label1->text(), _TLUM.GetText(15));
}

TEST_F(Windows, TheKeyboardTypesUpperCaseAndSpaceAsUnderscore) {
    TKeyboardForm1 keyboard;
    // Keys are looked up by name, not by the character they type: "SPACE" names the key that adds
    // an underscore.
    for (const char* key : {"A", "B", "SPACE", "1"}) keyboard.Key(QString::fromLatin1(key))->click();
    EXPECT_EQ(keyboard.Edit1->text(), QStringLiteral("AB_1"));
    keyboard.BackspaceButton1->click();
    EXPECT_EQ(keyboard.Edit1->text(), QStringLiteral("AB_"));
    keyboard.Edit1->clear();
    // Backspace on an empty field must leave it empty.
    keyboard.BackspaceButton1->click();
    EXPECT_TRUE(keyboard.Edit1->text().isEmpty());
    EXPECT_EQ(keyboard.findChildren<QToolButton*>().size(), 38);  // 37 keys and backspace
    keyboard.show();
    QTest::keyClick(&keyboard, Qt::Key_Escape);
    // Esc closes the keyboard with the result 2, which differs from QDialog::Rejected, whose value
    // is 0.
    EXPECT_EQ(keyboard.result(), 2);

    TConsoleForm console;
    EXPECT_TRUE(console.Memo1->isReadOnly());
    EXPECT_EQ(console.windowOpacity(), 0.0);
}

TEST_F(Windows, ThePreviewClosesWhenClicked) {
    TImagePreviewForm preview;
    QPixmap picture(500, 300);
    picture.fill(Qt::blue);
    preview.SetPicture(picture);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // The 500 pixel wide picture is scaled down to 279 before it is shown.
    EXPECT_EQ(preview.Image1->pixmap().width(), 279);
    QTest::mouseClick(preview.Image1, Qt::LeftButton);
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(Windows, ThePopupHighlightsTheCurrentView) {
    TIsometricProjectionForm popup;
    popup.SetCurrentView(5);
    EXPECT_TRUE(popup.Image(5)->isActive());
    EXPECT_FALSE(popup.Image(5)->isHoverEnabled());
    EXPECT_FALSE(popup.Image(4)->isActive());
    EXPECT_EQ(popup.Image(4)->toolTip(), _TLUM.GetText(346));
    EXPECT_EQ(popup.Image(2)->toolTip(), _TLUM.GetText(347));
    // The popup has not been shown yet, so isVisible() would be false for every button and prove
    // nothing. isVisibleTo asks whether the button would appear once its parent does.
    EXPECT_FALSE(popup.Image(1)->isVisibleTo(&popup));
    std::vector<int> tags;
    QObject::connect(&popup, &TIsometricProjectionForm::clicked, [&](int tag) { tags.push_back(tag); });
    popup.show();
    // Button 5 is the current view and is clicked too: being highlighted does not stop it from
    // sending its tag.
    for (int n : {4, 5, 2}) QTest::mouseClick(popup.Image(n), Qt::LeftButton);
    EXPECT_EQ(tags, (std::vector<int>{4, 5, 2}));
}

TEST_F(Windows, TheAboutWindow) {
    // Points the configuration folder into the temporary directory, so that the test works on its
    // own settings file and not on the user's.
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    tessavo::app::EditionSettings settings;
    settings.homePage = QStringLiteral("https://tiles.example/");
    tessavo::app::EditionLinks links(settings);
    std::vector<QUrl> opened;
    // Replaces the real opener, so no browser starts; the address is recorded and true reports the
    // link as opened.
    links.SetOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    int minimised = 0;
    TAboutForm1 about;
    about.SetLinks(&links, [&] { ++minimised; });
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.size(), QSize(442, 372));
    EXPECT_EQ(about.title(), _TLUM.GetText(70));
    EXPECT_EQ(about.Text3->text(), _TLUM.GetText(288));
    EXPECT_TRUE(about.Text5->isVisible());
    EXPECT_TRUE(about.Text4->isVisible());
    Screenshot(about, QStringLiteral("about_window"));
    {
        ScriptedDialogs dialogs;
        // A click on the link asks first. After "yes" the callback given to SetLinks runs once and
        // one address reaches the opener.
        dialogs.answerNext(MessageAnswer::Yes);
        QTest::mouseClick(about.Text5, Qt::LeftButton);
        EXPECT_EQ(minimised, 1);
        ASSERT_EQ(opened.size(), 1u);
    }
    // The connection options: confirmed, the values are stored; a settings
    // file that cannot be written is said.
    fs::create_directories(dir / "config" / "tessavo" / "settings.ini");
    ScriptedDialogs dialogs;
    dialogs.answerNextWindow(1);
    about.Button2->click();
    ASSERT_EQ(dialogs.windows().size(), 1u);
    EXPECT_EQ(dialogs.windows()[0].window, QStringLiteral("TProxyServerForm1"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 19);
    // Cancelled: nothing stored, nothing said.
    dialogs.answerNextWindow(0);
    about.Button2->click();
    // The same script is still in use, so a count of 1 means that the cancelled window added no
    // message.
    EXPECT_EQ(dialogs.messages().size(), 1u);

    // Without a home page the link is not shown.
    tessavo::app::EditionLinks none{tessavo::app::EditionSettings{}};
    // The window is already open here: SetLinks has to update the visibility of the link, its text
    // and its picture at once, without a new show().
    about.SetLinks(&none, {});
    EXPECT_FALSE(about.Text5->isVisible());
    EXPECT_FALSE(about.Text4->isVisible()) << "no invitation to find out more where there is nothing to find";
    EXPECT_FALSE(about.Image4->isVisible());
}

}  // namespace
