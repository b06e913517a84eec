// The rules behind the view commands, the switches and the edition's links,
// without a renderer: the popup's side views, the turn's key cameras and end
// camera, the reflection factor's steps and bounds, the information box's
// text, which addresses may be opened and when a link shows, the question
// before leaving for the home page, and storing the proxy (a failure said).
#include "app/commands/Edition.h"
#include "app/commands/Switches.h"
#include "app/commands/Views.h"

#include "document/ProjectFile.h"
#include "platform/ui/DialogSeam.h"
#include "resources/Tlumaczenie.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

namespace fs = std::filesystem;
using tessavo::app::DisplaySwitches;
using tessavo::app::EditionLinks;
using tessavo::app::EditionSettings;
using tessavo::app::ViewCommands;
using tessavo::test::TempDir;
using tessavo::ui::MessageAnswer;
using tessavo::ui::ScriptedDialogs;

// The side comes from the kind asked and the last side. A left turn counts up and wraps from 4 to
// 1, a right turn counts down and wraps from 1 to 4.
TEST(ViewRules, ThePopupsTurnsGoRoundTheFourSides) {
    struct Case {
        int kind, last, side;
    };
    // A last side of 0 or 5 is not one of the four, so a turn from there starts at an end: left
    // gives 1, right gives 4. A plain kind such as 3 is its own side, whatever came before.
    const Case cases[] = {
        {ViewCommands::kRotateLeft, 0, 1},  {ViewCommands::kRotateRight, 0, 4}, {ViewCommands::kRotateLeft, 3, 4},
        {ViewCommands::kRotateLeft, 4, 1},  {ViewCommands::kRotateRight, 1, 4}, {ViewCommands::kRotateRight, 3, 2},
        {ViewCommands::kRotateLeft, 5, 1},  {ViewCommands::kRotateRight, 5, 4}, {1, 2, 1},
        {3, 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(ViewCommands::RequestedSideView(c.kind, c.last), c.side) << c.kind << c.last;
}

// A turn is cut into 30 equal steps, so with the start it has 31 keys. 210 degrees with a zoom of
// 30 is 7 degrees and 1 zoom unit a step; key 15 stands at 105 degrees with a zoom of 15.
TEST(ViewRules, ATurnsKeysAndItsEnd) {
    Kamera start;
    const Punkt target = start.GetTarget();
    const std::vector<Kamera> keys = ViewCommands::TurnKeyCameras(start, 210.0f, 30.0f);
    ASSERT_EQ(keys.size(), 31u);
    EXPECT_LT(Length(keys[0].eye - start.eye), 1e-9);
    // Key i: turned by 7 i degrees about the target, zoomed by i.
    for (int i : {1, 15, 30}) {
        // Built from the start camera for each index and not from the key before, so an error that
        // adds up over the keys would show at key 30. The turn comes first, then the zoom.
        Kamera expected = start;
        expected.RotateAroundTarget(7.0f * static_cast<float>(i));
        expected.Zoom(static_cast<float>(i), false);
        EXPECT_LT(Length(keys[static_cast<std::size_t>(i)].eye - expected.eye), 1e-6) << i;
        // Turning about the target and zooming both leave the target where it was; a drift here
        // would make the room slide sideways during the turn.
        EXPECT_LT(Length(keys[static_cast<std::size_t>(i)].GetTarget() - target), 1e-9) << i;
    }
    // The zoom value is not touched by the keys (the bar follows once).
    EXPECT_EQ(keys.back().zoomValue, start.zoomValue);

    // The end camera keeps where the last key stands, its eye and distance, but takes the field of
    // view and zoom value of a new Kamera. The 60 and 9 put in here must therefore be gone from
    // the result.
    Kamera last = keys.back();
    last.fieldOfView = 60.0;
    last.zoomValue = 9.0f;
    const Kamera end = ViewCommands::TurnEndCamera(last);
    EXPECT_LT(Length(end.eye - last.eye), 1e-12);
    EXPECT_EQ(end.distance, last.distance);
    EXPECT_EQ(end.fieldOfView, Kamera().fieldOfView);
    EXPECT_EQ(end.zoomValue, Kamera().zoomValue);
    // The label cuts the fraction off and does not round: 89.9 reads 89, not 90.
    EXPECT_EQ(ViewCommands::FieldOfViewText(89.9f), QStringLiteral("89°"));
}

// One press moves the factor by 0.02. From 0.99 a step up would give 1.01, so the result is held
// at the maximum; from 0.85 a step down ends on the minimum. The bounds are compared exactly
// because the constants themselves come back, the plain steps with a float tolerance.
TEST(SwitchRules, TheReflectionFactorStepsWithinItsBounds) {
    EXPECT_FLOAT_EQ(DisplaySwitches::StepReflectionFactor(0.89f, false), 0.87f);
    EXPECT_FLOAT_EQ(DisplaySwitches::StepReflectionFactor(0.89f, true), 0.91f);
    EXPECT_EQ(DisplaySwitches::StepReflectionFactor(0.85f, false), kMinReflectionFactor);
    EXPECT_EQ(DisplaySwitches::StepReflectionFactor(0.99f, true), kMaxReflectionFactor);
    // Any number of presses either way stays within the bounds and reaches them.
    float f = kDefaultReflectionFactor;
    // Twenty presses cover 0.4, more than the whole range. The second loop goes on from the
    // maximum that this one leaves in f, so it crosses the range from end to end.
    for (int i = 0; i < 20; ++i) {
        f = DisplaySwitches::StepReflectionFactor(f, true);
        EXPECT_LE(f, kMaxReflectionFactor);
    }
    EXPECT_EQ(f, kMaxReflectionFactor);
    for (int i = 0; i < 20; ++i) {
        f = DisplaySwitches::StepReflectionFactor(f, false);
        EXPECT_GE(f, kMinReflectionFactor);
    }
    EXPECT_EQ(f, kMinReflectionFactor);
}

TEST(SwitchRules, TheInformationBoxText) {
    const QString text = DisplaySwitches::RenderInfoText(QStringLiteral("V"), QStringLiteral("R"), QStringLiteral("4.5"));
    // Each value follows its own label, texts 277, 278 and 279 in that order, and a blank line
    // closes the block. What comes after it is left open by startsWith.
    EXPECT_TRUE(text.startsWith(_TLUM.GetText(277) + QStringLiteral("V") + _TLUM.GetText(278) + QStringLiteral("R") +
                                _TLUM.GetText(279) + QStringLiteral("4.5\r\n\r\n")));
}

TEST(EditionRules, OnlyWebAndLocalAddressesOpen) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com/help_mini_en.pdf", true},
        {"http://example.com", true},
        {"file:///usr/share/doc/tessavo/help.pdf", true},
        {"", false},
        {"   ", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"http://", false},
        {"ftp://example.com/x", false},
        {"smb://server/share", false},
    };
    // A refused address comes back as an invalid QUrl, so callers must test isValid before opening
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(tessavo::app::OpenableAddress(QString::fromLatin1(c.address)).isValid(), c.openable) << c.address;
}

TEST(EditionRules, TheLinksAskBeforeLeavingAndAnEmptyAddressShowsNone) {
    EditionSettings settings;
    settings.homePage = QStringLiteral("https://firm.example/");
    settings.portalName = QStringLiteral("portal.example");
    settings.helpDocument = QStringLiteral("https://firm.example/help_mini_en.pdf");
    EditionLinks links(settings);
    std::vector<QUrl> opened;
    // The opener is replaced by one that notes the address, so no browser starts. The list and the
    // minimise count run on through the whole test, which is why the later checks expect totals.
    links.SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    int minimised = 0;
    auto minimise = [&] { ++minimised; };

    // No: nothing happens.
    {
        ScriptedDialogs dialogs;
        dialogs.answerNext(MessageAnswer::No);
        EXPECT_FALSE(links.onLogoClick(minimise));
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, EditionLinks::LeaveQuestion(QStringLiteral("portal.example")));
        EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("portal portal.example?")));
        EXPECT_EQ(minimised, 0);
        EXPECT_TRUE(opened.empty());
    }
    // Yes: minimised, then the home page (not the portal) opens; the about
    // window's link names the page itself.
    {
        ScriptedDialogs dialogs;
        // Two answers for two questions, used up in order: the first for the logo, the second for
        // the about window's link.
        dialogs.answerNext(MessageAnswer::Yes);
        dialogs.answerNext(MessageAnswer::Yes);
        EXPECT_TRUE(links.onLogoClick(minimise));
        EXPECT_TRUE(links.Text5Click(minimise));
        EXPECT_TRUE(dialogs.messages()[1].text.contains(QStringLiteral("https://firm.example/")));
    }
    EXPECT_EQ(minimised, 2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://firm.example/")));
    // Help opens without a question.
    {
        ScriptedDialogs dialogs;
        EXPECT_TRUE(links.Image28Click());
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_EQ(opened.back().fileName(), QStringLiteral("help_mini_en.pdf"));
    }

    // Default settings hold empty addresses. Both links must then return false before asking
    // anything, and the opener must not be reached.
    EditionLinks none{EditionSettings{}};
    none.SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(none.HasHomePage());
    EXPECT_FALSE(none.HasHelpDocument());
    ScriptedDialogs dialogs;
    EXPECT_FALSE(none.onLogoClick(minimise));
    EXPECT_FALSE(none.Image28Click());
    EXPECT_TRUE(dialogs.messages().empty());
    // Still the two home page visits and the one help document from above.
    EXPECT_EQ(opened.size(), 3u);
}

// A key that is absent (the portal's name), a key with nothing after the equals sign and a file
// that does not exist all read as empty text, without an error.
TEST(EditionRules, TheSettingsFile) {
    TempDir dir;
    tessavo::test::writeFile(dir / "settings.ini", "[Edition]\nHomePage=https://firm.example/\nHelpDocument=\n");
    const EditionSettings s = tessavo::app::ReadEditionSettings(dir / "settings.ini");
    EXPECT_EQ(s.homePage, QStringLiteral("https://firm.example/"));
    EXPECT_TRUE(s.portalName.isEmpty());
    EXPECT_TRUE(s.helpDocument.isEmpty());
    EXPECT_TRUE(tessavo::app::ReadEditionSettings(dir / "missing.ini").homePage.isEmpty());
}

TEST(EditionRules, TheProxyIsStoredAndAFailureIsSaid) {
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    {
        ScriptedDialogs dialogs;
        // An empty port is stored as 0. The second call replaces that line in the same file with
        // 3128.
        EXPECT_TRUE(tessavo::app::StoreProxySettings(file, QStringLiteral("proxy.example"), QString()));
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_NE(tessavo::test::readFile(file).find("port=0"), std::string::npos);
        EXPECT_TRUE(tessavo::app::StoreProxySettings(file, QStringLiteral("proxy.example"), QStringLiteral("3128")));
        EXPECT_NE(tessavo::test::readFile(file).find("port=3128"), std::string::npos);
    }
    // A settings file that cannot be written (a folder in its place), and a
    // server name no settings line can hold.
    fs::create_directories(dir / "blocked.ini");
    // The first pair fails by its target, the second by its server name, with a target that was
    // written without trouble a moment ago. Both must return false and show text 19 with the
    // file's name in it.
    for (auto [target, server] : {std::pair{dir / "blocked.ini", QStringLiteral("proxy.example")},
                                  std::pair{file, QStringLiteral("proxy\nexample")}}) {
        ScriptedDialogs dialogs;
        EXPECT_FALSE(tessavo::app::StoreProxySettings(target, server, QStringLiteral("80")));
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].textNumber, 19);
        EXPECT_TRUE(dialogs.messages()[0].text.contains(QFile::decodeName(target.filename().c_str())));
    }
    // The refused call asked for port 80; the file still holds the 3128 stored before it.
    EXPECT_NE(tessavo::test::readFile(file).find("port=3128"), std::string::npos);
}

}  // namespace
