#pragma once
// What belongs to the program's edition, without widgets: the addresses it
// links to and the questions before leaving for them, the help document, and
// storing the proxy server the about window's connection options set.
//
// The addresses are settings (settings.ini under $XDG_CONFIG_HOME/tessavo/),
// empty by default; a link whose address is empty is not shown:
//
//   [Edition]
//   HomePage=https://...       the firm's home page, opened by the logo
//                              question and the about window's link
//   PortalName=...             the portal's name shown in the logo question
//                              (the home page's address when empty)
//   HelpDocument=https://...   the help document (a PDF), opened by Help
//
// Only http, https and local files are ever opened. GUI thread only.

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>

namespace tessavo::app {

struct EditionSettings {
    QString homePage;
    QString portalName;
    QString helpDocument;
};

inline constexpr const char* kEditionSection = "Edition";

EditionSettings ReadEditionSettings(const std::filesystem::path& settingsFile);
EditionSettings ReadEditionSettings();  // the program's settings.ini

// An address the program may open: http or https with a host, or a local
// file. Anything else (javascript:, a bare word, a relative path) is not.
QUrl OpenableAddress(const QString& address);

class EditionLinks {
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit EditionLinks(EditionSettings settings);

    const EditionSettings& Settings() const { return settings_; }
    bool HasHomePage() const { return OpenableAddress(settings_.homePage).isValid(); }
    bool HasHelpDocument() const { return OpenableAddress(settings_.helpDocument).isValid(); }

    // The question before the home page opens: texts 265, 266 and 267 with
    // every "%s" replaced by `shown`.
    static QString LeaveQuestion(const QString& shown);
    // The logo (portal's name in the question) and the about window's link
    // (the address itself): asks, and on Yes minimises the program and opens
    // the home page. False when nothing was opened.
    bool onLogoClick(const std::function<void()>& minimise);
    bool Text5Click(const std::function<void()>& minimise);
    // Help: the help document, without a question. A failure is silent.
    bool Image28Click();

    // How addresses are opened: QDesktopServices by default; tests record.
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

private:
    bool AskAndOpenHomePage(const QString& shown, const std::function<void()>& minimise);
    bool Open(const QString& address) const;

    EditionSettings settings_;
    Opener opener_;
};

// Stores the proxy the connection options confirmed (host as typed, the
// port's text as a whole number, 0 when it is none) and lets the download
// module read it again. A failure to store says what failed (text 19 and
// the settings file); the download module reloads either way. True when
// stored.
bool StoreProxySettings(const QString& server, const QString& portText);
bool StoreProxySettings(const std::filesystem::path& settingsFile, const QString& server, const QString& portText);

}  // namespace tessavo::app
