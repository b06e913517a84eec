// Where what a person saves goes: the view's picture and a printout to a
// file start in the projects folder, as the project, the report and the PDF
// do. Through the X server, with the real print dialog.
#include "tests/app/room_window_fixture.h"
#include "tests/support/x_input.h"

#include "app/MainFormReport.h"
#include "app/MainFormViews.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/PictureButton.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace {

using namespace programtest;
using tessavo::ui::ScriptedDialogs;

// The HOME override is a member built from the fixture's `folders`, so it is in place before a
// test body calls StartInRoom().
class SavesTest : public RoomWindowTest {
protected:
    // The print dialog's own default would be the home folder.
    ScopedEnv home_{"HOME", (folders / "home").string()};
    std::filesystem::path Projects() const { return folders / "data" / "tessavo"; }
};

TEST_F(SavesTest, TheViewsPictureIsSavedFromTheProjectsFolder) {
    ASSERT_TRUE(StartInRoom());
    ScriptedDialogs dialogs;
    dialogs.pickNextFile(folders / "elsewhere" / "view.bmp");
    // The scripted answer is only a path, so its folder is made before the click that writes the
    // picture there.
    std::filesystem::create_directories(folders / "elsewhere");
    ASSERT_TRUE(Click(window->Report().SaveViewButton()));
    // An assertion that stops the test, because the next line indexes the first entry.
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].directory, Projects());
    EXPECT_TRUE(std::filesystem::exists(folders / "elsewhere" / "view.bmp"));
    // The next one starts where the last picture went.
    dialogs.cancelNextFile();
    ASSERT_TRUE(Click(window->Report().SaveViewButton()));
    ASSERT_EQ(dialogs.fileDialogs().size(), 2u);
    EXPECT_EQ(dialogs.fileDialogs()[1].directory, folders / "elsewhere");
}

TEST_F(SavesTest, PrintingToAFileProposesTheProjectsNameInTheProjectsFolder) {
    ASSERT_TRUE(StartInRoom());
    // With the home folder present, a printout sent there by default could really land, which
    // gives the last check its meaning.
    std::filesystem::create_directories(folders / "home");
    const QString project = window->ProjectsAndViews().ProjectNameBox()->text();
    ASSERT_FALSE(project.isEmpty());
    // The extension joins the name before the path is built: a project "Kitchen" gives
    // Projects()/Kitchen.pdf.
    const std::filesystem::path expected = Projects() / (project.toStdString() + ".pdf");
    QString proposed;
    bool printed = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the 300 ms delay; at 50 ms a tick, further ticks would queue more clicks
        // on the same dialog.
        poll.stop();
        // The dialog is the context object, so the call is dropped if it is destroyed first; its
        // pointer is copied because the local variable ends with this tick.
        QTimer::singleShot(300, dialog, [&, dialog] {
            for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                if (field->isVisible() && field->text().endsWith(QStringLiteral(".pdf"))) proposed = field->text();
            dialog->grab().save(QDir::current().absoluteFilePath(QStringLiteral("saves_print_dialog.png")));
            QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            // Closing the dialog lets the program go on; `printed` stays false and the wait below
            // fails.
            if (!print) return dialog->reject();
            printed = XInput::Run([&](XInput& x) { x.Click(Global(print, print->rect().center())); }, 300);
            if (dialog->isVisible()) dialog->reject();
        });
    });
    poll.start();
    ASSERT_TRUE(Click(window->Report().PrintButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed; }, 20000));
    EXPECT_EQ(proposed.toStdString(), expected.string());
    ASSERT_TRUE(std::filesystem::exists(expected)) << "printed to " << proposed.toStdString();
    // execute() returns a negative value when qpdf cannot start or crashes, so a machine without
    // qpdf fails here too.
    EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), q(expected)}), 0);
    EXPECT_FALSE(std::filesystem::exists(folders / "home" / "print.pdf"));
}

}  // namespace
