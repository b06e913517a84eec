#pragma once
// The shop login dialog: a light panel with rounded corners on a
// half-transparent dark background, user name and password boxes, a login
// button, a close button, a wrong-login message and a turning wait sign.
// Start-up creates it; no command shows it and its login button has no action
// until one is assigned.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The animated line indicator of a login in progress.
class TLineIndicator : public QWidget {
public:
    explicit TLineIndicator(QWidget* parent = nullptr);
    double RotationAngle() const { return angle_; }
    void SetRotationAngle(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double angle_ = 0.0;
};

class THTTPLoginForm : public QDialog {
public:
    explicit THTTPLoginForm(QWidget* parent = nullptr);

    QLabel* UserNameLabel = nullptr;
    QLabel* UserPassLabel = nullptr;
    QLineEdit* UserNameTextBox = nullptr;
    QLineEdit* UserPassTextBox = nullptr;
    QPushButton* LoginButton = nullptr;
    QPushButton* LoginClose = nullptr;
    QLabel* BadLoginMessage = nullptr;
    TLineIndicator* PleaseWaitIndicator = nullptr;
    QLabel* RemindPasswordLabel = nullptr;
    QTimer* Timer1 = nullptr;

    // The click action of LoginButton; none by default.
    void SetLoginAction(std::function<void()> action) { loginAction_ = std::move(action); }
    bool HasLoginAction() const { return static_cast<bool>(loginAction_); }

    void onFormActivate();
    void onLoginCloseButton();
    void onLoginChange();
    void onPassChange();
    // Enter in either box performs the login button's action, when there is one.
    void onLoginKeyDown(int key);
    void onPassKeyDown(int key);
    void onTimer();
    void onRemaindPasswordClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PerformLogin();
    std::function<void()> loginAction_;
};
