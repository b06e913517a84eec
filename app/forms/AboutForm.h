#pragma once
// The about window: the program's name and logo, a line about the maker, the
// disclaimer (text 288), a link to the edition's home page (hidden when the
// edition has none) and the connection options, which set the proxy server
// of the downloads.
//
//     TAboutForm1 about(mainWindow);
//     about.SetLinks(&links, [&] { mainWindow->showMinimized(); });
//     about.exec();

#include "platform/ui/ToolDialog.h"

#include <functional>

class QLabel;
class QPushButton;

namespace tessavo::app {
class EditionLinks;
}

class TAboutForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TAboutForm1(QWidget* parent = nullptr);

    // The edition's links (not owned; null: no link shown) and how the
    // program is minimised before the home page opens.
    void SetLinks(tessavo::app::EditionLinks* links, std::function<void()> minimise);

    // The connection options: the proxy dialog, then its values stored (a
    // failure is said) and read again by the download module.
    void Button2Click();
    // The home page link: the question, then the page.
    void Text5Click();

    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // connection options
    QWidget* Rectangle2 = nullptr;
    QLabel* Image3 = nullptr;  // the logo
    QLabel* Text2 = nullptr;   // the maker's line
    QLabel* Text3 = nullptr;   // text 288
    QLabel* Image4 = nullptr;
    QLabel* Text4 = nullptr;   // text 289
    QLabel* Text5 = nullptr;   // the home page

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tessavo::app::EditionLinks* links_ = nullptr;
    std::function<void()> minimise_;
};

// The about window made at start-up (creation 15; null when none).
extern TAboutForm1* AboutForm1;
