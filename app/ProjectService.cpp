#include "app/ProjectService.h"

#include "app/ProjectManager.h"
#include "net/NetModule.h"
#include "platform/trace/Trace.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>

TDdeModule* DdeModule = nullptr;

namespace {

constexpr int kSocketPathLimit = 100;  // sun_path holds 108 bytes
constexpr int kRequestTimeoutMs = 5000;
// Peers served at once; more are turned away until one is done.
constexpr int kPendingPeers = 8;

struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
};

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
    return QStringLiteral("%1-%2").arg(::getpid()).arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

HandOver HandOverToRunningCopy(const QStringList& macroLines, int timeoutMs, const QString& requestName) {
    // Plain sockets: a second start calls this before it has any Qt
    // application object, so that it builds no window to hand over.
    const QByteArray path = QFile::encodeName(ProjectServiceSocketPath());
    if (path.isEmpty() || path.size() >= int(sizeof(sockaddr_un::sun_path))) return HandOver::NoRunningCopy;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandOver::NoRunningCopy;
    Closer closer{fd};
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

bool TDdeModule::IsListening() const { return thread_.joinable(); }

bool TDdeModule::Listen() {
    if (IsListening()) return true;
    socketPath_ = ProjectServiceSocketPath();
    if (socketPath_.isEmpty()) {
        tessavo::platform::Trace("app", "open-project service: no private folder for its socket");
        return false;
    }
    const QByteArray path = QFile::encodeName(socketPath_);
    if (path.size() >= int(sizeof(sockaddr_un::sun_path))) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    const auto* address = reinterpret_cast<const sockaddr*>(&addr);
    auto bindHere = [&]() -> int {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        if (::bind(fd, address, sizeof(addr)) != 0 || ::listen(fd, kPendingPeers) != 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            return -1;
        }
        return fd;
    };
    int fd = bindHere();
    if (fd < 0 && errno == EADDRINUSE) {
        // Replace the socket only when nobody answers on it any more.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const bool answers = probe >= 0 && (::connect(probe, address, sizeof(addr)) == 0 || errno == EAGAIN);
        if (probe >= 0) ::close(probe);
        if (answers) {
            tessavo::platform::Trace("app", "open-project service: another copy serves already");
            return false;
        }
        ::unlink(path.constData());
        fd = bindHere();
    }
    if (fd < 0) {
        tessavo::platform::Trace("app", std::string("open-project service: ") + std::strerror(errno));
        return false;
    }
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        ::unlink(path.constData());
        return false;
    }
    listenFd_ = fd;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void TDdeModule::StopListening() {
    if (!thread_.joinable()) return;
    // The socket goes first: a start from now on finds no copy.
    ::unlink(QFile::encodeName(socketPath_).constData());
    const char stop = 1;
    while (::write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void TDdeModule::serve() {
    // Peers whose request is not whole yet; one that takes too long is dropped.
    struct Peer {
        int fd;
        QByteArray bytes;
        std::chrono::steady_clock::time_point deadline;
    };
    std::vector<Peer> peers;
    std::deque<QString> names;  // of the requests received, the newest last
    // A whole request is answered at once and kept for the GUI thread;
    // anything else that is whole is dropped unanswered.
    enum class Step { More, Answered, Dropped };
    auto take = [&](Peer& peer) {
        const QByteArray& bytes = peer.bytes;
        if (bytes.size() < 4) return Step::More;
        const quint32 length = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                               (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
        if (length > quint32(kMaxRequestBytes)) {
            tessavo::platform::Trace("app", "open-project service: request too long, dropped");
            return Step::Dropped;
        }
        if (bytes.size() < 4 + qint64(length)) return Step::More;
        QStringList lines = QString::fromUtf8(bytes.mid(4, qsizetype(length))).split(QLatin1Char('\n'));
        if (lines.isEmpty() || lines.takeFirst() != QLatin1String(kTopic)) {
            tessavo::platform::Trace("app", "open-project service: unknown topic, dropped");
            return Step::Dropped;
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
        (void)::send(peer.fd, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        return Step::Answered;
    };
    std::vector<pollfd> watched;
    for (;;) {
        watched.clear();
        watched.push_back({wakeFds_[0], POLLIN, 0});
        watched.push_back({listenFd_, POLLIN, 0});
        for (const Peer& peer : peers) watched.push_back({peer.fd, POLLIN, 0});
        int timeout = -1;
        if (!peers.empty()) {
            auto first = peers.front().deadline;
            for (const Peer& peer : peers) first = std::min(first, peer.deadline);
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
            timeout = int(std::max<std::int64_t>(0, left.count()));
        }
        const int n = ::poll(watched.data(), watched.size(), timeout);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && watched[0].revents != 0) break;  // StopListening
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = peers.size(); i-- > 0;) {
            Peer& peer = peers[i];
            bool done = false;
            if (n > 0 && watched[2 + i].revents != 0) {
                char buffer[4096];
                const ssize_t got = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got > 0)
                    peer.bytes.append(buffer, got);
                else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    done = true;  // gone before its request was whole
            }
            if (!done) {
                const Step step = take(peer);
                done = step != Step::More || now >= peer.deadline;
            }
            if (done) {
                ::close(peer.fd);
                peers.erase(peers.begin() + std::ptrdiff_t(i));
            }
        }
        if (n > 0 && (watched[1].revents & POLLIN)) {
            for (;;) {
                const int peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (peer < 0) break;
                if (peers.size() >= std::size_t(kPendingPeers)) {
                    ::close(peer);
                    continue;
                }
                peers.push_back({peer, {}, now + std::chrono::milliseconds(kRequestTimeoutMs)});
            }
        }
    }
    // Requests not whole yet are dropped unanswered.
    for (const Peer& peer : peers) ::close(peer.fd);
}

void TDdeModule::HandOnReceived() { handOn(); }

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
