// Reading a colour-scheme list, the names it gives for files and addresses,
// and a whole load from files fetched by a stand-in for the server.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <map>

#include "document/ColorSchemeDownload.h"
#include "platform/image/Image.h"
#include "tests/support/temp_dir.h"

using namespace tessavo::document;
using tessavo::test::TempDir;

namespace {

// Tests the steps behind a scheme download without any network. Small builders nest into a list:
// fields into a scheme, schemes into a document. The parser turns that text into schemes, a
// matching row of preview file names and an error text; the naming functions turn a preview name
// into a local file name or an address. Whole loads use a fetch callback that writes files into a
// temporary folder, and return schemes, problems and a mark for a list read from a local copy.
std::string Scheme(const std::string& inner) { return "<scheme>" + inner + "</scheme>"; }

// The id is text so that a test can pass a bad one. An empty name gives an empty nazwa element,
// not a missing one.
std::string Full(const std::string& id, const std::string& name, const std::string& preview = "cs.jpg")
{
    return Scheme("<id>" + id + "</id><nazwa>" + name +
                  "</nazwa><materialDol>M-1</materialDol><materialDecor>M-2</materialDecor>"
                  "<materialGora>M-3</materialGora><materialPodloga>M-4</materialPodloga>"
                  "<pasDolWysokosc>1200</pasDolWysokosc><pasDecorWysokosc>100</pasDecorWysokosc>"
                  "<plik_podgladu>" + preview + "</plik_podgladu>");
}

std::string List(const std::string& schemes) { return "<?xml version=\"1.0\"?><color_schemes>" + schemes + "</color_schemes>"; }

// One flat colour, so that lossy coding leaves a pixel close to the value asked for.
std::string Jpeg(QRgb colour)
{
    QImage p(8, 6, QImage::Format_RGB32);
    p.fill(colour);
    return tessavo::image::encode(p, tessavo::image::Format::Jpeg, 90);
}

}  // namespace

TEST(ColorSchemeList, SchemesAreReadInOrderWithTheirValues)
{
    ParsedColorSchemes parsed;
    // The literal is split after \x82 because a hex escape would otherwise swallow the a that
    // follows.
    ASSERT_TRUE(ParseColorSchemes(List(Full("3", "Jasna \xC5\x82" "azienka", "cs_3.jpg") + Full(" 12 ", "Two")), parsed));
    EXPECT_TRUE(parsed.error.empty());
    ASSERT_EQ(parsed.schemes.size(), 2u);
    const ColorScheme& s = *parsed.schemes[0];
    EXPECT_EQ(s.id, 3);
    // The letter that takes the two UTF-8 bytes C5 82 in the list is held as the single byte B3.
    EXPECT_EQ(s.name, "Jasna \xB3" "azienka") << "kept in the document's code page";
    EXPECT_EQ(s.bottomMaterial, "M-1");
    EXPECT_EQ(s.decorMaterial, "M-2");
    EXPECT_EQ(s.topMaterial, "M-3");
    EXPECT_EQ(s.floorMaterial, "M-4");
    EXPECT_EQ(s.bottomBandHeight, 1200);
    EXPECT_EQ(s.decorBandHeight, 100);
    // Parsing gives the names of the preview files alone; the pictures come with a load.
    EXPECT_TRUE(s.preview.isNull());
    EXPECT_EQ(parsed.previewFiles[0], "cs_3.jpg");
    EXPECT_EQ(parsed.schemes[1]->id, 12) << "blanks around a number are allowed";
}

TEST(ColorSchemeList, BadNumbersStopTheReadingAndMissingNamesGetTheirStandIn)
{
    // A list is readable when its XML is, even if a number in it is bad. Reading then stops at
    // that scheme and keeps the ones before it, so the ids 1, abc and 3 leave one scheme and an
    // error naming the field. An absent band height is an error just like an empty one, while an
    // absent name is not.
    struct Case {
        const char* what;
        std::string xml;
        bool readable;
        std::size_t schemes;
        const char* errorMentions;  // null: no error
    } cases[] = {
        {"no nazwa", List(Scheme("<id>1</id><pasDolWysokosc>1</pasDolWysokosc><pasDecorWysokosc>2</pasDecorWysokosc>")),
         true, 1, nullptr},
        {"empty nazwa", List(Full("1", "")), true, 1, nullptr},
        {"id is not a number", List(Full("1", "a") + Full("abc", "b") + Full("3", "c")), true, 1, "\"id\""},
        {"a fraction", List(Full("1", "a") + Full("2.5", "b")), true, 1, "\"id\""},
        {"beyond 32 bits", List(Full("99999999999", "a")), true, 0, "\"id\""},
        {"empty band height",
         List(Scheme("<id>1</id><pasDolWysokosc></pasDolWysokosc><pasDecorWysokosc>2</pasDecorWysokosc>")), true, 0,
         "\"pasDolWysokosc\""},
        {"no band heights", List(Scheme("<id>1</id><nazwa>x</nazwa>")), true, 0, "\"pasDolWysokosc\""},
        {"a signed number", List(Full("+4", "a")), true, 1, nullptr},
        {"an empty list", List(""), true, 0, nullptr},
        {"no document", "", false, 0, "xml loading error."},
        {"not XML", "<html><body>404 Not Found", false, 0, "xml loading error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedColorSchemes parsed;
        EXPECT_EQ(ParseColorSchemes(c.xml, parsed), c.readable);
        EXPECT_EQ(parsed.schemes.size(), c.schemes);
        // The two lists must stay in step, as a preview name is matched to its scheme by position.
        // This has to hold after an early stop as well.
        EXPECT_EQ(parsed.previewFiles.size(), parsed.schemes.size());
        if (c.errorMentions)
            EXPECT_NE(parsed.error.find(c.errorMentions), std::string::npos) << parsed.error;
        else
            EXPECT_EQ(parsed.error, "");
    }
    ParsedColorSchemes parsed;
    ParseColorSchemes(List(Full("1", "")), parsed);
    EXPECT_EQ(parsed.schemes[0]->name, "brak_nazwy");
}

TEST(ColorSchemeList, PreviewNamesAreFileNamesAndAddressesAreEncoded)
{
    // An empty result means that the name is refused. Blanks around a name are cut and those
    // inside are kept; a slash, a backslash, a drive colon or a name made of dots is refused,
    // since each could lead out of the folder.
    struct Case {
        const char* given;
        const char* safe;
    } names[] = {
        {"cs_1.jpg", "cs_1.jpg"},     {" cs 2.jpg ", "cs 2.jpg"}, {"../../evil.jpg", ""}, {"/etc/passwd", ""},
        {"sub\\x.jpg", ""},           {"C:x.jpg", ""},            {"..", ""},              {".", ""},
        {"", ""},
    };
    for (const Case& c : names)
        EXPECT_EQ(SafePreviewFileName(c.given), c.safe) << c.given;

    ColorSchemeSource source{"http://127.0.0.1:8000/catalogues/sample/", "/tmp/x"};
    EXPECT_EQ(ColorSchemeFileAddress(source, "cs_matches.xml"),
              "http://127.0.0.1:8000/catalogues/sample/color_schemes/cs_matches.xml");
    // The name is encoded byte by byte as UTF-8. An unencoded ? or # would end the path and begin
    // a query or a fragment.
    EXPECT_EQ(ColorSchemeFileAddress(source, "\xC5\x82" "azienka 1?#.jpg"),
              "http://127.0.0.1:8000/catalogues/sample/color_schemes/%C5%82azienka%201%3F%23.jpg");
}

TEST(ColorSchemeList, ALoadKeepsEverySchemeAndSaysOnceWhatWentWrong)
{
    TempDir dir;
    // The folder lies one level below the temporary one, so a file written as ../x.jpg would land
    // beside it, where the test looks for it at the end.
    const ColorSchemeSource source{"http://catalogue/", dir.path() / "color_schemes"};
    // Each scheme stands for one outcome: a good picture, a broken one, one not served, a refused
    // name, no name at all, and one that exists just as an older local copy.
    std::map<std::string, std::string> served = {
        {"cs_matches.xml", List(Full("1", "Good", "good.jpg") + Full("2", "Broken", "broken.jpg") +
                                Full("3", "Missing", "missing.jpg") + Full("4", "Escaping", "../x.jpg") +
                                Full("5", "NoPreview", "") + Full("6", "Old", "old.jpg"))},
        {"good.jpg", Jpeg(qRgb(10, 200, 10))},
        {"broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "not really a picture"},
    };
    // An earlier load left this one; the server no longer has it.
    tessavo::test::writeFile(source.folder / "old.jpg", Jpeg(qRgb(200, 10, 10)));
    std::vector<std::string> asked;
    // Stands in for the server. It records the address, takes the part after the last slash as the
    // file name, and on failure returns false without writing anything, so older local files stay
    // as they were.
    const ColorSchemeFetch fetch = [&](const std::string& address, const std::filesystem::path& local) {
        asked.push_back(address);
        const std::string name = address.substr(address.rfind('/') + 1);
        const auto it = served.find(name);
        if (it == served.end())
            return false;
        tessavo::test::writeFile(local, it->second);
        return true;
    };
    std::vector<std::pair<int, int>> progress;
    const ColorSchemeLoad load =
        LoadColorSchemes(source, fetch, [&](int done, int total) { progress.emplace_back(done, total); });

    ASSERT_EQ(load.schemes.size(), 6u);
    EXPECT_FALSE(load.schemes[0]->preview.isNull());
    // The centre pixel was encoded with green 200, and the limit of 150 allows for JPEG losses.
    EXPECT_EQ(load.schemes[0]->preview.pixelColor(4, 3).green() > 150, true);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_TRUE(load.schemes[i]->preview.isNull()) << "no picture from nothing: " << load.schemes[i]->name;
    EXPECT_FALSE(load.schemes[5]->preview.isNull()) << "the copy left by an earlier load";
    // A scheme that names no preview is no problem, and neither is one served by the older copy,
    // so six schemes give three problems.
    ASSERT_EQ(load.problems.size(), 3u);  // broken, missing, refused name
    const std::string message = ColorSchemeProblemsMessage(load.problems);
    EXPECT_NE(message.find("Broken"), std::string::npos);
    EXPECT_NE(message.find("Missing"), std::string::npos);
    EXPECT_NE(message.find("../x.jpg"), std::string::npos);
    for (const std::string& a : asked)
        EXPECT_EQ(a.find(".."), std::string::npos) << "a refused name is never asked for: " << a;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.jpg"));
    // Progress is reported once for each scheme, including those whose picture fails or is never
    // asked for, so it ends at 6 of 6.
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));
    EXPECT_EQ(ColorSchemeProblemsMessage({}), "");
}

TEST(ColorSchemeList, AListThatCannotBeHadGivesNoSchemesAndOneProblem)
{
    TempDir dir;
    const ColorSchemeSource source{"http://catalogue/", dir.path() / "color_schemes"};
    // Every fetch fails and the folder holds no earlier list, so the load ends with a single
    // problem that names the address of the list.
    const ColorSchemeLoad none = LoadColorSchemes(source, [](const std::string&, const std::filesystem::path&) {
        return false;
    });
    EXPECT_TRUE(none.schemes.empty());
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_NE(none.problems[0].find("http://catalogue/color_schemes/cs_matches.xml"), std::string::npos);

    // Offline, the list an earlier load kept is read.
    tessavo::test::writeFile(source.folder / "cs_matches.xml", List(Full("1", "Kept", "")));
    // The same failing fetch as before, but now the kept list is found. Falling back to it counts
    // as a success with no problem to report; the mark for a local copy is what tells the two
    // apart.
    const ColorSchemeLoad kept = LoadColorSchemes(source, [](const std::string&, const std::filesystem::path&) {
        return false;
    });
    ASSERT_EQ(kept.schemes.size(), 1u);
    EXPECT_EQ(kept.schemes[0]->name, "Kept");
    EXPECT_TRUE(kept.problems.empty());
    EXPECT_TRUE(kept.fromLocalCopy);

    // An empty source ends the load without a fetch callback being needed.
    EXPECT_TRUE(LoadColorSchemes(ColorSchemeSource{}, {}).schemes.empty()) << "no source, no load";
}
