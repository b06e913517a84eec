#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "catalogue/CatalogueServer.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ListaBaz.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/ini/IniFile.h"
#include "tests/net/net_fixture.h"

using tessavo::platform::IniFile;
using tessavo::test::readFile;
using tessavo::test::writeFile;

namespace {

const char* kPage =
    "[MAIN]\r\n"
    "COUNT=3\r\n"
    "DEFAULTACTIVE=2\r\n"
    "LOCALMAINDIR=  C:\\Data  \r\n"
    "[DB1]\r\nNAME=Bathrooms\r\nHOST=cat1.example\r\nREMOTEPATH=/b/\r\nFILENAME=elements.db3\r\n"
    "LOCALDIR=cat1 \r\nOFFLINE=0\r\n"
    "[ETORDER1]\r\nITEM1=Wanny\r\nITEM2=Umywalki\r\nITEM4=Lustra\r\n"
    "[DB2]\r\nNAME=Kitchens\r\nHOST=cat2.example:8080\r\nREMOTEPATH=/k/\r\nFILENAME=kitchen.db\r\n"
    "LOCALDIR=..\\..\\etc\r\nOFFLINE=1\r\n"
    "[DB3]\r\nNAME=Plain\r\nHOST=cat3.example\r\nLOCALDIR=cat3\r\n"
    "[TILESDB]\r\nNAME=Tiles\r\n";

class CatalogueListTest : public ::testing::Test, public tessavo::test::CatalogueServerFixture {
protected:
    CatalogueListTest() {
        CatalogueList = nullptr;  // start-up: no active catalogue yet
        tessavo::net::ConnectCatalogueDownloads(*module_);
        server2_ = std::make_unique<tessavo::test::LoopbackServer>([this](httplib::Server& s) {
            s.Get("/config/(.*)", [this](const httplib::Request& q, httplib::Response& r) {
                ++pageHits_;
                auto it = pages_.find(q.matches[1].str());
                if (it == pages_.end()) {
                    r.status = 404;
                    return;
                }
                r.set_content(it->second, "text/plain");
            });
        });
    }
    ~CatalogueListTest() override {
        module_.reset();
        NetModule = nullptr;
        server2_.reset();
    }
    std::map<std::string, std::string> pages_;
    std::atomic<int> pageHits_{0};
    std::unique_ptr<tessavo::test::LoopbackServer> server2_;
    TListaBaz list2_;
};

TEST_F(CatalogueListTest, ReadsEveryCatalogueSection) {
    pages_["config.php"] = kPage;
    ASSERT_TRUE(LoadCatalogueConfiguration(&list2_, server2_->hostAndPort(), "/config/", "config.php"));
    ASSERT_EQ(list2_.Count(), 3);
    TParametryBaz* first = list2_.Item(0);
    TParametryBaz* second = list2_.Item(1);
    EXPECT_EQ(first->Name, "Bathrooms");
    EXPECT_EQ(first->Host, "cat1.example");
    EXPECT_EQ(first->RemotePath, "/b/");
    EXPECT_EQ(first->FileName, "elements.db3");
    EXPECT_EQ(first->LocalDir, "Data/cat1/");  // the drive letter does not survive
    EXPECT_FALSE(first->Offline);
    EXPECT_EQ(first->EtOrder, (std::vector<std::string>{"Wanny", "Umywalki"}));  // ITEM4 is never reached
    EXPECT_EQ(second->Host, "cat2.example:8080");
    EXPECT_TRUE(second->Offline);
    EXPECT_EQ(second->LocalDir, "Data/etc/");  // ".." cannot leave the cache folder
    EXPECT_EQ(list2_.Item(2)->LocalDir, "Data/cat3/");
    EXPECT_EQ(list2_.Item(2)->RemotePath, "");
    EXPECT_EQ(list2_.LocalMainDir, "Data/");

    // The default catalogue is active; the first one got the database.
    EXPECT_EQ(list2_.GetActive(), second);
    ASSERT_TRUE(first->Database);
    EXPECT_EQ(CurrentCatalogueDatabase, first->Database.get());
    EXPECT_FALSE(second->Database);
    second->Activate();
    EXPECT_EQ(CurrentCatalogueDatabase, second->Database.get());
    EXPECT_FALSE(first->Active);

    // The page stays in the cache folder for the tile catalogue loader.
    EXPECT_EQ(readFile(GetTempDirectoryPath() / "config.php"), kPage);

    // A second load replaces the list; the current database no longer dangles.
    pages_["config.php"] = "[MAIN]\nCOUNT=1\n[DB1]\nNAME=Only\nHOST=only.example\nLOCALDIR=only\n";
    ASSERT_TRUE(LoadCatalogueConfiguration(&list2_, server2_->hostAndPort(), "/config/", "config.php"));
    ASSERT_EQ(list2_.Count(), 1);
    EXPECT_EQ(list2_.Item(0)->LocalDir, "only/");
    EXPECT_EQ(list2_.GetActive(), list2_.Item(0));
    EXPECT_EQ(CurrentCatalogueDatabase, list2_.Item(0)->Database.get());
}

TEST_F(CatalogueListTest, AnswersThatAreNoConfigurationFallBackToTheSavedCopy) {
    const std::string page = GetTempDirectoryPath() / "config.php";
    const std::string saved = GetTempDirectoryPath() / "config.php.saved";
    struct Case {
        const char* what;
        std::optional<std::string> served;  // none: 404
    } cases[] = {
        {"an error page served with status 200", std::string("<html>maintenance</html>")},
        {"a negative count", std::string("[MAIN]\r\nCOUNT=-1\r\n")},
        {"no catalogue", std::string("[MAIN]\r\nCOUNT=0\r\n")},
        {"too many catalogues", std::string("[MAIN]\r\nCOUNT=5000\r\n")},
        {"no page at all", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(page);
        std::filesystem::remove(saved);
        TListaBaz list;
        list.Add()->Name = "kept";
        if (c.served) pages_["config.php"] = *c.served; else pages_.erase("config.php");
        // Without a saved copy: nothing changes; a page that came is reported.
        if (c.served)
            EXPECT_THROW(LoadCatalogueConfiguration(&list, server2_->hostAndPort(), "/config/", "config.php"),
                         CatalogueConfigurationError);
        else
            EXPECT_FALSE(LoadCatalogueConfiguration(&list, server2_->hostAndPort(), "/config/", "config.php"));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Item(0)->Name, "kept");
        EXPECT_FALSE(std::filesystem::exists(saved));

        // With one: the saved copy gives the list and stays as it was.
        pages_["config.php"] = kPage;
        ASSERT_TRUE(LoadCatalogueConfiguration(&list, server2_->hostAndPort(), "/config/", "config.php"));
        if (c.served) pages_["config.php"] = *c.served; else pages_.erase("config.php");
        TListaBaz next;
        ASSERT_TRUE(LoadCatalogueConfiguration(&next, server2_->hostAndPort(), "/config/", "config.php"));
        EXPECT_EQ(next.Count(), 3);
        EXPECT_EQ(next.Item(1)->Name, "Kitchens");
        EXPECT_EQ(readFile(saved), kPage);
        EXPECT_EQ(readFile(page), kPage);  // what the tile catalogue loader reads next
    }
}

TEST_F(CatalogueListTest, StartsFromTheSavedCopyWhenTheServerIsAway) {
    pages_["config.php"] = kPage;
    ASSERT_TRUE(LoadCatalogueConfiguration(&list2_, server2_->hostAndPort(), "/config/", "config.php"));
    // The tile catalogue loader deletes the page after reading it.
    std::filesystem::remove(GetTempDirectoryPath() / "config.php");
    NetModule->IdHTTP1.closeConnections();
    server2_->stop();

    TListaBaz fresh;
    ASSERT_TRUE(LoadCatalogueConfiguration(&fresh, server2_->hostAndPort(), "/config/", "config.php"));
    EXPECT_EQ(fresh.Count(), 3);
    EXPECT_EQ(fresh.Item(1)->Name, "Kitchens");
    EXPECT_EQ(readFile(GetTempDirectoryPath() / "config.php"), kPage);
}

TEST_F(CatalogueListTest, NoPageAndNoCopyLeavesTheListAlone) {
    list2_.Add()->Name = "kept";
    EXPECT_FALSE(LoadCatalogueConfiguration(&list2_, server2_->hostAndPort(), "/config/", "absent.php"));
    ASSERT_EQ(list2_.Count(), 1);
    EXPECT_EQ(list2_.Item(0)->Name, "kept");
    // A name that would leave the cache folder is not fetched at all.
    EXPECT_FALSE(LoadCatalogueConfiguration(&list2_, server2_->hostAndPort(), "/config/", "../evil.php"));
    EXPECT_EQ(pageHits_, 1);
}

TEST_F(CatalogueListTest, CountRules) {
    list2_.Add()->Name = "kept";
    // A negative count lists no catalogue either (it used to empty the list).
    for (const char* page :
         {"[MAIN]\nCOUNT=0\n", "[OTHER]\nX=1\n", "[MAIN]\nCOUNT=100000000\n", "[MAIN]\nCOUNT=-2\n"}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(IsCatalogueConfiguration(IniFile::FromText(page)));
        EXPECT_THROW(ReadCatalogueConfiguration(list2_, IniFile::FromText(page)), CatalogueConfigurationError);
        ASSERT_EQ(list2_.Count(), 1);  // bad input changes nothing
    }
    // A default outside the list keeps the first catalogue active, at both
    // ends of the integers too.
    const std::pair<const char*, int> defaults[] = {
        {"7", 0}, {"3", 0}, {"2", 1}, {"1", 0}, {"0", 0}, {"-1", 0}, {"-2147483648", 0}, {"2147483647", 0}, {"x", 0},
    };
    for (const auto& [value, active] : defaults) {
        SCOPED_TRACE(value);
        ReadCatalogueConfiguration(list2_, IniFile::FromText(std::string("[MAIN]\nCOUNT=2\nDEFAULTACTIVE=") + value +
                                                             "\n[DB1]\nNAME=A\nHOST=a\n"
                                                             "LOCALDIR=a\n[DB2]\nNAME=B\nHOST=b\nLOCALDIR=b\n"));
        ASSERT_EQ(list2_.Count(), 2);
        EXPECT_EQ(list2_.GetActive(), list2_.Item(active));
    }
    // An empty base folder gives a relative catalogue folder.
    ReadCatalogueConfiguration(list2_, IniFile::FromText("[MAIN]\nCOUNT=1\n[DB1]\nNAME=A\nHOST=a\nLOCALDIR=cat1 \n"));
    EXPECT_EQ(list2_.Item(0)->LocalDir, "cat1/");
}

// A page whose count is not its sections, or with a catalogue that lacks a
// name, a host or a folder of its own, is refused whole: the list stays, and
// it never becomes the saved copy.
TEST_F(CatalogueListTest, APageIsTakenOnlyWhenEveryCatalogueIsWhole) {
    const std::string db1 = "[DB1]\nNAME=One\nHOST=one.example\nLOCALDIR=one\n";
    const std::string db2 = "[DB2]\nNAME=Two\nHOST=two.example\nLOCALDIR=two\n";
    struct Case {
        const char* what;
        std::string page;
        const char* says;
    } cases[] = {
        {"count above the sections", "[MAIN]\nCOUNT=1000\n" + db1 + db2, "holds 2 catalogue sections"},
        {"count below the sections", "[MAIN]\nCOUNT=1\n" + db1 + db2, "section DB2"},
        {"a section past the count", "[MAIN]\nCOUNT=2\n" + db1 + "[DB3]\nNAME=T\nHOST=t\nLOCALDIR=t\n", "DB3"},
        {"a section numbered 0", "[MAIN]\nCOUNT=1\n[DB0]\nNAME=Z\nHOST=z\nLOCALDIR=z\n", "DB0"},
        {"no name", "[MAIN]\nCOUNT=2\n" + db1 + "[DB2]\nNAME= \nHOST=two.example\nLOCALDIR=two\n", "no name"},
        {"no host", "[MAIN]\nCOUNT=2\n" + db1 + "[DB2]\nNAME=Two\nLOCALDIR=two\n", "no host"},
        {"no folder", "[MAIN]\nCOUNT=2\n" + db1 + "[DB2]\nNAME=Two\nHOST=two.example\n", "no folder"},
        {"a folder that is only dots", "[MAIN]\nCOUNT=1\n[DB1]\nNAME=O\nHOST=o\nLOCALDIR=..\\.\n", "no folder"},
        {"a shared folder", "[MAIN]\nCOUNT=2\n" + db1 + "[DB2]\nNAME=Two\nHOST=two.example\nLOCALDIR=./ONE\n",
         "shares its folder"},
    };
    const auto saved = GetTempDirectoryPath() / "config.php.saved";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile page = IniFile::FromText(c.page);
        EXPECT_FALSE(IsCatalogueConfiguration(page));
        EXPECT_NE(CatalogueConfigurationProblem(page).find(c.says), std::string::npos)
            << CatalogueConfigurationProblem(page);
        TListaBaz list;
        list.Add()->Name = "kept";
        std::filesystem::remove(saved);
        pages_["config.php"] = c.page;
        EXPECT_THROW(LoadCatalogueConfiguration(&list, server2_->hostAndPort(), "/config/", "config.php"),
                     CatalogueConfigurationError);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Item(0)->Name, "kept");
        EXPECT_FALSE(std::filesystem::exists(saved));
    }
    // Sections are matched without regard to case, as the page's reader does.
    EXPECT_TRUE(IsCatalogueConfiguration(IniFile::FromText("[MAIN]\nCOUNT=2\n" + db1 +
                                                           "[db2]\nNAME=Two\nHOST=two.example\nLOCALDIR=two\n")));
}

TEST_F(CatalogueListTest, ListWithoutServer) {
    TParametryBaz loose;
    loose.Activate();
    EXPECT_TRUE(loose.Active);
    EXPECT_EQ(CurrentCatalogueDatabase, loose.Database.get());

    TListaBaz list;
    TParametryBaz* a = list.Add();
    TParametryBaz* b = list.Add();
    EXPECT_TRUE(a->Active);
    EXPECT_FALSE(b->Database);
    list.SetActive(b);
    EXPECT_EQ(list.GetActive(), b);
    EXPECT_FALSE(b->Database);  // SetActive creates nothing
    list.ClearAll();
    EXPECT_EQ(list.GetActive(), nullptr);
    EXPECT_EQ(list.Item(0), nullptr);

    EXPECT_EQ(SanitiseCatalogueFolder(" C:\\Data\\..\\x\\.\\y "), "Data/x/y");
    EXPECT_EQ(SanitiseCatalogueFolder("/abs//path/"), "abs/path");
}

TEST_F(CatalogueListTest, ServerAddressFromTheSettings) {
    pages_["tessavo.php"] = kPage;
    writeFile(dir_ / "config" / "tessavo" / "settings.ini",
              "[CatalogueServer]\nHost=127.0.0.1\nPort=" + std::to_string(server2_->port()) +
                  "\nConfigPage=tessavo.php\n");
    const auto s = tessavo::catalogue::ReadCatalogueServerSettings();
    EXPECT_EQ(s.ServerRoot(), server2_->url(""));
    ASSERT_TRUE(LoadCatalogueConfiguration(&list2_, s.ServerRoot(), tessavo::catalogue::CatalogueServerSettings::kConfigPath,
                                           s.configPage));
    EXPECT_EQ(list2_.Count(), 3);

    // Defaults, and values that are not usable keep them.
    writeFile(dir_ / "config" / "tessavo" / "settings.ini",
              "[CatalogueServer]\nScheme=ftp\nHost=evil/host\nPort=99999\nBasePath=shop/\nConfigPage=../x.php\n");
    const auto d = tessavo::catalogue::ReadCatalogueServerSettings();
    EXPECT_EQ(d.ServerRoot(), "http://127.0.0.1:8000/shop");
    EXPECT_EQ(d.configPage, "config.php");
}

TEST_F(CatalogueListTest, DownloadsFollowTheActiveCatalogue) {
    pages_["config.php"] =
        std::string("[MAIN]\nCOUNT=2\nDEFAULTACTIVE=2\n[DB1]\nNAME=Away\nHOST=nowhere.invalid\nLOCALDIR=away\n") +
        "[DB2]\nNAME=Here\nHOST=" + server_->hostAndPort() + "\nREMOTEPATH=/cat/\nLOCALDIR=here\n";
    ASSERT_TRUE(LoadCatalogueConfiguration(&list2_, server2_->hostAndPort(), "/config/", "config.php"));
    CatalogueList = &list2_;
    ASSERT_TRUE(NetModule->Download("good.zip", dir_ / "local" / "good.zip", false));
    list2_.Item(1)->Offline = true;
    EXPECT_FALSE(NetModule->Download("good.jpg", dir_ / "local" / "good.jpg", false));
    EXPECT_EQ(Hits("/cat/good.jpg"), 0);
    CatalogueList = nullptr;
}

}  // namespace
