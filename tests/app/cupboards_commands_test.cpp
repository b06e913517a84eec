// The main window's cupboard commands without widgets: the cupboard list and
// the addresses its cupboards are fetched from, entering and leaving the
// designer's mode, Timer3's listing that ends in the projects gallery (also
// when a picture never came), the automatic-backing switch, flipping the
// selected cupboard, the "Stickers" list (and closing while its pictures
// are fetched) and the user's own objects.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/commands/Cupboards.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ListaBaz.h"
#include "cupboards/ProjectsFolder.h"
#include "net/NetModule.h"
#include "tests/cupboards/designer_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using tessavo::app::CupboardCommands;

namespace {

class RecordingGallery : public TProjectGalleryWindow {
public:
    void ClearProjects() override {}
    void AddProject(const QString&, const QImage&, int) override {}
    int SelectedTag() const override { return -1; }
    void SetDeleteHandler(std::function<void()>) override {}
    int ShowModal() override
    {
        ++shown;
        return kClosed;
    }
    int shown = 0;
};

class RecordingWindow : public tessavo::app::TCupboardsWindow, public TCupboardsHost {
public:
    struct Entry {
        QString name;
        int tag;
    };
    void ShowCupboardControls(bool designer) override { controls.push_back(designer); }
    bool AutoBackingChecked() const override { return autoBacking; }
    void ResetLeftPanelLayout() override {}
    void ShowCupboardLoading(bool shown) override { loading = shown; }
    void SetCupboardLoadingProgress(float, const QString& percent) override { progress.push_back(percent); }
    void ClearObjectList() override { objects.clear(); }
    void ClearColourList() override {}
    int ObjectListCount() override { return static_cast<int>(objects.size()); }
    void BeginObjectListUpdate() override {}
    void EndObjectListUpdate() override {}
    void AddObjectListEntry(const QString& name, const QImage&, int tag) override { objects.push_back({name, tag}); }
    void StartCupboardWorker(TElementLista* list, TCupboardCatalogue* designer) override
    {
        ++workers;
        workerList = list;
        workerDesigner = designer;
    }
    void StopTimer3() override { ++timerStops; }
    void ShowColourSchemesPage() override {}
    void ClearColourSchemeList() override { schemes.clear(); }
    void AddColourSchemeEntry(const QString& name, const QImage&, int tag) override { schemes.push_back({name, tag}); }
    void HidePopupForm() override {}
    void BeginElementDrag(TElement* element) override { dragged = element; }
    void SetStatusHintText(const QString& text) override { hint = text; }
    void ClearStatusHintText(const QString& text) override
    {
        if (hint == text) hint.clear();
    }

    void SetProjectName(const QString&) override {}
    void ShowProjectName() override {}
    TProjectGalleryWindow* ProjectGallery() override { return &gallery; }
    std::optional<QString> AskDesignName(const QString&) override { return std::nullopt; }

    std::vector<bool> controls;
    bool autoBacking = false;
    bool loading = false;
    QStringList progress;
    std::vector<Entry> objects, schemes;
    int workers = 0;
    TElementLista* workerList = nullptr;
    TCupboardCatalogue* workerDesigner = nullptr;
    int timerStops = 0;
    TElement* dragged = nullptr;
    QString hint;
    RecordingGallery gallery;
};

class CupboardCommandsTest : public cupboardtest::Designer {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        Designer::SetUp();
        doc->SceneFollower().SetViewMode(TSceneMode::Perspective);  // the room, as the program starts
        catalogueRecord.Host = "127.0.0.1:8000";
        catalogueRecord.RemotePath = "/sample/";
        auto db = std::make_unique<TElemBase>(nullptr);
        db->Catalogue = &catalogueRecord;
        database = db.get();
        doc->Services().SetElementDatabase(std::move(db));
        commands = std::make_unique<CupboardCommands>(*doc, window);
    }
    void TearDown() override
    {
        commands.reset();
        Designer::TearDown();
    }
    TCupboardsHost* HostForDesigner() override { return &window; }

    // A catalogue element of the database: a cupboard of a type, or none.
    cupboardtest::CatalogueCupboard* Add(int type, const std::string& name, bool picture)
    {
        const int id = static_cast<int>(database->Elements->Count()) + 1;
        auto* e = new cupboardtest::CatalogueCupboard(id, name, type, 600, 560, 720);
        e->GetBaseData()->ElementFolder = data.path() / "catalogue/";
        e->GetBaseData()->PreviewName = name + ".jpg";
        if (picture) {
            fs::create_directories(data.path() / "catalogue" / "preview");
            QImage p(16, 16, QImage::Format_RGB888);
            p.fill(Qt::blue);
            p.save(QString::fromStdString((data.path() / "catalogue" / "preview" / (name + ".jpg")).string()));
        }
        database->Elements->Add(e);
        return e;
    }
    QStringList Names(const std::vector<RecordingWindow::Entry>& entries) const
    {
        QStringList n;
        for (const auto& e : entries)
            n << e.name;
        return n;
    }

    tessavo::test::TempDir data;
    TParametryBaz catalogueRecord;
    TElemBase* database = nullptr;
    RecordingWindow window;
    std::unique_ptr<CupboardCommands> commands;
};

}  // namespace

TEST(CatalogueServerAddress, OnlyTheCatalogueServersOwnHostAndPort)
{
    struct Case {
        const char* address;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8000/sample/3d/a.dwx", true},
        {"HTTP://127.0.0.1:8000/x", true},
        {"https://127.0.0.1:8000/x", true},
        {"http://127.0.0.1:8001/x", false},
        {"http://127.0.0.1/x", false},
        {"http://evil.example/x", false},
        {"http://127.0.0.1:8000@evil.example/x", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1:8000/x", false},
        {"", false},
        {"127.0.0.1:8000/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessavo::app::IsCatalogueServerAddress(c.address, "127.0.0.1:8000"), c.ok) << c.address;
    EXPECT_FALSE(tessavo::app::IsCatalogueServerAddress("http://127.0.0.1:8000/x", ""));
}

TEST_F(CupboardCommandsTest, TheCupboardListHoldsTheCupboardsFetchedFromTheCatalogueOnly)
{
    Add(kNoCupboardType, "bath", false);
    cupboardtest::CatalogueCupboard* base = Add(0, "base", true);
    cupboardtest::CatalogueCupboard* backing = Add(15, "backing", false);
    base->GetBaseData()->ModelAddress = "http://evil.example/base.dwx";
    backing->GetBaseData()->PreviewAddress = "http://127.0.0.1:8000/sample/preview/own.jpg";
    TElementLista* list = commands->CupboardList();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetAt(0), base);
    EXPECT_EQ(list->GetAt(1), backing);
    EXPECT_TRUE(base->GetBaseData()->ModelAddress.empty());
    EXPECT_EQ(base->GetBaseData()->PreviewAddress, "http://127.0.0.1:8000/sample/preview/base.jpg");
    EXPECT_EQ(backing->GetBaseData()->PreviewAddress, "http://127.0.0.1:8000/sample/preview/own.jpg");
    EXPECT_EQ(commands->CupboardList(), list);  // made once per database
}

TEST_F(CupboardCommandsTest, TheDesignerListsItsCupboardsAndThenOpensTheGallery)
{
    Add(0, "base 60", true);
    Add(kNoCupboardType, "bath", true);
    Add(7, "door", false);  // its picture never came
    Add(15, "backing", true);
    window.autoBacking = true;

    commands->TabItem2Click();
    ASSERT_TRUE(commands->InDesigner());
    EXPECT_TRUE(commands->Designer()->AutoBacking());
    EXPECT_EQ(window.controls, std::vector<bool>{true});
    EXPECT_TRUE(window.loading);
    EXPECT_EQ(window.workers, 1);
    EXPECT_EQ(window.workerList, commands->CupboardList());
    EXPECT_EQ(window.workerDesigner, commands->Designer());
    EXPECT_EQ(doc->SceneFollower().GetRenderer()->GetCamera().GetEye(), Punkt(8.0, 0.0, 3.5));
    commands->TabItem2Click();  // once only
    EXPECT_EQ(window.workers, 1);

    // The worker has ended; Timer3 lists what has a picture, tags are the
    // list's positions, and the gallery opens.
    commands->Timer3Timer();
    EXPECT_EQ(Names(window.objects), (QStringList{"base 60", "backing"}));
    EXPECT_EQ(window.objects[1].tag, 2);
    EXPECT_EQ(window.progress.front(), "0%");
    EXPECT_FALSE(window.loading);
    EXPECT_GE(window.timerStops, 1);
    EXPECT_EQ(window.gallery.shown, 1);
    EXPECT_FALSE(commands->Listing());
    commands->Timer3Timer();  // a late tick does nothing more
    EXPECT_EQ(window.gallery.shown, 1);

    commands->LeaveCupboardMode();
    EXPECT_EQ(window.controls.back(), false);
    EXPECT_TRUE(window.objects.empty());
}

TEST_F(CupboardCommandsTest, LeavingWhileTheCupboardsLoadOpensNoGallery)
{
    Add(0, "base", true);
    commands->TabItem2Click();
    commands->LeaveCupboardMode();
    doc->SceneFollower().SetViewMode(TSceneMode::Perspective);
    commands->Timer3Timer();  // the worker ended after the mode was left
    EXPECT_EQ(window.gallery.shown, 0);
    EXPECT_TRUE(window.objects.empty());
    EXPECT_FALSE(window.loading);
}

TEST_F(CupboardCommandsTest, SwitchesAndFlips)
{
    commands->TabItem2Click();
    CupboardsController* designer = commands->Designer();
    commands->AutoBackingClick(true);
    EXPECT_TRUE(designer->AutoBacking());
    commands->AutoBackingClick(false);
    EXPECT_FALSE(designer->AutoBacking());

    TElementEx* base = Part(0, 600, 560, 720, 4790, 0, 0);
    doc->SceneFollower().RebuildScene();
    commands->FlipSelectedCupboard();  // nothing selected
    EXPECT_FLOAT_EQ(base->X, 4790.0f);
    doc->Services().SetSelected(base);
    commands->FlipSelectedCupboard();
    EXPECT_FLOAT_EQ(base->X, 4700.0f);
}

TEST_F(CupboardCommandsTest, StickersAreTheColourSchemesOfWorktopsWithPictures)
{
    cupboardtest::CatalogueCupboard* worktop = Add(8, "worktop", true);
    cupboardtest::CatalogueCupboard* other = Add(8, "worktop 2", true);
    Add(0, "base", true);
    TKolorystyka oak;
    oak.Id = 4;
    oak.ElementId = worktop->GetBaseData()->Id;
    oak.Name = "oak";
    TKolorystyka stone = oak;
    stone.Id = 5;
    stone.Name = "stone";
    stone.PreviewFile = "../../stone.jpg";  // a plain file name only
    worktop->GetColourSchemes()->Add(oak);
    worktop->GetColourSchemes()->Add(stone);
    other->GetColourSchemes()->Add(oak);  // listed once
    const fs::path previews = data.path() / "catalogue" / "preview";
    QImage p(16, 16, QImage::Format_RGB888);
    p.fill(Qt::green);
    p.save(QString::fromStdString((previews / "scheme_4.jpg").string()));
    p.save(QString::fromStdString((previews / "stone.jpg").string()));
    database->ColourSchemes = std::make_unique<TKolorystykiList>();
    database->ColourSchemes->Add(oak);

    commands->TabItem2Click();
    commands->ShowCupboardColorSchemes();
    EXPECT_FALSE(commands->FetchingSchemePictures());  // every picture is here
    EXPECT_EQ(Names(window.schemes), (QStringList{"oak", "stone"}));
    EXPECT_EQ(window.schemes[1].tag, 5);

    commands->OnCupboardColorSchemeChange(4);
    EXPECT_EQ(window.dragged, worktop);
    EXPECT_EQ(worktop->ColourSchemeId, 4);
}

TEST_F(CupboardCommandsTest, ClosingWhileStickerPicturesAreFetchedDoesNotWaitForTheRest)
{
    // A server that holds every picture request for seconds (until released).
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::atomic<int> requests{0};
    tessavo::test::LoopbackServer server([&](httplib::Server& s) {
        s.Get(R"(/slow/.*)", [&](const httplib::Request&, httplib::Response& r) {
            ++requests;
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::seconds(4), [&] { return released; });
            r.set_content("late", "image/jpeg");
        });
    });
    const tessavo::test::ScopedEnv config("XDG_CONFIG_HOME", (data.path() / "config").string());
    const tessavo::test::ScopedEnv cache("XDG_CACHE_HOME", (data.path() / "cache").string());
    const tessavo::test::ScopedEnv proxy1("http_proxy", ""), proxy2("HTTP_PROXY", "");
    TGlobalParameters::Reset();
    TGlobalParameters::SetHost(server.hostAndPort());  // the active catalogue's server
    auto module = std::make_unique<TNetModule>();
    module->SetProxyDialog([] { return false; });
    NetModule = module.get();
    tessavo::net::ConnectCatalogueDownloads(*module);

    catalogueRecord.Host = server.hostAndPort();
    cupboardtest::CatalogueCupboard* worktop = Add(8, "worktop", true);
    for (int id = 1; id <= 4; ++id) {
        TKolorystyka scheme;
        scheme.Id = id;
        scheme.ElementId = worktop->GetBaseData()->Id;
        scheme.Name = "scheme " + std::to_string(id);
        scheme.PreviewAddress = server.url("/slow/" + std::to_string(id) + ".jpg");
        worktop->GetColourSchemes()->Add(scheme);
    }
    commands->TabItem2Click();
    commands->ShowCupboardColorSchemes();
    ASSERT_TRUE(commands->FetchingSchemePictures());
    const auto start = std::chrono::steady_clock::now();
    while (requests.load() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(requests.load(), 1);

    const auto closing = std::chrono::steady_clock::now();
    commands.reset();
    const auto closed = std::chrono::steady_clock::now() - closing;
    EXPECT_LT(closed, std::chrono::seconds(3));  // under the 4 s the server holds one picture
    EXPECT_EQ(requests.load(), 1);  // the other pictures were not asked for
    EXPECT_FALSE(fs::exists(data.path() / "catalogue" / "preview" / "scheme_1.jpg"));

    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    tessavo::net::DisconnectCatalogueDownloads(*module);
    NetModule = nullptr;
    module.reset();
    TGlobalParameters::Reset();
}

// A design's picture is read at the size the object list shows: a photo of
// 36 megapixels (144 MB decoded whole, past what the picture reader lets one
// picture take) showed no picture when it was decoded whole and then shrunk.
// A small one is not enlarged; one that does not read is none.
TEST(UserObjectPictures, AreReadAtTheSizeShown)
{
    tessavo::test::TempDir dir;
    QImage photo(6000, 6000, QImage::Format_RGB888);
    photo.fill(QColor(200, 120, 40));
    ASSERT_TRUE(photo.save(QString::fromStdString((dir / "photo.jpg").string()), "JPG", 80));
    photo = QImage();
    QImage small(100, 80, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(QString::fromStdString((dir / "small.png").string()), "PNG"));
    std::ofstream(dir / "broken.jpg") << "\xFF\xD8\xFF\xE0 not a picture";

    const auto picture = [&](const char* name) {
        return tessavo::app::UserObjectPicture({QString::fromLatin1(name), dir / name, dir / "model.dwx"});
    };
    const QImage shown = picture("photo.jpg");
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(160, 160));
    EXPECT_EQ(QColor(shown.pixel(80, 80)).red() / 16, 200 / 16);
    EXPECT_EQ(picture("small.png").size(), QSize(100, 80));
    EXPECT_TRUE(picture("broken.jpg").isNull());
    EXPECT_TRUE(picture("missing.jpg").isNull());
}

TEST_F(CupboardCommandsTest, TheUsersOwnObjectsAreTheDesignsWithPictures)
{
    const fs::path folder = tessavo::cupboards::CupboardProjectsFolder();
    fs::create_directories(folder);
    for (const char* name : {"a.cpf", "a.jpg", "a.dwx", "b.cpf", "b.dwx", "c.cpf", "c.jpg"})
        std::ofstream(folder / name) << "x";
    ASSERT_TRUE(commands->LoadUserObjects().size() == 2);
    const std::vector<tessavo::app::UserObject>& listed = commands->UserObjects();
    EXPECT_EQ(listed[0].name, "a");
    EXPECT_EQ(listed[1].name, "c");
    EXPECT_EQ(listed[1].model, folder / "c.dwx");

    std::vector<TElement*> elements = commands->LoadUserObjects();
    TElement* c = elements[1];
    const TElementDaneBazowe* b = c->GetBaseData();
    EXPECT_EQ(b->Id, 1);
    EXPECT_EQ(b->Name, "c");
    EXPECT_EQ(b->GroupId, "0");
    EXPECT_EQ(b->SyncCode, "0");
    EXPECT_EQ(b->BelowFloor, 1);
    EXPECT_EQ(c->UserObject, 1);
    EXPECT_EQ(b->GetDwxFileName(), folder / "c.dwx");
    // Listed again unchanged: the same elements (placed ones refer to them).
    EXPECT_EQ(commands->LoadUserObjects(), elements);
    // Without a's picture, c moves up.
    fs::remove(folder / "a.jpg");
    const std::vector<TElement*> again = commands->LoadUserObjects();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], c);
    EXPECT_EQ(c->GetBaseData()->Id, 0);
}
