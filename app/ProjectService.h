#pragma once
// The open-project service: how another start of the program hands its
// project to the copy that already runs (the topic "openProject").
//
// The running copy listens on a local socket in a folder only its user can
// enter ($XDG_RUNTIME_DIR/tessavo, 0700). A second start connects, sends its
// project (or nothing), waits for the acknowledgement and ends; a start with
// the command line "createdCopy" runs as a copy of its own without the
// service. What arrives is parsed like a command line, and only the absolute
// path of an existing regular project file is taken: nothing another process
// sends can name a link, a folder or a device, and a relative path (which
// would be taken against this copy's folder) is refused. A second start sends
// its project with the absolute path it resolved itself.
//
//     TDdeModule dde;                          // creation 2
//     if (HandOverToRunningCopy(text) == HandOver::Delivered) return 0;
//     dde.Listen();                            // this copy serves from now on
//     dde.OnProject = [&](const QString& path) { ... };
//
// Messages are a 4-byte big-endian length and that many bytes of UTF-8:
// the topic line "openProject", then, from a second start, a line "#" and
// the request's name, then the macro lines. The answer is one byte, '1'.
//
// A request is received once: the socket's server runs on a thread of its
// own (an event loop that reads, answers and queues, and touches no window),
// which answers as soon as a whole request is in, whatever the window is
// doing (a long frame, a heavy open, a question), so that a second start
// never waits in vain and starts up on its own. A start that tries again
// (its first wait ran out) names its request as the first try did, and a
// request of a name seen before is answered and brings the program to the
// front, but its project is not taken again. What was received is handed on
// to OnProject on the GUI thread, in the order it came.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

// The folder the service's socket lives in: $XDG_RUNTIME_DIR/tessavo, or
// /tmp/tessavo-<uid> without a runtime folder; created private (0700) when
// missing, made private when open to others. Empty when it is not a folder
// of this user's own (then no service runs).
QString ProjectServiceFolder();
// The socket's full path (the folder + "/open.sock"); empty as above.
QString ProjectServiceSocketPath();

enum class HandOver {
    NoRunningCopy,  // nothing listens: this start is the first
    Delivered,      // the running copy took the message
    NoAnswer,       // a copy listens but did not acknowledge in time
};

// A name for a request no other start uses: this start's pid and random bits.
QString NewHandOverRequestName();

// Sends `macroLines` to the copy that listens, if any, as the request named
// `requestName` (a new name when empty: a request of its own). Blocking,
// with a time-out; needs no Qt application object, so a second start calls
// it before it builds anything.
HandOver HandOverToRunningCopy(const QStringList& macroLines, int timeoutMs = 3000,
                               const QString& requestName = QString());

class TDdeModule : public QObject {
    Q_OBJECT
public:
    explicit TDdeModule(QObject* parent = nullptr);
    ~TDdeModule() override;

    // Starts serving on ProjectServiceSocketPath(). A socket file left by a
    // copy that died is replaced; a copy that still answers is not. False
    // when the service cannot run.
    bool Listen();
    bool IsListening() const;
    // Takes no more requests (the program is closing): the socket goes, so a
    // later start finds no copy to hand over to and runs on its own, and a
    // request not answered yet is dropped unanswered (its sender then finds
    // no copy either). What was answered and not yet handed on stays for
    // HandOnReceived.
    void StopListening();
    // Hands on at once what was received and not yet handed on (a close
    // that goes ahead says what it drops).
    void HandOnReceived();
    // Requests answered and not yet handed on (the GUI thread has not
    // turned its event loop since).
    std::size_t NotHandedOn() const;
    QString SocketPath() const { return socketPath_; }

    // Handles one request's macro lines: parses them, takes the project only
    // when it is an existing regular project file, hands it to OnProject,
    // then brings the program to the front (OnBringToFront).
    void onDdeExecuteMacro(const QStringList& lines);

    // A project path that passed the checks.
    std::function<void(const QString& path)> OnProject;
    std::function<void()> OnBringToFront;

    static constexpr const char* kTopic = "openProject";
    // The mark that opens the line naming a request.
    static constexpr char kNameMark = '#';
    // The longest request taken; a longer one is dropped unread.
    static constexpr int kMaxRequestBytes = 64 * 1024;
    // How many request names are remembered.
    static constexpr int kNamesKept = 64;

private:
    struct Received {
        QStringList lines;
        bool again = false;  // named as one received before
    };
    // The service's thread: serves the socket in an event loop of its own
    // until StopListening; says first whether it listens.
    void serve(std::promise<bool>& listening);
    void handOn();

    std::unique_ptr<QThread> thread_;
    QString socketPath_;
    mutable std::mutex inboxMutex_;
    std::vector<Received> inbox_;  // answered, not yet handed on
};

// The program-wide module (creation 2; null when none).
extern TDdeModule* DdeModule;
