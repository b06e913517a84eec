// The open-project service between two starts of the program: what a second
// start hands over, what the running copy takes, and the private folder its
// socket lives in.
#include "app/ProjectManager.h"
#include "app/ProjectService.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace {

using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

QString q(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

// Runs a blocking client on its own thread while this thread serves.
template <typename Fn>
auto whileServing(Fn fn) {
    auto result = std::async(std::launch::async, fn);
    QElapsedTimer clock;
    clock.start();
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return result.get();
}

QByteArray framed(const QByteArray& payload) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s << quint32(payload.size());
    return out + payload;
}

class ProjectServiceTest : public ::testing::Test {
protected:
    ProjectServiceTest() : runtime_("XDG_RUNTIME_DIR", (dir / "run").string()) {
        std::filesystem::create_directories(dir / "run");
        ::chmod((dir / "run").c_str(), 0700);
        tessavo::test::writeFile(dir / "room.tvo", "TVO");
        tessavo::test::writeFile(dir / "notes.txt", "text");
        service.OnProject = [this](const QString& p) { projects << p; };
        service.OnBringToFront = [this] { ++fronts; };
    }
    TempDir dir;
    ScopedEnv runtime_;
    TDdeModule service;
    QStringList projects;
    int fronts = 0;
};

TEST_F(ProjectServiceTest, WithNobodyListeningTheStartIsTheFirst) {
    EXPECT_EQ(HandOverToRunningCopy({q(dir / "room.tvo")}), HandOver::NoRunningCopy);
}

TEST_F(ProjectServiceTest, ASecondStartHandsItsProjectOver) {
    ASSERT_TRUE(service.Listen());
    const QString room = q(dir / "room.tvo");
    EXPECT_EQ(whileServing([&] { return HandOverToRunningCopy({room}); }), HandOver::Delivered);
    QCoreApplication::processEvents();
    EXPECT_EQ(projects, QStringList{room});
    EXPECT_EQ(fronts, 1);
    // A start without a project only brings the running copy to the front.
    EXPECT_EQ(whileServing([&] { return HandOverToRunningCopy({}); }), HandOver::Delivered);
    QCoreApplication::processEvents();
    EXPECT_EQ(projects.size(), 1);
    EXPECT_EQ(fronts, 2);
    EXPECT_FALSE(ProjectManager::GetInstance()->HasProjectFile());
}

// The window may not turn its event loop for seconds (a long frame, a heavy
// open): a second start's request is answered all the same, and handed on
// once the window turns again; so is one answered just before a close, when
// the close asks for it.
TEST_F(ProjectServiceTest, ARequestIsAnsweredWhileTheWindowIsBusy) {
    ASSERT_TRUE(service.Listen());
    const QString room = q(dir / "room.tvo");
    auto sent = std::async(std::launch::async, [&] { return HandOverToRunningCopy({room}, 1000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // no event loop here meanwhile
    ASSERT_EQ(sent.get(), HandOver::Delivered);
    EXPECT_TRUE(projects.isEmpty()) << "handed on outside the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(projects, QStringList{room});

    auto late = std::async(std::launch::async, [&] { return HandOverToRunningCopy({room}, 1000); });
    ASSERT_EQ(late.get(), HandOver::Delivered);
    service.StopListening();
    service.HandOnReceived();
    EXPECT_EQ(projects, (QStringList{room, room}));
    EXPECT_EQ(fronts, 2);
}

// A start tries again when its first wait ran out, naming its request as it
// did the first time: the project is taken once (the program still comes to
// the front). Requests of other names, and unnamed ones, are each taken.
TEST_F(ProjectServiceTest, ARequestTriedAgainIsTakenOnce) {
    ASSERT_TRUE(service.Listen());
    const QString room = q(dir / "room.tvo");
    const struct {
        QString name;
        int taken;  // projects taken so far
    } tries[] = {
        {QStringLiteral("start-1"), 1},
        {QStringLiteral("start-1"), 1},
        {QStringLiteral("start-2"), 2},
        {QString(), 3},  // a new name for each
        {QString(), 4},
        {QStringLiteral("start-1"), 4},
    };
    for (const auto& t : tries) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(whileServing([&] { return HandOverToRunningCopy({room}, 3000, t.name); }), HandOver::Delivered);
        QCoreApplication::processEvents();
        EXPECT_EQ(projects.size(), t.taken);
    }
    EXPECT_EQ(fronts, 6);
    // Sent as another sender writes it: the topic, the name line, the path.
    QLocalSocket s;
    s.connectToServer(service.SocketPath());
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write(framed("openProject\n#start-2\n" + room.toUtf8()));
    ASSERT_TRUE(s.waitForReadyRead(3000));
    EXPECT_EQ(s.readAll(), QByteArray("1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(projects.size(), 4);
}

TEST_F(ProjectServiceTest, OnlyExistingProjectFilesAreTakenFromAnotherProcess) {
    ASSERT_TRUE(service.Listen());
    const QStringList refused[] = {
        {q(dir / "notes.txt")},
        {q(dir / "gone.tvo")},
        {q(dir.path())},
        {"qiv3d://example.com/room.tvo"},
        {"/dev/zero"},
    };
    for (const QStringList& lines : refused) {
        EXPECT_EQ(whileServing([&] { return HandOverToRunningCopy(lines); }), HandOver::Delivered);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(projects.isEmpty()) << projects.join(", ").toStdString();
    EXPECT_EQ(fronts, 5);
}

// The running copy's folder holds the file a relative path names, and links
// named "*.tvo" point at a project and at a file that is none: all refused.
TEST_F(ProjectServiceTest, NeitherALinkNorARelativePathIsTaken) {
    ASSERT_TRUE(service.Listen());
    std::filesystem::create_symlink(dir / "room.tvo", dir / "link.tvo");
    std::filesystem::create_symlink("/etc/passwd", dir / "passwd.tvo");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const QStringList refused[] = {
        {q(dir / "link.tvo")},
        {q(dir / "passwd.tvo")},
        {"room.tvo"},
        {"./room.tvo"},
        {"\"room.tvo\""},
    };
    for (const QStringList& lines : refused) {
        EXPECT_EQ(whileServing([&] { return HandOverToRunningCopy(lines); }), HandOver::Delivered);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(projects.isEmpty()) << projects.join(", ").toStdString();
    EXPECT_EQ(fronts, 5);
    // What a second start sends: the path it resolved in its own folder.
    ProjectManager sender;
    sender.ParseCommandLine(QStringLiteral("room.tvo"));
    std::filesystem::current_path(before);
    ASSERT_TRUE(sender.HasProjectFile());
    EXPECT_EQ(whileServing([&] { return HandOverToRunningCopy({sender.GetProjectFile()}); }), HandOver::Delivered);
    QCoreApplication::processEvents();
    EXPECT_EQ(projects, QStringList{q(dir / "room.tvo")});
}

TEST_F(ProjectServiceTest, TheSocketLivesInAPrivateFolder) {
    ASSERT_TRUE(service.Listen());
    const QByteArray folder = QFile::encodeName(ProjectServiceFolder());
    EXPECT_EQ(folder, QFile::encodeName(q(dir / "run" / "tessavo")));
    struct stat st {};
    ASSERT_EQ(::stat(folder.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(ProjectServiceTest, AFolderOpenToOthersIsClosedFirst) {
    std::filesystem::create_directories(dir / "run" / "tessavo");
    ::chmod((dir / "run" / "tessavo").c_str(), 0777);
    ASSERT_TRUE(service.Listen());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "run" / "tessavo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProjectServiceTest, ALinkInPlaceOfTheFolderIsRefused) {
    std::filesystem::create_directories(dir / "elsewhere");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "run" / "tessavo");
    EXPECT_FALSE(service.Listen());
    EXPECT_EQ(HandOverToRunningCopy({}), HandOver::NoRunningCopy);
}

TEST_F(ProjectServiceTest, ASocketLeftByADeadCopyIsReplacedAndALiveOneIsNot) {
    // A socket file nobody serves any more.
    const QByteArray path = QFile::encodeName(ProjectServiceSocketPath());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));
    ASSERT_TRUE(service.Listen());

    TDdeModule second;
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(service.IsListening());
}

// A copy that is closing takes no more requests: a later start finds no
// copy and runs on its own (it can serve at once), and a request under way
// when the close came is dropped unanswered.
TEST_F(ProjectServiceTest, ACopyThatIsClosingTakesNoMoreRequests) {
    ASSERT_TRUE(service.Listen());
    QLocalSocket early;
    early.connectToServer(service.SocketPath());
    ASSERT_TRUE(early.waitForConnected(1000));
    const QByteArray request = framed("openProject\n" + q(dir / "room.tvo").toUtf8());
    early.write(request.left(6));  // the request's first bytes
    ASSERT_TRUE(early.waitForBytesWritten(1000));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    service.StopListening();
    EXPECT_FALSE(service.IsListening());
    EXPECT_EQ(HandOverToRunningCopy({q(dir / "room.tvo")}, 500), HandOver::NoRunningCopy);
    early.write(request.mid(6));
    early.waitForBytesWritten(500);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(early.waitForReadyRead(300));
    EXPECT_TRUE(early.readAll().isEmpty());
    EXPECT_TRUE(projects.isEmpty());
    EXPECT_EQ(fronts, 0);

    TDdeModule next;
    EXPECT_TRUE(next.Listen());
}

TEST_F(ProjectServiceTest, MalformedRequestsAreDropped) {
    ASSERT_TRUE(service.Listen());
    const QString path = service.SocketPath();
    auto send = [&](const QByteArray& bytes) {
        return whileServing([&] {
            QLocalSocket s;
            s.connectToServer(path);
            if (!s.waitForConnected(1000)) return QByteArray("no connection");
            s.write(bytes);
            s.waitForBytesWritten(1000);
            s.waitForReadyRead(1500);
            return s.readAll();
        });
    };
    // Another topic, and a length beyond the limit: no answer, nothing taken.
    EXPECT_EQ(send(framed("closeProject\n" + QFile::encodeName(q(dir / "room.tvo")))), QByteArray());
    EXPECT_EQ(send(QByteArray("\x7f\xff\xff\xff", 4)), QByteArray());
    // A proper request still works afterwards.
    EXPECT_EQ(send(framed("openProject\n" + q(dir / "room.tvo").toUtf8())), QByteArray("1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(projects, QStringList{q(dir / "room.tvo")});
}

}  // namespace
