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

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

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
    // Plain sockets: a second start calls this before it has any Qt
    // application object, so that it builds no window to hand over.
    const QByteArray path = QFile::encodeName(ProjectServiceSocketPath());
    if (path.isEmpty() || path.size() >= int(sizeof(sockaddr_un::sun_path))) return HandOver::NoRunningCopy;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandOver::NoRunningCopy;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return HandOver::NoRunningCopy;

    QStringList lines{QString::fromLatin1(TDdeModule::kTopic)};
    lines << macroLines;
    const QByteArray request = frame(lines.join(QLatin1Char('\n')).toUtf8());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto waitFor = [&](short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, int(left));
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    };
    qsizetype sent = 0;
    while (sent < request.size()) {
        if (!waitFor(POLLOUT)) return HandOver::NoAnswer;
        const ssize_t n = ::send(fd, request.constData() + sent, std::size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return HandOver::NoAnswer;
        sent += n;
    }
    char answer = 0;
    for (;;) {
        if (!waitFor(POLLIN)) return HandOver::NoAnswer;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return (n == 1 && answer == '1') ? HandOver::Delivered : HandOver::NoAnswer;
    }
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

void TDdeModule::StopListening() {
    if (!server_) return;
    server_->close();  // removes the socket file
    for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>()) {
        if (!socket->property("done").toBool()) socket->abort();
    }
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
        // The parser would resolve a relative path against this copy's
        // folder, not the sender's; a sender resolves its own paths first.
        QString named = joined;
        named.remove(QLatin1Char('"'));
        named = TrimBlanksAndControls(named);
        if (named.isEmpty() || QDir::isAbsolutePath(named))
            pm->ParseCommandLine(joined);
        else
            tessavo::platform::Trace("app", "open-project service: refused a relative path");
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
