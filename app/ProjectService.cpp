#include "app/ProjectService.h"

#include "app/ProjectManager.h"
#include "net/NetModule.h"
#include "platform/trace/Trace.h"

#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>

TDdeModule* DdeModule = nullptr;

namespace {

constexpr int kSocketPathLimit = 100;  // sun_path holds 108 bytes
constexpr int kRequestTimeoutMs = 5000;
// Connections waiting to be taken by the service.
constexpr int kPendingPeers = 8;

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

QString NewHandOverRequestName() {
    const quint64 bits = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1-%2").arg(::getpid()).arg(bits, 16, 16, QLatin1Char('0'));
}

HandOver HandOverToRunningCopy(const QStringList& macroLines, int timeoutMs, const QString& requestName) {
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
    lines << QLatin1Char(TDdeModule::kNameMark) + (requestName.isEmpty() ? NewHandOverRequestName() : requestName);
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
    StopListening();
    if (DdeModule == this) DdeModule = nullptr;
}

bool TDdeModule::IsListening() const { return thread_ != nullptr; }

bool TDdeModule::Listen() {
    if (IsListening()) return true;
    socketPath_ = ProjectServiceSocketPath();
    if (socketPath_.isEmpty()) {
        tessavo::platform::Trace("app", "open-project service: no private folder for its socket");
        return false;
    }
    std::promise<bool> listening;
    std::future<bool> listens = listening.get_future();
    thread_.reset(QThread::create([this, &listening] { serve(listening); }));
    thread_->setObjectName(QStringLiteral("open-project service"));
    thread_->start();
    if (listens.get()) return true;
    thread_->wait();
    thread_.reset();
    return false;
}

void TDdeModule::StopListening() {
    if (!thread_) return;
    // Its event loop ends, and the server goes with it: the socket file is
    // removed and the requests not whole yet are dropped unanswered.
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

void TDdeModule::serve(std::promise<bool>& listening) {
    std::deque<QString> names;  // of the requests received, the newest last
    QLocalServer server;
    // No socket options: with them Qt binds in a scratch folder and renames
    // the socket into place, over the socket of a copy that still runs. The
    // private folder keeps others out.
    server.setMaxPendingConnections(kPendingPeers);
    bool listens = server.listen(socketPath_);
    if (!listens && server.serverError() == QAbstractSocket::AddressInUseError) {
        // Replace the socket only when nobody answers on it any more.
        QLocalSocket probe;
        probe.connectToServer(socketPath_);
        if (probe.waitForConnected(300)) {
            tessavo::platform::Trace("app", "open-project service: another copy serves already");
            listening.set_value(false);
            return;
        }
        QLocalServer::removeServer(socketPath_);
        listens = server.listen(socketPath_);
    }
    if (!listens) tessavo::platform::Trace("app", "open-project service: " + server.errorString().toStdString());
    listening.set_value(listens);  // Listen() goes on: `listening` is gone from here on
    if (!listens) return;

    // A whole request is answered at once and kept for the GUI thread;
    // anything else that is whole is dropped unanswered.
    auto readRequest = [this, &names](QLocalSocket* socket) {
        if (socket->property("done").toBool() || socket->bytesAvailable() < 4) return;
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
        QStringList lines = QString::fromUtf8(socket->read(length)).split(QLatin1Char('\n'));
        socket->setProperty("done", true);
        if (lines.isEmpty() || lines.takeFirst() != QLatin1String(kTopic)) {
            tessavo::platform::Trace("app", "open-project service: unknown topic, dropped");
            socket->abort();
            return;
        }
        Received got;
        if (!lines.isEmpty() && lines.front().startsWith(QLatin1Char(kNameMark))) {
            const QString name = lines.takeFirst().mid(1);
            got.again = !name.isEmpty() && std::find(names.begin(), names.end(), name) != names.end();
            if (!name.isEmpty() && !got.again) {
                names.push_back(name);
                if (names.size() > std::size_t(kNamesKept)) names.pop_front();
            }
        }
        got.lines = std::move(lines);
        {
            std::lock_guard lock(inboxMutex_);
            inbox_.push_back(std::move(got));
        }
        // Kept before it is answered: a sender that has its answer finds it
        // on its way to the window.
        QMetaObject::invokeMethod(this, [this] { handOn(); }, Qt::QueuedConnection);
        socket->write("1");
        socket->flush();
        socket->disconnectFromServer();
    };
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, readRequest] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, readRequest] { readRequest(socket); });
            // A peer that connects and never finishes its request is dropped.
            QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
                if (!socket->property("done").toBool()) socket->abort();
            });
            if (socket->bytesAvailable() > 0) readRequest(socket);
        }
    });
    QEventLoop loop;
    loop.exec();  // until StopListening (QThread::quit)
    server.close();  // removes the socket file
}

void TDdeModule::HandOnReceived() { handOn(); }

std::size_t TDdeModule::NotHandedOn() const {
    std::lock_guard lock(inboxMutex_);
    return inbox_.size();
}

void TDdeModule::handOn() {
    // One at a time: what a request starts may turn the event loop, in which
    // the next one is handed on, in its order.
    for (;;) {
        Received next;
        {
            std::lock_guard lock(inboxMutex_);
            if (inbox_.empty()) return;
            next = std::move(inbox_.front());
            inbox_.erase(inbox_.begin());
        }
        if (next.again) {
            tessavo::platform::Trace("app", "open-project service: a request received before, not taken again");
            if (OnBringToFront) OnBringToFront();
            continue;
        }
        onDdeExecuteMacro(next.lines);
    }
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
