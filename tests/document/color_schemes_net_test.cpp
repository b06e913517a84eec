// Room colour schemes fetched from a catalogue server on loopback through the
// download module: the sample catalogue's, a change of catalogue, and the
// answers a server should not give.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesManager.h"
#include "document/ColorSchemeDownload.h"
#include "document/ObjectsManager.h"
#include "net/NetModule.h"
#include "platform/image/Image.h"
#include "tests/sample/served_tree.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/document/document_access.h"

using tessavo::test::LoopbackServer;
using tessavo::test::ScopedEnv;
using tessavo::test::TempDir;

namespace {

// Runs colour-scheme downloads against a real HTTP server on loopback, with the test pumping the
// event loop. The recording host stands in for the window and keeps what the document tells it,
// while small builders make the lists and pictures that the server hands out. The server lives for
// the whole suite; each test gets a new network module, document and cache folder. A load begins
// when the document has a catalogue, runs on a worker, and is over once the event loop has
// delivered its result. Requests are counted by path under a mutex, since the server's threads and
// the test share the counts.
class RecordingHost : public TDocumentHost {
public:
    void SetStatusHint(int) override {}
    void SetStatusHintText(const QString& t) override { hintTexts.push_back(t); }
    void DisableSelectionCommands() override {}
    bool HasDragObject() const override { return false; }
    bool IsDragAccepted() const override { return false; }
    void ShowStatusWindow(int text) override { statusShown.push_back(text); }
    // Counted rather than flagged, so that hiding the window twice would show.
    void HideStatusWindow() override { ++statusHidden; }
    void ShowMessage(const QString& t) override { messages.push_back(t.toStdString()); }
    void RequestRepaint() override {}

    std::vector<QString> hintTexts;
    std::vector<int> statusShown;
    int statusHidden = 0;
    std::vector<std::string> messages;
};

// The id is text so that a list can carry one that is no number. An empty name leaves the nazwa
// element out altogether. The arguments are pasted in unescaped, so they must not hold markup
// characters.
std::string Scheme(const std::string& id, const std::string& name, const std::string& preview)
{
    return "<scheme><id>" + id + "</id>" + (name.empty() ? "" : "<nazwa>" + name + "</nazwa>") +
           "<materialDol>M-11</materialDol><materialDecor>M-12</materialDecor><materialGora>M-11</materialGora>"
           "<materialPodloga>M-13</materialPodloga><pasDolWysokosc>1200</pasDolWysokosc>"
           "<pasDecorWysokosc>100</pasDecorWysokosc><plik_podgladu>" + preview + "</plik_podgladu></scheme>";
}

std::string List(const std::string& schemes) { return "<?xml version=\"1.0\"?><color_schemes>" + schemes + "</color_schemes>"; }

std::string Jpeg()
{
    QImage p(12, 8, QImage::Format_RGB32);
    p.fill(qRgb(40, 160, 90));
    return tessavo::image::encode(p, tessavo::image::Format::Jpeg, 90);
}

// A 7000 x 7000 picture: 196 MB once decoded at full size, under a megabyte as a file.
std::string HugeJpeg()
{
    QImage p(7000, 7000, QImage::Format_Grayscale8);
    // Every 500 rows are one shade: y / 500 runs from 0 to 13, so the grey rises from 0 at the top
    // to 13 * 17 = 221 at the bottom. The test reads these shades back from the reduced picture.
    for (int y = 0; y < p.height(); ++y)
        std::memset(p.scanLine(y), (y / 500) * 17, static_cast<std::size_t>(p.bytesPerLine()));
    return tessavo::image::encode(p, tessavo::image::Format::Jpeg, 60);
}

// Files of the server's hostile folders: "/h/<case>/color_schemes/<file>".
std::map<std::string, std::string> HostileFiles()
{
    const std::string jpeg = Jpeg();
    std::string twelveOnOne, tooMany;
    // Twelve schemes name the same big picture, which lets the test count how often it is fetched.
    for (int i = 1; i <= 12; ++i)
        twelveOnOne += Scheme(std::to_string(i), "Huge " + std::to_string(i), "big.jpg");
    // 150 schemes are more than a load keeps, so the list has to be cut.
    for (int i = 1; i <= 150; ++i)
        tooMany += Scheme(std::to_string(i), "Many " + std::to_string(i), "p.jpg");
    // The first four bytes are those of a JPEG file and the rest is filler, so looking at the
    // start of the file is not enough to find it broken.
    const std::string broken = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 'x');
    return {
        {"/h/plain/color_schemes/cs_matches.xml", List(Scheme("1", "Plain", "p.jpg"))},
        {"/h/plain/color_schemes/p.jpg", jpeg},
        {"/h/badid/color_schemes/cs_matches.xml",
         List(Scheme("1", "First", "p.jpg") + Scheme("abc", "Second", "p.jpg") + Scheme("3", "Third", "p.jpg"))},
        {"/h/badid/color_schemes/p.jpg", jpeg},
        {"/h/noname/color_schemes/cs_matches.xml", List(Scheme("1", "", "p.jpg"))},
        {"/h/noname/color_schemes/p.jpg", jpeg},
        {"/h/brokenjpeg/color_schemes/cs_matches.xml", List(Scheme("1", "Broken", "b.jpg"))},
        {"/h/brokenjpeg/color_schemes/b.jpg", broken},
        {"/h/missing/color_schemes/cs_matches.xml",
         List(Scheme("1", "A", "gone1.jpg") + Scheme("2", "B", "gone2.jpg") + Scheme("3", "C", "gone3.jpg"))},
        {"/h/evilname/color_schemes/cs_matches.xml", List(Scheme("1", "Evil", "../../../evil.jpg"))},
        {"/h/evil.jpg", jpeg},
        {"/h/huge/color_schemes/cs_matches.xml", List(twelveOnOne)},
        {"/h/huge/color_schemes/big.jpg", HugeJpeg()},
        {"/h/many/color_schemes/cs_matches.xml", List(tooMany)},
        {"/h/many/color_schemes/p.jpg", jpeg},
    };
}

class ColorSchemesNet : public ::testing::Test {
protected:
    // The order matters. The served folder must exist before the server that is given it, and the
    // counts before the first request. The sample catalogue is written last because its files
    // carry the server's host and port, which are known once the server is up.
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        std::filesystem::create_directories(*dir_ / "server");
        hits_ = new std::map<std::string, int>();
        server_ = new LoopbackServer(
            [](httplib::Server& s) {
                // Counts each request before it is routed, so paths that end in an error or a
                // redirect are counted as well. Returning Unhandled lets the normal handlers
                // answer. It runs on the server's threads, hence the lock.
                s.set_pre_routing_handler([](const httplib::Request& q, httplib::Response&) {
                    std::lock_guard lock(hitsMutex_);
                    ++(*hits_)[q.path];
                    return httplib::Server::HandlerResponse::Unhandled;
                });
                // Each handler takes its own copy of the bytes, because the map being walked is a
                // temporary that is gone after the loop, while the handlers answer for the whole
                // suite.
                for (const auto& [path, bytes] : HostileFiles())
                    s.Get(path, [bytes = bytes](const httplib::Request&, httplib::Response& r) {
                        // One neutral content type for lists and pictures alike, so the client
                        // gets no hint from it.
                        r.set_content(bytes, "application/octet-stream");
                    });
                s.Get("/h/redirect/color_schemes/cs_matches.xml", [](const httplib::Request&, httplib::Response& r) {
                    r.set_redirect("/h/plain/color_schemes/cs_matches.xml");
                });
                // The preview is redirected separately from its list, so this case follows a
                // redirect for both kinds of file.
                s.Get("/h/redirect/color_schemes/p.jpg", [](const httplib::Request&, httplib::Response& r) {
                    r.set_redirect("/h/plain/color_schemes/p.jpg");
                });
                // The target has neither a handler nor a file, so the redirect is followed into an
                // error answer.
                s.Get("/h/nowhere/color_schemes/cs_matches.xml", [](const httplib::Request&, httplib::Response& r) {
                    r.set_redirect("/h/no/such/file.xml");
                });
                s.Get("/h/slow/color_schemes/cs_matches.xml", [](const httplib::Request&, httplib::Response& r) {
                    // The delay keeps the transfer under way long enough for a test to close the
                    // document in the middle of it.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    r.set_content(List(Scheme("1", "Slow", "")), "text/xml");
                });
                s.Get("/h/error500/color_schemes/cs_matches.xml", [](const httplib::Request&, httplib::Response& r) {
                    // The body is a well-formed list, so the scheme would appear if the client
                    // went by the content and not by the status.
                    r.status = 500;
                    r.set_content(List(Scheme("1", "Shown by mistake", "p.jpg")), "text/xml");
                });
            },
            *dir_ / "server");
        tessavo::sample::Options options;
        options.host = server_->hostAndPort();
        tessavo::sample::testing::WriteServedCatalogue(*dir_ / "server", options);
    }
    static void TearDownTestSuite()
    {
        // The server goes first, since its handlers write to the counts and it serves files out of
        // the folder.
        delete server_;
        delete hits_;
        delete dir_;
    }

    // The environment is set by the initialisers, before the body builds the module and the
    // document. Raising run_ gives each test a cache folder of its own, so a file kept by one test
    // cannot stand in for a failed download in another. The proxy variables are emptied so that
    // requests go straight to loopback.
    ColorSchemesNet()
        : cache_("XDG_CACHE_HOME", (*dir_ / ("cache-" + std::to_string(++run_))).string()),
          config_("XDG_CONFIG_HOME", (*dir_ / "config").string()), proxy1_("http_proxy", ""),
          proxy2_("HTTP_PROXY", "")
    {
        TGlobalParameters::Reset();
        module_ = std::make_unique<TNetModule>();
        // Answers a request for proxy settings at once, as no one is there to fill in a dialog.
        module_->SetProxyDialog([] { return false; });
        NetModule = module_.get();
        tessavo::net::ConnectCatalogueDownloads(*module_);
        TElemBase::SetTerminateRequest([] {});
        doc_ = std::make_unique<TObjectsManager>();
        doc_->SetHost(&host_);
        // Counts how often the document announces a changed scheme list. Documents made later
        // inside a test do not get this listener.
        TObjectsManagerTestAccess::SetColorSchemesListener(*doc_, [this] { ++changes_; });
        std::lock_guard lock(hitsMutex_);
        // The counts belong to the suite, so they are cleared here for each test to start from
        // zero.
        hits_->clear();
    }
    // The document goes first, while the network module is still connected, because closing it
    // waits for a transfer under way. The global pointers are cleared too, since the module is
    // about to go and CatalogueList may point at this fixture's own list.
    ~ColorSchemesNet() override
    {
        doc_.reset();
        tessavo::net::DisconnectCatalogueDownloads(*module_);
        TElemBase::SetTerminateRequest({});
        NetModule = nullptr;
        module_.reset();
        CatalogueList = nullptr;
        TGlobalParameters::Reset();
    }

    // Looks the path up with find, so that asking about one never requested gives 0 without adding
    // an entry.
    static int Hits(const std::string& path)
    {
        std::lock_guard lock(hitsMutex_);
        const auto it = hits_->find(path);
        return it == hits_->end() ? 0 : it->second;
    }

    // A catalogue of the loopback server at a remote path, its element
    // database standing in without being read.
    void UseCatalogue(const std::string& remotePath)
    {
        // The database keeps a plain pointer to these parameters, so the fixture owns them and
        // they must outlive the document.
        catalogues_.push_back(std::make_unique<TParametryBaz>());
        TParametryBaz* c = catalogues_.back().get();
        c->Host = server_->hostAndPort();
        c->RemotePath = remotePath;
        auto base = std::make_unique<TElemBase>(nullptr);
        base->Catalogue = c;
        // Numbered by the catalogues used so far, db1, db2 and so on, so each has its own folder
        // under the test's cache. The closing empty part gives the path a trailing separator.
        base->DataFolder = *dir_ / ("cache-" + std::to_string(run_)) / "tessavo" / ("db" + std::to_string(catalogues_.size())) / "";
        doc_->Services().SetElementDatabase(std::move(base));
    }

    // The GUI thread's event loop runs until the load is over (20 s at most).
    void WaitForSchemes()
    {
        QElapsedTimer clock;
        clock.start();
        while (doc_->Services().ColorSchemesLoading() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(doc_->Services().ColorSchemesLoading());
    }

    // Loads the schemes of a hostile folder.
    void Load(const std::string& folder)
    {
        UseCatalogue("/h/" + folder + "/");
        // True means here that the load has begun; its outcome is known after the wait.
        ASSERT_TRUE(doc_->Services().DownloadColorSchemesWithProgress());
        WaitForSchemes();
    }

    static TempDir* dir_;
    static LoopbackServer* server_;
    static std::map<std::string, int>* hits_;
    static std::mutex hitsMutex_;
    static int run_;
    // Declared ahead of the module and the document, so these settings are in place when those are
    // built and are destroyed after them.
    ScopedEnv cache_, config_, proxy1_, proxy2_;
    std::unique_ptr<TNetModule> module_;
    std::vector<std::unique_ptr<TParametryBaz>> catalogues_;
    // The document holds a pointer to the host, so it must outlive every document of the test. It
    // also lets a test read what was reported after the document is gone.
    RecordingHost host_;
    std::unique_ptr<TObjectsManager> doc_;
    int changes_ = 0;
    TListaBaz list_;
};

TempDir* ColorSchemesNet::dir_ = nullptr;
LoopbackServer* ColorSchemesNet::server_ = nullptr;
std::map<std::string, int>* ColorSchemesNet::hits_ = nullptr;
std::mutex ColorSchemesNet::hitsMutex_;
int ColorSchemesNet::run_ = 0;

}  // namespace

TEST_F(ColorSchemesNet, TheSampleCatalogueGivesItsSchemesWithoutHoldingTheEventLoop)
{
    CatalogueList = &list_;
    ASSERT_TRUE(LoadCatalogueConfiguration(&list_, server_->hostAndPort(), "/config/",
                                           tessavo::sample::kDefaultConfigPage));
    TParametryBaz* active = list_.GetActive();
    ASSERT_NE(active, nullptr);
    active->Activate();

    // The list the server publishes, read on its own for comparison.
    tessavo::document::ParsedColorSchemes published;
    ASSERT_TRUE(tessavo::document::ParseColorSchemes(
        tessavo::test::readFile(*dir_ / "server/catalogues/sample/color_schemes/cs_matches.xml"), published));
    // Makes sure that the comparison below has several schemes to go through.
    ASSERT_GE(published.schemes.size(), 3u);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // A one-millisecond timer fires only while events are processed, so its ticks show that the
    // load does not block the GUI thread.
    timer.start(1);
    ASSERT_TRUE(TObjectsManagerTestAccess::RecreateElementDatabase(*doc_, active));
    EXPECT_EQ(doc_->Services().ColorSchemeCount(), 0) << "the schemes come later, from the worker";
    // Exactly one status window was opened, with text number 10.
    EXPECT_EQ(host_.statusShown, std::vector<int>{10});
    WaitForSchemes();
    timer.stop();
    EXPECT_GT(ticks, 0) << "the event loop ran meanwhile";

    ASSERT_EQ(doc_->Services().ColorSchemeCount(), static_cast<int>(published.schemes.size()));
    for (int i = 0; i < doc_->Services().ColorSchemeCount(); ++i) {
        const ColorScheme* s = doc_->Services().GetColorScheme(i);
        SCOPED_TRACE(s->name);
        EXPECT_EQ(s->id, published.schemes[static_cast<std::size_t>(i)]->id);
        EXPECT_EQ(s->name, published.schemes[static_cast<std::size_t>(i)]->name);
        EXPECT_FALSE(s->preview.isNull());
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for the prefix.
        EXPECT_EQ(s->bottomMaterial.rfind("M-", 0), 0u);
    }
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(host_.statusHidden, 1);
    // One announcement for the whole load, not one for each scheme or picture.
    EXPECT_EQ(changes_, 1);
    EXPECT_FALSE(host_.hintTexts.empty()) << "progress was shown";

    // Asked again for the same catalogue: nothing is fetched.
    const int listHits = Hits("/catalogues/sample/color_schemes/cs_matches.xml");
    EXPECT_EQ(listHits, 1);
    // For a catalogue whose schemes are already held the call still returns true, yet no load
    // begins and the hit count stays at 1.
    EXPECT_TRUE(doc_->Services().DownloadColorSchemesWithProgress());
    EXPECT_FALSE(doc_->Services().ColorSchemesLoading());
    EXPECT_EQ(Hits("/catalogues/sample/color_schemes/cs_matches.xml"), listHits);

    // Another catalogue: its schemes replace these, and the applied one goes.
    TObjectsManagerTestAccess::Project(*doc_).SetCurrentColorScheme(doc_->Services().GetColorScheme(0));
    TParametryBaz other;
    other.Host = server_->hostAndPort();
    other.RemotePath = "/h/plain/";
    other.FileName = "elements.db";
    ASSERT_TRUE(TObjectsManagerTestAccess::RecreateElementDatabase(*doc_, &other));
    WaitForSchemes();
    ASSERT_EQ(doc_->Services().ColorSchemeCount(), 1);
    EXPECT_EQ(doc_->Services().GetColorScheme(0)->name, "Plain");
    EXPECT_EQ(doc_->Edits().Model().CurrentColorScheme(), nullptr);
    EXPECT_EQ(changes_, 2);
    doc_.reset();  // before `other`, which its database points at
}

TEST_F(ColorSchemesNet, HostileAnswersEndInAnUsableSchemeListAndAtMostOneMessage)
{
    // A bad number ends the reading but keeps what came before it: of the ids 1, abc and 3, just
    // First is left. A picture that fails costs its scheme the preview and not its place. For
    // three missing pictures the message is searched for the last one, gone3.jpg, to show that the
    // single message reaches to the end of the list.
    struct Case {
        const char* folder;
        std::vector<std::string> names;  // the schemes held afterwards
        int picturesMissing;
        const char* messageMentions;  // null: no message
    } cases[] = {
        {"plain", {"Plain"}, 0, nullptr},
        {"badid", {"First"}, 0, "\"id\""},
        {"noname", {"brak_nazwy"}, 0, nullptr},
        {"brokenjpeg", {"Broken"}, 1, "b.jpg"},
        {"missing", {"A", "B", "C"}, 3, "gone3.jpg"},
        {"redirect", {"Plain"}, 0, nullptr},
        {"nowhere", {}, 0, "could not be downloaded"},
        {"error500", {}, 0, "could not be downloaded"},
        {"evilname", {"Evil"}, 1, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case gets a new document so that no schemes carry over. The host is shared by all
        // of them, so its messages are cleared by hand.
        doc_ = std::make_unique<TObjectsManager>();
        doc_->SetHost(&host_);
        host_.messages.clear();
        Load(c.folder);
        std::vector<std::string> names;
        int missing = 0;
        for (int i = 0; i < doc_->Services().ColorSchemeCount(); ++i) {
            names.push_back(doc_->Services().GetColorScheme(i)->name);
            missing += doc_->Services().GetColorScheme(i)->preview.isNull() ? 1 : 0;
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(missing, c.picturesMissing);
        if (c.messageMentions) {
            // Stops here on any other number, as the next check reads the first message.
            ASSERT_EQ(host_.messages.size(), 1u) << "one message for the whole load";
            EXPECT_NE(host_.messages[0].find(c.messageMentions), std::string::npos) << host_.messages[0];
        } else {
            EXPECT_TRUE(host_.messages.empty()) << (host_.messages.empty() ? "" : host_.messages[0]);
        }
    }
    EXPECT_EQ(Hits("/h/evil.jpg"), 0) << "a name with folders is never asked for";
    // With an error code given, opening a cache folder that does not exist yields an empty walk
    // instead of an exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(*dir_ / ("cache-" + std::to_string(run_)), ec))
        EXPECT_NE(e.path().filename(), "evil.jpg") << e.path();
}

// Twelve schemes naming one huge picture: it is fetched once, decoded at the
// size the carousel shows, and the schemes share that one small picture. A
// list of more schemes than are kept says so.
TEST_F(ColorSchemesNet, PreviewsAreFetchedOnceDecodedSmallAndTheSchemesAreBounded)
{
    Load("huge");
    ASSERT_EQ(doc_->Services().ColorSchemeCount(), 12);
    EXPECT_EQ(Hits("/h/huge/color_schemes/big.jpg"), 1);
    const QImage& first = doc_->Services().GetColorScheme(0)->preview;
    ASSERT_FALSE(first.isNull());
    // 7000 pixels shrink to 400 on each side, which is 17.5 source rows for every row kept.
    EXPECT_EQ(first.size(), QSize(400, 400));
    // Row 2 comes from about row 35 of the source, in the black band. Row 397 comes from about row
    // 6950, in the last band of grey 221, so 150 leaves room for losses in coding and scaling.
    EXPECT_EQ(qGray(first.pixel(200, 2)), 0);
    EXPECT_GT(qGray(first.pixel(200, 397)), 150);
    // Copies of a QImage share their pixels until one is changed, and constBits does not detach
    // them, so equal addresses mean that the picture is held once.
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(doc_->Services().GetColorScheme(i)->preview.constBits(), first.constBits()) << "one picture for all: " << i;
    EXPECT_TRUE(host_.messages.empty()) << (host_.messages.empty() ? "" : host_.messages[0]);

    doc_ = std::make_unique<TObjectsManager>();
    doc_->SetHost(&host_);
    Load("many");
    ASSERT_EQ(doc_->Services().ColorSchemeCount(), tessavo::document::kMaxColorSchemes);
    // Names are numbered from 1 and positions from 0, so the last scheme kept carries the limit
    // itself as its number.
    EXPECT_EQ(doc_->Services().GetColorScheme(tessavo::document::kMaxColorSchemes - 1)->name,
              "Many " + std::to_string(tessavo::document::kMaxColorSchemes));
    EXPECT_EQ(Hits("/h/many/color_schemes/p.jpg"), 1);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_NE(host_.messages[0].find("only the first 100"), std::string::npos) << host_.messages[0];
}

TEST_F(ColorSchemesNet, ADocumentClosedDuringALoadStopsItAndHearsNothingMore)
{
    int told = 0;
    // Takes the place of the fixture's listener, so that a late announcement can be seen here.
    TObjectsManagerTestAccess::SetColorSchemesListener(*doc_, [&told] { ++told; });
    UseCatalogue("/h/slow/");
    ASSERT_TRUE(doc_->Services().DownloadColorSchemesWithProgress());
    // The load must still be running at this point, otherwise closing the document would interrupt
    // nothing.
    ASSERT_TRUE(doc_->Services().ColorSchemesLoading());
    doc_.reset();  // waits for the transfer under way, then drops the result
    // Gives a result that might still be queued the chance to arrive, before the checks that
    // nothing did.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(host_.statusHidden, 0);
    EXPECT_TRUE(host_.messages.empty());
}
