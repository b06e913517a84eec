// What another process sends the open-project service, through a real local
// socket to a listening service ("@" stands for a folder of real files: a
// project, a link to it, a folder and a pipe named "*.tvo").
//
// The first byte's low bit picks the form: set, the rest goes out as it is
// (the length prefix and all); clear, the rest is framed with its own length.
// A project the service takes must be an existing regular file, not a link,
// named "*.tvo" by an absolute path; a request is acknowledged ("1") exactly
// when its first line is the topic, and then the program comes to the front
// once; a request that is dropped changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include "app/ProjectManager.h"
#include "app/ProjectService.h"
#include "fuzz/app/files.h"

namespace {

struct Service {
    QStringList projects;
    int fronts = 0;
    TDdeModule* module = nullptr;
};

Service& Serving()
{
    static Service* s = [] {
        static int argc = 1;
        static char name[] = "fuzz_open_project_request";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        const std::filesystem::path run = tessavo::fuzz::FreshFolder("run");
        ::chmod(run.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        tessavo::fuzz::ProjectsFolder();
        auto* made = new Service;
        made->module = new TDdeModule;
        if (!made->module->Listen())
            std::abort();
        made->module->OnProject = [made](const QString& p) { made->projects << p; };
        made->module->OnBringToFront = [made] { ++made->fronts; };
        return made;
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    Service& s = Serving();
    s.projects.clear();
    s.fronts = 0;

    // "@" is replaced before the frame is made, so that the length fits.
    const QByteArray payload = tessavo::fuzz::WithFolder(QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1))).toUtf8();
    QByteArray bytes;
    bool complete;
    if (data[0] & 1) {
        bytes = payload;
        const quint32 length = bytes.size() < 4 ? 0
                                                : (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                                                      (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
        complete = bytes.size() >= 4 && (length > quint32(TDdeModule::kMaxRequestBytes) || 4 + qint64(length) <= bytes.size());
    } else {
        const auto n = quint32(payload.size());
        bytes = QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n) + payload;
        complete = true;
    }
    const bool oversized = bytes.size() >= 4 && ((quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                                                 (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]))) >
                                                    quint32(TDdeModule::kMaxRequestBytes);
    QString message;
    if (complete && !oversized) {
        const quint32 length = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                               (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
        message = QString::fromUtf8(bytes.mid(4, int(length)));
    }
    const bool topic = complete && !oversized && message.section(QLatin1Char('\n'), 0, 0) == QLatin1String(TDdeModule::kTopic);

    QLocalSocket client;
    client.connectToServer(s.module->SocketPath());
    if (!client.waitForConnected(2000))
        std::abort();
    client.write(bytes);
    client.flush();
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // A complete request is answered or dropped at once; an incomplete one
    // waits for more, so a few turns of the loop are enough to see it kept.
    const int limitMs = complete ? 2000 : 5;
    while (clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (client.state() == QLocalSocket::ConnectedState)
            client.waitForReadyRead(0);
        answer += client.readAll();
        if ((s.fronts > 0 && !answer.isEmpty()) || client.state() == QLocalSocket::UnconnectedState)
            break;
    }
    client.abort();
    QCoreApplication::processEvents();

    if (topic) {
        if (s.fronts != 1 || answer != "1")
            __builtin_trap();
    } else if (s.fronts != 0 || !answer.isEmpty() || !s.projects.isEmpty()) {
        __builtin_trap();
    }
    if (s.projects.size() > 1 || ProjectManager::GetInstance()->HasProjectFile())
        __builtin_trap();
    for (const QString& p : s.projects)
        if (!tessavo::fuzz::IsRegularProjectFile(p))
            __builtin_trap();
    return 0;
}
