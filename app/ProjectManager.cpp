#include "app/ProjectManager.h"

#include <QFileInfo>

#include <memory>

#include "platform/codepage/NoCase.h"

namespace {

std::unique_ptr<ProjectManager>& instance() {
    static std::unique_ptr<ProjectManager> pm;
    return pm;
}

bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// The link word's rest: "://" and then ":" dropped; nothing for the bare
// separators that name no address.
QString linkAddress(const QString& piece) {
    const QString trimmed = TrimBlanksAndControls(piece);
    if (trimmed.size() < 5 || !tessavo::platform::EqualsAsciiNoCase(QStringView(trimmed).left(5), u"qiv3d")) {
        return {};
    }
    QString rest = piece.mid(5, trimmed.size());
    if (rest.startsWith(QLatin1String("://"))) rest.remove(0, 3);
    if (rest.startsWith(QLatin1Char(':'))) rest.remove(0, 1);
    // A final "/" of the command text was turned into a blank before the
    // split; it means nothing in the address.
    while (!rest.isEmpty() && isBlankOrControl(rest.back())) rest.chop(1);
    if (rest.isEmpty() || rest == QLatin1String(":") || rest == QLatin1String("/") ||
        rest == QLatin1String("//") || rest == QLatin1String("///")) {
        return {};
    }
    return QStringLiteral("http://") + rest;
}

}  // namespace

ProjectManager* ProjectManager::GetInstance() {
    if (!instance()) instance() = std::make_unique<ProjectManager>();
    return instance().get();
}

void ProjectManager::FreeInstance() { instance().reset(); }

QString TrimBlanksAndControls(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrControl(text.at(start))) ++start;
    while (end > start && isBlankOrControl(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

QStringList SplitCommandPieces(const QString& text) {
    QStringList pieces;
    QString current;
    bool atStart = true;
    auto finish = [&] {
        if (!current.isEmpty()) pieces << current;
        current.clear();
        atStart = true;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('&') || c == QLatin1Char('?') || c == QLatin1Char('\\')) {
            finish();
            continue;
        }
        if (atStart && c == QLatin1Char(' ')) continue;
        atStart = false;
        current += c;
    }
    finish();
    return pieces;
}

QString JoinCommandArguments(const QStringList& arguments) {
    QStringList parts;
    for (const QString& a : arguments) {
        parts << (a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    return parts.join(QLatin1Char(' '));
}

bool IsAcceptableProjectPath(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // isFile follows a link: a link named "*.tvo" could point anywhere.
    return info.isAbsolute() && !info.isSymLink() && info.isFile() &&
           tessavo::platform::EqualsAsciiNoCase(info.suffix(), u"tvo");
}

void ProjectManager::ParseCommandLine(const QString& commandText) {
    QString text = TrimBlanksAndControls(commandText);

    QString unquoted = text;
    unquoted.remove(QLatin1Char('"'));
    if (!unquoted.isEmpty()) {
        const QFileInfo file(unquoted);
        if (file.isFile()) {
            SetProjectFile(file.absoluteFilePath());
            return;
        }
    }

    if (text.size() > 1 && text.back() == QLatin1Char('/')) text.back() = QLatin1Char(' ');
    if (text.size() <= 9) return;
    for (const QString& piece : SplitCommandPieces(text)) {
        const QString address = linkAddress(piece);
        if (!address.isEmpty()) SetProjectFile(address);
    }
}

void ProjectManager::SetProjectFile(const QString& path) {
    hasProject_ = 1;
    projectFile_ = path;
}

void ProjectManager::Clear() {
    hasProject_ = 0;
    projectFile_.clear();
}
