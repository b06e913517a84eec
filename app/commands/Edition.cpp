#include "app/commands/Edition.h"

#include "net/NetModule.h"
#include "net/ProxySettings.h"
#include "platform/http/WebScheme.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserFolders.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

#include <QDesktopServices>
#include <QFile>

namespace tessavo::app {

using tessavo::ui::MessageAnswer;
using tessavo::ui::MessageStyle;

EditionSettings ReadEditionSettings(const std::filesystem::path& settingsFile) {
    const tessavo::platform::IniFile ini(settingsFile);
    EditionSettings s;
    s.homePage = QString::fromStdString(ini.ReadString(kEditionSection, "HomePage"));
    s.portalName = QString::fromStdString(ini.ReadString(kEditionSection, "PortalName"));
    s.helpDocument = QString::fromStdString(ini.ReadString(kEditionSection, "HelpDocument"));
    return s;
}

EditionSettings ReadEditionSettings() { return ReadEditionSettings(tessavo::platform::SettingsFilePath()); }

QUrl OpenableAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return {};
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    if (tessavo::platform::IsWebScheme(scheme.toStdString()) && !url.host().isEmpty()) return url;
    if (scheme == QLatin1String("file") && url.isLocalFile()) return url;
    return {};
}

EditionLinks::EditionLinks(EditionSettings settings)
    : settings_(std::move(settings)), opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

QString EditionLinks::LeaveQuestion(const QString& shown) {
    QString text = _TLUM.GetText(265) + QStringLiteral("\r\n") + _TLUM.GetText(266) + QStringLiteral("\r\n") +
                   _TLUM.GetText(267);
    text.replace(QStringLiteral("%s"), shown);
    return text;
}

bool EditionLinks::Open(const QString& address) const {
    const QUrl url = OpenableAddress(address);
    return url.isValid() && opener_ && opener_(url);
}

bool EditionLinks::AskAndOpenHomePage(const QString& shown, const std::function<void()>& minimise) {
    if (!HasHomePage()) return false;
    if (tessavo::ui::ShowMessageText(MessageStyle::Question, LeaveQuestion(shown), tessavo::ui::kDefaultCaption,
                                     267) != MessageAnswer::Yes) {
        return false;
    }
    if (minimise) minimise();
    return Open(settings_.homePage);
}

bool EditionLinks::onLogoClick(const std::function<void()>& minimise) {
    const QString portal = settings_.portalName.trimmed().isEmpty() ? settings_.homePage : settings_.portalName;
    return AskAndOpenHomePage(portal, minimise);
}

bool EditionLinks::Text5Click(const std::function<void()>& minimise) {
    return AskAndOpenHomePage(settings_.homePage, minimise);
}

bool EditionLinks::Image28Click() { return Open(settings_.helpDocument); }

bool StoreProxySettings(const std::filesystem::path& settingsFile, const QString& server, const QString& portText) {
    bool numeric = false;
    int port = portText.trimmed().toInt(&numeric);
    if (!numeric) port = 0;
    const bool stored = tessavo::net::WriteProxySettings(settingsFile, server.toStdString(), port);
    if (!stored) {
        tessavo::ui::ShowMessageText(MessageStyle::Error,
                                     _TLUM.GetText(19) + QStringLiteral("\n") + QFile::decodeName(settingsFile.c_str()),
                                     tessavo::ui::kDefaultCaption, 19);
    }
    if (NetModule) NetModule->LoadProxySettings();
    return stored;
}

bool StoreProxySettings(const QString& server, const QString& portText) {
    return StoreProxySettings(tessavo::platform::SettingsFilePath(), server, portText);
}

}  // namespace tessavo::app
