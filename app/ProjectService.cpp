#include "app/ProjectService.h"

#include "app/ProjectManager.h"
#include "net/NetModule.h"
#include "platform/trace/Trace.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

TDdeModule* DdeModule = nullptr;

namespace {

constexpr int kSocketPathLimit = 100;  // sun_path holds 108 bytes
constexpr int kRequestTimeoutMs = 5000;

// A folder only this user can use: created 0700 when missing; an existing
// one must be a real directory owned by the user, and is made 0700.
bool makePrivateFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

QString privateFolder(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return {};
    const QString clean = QDir::cleanPath(folder);
    if (clean.size() + 10 > kSocketPathLimit) return {};
    return makePrivateFolder(QFile::encodeName(clean)) ? clean : QString();
}

QByteArray frame(const QByteArray& payload) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s << quint32(payload.size());
    out.append(payload);
    return out;
}

}  // namespace

QString ProjectServiceFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A runtime folder whose "tessavo" cannot be made private (another
    // owner, a link in its place) gives no service at all.
    if (!runtime.isEmpty()) return privateFolder(runtime + QStringLiteral("/tessavo"));
    // No runtime folder: one of this user's own below /tmp.
    return privateFolder(QStringLiteral("/tmp/tessavo-%1").arg(::getuid()));
}

QString ProjectServiceSocketPath() {
    const QString folder = ProjectServiceFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/open.sock");
}

HandOver HandOverToRunningCopy(const QStringList& macroLines, int timeoutMs) {
    const QString path = ProjectServiceSocketPath();
    if (path.isEmpty()) return HandOver::NoRunningCopy;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(std::min(timeoutMs, 1000))) return HandOver::NoRunningCopy;
    QStringList lines{QString::fromLatin1(TDdeModule::kTopic)};
    lines << macroLines;
    socket.write(frame(lines.join(QLatin1Char('\n')).toUtf8()));
    if (!socket.waitForBytesWritten(timeoutMs)) return HandOver::NoAnswer;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return HandOver::NoAnswer;
    }
    return socket.read(1) == "1" ? HandOver::Delivered : HandOver::NoAnswer;
}

TDdeModule::TDdeModule(QObject* parent) : QObject(parent) {}

TDdeModule::~TDdeModule() {
    if (DdeModule == this) DdeModule = nullptr;
}

bool TDdeModule::IsListening() const { return server_ && server_->isListening(); }

bool TDdeModule::Listen() {
    if (IsListening()) return true;
    socketPath_ = ProjectServiceSocketPath();
    if (socketPath_.isEmpty()) {
        tessavo::platform::Trace("app", "open-project service: no private folder for its socket");
        return false;
    }
    if (!server_) {
        server_ = new QLocalServer(this);
        // No socket options: with them Qt binds in a scratch folder and
        // renames the socket into place, over the socket of a copy that
        // still runs. The private folder keeps others out.
        server_->setMaxPendingConnections(8);
        connect(server_, &QLocalServer::newConnection, this, &TDdeModule::acceptConnections);
    }
    if (server_->listen(socketPath_)) return true;
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        // Replace the socket only when nobody answers on it any more.
        QLocalSocket probe;
        probe.connectToServer(socketPath_);
        if (probe.waitForConnected(300)) {
            tessavo::platform::Trace("app", "open-project service: another copy serves already");
            return false;
        }
        QLocalServer::removeServer(socketPath_);
        if (server_->listen(socketPath_)) return true;
    }
    tessavo::platform::Trace("app", "open-project service: " + server_->errorString().toStdString());
    return false;
}

void TDdeModule::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A peer that connects and never finishes its request is dropped.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(kRequestTimeoutMs, this, [guard] {
            if (guard) guard->abort();
        });
        if (socket->bytesAvailable() > 0) readRequest(socket);
    }
}

void TDdeModule::readRequest(QLocalSocket* socket) {
    if (socket->property("done").toBool()) return;
    if (socket->bytesAvailable() < 4) return;
    const QByteArray head = socket->peek(4);
    const quint32 length = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                           (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    if (length > quint32(kMaxRequestBytes)) {
        tessavo::platform::Trace("app", "open-project service: request too long, dropped");
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(length)) return;
    socket->read(4);
    const QString text = QString::fromUtf8(socket->read(length));
    socket->setProperty("done", true);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.takeFirst() != QLatin1String(kTopic)) {
        tessavo::platform::Trace("app", "open-project service: unknown topic, dropped");
        socket->abort();
        return;
    }
    // Acknowledge first: the sender ends as soon as it has the answer, and
    // what the project does next may take a while.
    socket->write("1");
    socket->flush();
    socket->disconnectFromServer();
    onDdeExecuteMacro(lines);
}

void TDdeModule::onDdeExecuteMacro(const QStringList& lines) {
    ProjectManager* pm = ProjectManager::GetInstance();
    if (!pm->HasProjectFile()) {
        QString joined;
        for (const QString& line : lines) joined += line + QStringLiteral("\r\n");
        pm->ParseCommandLine(joined);
    }
    if (pm->HasProjectFile()) {
        const QString path = pm->GetProjectFile();
        pm->Clear();
        if (IsAcceptableProjectPath(path)) {
            if (OnProject) OnProject(path);
        } else {
            tessavo::platform::Trace("app", "open-project service: refused a request that names no project file");
        }
    }
    if (OnBringToFront) OnBringToFront();
}
