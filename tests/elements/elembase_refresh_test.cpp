// Keeping the local element database fresh against a catalogue server on
// loopback, through the program's download module: first download,
// unchanged and changed files, error pages, working offline, and a
// catalogue read a second time after its file changed.
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "geometry/GlobalClasses/Crc32.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "net/NetModule.h"
#include "tests/elements/element_fixtures.h"
#include "tests/elements/small_catalogue.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tessavo::test;

namespace {

uint32_t Crc(const std::string& bytes)
{
    TempDir dir;
    writeFile(dir / "f", bytes);
    CCrc32Dynamic crc;
    crc.Init();
    uint32_t value = 0;
    EXPECT_EQ(crc.FileCrc32(dir / "f", value), 0u);
    return value;
}

struct Refresh : ::testing::Test {
    TempDir home;
    ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
    CatalogueServer server;
    std::unique_ptr<TNetModule> net;
    TParametryBaz record;
    fs::path folder;
    int terminateRequests = 0;

    void SetUp() override
    {
        TGlobalParameters::Reset();
        TGlobalParameters::SetHost(server.HostAndPort());
        TGlobalParameters::SetRemotePath("/cat/");
        net = std::make_unique<TNetModule>();
        net->SetProxyDialog([] { return false; });
        net->SetTimeouts(5, 2000);
        tessavo::net::ConnectCatalogueDownloads(*net);
        TElemBase::SetTerminateRequest([this] { ++terminateRequests; });
        record.LocalDir = "cat1/";
        record.FileName = "elementy.db";
        folder = GetTempDirectoryPath() / "cat1";
    }
    void TearDown() override
    {
        TElemBase::SetTerminateRequest({});
        TGlobalParameters::Reset();
    }
    std::string Version(const std::string& name)
    {
        auto c = SmallCatalogue();
        c.Elements[0].Name = name;
        return c.TagFormatText();
    }
    void FillCaches()
    {
        for (const char* f : {"3d/a.dwx", "2d/a.jpg", "preview/a.jpg", "kolory/a.jpg", "kolory/preview/a.jpg"})
            writeFile(folder / f, "cached");
    }
    bool CachesFull() const
    {
        for (const char* f : {"3d/a.dwx", "2d/a.jpg", "preview/a.jpg", "kolory/a.jpg", "kolory/preview/a.jpg"})
            if (!fs::exists(folder / f))
                return false;
        return true;
    }
    std::string FirstName(const TElemBase& db) const
    {
        return db.Elements->Count() ? db.Elements->GetAt(0)->GetBaseData()->Name : std::string();
    }
};

TEST_F(Refresh, FirstDownloadThenUnchangedThenChanged)
{
    const std::string v1 = Version("A first");
    server.Put("cat/elementy.db", v1);
    FillCaches();  // a first download keeps what the folders hold
    {
        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::Read);
        EXPECT_EQ(FirstName(db), "A first");
        EXPECT_EQ(db.GetDatabaseId(), Crc(v1));
        EXPECT_EQ(readFile(folder / "elementy.db"), v1);
        EXPECT_TRUE(CachesFull());
    }
    {
        TElemBase db(&record);  // the same file again
        EXPECT_EQ(db.GetDatabaseId(), Crc(v1));
        EXPECT_FALSE(fs::exists(folder / (record.FileName + ".temp")));
        EXPECT_TRUE(CachesFull());
        EXPECT_EQ(server.Hits("/cat/elementy.db"), 2);
    }
    const std::string v2 = Version("A second");
    server.Put("cat/elementy.db", v2);
    {
        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::Read);
        EXPECT_EQ(FirstName(db), "A second");
        EXPECT_EQ(db.GetDatabaseId(), Crc(v2));
        EXPECT_EQ(readFile(folder / "elementy.db"), v2);
        // The pictures and models of the old database are gone; the folders are there.
        for (const char* f : {"3d/a.dwx", "2d/a.jpg", "preview/a.jpg", "kolory/a.jpg", "kolory/preview/a.jpg"})
            EXPECT_FALSE(fs::exists(folder / f)) << f;
        for (const char* sub : {"3d", "2d", "preview", "kolory/preview", "Cabinets/tmp"})
            EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
        EXPECT_FALSE(fs::exists(folder / (record.FileName + ".temp")));
    }
}

TEST_F(Refresh, AnErrorPageNeverReplacesAGoodDatabase)
{
    for (const std::string name : {"elementy.db", "elementy.db3"}) {
        record.FileName = name;
        fs::create_directories(folder);
        if (name == "elementy.db")
            writeFile(folder / name, Version("A good"));
        else
            ASSERT_TRUE(SmallCatalogue().WritePackage(folder / name));
        const std::string good = readFile(folder / name);
        FillCaches();
        server.Put("cat/" + name, "<html><body>Internal error</body></html>");

        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::ReadLocalCopy) << name;
        EXPECT_EQ(readFile(folder / name), good) << name;
        EXPECT_TRUE(CachesFull()) << name;
        EXPECT_EQ(db.Elements->Count(), 3) << name;
        EXPECT_EQ(db.GetDatabaseId(), Crc(good)) << name;
        EXPECT_FALSE(fs::exists(folder / (record.FileName + ".temp"))) << name;
        EXPECT_EQ(terminateRequests, 0);
    }
}

TEST_F(Refresh, OnlyAWholeDatabaseReplacesTheCopy)
{
    // A body cut short arrives as a complete file when the server sent no
    // length; a prefix of the database reads as a smaller one.
    const std::string fresh = Version("A new");
    std::string badTrailer = tessavo::testing::FlatTextWriter::Gzip(fresh);
    badTrailer[badTrailer.size() - 6] ^= 0x55;  // the CRC-32 it declares
    struct Case {
        const char* what;
        std::string served;
        bool taken;
    } cases[] = {
        {"a text cut short", fresh.substr(0, fresh.size() * 2 / 3), false},
        {"a text without its closing tag", fresh.substr(0, fresh.rfind("</DATABASE>")), false},
        {"a compressed file cut short",
         tessavo::testing::FlatTextWriter::Gzip(fresh).substr(0, tessavo::testing::FlatTextWriter::Gzip(fresh).size() - 9),
         false},
        {"a compressed file that fails its check", badTrailer, false},
        {"the whole text", fresh, true},
        {"the whole text, compressed", tessavo::testing::FlatTextWriter::Gzip(fresh), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(folder);
        const std::string good = Version("A good");
        writeFile(folder / "elementy.db", good);
        FillCaches();
        server.Put("cat/elementy.db", c.served);
        TElemBase db(&record);
        if (c.taken) {
            EXPECT_EQ(db.ReadStatus(), TElemBase::Status::Read);
            EXPECT_EQ(FirstName(db), "A new");
            EXPECT_FALSE(CachesFull());  // a new database: its pictures are fetched anew
        } else {
            EXPECT_EQ(db.ReadStatus(), TElemBase::Status::ReadLocalCopy);
            EXPECT_EQ(readFile(folder / "elementy.db"), good);
            EXPECT_EQ(FirstName(db), "A good");
            EXPECT_TRUE(CachesFull());
        }
        EXPECT_FALSE(fs::exists(folder / "elementy.db.temp"));
    }
}

TEST_F(Refresh, ADatabaseNamedLikeTheTemporaryFileKeepsItsCopy)
{
    // The new copy used to arrive under the database's name with ".temp" put
    // in place of its extension: for "elementy.temp" that is the copy itself,
    // which was deleted before the download.
    record.FileName = "elementy.temp";
    fs::create_directories(folder);
    const std::string good = Version("A good");
    writeFile(folder / "elementy.temp", good);
    TElemBase db(&record);  // nothing on the server
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::ReadLocalCopy);
    EXPECT_EQ(readFile(folder / "elementy.temp"), good);
    EXPECT_EQ(FirstName(db), "A good");
    EXPECT_EQ(terminateRequests, 0);
}

TEST_F(Refresh, AnErrorPageWithoutALocalCopyLeavesTheDatabaseEmpty)
{
    server.Put("cat/elementy.db", "<html>Not here</html>");
    TElemBase db(&record);
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::BadDatabase);
    EXPECT_FALSE(fs::exists(folder / "elementy.db"));
    EXPECT_EQ(db.Elements->Count(), 0);
}

// A table of more rows than the bound is refused as no database, downloaded
// or kept: the start does not wait for it, and a good copy is kept.
TEST_F(Refresh, ADatabaseOfTooManyRowsIsRefused)
{
    const std::string good = Version("A good");
    std::string many = good;
    std::string rows;
    for (int i = 0; i <= TElemBase::kMaxTagDatabaseRows; ++i)
        rows += "<TR><TD name=\"ID\">" + std::to_string(i) + "</TD></TR>\n";
    many.insert(many.rfind("</DATABASE>"), "<TABLE name=\"EXTRA\">" + rows + "</TABLE>\n");

    writeFile(folder / "elementy.db", good);
    server.Put("cat/elementy.db", many);
    {
        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::ReadLocalCopy);
        EXPECT_NE(db.ErrorText().find("more than"), std::string::npos) << db.ErrorText();
        EXPECT_EQ(FirstName(db), "A good");
    }
    // Kept offline past the bound: refused when read.
    writeFile(folder / "elementy.db", many);
    record.Offline = true;
    TElemBase db(&record);
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::BadDatabase);
    EXPECT_EQ(db.Elements->Count(), 0);
}

TEST_F(Refresh, WorkingOfflineReadsTheLocalCopy)
{
    const std::string v1 = Version("A local");
    writeFile(folder / "elementy.db", v1);
    server.Put("cat/elementy.db", Version("A remote"));

    // The catalogue marked offline: no download at all.
    record.Offline = true;
    {
        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::Read);
        EXPECT_EQ(FirstName(db), "A local");
        EXPECT_EQ(db.GetDatabaseId(), Crc(v1));
        EXPECT_EQ(server.TotalHits(), 0);
    }
    // The user chose to work offline: the refresh fails, the program goes on.
    record.Offline = false;
    TGlobalParameters::SetWorkOffline(true);
    {
        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::ReadLocalCopy);
        EXPECT_EQ(FirstName(db), "A local");
        EXPECT_EQ(terminateRequests, 0);
        EXPECT_EQ(server.TotalHits(), 0);
    }
    // The server is away: nothing listens at its address.
    TGlobalParameters::SetWorkOffline(false);
    TGlobalParameters::SetHost("127.0.0.1:" + std::to_string(unusedLoopbackPort()));
    {
        TElemBase db(&record);
        EXPECT_EQ(db.ReadStatus(), TElemBase::Status::ReadLocalCopy);
        EXPECT_EQ(FirstName(db), "A local");
        EXPECT_EQ(readFile(folder / "elementy.db"), v1);
        EXPECT_EQ(terminateRequests, 0);
    }
}

TEST_F(Refresh, NoCopyAndNoDownloadAsksTheProgramToEnd)
{
    record.Offline = true;
    writeFile(folder / "elementy.db", "");  // an empty file is no copy
    TElemBase db(&record);
    EXPECT_EQ(db.ReadStatus(), TElemBase::Status::DownloadFailed);
    EXPECT_EQ(terminateRequests, 1);
    EXPECT_EQ(db.Elements->Count(), 0);
    EXPECT_EQ(db.GetDatabaseId(), 0u);
    EXPECT_FALSE(db.IsDatabaseId(0));
}

TEST_F(Refresh, ACatalogueReadAgainShowsItsChangedFile)
{
    record.Activate();  // the catalogue's own tag-format parser
    ASSERT_NE(record.Database, nullptr);
    server.Put("cat/elementy.db", Version("A before"));
    {
        TElemBase db(&record);
        EXPECT_EQ(FirstName(db), "A before");
    }
    server.Put("cat/elementy.db", Version("A after"));
    {
        TElemBase db(&record);
        EXPECT_EQ(FirstName(db), "A after");
    }
}

TEST_F(Refresh, ClearFolderOnlyBelowTheCacheFolder)
{
    TempDir outside;
    writeFile(outside / "keep/me.txt", "x");
    EXPECT_FALSE(TElemBase::ClearFolder(outside.path()));
    EXPECT_TRUE(fs::exists(outside / "keep/me.txt"));

    writeFile(GetTempDirectoryPath() / "settings-like.txt", "x");
    EXPECT_FALSE(TElemBase::ClearFolder(GetTempDirectoryPath()));
    EXPECT_FALSE(TElemBase::ClearFolder(GetTempDirectoryPath() / "cat1/../.."));
    EXPECT_TRUE(fs::exists(GetTempDirectoryPath() / "settings-like.txt"));

    // A link inside the cache that points outside is removed, not followed.
    writeFile(folder / "3d/a.dwx", "x");
    fs::create_directory_symlink(outside.path(), folder / "3d/link");
    EXPECT_TRUE(TElemBase::ClearFolder(folder / "3d"));
    EXPECT_TRUE(fs::is_empty(folder / "3d"));
    EXPECT_TRUE(fs::exists(outside / "keep/me.txt"));
    // A link that is itself the folder to clear resolves outside and is refused.
    fs::create_directory_symlink(outside.path(), folder / "away");
    EXPECT_FALSE(TElemBase::ClearFolder(folder / "away"));
    EXPECT_TRUE(fs::exists(outside / "keep/me.txt"));
}

}  // namespace
