// The login dialog: its texts, the hidden wrong-login message, Enter and the
// login action, the turning wait sign and the close button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "net/HTTPLoginForm.h"

namespace {

// Sends only the press, with no release after it. sendEvent delivers at once and leaves the event
// with the caller, so the event can live on the stack and its effect can be checked on the next
// line.
void Press(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(HTTPLoginForm, ControlsAndTexts) {
    THTTPLoginForm form;
    EXPECT_EQ(form.windowTitle(), "Login");
    EXPECT_EQ(form.size(), QSize(471, 201));
    EXPECT_EQ(form.UserNameLabel->text(), "Login:");
    EXPECT_EQ(form.UserPassLabel->text(), QString::fromUtf8("Hasło:"));
    EXPECT_EQ(form.UserPassTextBox->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.BadLoginMessage->text(), QString::fromUtf8("Zły login lub hasło!"));
    EXPECT_TRUE(form.BadLoginMessage->isHidden());
    EXPECT_TRUE(form.PleaseWaitIndicator->isHidden());
    EXPECT_FALSE(form.PleaseWaitIndicator->isEnabled());
    EXPECT_EQ(form.RemindPasswordLabel->text(), QString::fromUtf8("Przypomnij hasło"));
    EXPECT_EQ(form.Timer1->interval(), 1000);
    EXPECT_FALSE(form.HasLoginAction());
}

TEST(HTTPLoginForm, TypingHidesTheWrongLoginMessage) {
    THTTPLoginForm form;
    for (QLineEdit* box : {form.UserNameTextBox, form.UserPassTextBox}) {
        // The message is shown anew for each box, so that hiding by the first box cannot pass for
        // the second. isHidden reads the widget's own state and so works although the form is
        // never shown; isVisible would be false either way.
        form.BadLoginMessage->show();
        box->setText("x");
        EXPECT_TRUE(form.BadLoginMessage->isHidden());
    }
}

TEST(HTTPLoginForm, EnterPerformsTheLoginActionOnlyWhenOneIsAssigned) {
    THTTPLoginForm form;
    form.show();
    Press(form.UserNameTextBox, Qt::Key_Return);  // nothing assigned: nothing happens
    EXPECT_TRUE(form.isVisible());
    int logins = 0;
    form.SetLoginAction([&] { ++logins; });
    Press(form.UserNameTextBox, Qt::Key_Return);
    Press(form.UserPassTextBox, Qt::Key_Enter);
    Press(form.UserPassTextBox, Qt::Key_A);
    // Return and Enter count once each and the letter A does not, which gives 2; the click below
    // makes it 3.
    EXPECT_EQ(logins, 2);
    form.LoginButton->click();
    EXPECT_EQ(logins, 3);
    EXPECT_TRUE(form.isVisible());
    form.LoginClose->click();
    EXPECT_FALSE(form.isVisible());
}

TEST(HTTPLoginForm, TimerTurnsTheWaitSignOnlyWhileEnabled) {
    THTTPLoginForm form;
    form.onTimer();
    EXPECT_EQ(form.PleaseWaitIndicator->RotationAngle(), 0.0);
    form.PleaseWaitIndicator->setEnabled(true);
    form.onTimer();
    form.onTimer();
    // The tick before enabling added nothing and the two after it added 4.0 each.
    EXPECT_EQ(form.PleaseWaitIndicator->RotationAngle(), 8.0);
}

}  // namespace
