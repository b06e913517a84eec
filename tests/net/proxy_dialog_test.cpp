#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "net/NetModule.h"
#include "net/ProxyServerForm.h"
#include "net/ProxySettings.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/GradientTitleBar.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_input.h"

using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

class ProxyDialogTest : public ::testing::Test {
protected:
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    ScopedEnv cache_{"XDG_CACHE_HOME", (dir_ / "cache").string()};
    ScopedEnv http_{"http_proxy", ""}, https_{"https_proxy", ""};
    std::filesystem::path Settings() const { return dir_ / "config" / "tessavo" / "settings.ini"; }
    tessavo::ui::ScriptedDialogs dialogs_;
};

void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST_F(ProxyDialogTest, ShowsTheStoredProxyAndTheTexts) {
    writeFile(Settings(), "[PROXY]\nserver=proxy.lan\nport=3128\n");
    TProxyServerForm1 form;
    EXPECT_EQ(form.windowTitle(), _TLUM.GetText(87));
    EXPECT_EQ(form.Button2->text(), _TLUM.GetText(6));
    EXPECT_EQ(form.Button1->text(), _TLUM.GetText(7));
    EXPECT_EQ(form.Edit1->text(), "proxy.lan");
    EXPECT_EQ(form.Edit2->text(), "3128");

    // Only digits reach the port field.
    form.Edit2->clear();
    Type(form.Edit2, "8a0-8 0");
    EXPECT_EQ(form.Edit2->text(), "8080");

    // A number out of range stays as typed (OK says it is out of range);
    // no digit is dropped without a word, up to nine of them.
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {{"65535", "65535"}, {"65536", "65536"}, {"70000", "70000"}, {"0", "0"},
                       {"1234567890", "123456789"}};
    for (const Case& c : cases) {
        form.Edit2->clear();
        Type(form.Edit2, c.typed);
        EXPECT_EQ(form.Edit2->text(), c.shown) << c.typed;
    }
    // Put in without the keyboard, it is not stored.
    form.Edit2->setText("99999");
    EXPECT_FALSE(form.StoreProxySettings());
    EXPECT_EQ(tessavo::net::ReadProxySettings().port, 3128);
}

// Its title is on a bar of its own, as on the program's other dialogs: a
// frame the window manager draws (or none, without one) is not relied on.
TEST_F(ProxyDialogTest, ShowsItsTitleOnItsOwnBarAsAModalDialog) {
    QDialog owner;
    owner.show();
    TProxyServerForm1 form(&owner);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowType(), Qt::Dialog);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* bar = form.findChild<tessavo::ui::GradientTitleBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->title(), _TLUM.GetText(87));
    EXPECT_EQ(form.windowTitle(), _TLUM.GetText(87));
    // The bar sits above the content, which keeps its room.
    EXPECT_LE(bar->mapTo(&form, QPoint(0, bar->height())).y(), form.Label3->mapTo(&form, QPoint(0, 0)).y());
    EXPECT_GE(form.Button1->mapTo(&form, QPoint(0, form.Button1->height())).y(), bar->height());
    EXPECT_LE(form.Button1->mapTo(&form, QPoint(0, form.Button1->height())).y(), form.height());
    // Esc still cancels.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

// 70000 typed with real keys stays 70000; OK says the port is out of range
// and keeps the dialog open with nothing stored; 7000 then goes through.
TEST_F(ProxyDialogTest, APortOutOfRangeIsRefusedOnOkWithAReason) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    writeFile(Settings(), "[PROXY]\nserver=proxy.lan\nport=3128\n");
    TProxyServerForm1 form;
    form.move(100, 100);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(XInput::Run([](XInput& x) { x.Pause(200); }));
    const QPoint port = Global(form.Edit2, form.Edit2->rect().center());
    const QPoint ok = Global(form.Button2, form.Button2->rect().center());
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.DoubleClick(port);
        x.Type("70000");
    }));
    EXPECT_EQ(form.Edit2->text(), "70000");
    ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(ok); }, 300));
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().textNumber, 378);
    EXPECT_TRUE(form.isVisible()) << "the dialog stays for the port to be mended";
    EXPECT_EQ(tessavo::net::ReadProxySettings().port, 3128);

    form.Edit2->clear();
    ASSERT_TRUE(XInput::Run([&](XInput& x) {
        x.Click(port);
        x.Type("7000");
        x.Click(ok);
    }, 300));
    EXPECT_EQ(dialogs_.messages().back().textNumber, 85);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Over a wait window that stays on top (as at start-up), the dialog comes
// above it: its fields take a click and typed keys.
TEST_F(ProxyDialogTest, TheDialogIsUsableOverAWaitWindowThatStaysOnTop) {
    if (!XInput::Available()) GTEST_SKIP() << "no X server with XTEST";
    TNetModule module;
    NetModule = &module;
    QWidget wait(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) wait.setGeometry(screen->geometry());
    wait.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
    bool typed = false, onTop = false;
    QTimer::singleShot(300, [&] {
        auto* form = qobject_cast<TProxyServerForm1*>(QApplication::activeModalWidget());
        if (!form) return;
        // Under a window manager a window that stays on top covers any other.
        onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        const QPoint host = Global(form->Edit1, form->Edit1->rect().center());
        const QPoint port = Global(form->Edit2, form->Edit2->rect().center());
        const QPoint ok = Global(form->Button2, form->Button2->rect().center());
        typed = XInput::Run([&](XInput& x) {
            x.Pause(300);
            x.Click(host);
            x.Type("proxy.lan");
            x.Click(port);
            x.Type("3128");
            x.Click(ok);
        }, 300);
    });
    // Nobody at the keys: the dialog would wait for ever.
    QTimer::singleShot(20000, [] {
        if (QWidget* form = QApplication::activeModalWidget()) form->close();
    });
    const bool confirmed = tessavo::net::RunProxyDialogSequence(nullptr);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(confirmed);
    const auto stored = tessavo::net::ReadProxySettings();
    EXPECT_EQ(stored.host, "proxy.lan");
    EXPECT_EQ(stored.port, 3128);
    NetModule = nullptr;
}

TEST_F(ProxyDialogTest, FallsBackToTheEnvironmentAndKeepsFieldsWhenNothingIsSet) {
    {
        ScopedEnv env("http_proxy", "http://env.lan:8888");
        TProxyServerForm1 form;
        EXPECT_EQ(form.Edit1->text(), "env.lan");
        EXPECT_EQ(form.Edit2->text(), "8888");
    }
    TProxyServerForm1 form;
    form.Edit1->setText("typed");
    form.ReadProxySettings();
    EXPECT_EQ(form.Edit1->text(), "typed");
}

TEST_F(ProxyDialogTest, ConfirmStoresAndReloadsCancelChangesNothing) {
    TNetModule module;
    NetModule = &module;

    // OK: text 85 is shown, the values are stored and the module takes them.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TProxyServerForm1*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        form->Edit1->setText("proxy.lan");
        form->Edit2->setText("");
        form->Button2->click();
    });
    EXPECT_TRUE(tessavo::net::RunProxyDialogSequence(nullptr));
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().textNumber, 85);
    auto stored = tessavo::net::ReadProxySettings();
    EXPECT_EQ(stored.host, "proxy.lan");
    EXPECT_EQ(stored.port, 0);  // an empty port is stored as 0
    EXPECT_EQ(module.ProxyHost(), "proxy.lan");

    // Cancel.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TProxyServerForm1*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        form->Edit1->setText("other.lan");
        form->Button1->click();
    });
    EXPECT_FALSE(tessavo::net::RunProxyDialogSequence(nullptr));
    EXPECT_EQ(tessavo::net::ReadProxySettings().host, "proxy.lan");
    NetModule = nullptr;
}

}  // namespace
