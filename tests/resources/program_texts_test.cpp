// The translation resource compiled into the program and the table _TLUM
// that loads it during static initialisation.
#include "resources/Tlumaczenie.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const QString kNone = QStringLiteral("No translation");

TEST(ProgramTexts, EnglishIsLoadedBeforeMain) {
    // Nothing here loads it: the static instance did so on its own.
    ASSERT_TRUE(_TLUM.HasTexts());
    EXPECT_EQ(_TLUM.Count(), 479);
}

TEST(ProgramTexts, QuotedEnglishWording) {
    struct Case {
        int number;
        const char* english;
    };
    // Spread over every subsystem that shows texts; wording as the program has it.
    const std::vector<Case> cases = {
        {0, "Tessavo 2012"},
        {12, "ATTENTION"},
        {25, "The file is corrupted"},
        {42, "This program requires an Internet access. Would you like to connect now?"},
        {74, "Loading tiles database..."},
        {96, "Database unavailable"},
        {112, "pcs"},
        {153, "New wall"},
        {230, "Project Name"},
        {232, "Do you want to exit without saving the changes?"},
        {233, "ATTENTION"},
        {252, "Click on the object to select it for moving, or double click to select a part of the "
              "object to change the colour."},
        {251, "Tessavo 2012"},
        {312, "START DESIGNING"},
        {327, "[ESC] - Quit personal view, [W, A, S, D + mouse] - Steering during virtual walk"},
        {340, "No Internet connection!"},
        {341, "The program has detected a problem with your Internet connection!"},
        {344, "Order"},
        {348, "Top view"},
        {349, "The walls of this room would cross each other. Change length %1."},
        {350, "%1 or %2"},
        {351, "The bottom and middle stripes together are higher than the wall (%1 mm): lower one of them."},
        {352, "Double-click to see the detailed information..."},
        {360, "The view could not be printed: the printer did not start."},
        {361, "No program to show PDF files was found. The file has been saved as %1."},
        {363, "A project holds at most %1 elements. Delete elements before adding more."},
        {455, "HTTP->ResponseCode: %1"},
        {463, "The product \"%1\" was made, but its relation was not recorded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(_TLUM.GetText(c.number), QString::fromUtf8(c.english));
    }
}

TEST(ProgramTexts, MultiLineTextsKeepTheirLineBreaks) {
    EXPECT_EQ(_TLUM.GetText(250),
              "Are you sure you want to close the program for 3D designing?\r\n");
    EXPECT_EQ(_TLUM.GetText(270),
              "Selected category contains more than 200 items.\r\n\r\n Please select one "
              "subcategory from the list above or display first 200 items.");
    EXPECT_EQ(_TLUM.GetText(272),
              "Your graphic card does not meet the requirements of the visualization module!\r\n"
              " Please install graphic card drivers.");
    EXPECT_EQ(_TLUM.GetText(278), "\r\nHardware:");
    EXPECT_EQ(_TLUM.GetText(338).count(QStringLiteral("\r\n")), 2);
}

TEST(ProgramTexts, FallbacksOfTheShippedSection) {
    EXPECT_EQ(_TLUM.GetText(345), kNone);  // empty in the English section
    EXPECT_EQ(_TLUM.GetText(479), kNone);
    EXPECT_EQ(_TLUM.GetText(382), " ");    // a gap below a later number is padded
    EXPECT_EQ(_TLUM.GetText(-1), kNone);
    EXPECT_EQ(_TLUM.GetText(3), " ");      // nothing uses it
    // Used numbers whose wording is the program's own all have some text.
    for (int n : {16, 58, 111, 134, 135, 262, 305}) {
        SCOPED_TRACE(n);
        EXPECT_NE(_TLUM.GetText(n).trimmed(), QString());
        EXPECT_NE(_TLUM.GetText(n), kNone);
    }
}

TEST(ProgramTexts, OtherLanguagesHoldTheirSampleText) {
    TXMLTlumaczenie t{TXMLTlumaczenie::Empty{}};
    for (int lang : {0, 2, 9, 20}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(t.LoadLanguage(lang));
        EXPECT_EQ(t.Count(), 1);
        EXPECT_EQ(t.GetText(0), "Tessavo 2012");
    }
    // [lang8] also holds an empty line: an empty text at index 1.
    ASSERT_TRUE(t.LoadLanguage(8));
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.GetText(1), kNone);
    // There is no [lang21].
    ASSERT_TRUE(t.LoadLanguage(21));
    EXPECT_EQ(t.Count(), 0);
    ASSERT_TRUE(t.LoadLanguage(kLanguageInUse));
    EXPECT_EQ(t.GetText(153), "New wall");
}

TEST(ProgramTexts, ResourceFormat) {
    const char* src = std::getenv("TESSAVO_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string onDisk =
        tessavo::test::readFile(std::filesystem::path(src) / "resources/texts/translations.txt");

    auto stream = TExeWithResourceWriter().GetResourceStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->pos(), 0);
    const QByteArray bytes = stream->data();
    // The compiled-in copy is the file in the source tree.
    EXPECT_EQ(std::string(bytes.constData(), bytes.size()), onDisk);

    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    ASSERT_EQ(bytes.size() % 2, 0);
    const QString text(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Every line ends with CR LF: no lone CR or LF anywhere.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << "lone CR at " << i;
        } else if (text[i] == u'\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == u'\r') << "lone LF at " << i;
        }
    }
    for (int lang = 0; lang <= 20; ++lang) {
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n[lang%1]\r\n").arg(lang)) ||
                    text.startsWith(QStringLiteral("[lang%1]\r\n").arg(lang)))
            << "section " << lang;
    }
}

}  // namespace
