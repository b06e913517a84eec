// The real Qt dialogs behind the seam: the test plays the user by finding the
// window that opened and pressing its button.
#include "platform/ui/DialogSeam.h"

#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using tessavo::ui::MessageAnswer;

template <typename W>
W* visibleTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
    }
    return nullptr;
}

// Acts on the first visible window of type W once it shows up, and again on
// every tick while it stays open: a file dialog may ignore an accept that comes
// before its folder has been read, as a person's too-early click would be.
template <typename W>
void whenShown(std::function<void(W*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    // Once it has acted, it follows that one window only, so that it cannot
    // answer the next test's window.
    struct Target {
        bool acted = false;
        QPointer<W> window;
    };
    auto target = std::make_shared<Target>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, target] {
        if (!target->acted) {
            if (W* w = visibleTopLevel<W>()) {
                target->acted = true;
                target->window = w;
                act(w);
            }
        } else if (target->window && target->window->isVisible()) {
            act(target->window.data());
        } else {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    bool onGuiThread = false;
};

TEST(QtDialogs, QuestionOnTheGuiThread) {
    SeenBox seen;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->standardButtons(),
                box->thread() == qApp->thread()};
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(tessavo::ui::QuestionBox(232, 233));
    EXPECT_EQ(seen.title, "ATTENTION");
    EXPECT_EQ(seen.text, _TLUM.GetText(232));
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    whenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(tessavo::ui::QuestionBox(232, 233));
}

TEST(QtDialogs, WorkerThreadCallIsShownOnTheGuiThread) {
    SeenBox seen;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->standardButtons(),
                QThread::currentThread() == qApp->thread()};
        box->button(QMessageBox::Retry)->click();
    });

    std::atomic<bool> done{false};
    MessageAnswer answer = MessageAnswer::Ok;
    std::thread worker([&] {
        answer = tessavo::ui::AbortRetryIgnoreBox(341, 340);
        done = true;
    });
    // The GUI thread keeps its event loop running, as the program's does.
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, MessageAnswer::Retry);
    EXPECT_TRUE(seen.onGuiThread);
    EXPECT_EQ(seen.title, "No Internet connection!");
    EXPECT_EQ(seen.text, _TLUM.GetText(341));
    EXPECT_EQ(seen.buttons, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
}

TEST(QtDialogs, AQuestionAboutSomethingThatEndedGoesByItselfAndOnlyThen) {
    // What it asks about ends while it is up: it goes without an answer.
    std::atomic<bool> ended{false};
    QPointer<QMessageBox> shown;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shown = box;
        ended = true;
    });
    EXPECT_EQ(tessavo::ui::AbortRetryIgnoreBox(341, 340, [&] { return ended.load(); }), MessageAnswer::Withdrawn);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(!shown || !shown->isVisible());
    // Ended before it was asked: no box at all.
    bool anyShown = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        anyShown = true;
        box->button(QMessageBox::Ignore)->click();
    });
    EXPECT_EQ(tessavo::ui::AbortRetryIgnoreBox(341, 340, [] { return true; }), MessageAnswer::Withdrawn);
    QTest::qWait(100);
    EXPECT_FALSE(anyShown);
    // Still going on: the person's answer is the answer.
    EXPECT_EQ(tessavo::ui::AbortRetryIgnoreBox(341, 340, [] { return false; }), MessageAnswer::Ignore);
    EXPECT_TRUE(anyShown);
}

TEST(QtDialogs, InformationBoxHasOnlyOk) {
    QMessageBox::StandardButtons buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    tessavo::ui::InformationBox(96);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

// The lines a word-wrapped label shows its text in, laid out as its paint
// lays them out.
std::vector<QString> ShownLines(const QLabel& label) {
    QString text = label.text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<QString> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// A file's path in a message comes whole on a line, whether the message
// begins with it or names it after other words: the label is as wide as the
// path, and a path is not broken after one of its "/".
TEST(QtDialogs, APathInAMessageIsShownWhole) {
    const QString path =
        QStringLiteral("/home/someone/projects/bathroom-ground-floor/final-version/tiles-report-for-the-shop.pdf");
    for (const QString& text : {_TLUM.GetText(361).arg(path), path + QStringLiteral(": ") + _TLUM.GetText(25)}) {
        SCOPED_TRACE(text.toStdString());
        int labelWidth = 0, pathWidth = 0;
        std::vector<QString> lines;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                labelWidth = label->contentsRect().width();
                pathWidth = QFontMetrics(label->font()).horizontalAdvance(path + QLatin1Char('.'));
                lines = ShownLines(*label);
            }
            box->button(QMessageBox::Ok)->click();
        });
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Information, text, tessavo::ui::kDefaultCaption,
                                     361);
        ASSERT_GT(pathWidth, 0);
        EXPECT_GE(labelWidth, pathWidth);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(path); }))
            << "shown as: " << QStringList(lines.begin(), lines.end()).join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(QtDialogs, OpenAndSaveDialogs) {
    tessavo::test::TempDir dir;
    tessavo::test::writeFile(dir / "room.tvo", "x");

    whenShown<QFileDialog>([&](QFileDialog* d) {
        // Typed into the name box, as a person would: selecting through the
        // file list depends on when the dialog has finished reading the folder.
        auto* nameBox = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameBox) {
            ADD_FAILURE() << "no name box in the open dialog";
            d->reject();
            return;
        }
        nameBox->setText(QStringLiteral("room.tvo"));
        static_cast<QDialog*>(d)->accept();  // QFileDialog::accept checks that the file exists
    });
    const auto opened = tessavo::ui::ChooseOpenFile(_TLUM.GetText(20), "Projects (*.tvo)", dir.path());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, dir / "room.tvo");

    QString title;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        // Typed into the name box (which has the focus, so selectFile would not fill it).
        auto* nameBox = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameBox) {
            ADD_FAILURE() << "no name box in the save dialog";
            d->reject();
            return;
        }
        nameBox->setText(QStringLiteral("new room"));
        static_cast<QDialog*>(d)->accept();
    });
    const auto saved =
        tessavo::ui::ChooseSaveFile(_TLUM.GetText(17), "Projects (*.tvo)", "tvo", dir.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(title, "Save the project as...");
    EXPECT_EQ(*saved, dir / "new room.tvo");

    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(tessavo::ui::ChooseOpenFile("t", "Projects (*.tvo)", dir.path()));
}

// An open dialog whose question is answered otherwise meanwhile goes by
// itself, choosing nothing. From its call until the call returns it counts
// as a dialog under way.
TEST(QtDialogs, AFileDialogAnsweredOtherwiseGoesByItself) {
    tessavo::test::TempDir dir;
    std::atomic<bool> answered{false};
    int underWay = -1;
    QPointer<QFileDialog> shown;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        shown = d;
        underWay = tessavo::ui::DialogsUnderWay();
        answered = true;
    });
    tessavo::ui::FileDialogRequest request;
    request.title = QStringLiteral("t");
    request.filter = QStringLiteral("Projects (*.tvo)");
    request.directory = dir.path();
    request.withdrawn = [&] { return answered.load(); };
    EXPECT_EQ(tessavo::ui::DialogsUnderWay(), 0);
    EXPECT_FALSE(tessavo::ui::ChooseFile(request).has_value());
    EXPECT_TRUE(answered);
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_EQ(underWay, 1);
    EXPECT_EQ(tessavo::ui::DialogsUnderWay(), 0);
}

}  // namespace
