// The room start window driven through its widgets: the first room, choosing
// a shape, typing lengths (also with real keys, deleting to type anew),
// refusing crossing walls, the colour-scheme carousel (read back from its
// frame buffer) and the ways the window closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <optional>

#include "platform/ui/DialogSeam.h"
#include "platform/ui/ImageListBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Style.h"
#include "platform/ui/ValueControls.h"
#include "tools/WallsEditorDocument.h"
#include "tools/forms/LengthSpinBox.h"
#include "tools/forms/OpenGLPanel.h"
#include "tools/forms/WallsEditor.h"
#include "tests/support/x_input.h"
#include "walls/Walls.h"

#include <X11/keysym.h>

using namespace tessavo::tools;

namespace {

// The program shares GL contexts between its widgets; so does this test.
const bool kShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// A room corner in a scheme's wall and floor colours.
QImage SchemePicture(QColor wall, QColor floor)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(wall.lighter(115));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(40, 20), QPoint(40, 85), QPoint(0, 120)}));
    p.drawPolygon(QPolygon({QPoint(160, 0), QPoint(120, 20), QPoint(120, 85), QPoint(160, 120)}));
    p.setBrush(floor);
    p.drawPolygon(QPolygon({QPoint(0, 120), QPoint(40, 85), QPoint(120, 85), QPoint(160, 120)}));
    return img;
}

class RecordingDocument : public TWallsEditorDocument {
public:
    struct Scheme {
        QString name;
        QImage preview;
    };
    std::vector<Scheme> schemes;
    std::vector<std::string> calls;

    int ColorSchemeCount() const override { return static_cast<int>(schemes.size()); }
    QString ColorSchemeName(int i) const override { return schemes.at(static_cast<std::size_t>(i)).name; }
    QImage ColorSchemePreview(int i) const override { return schemes.at(static_cast<std::size_t>(i)).preview; }
    void ApplyColorScheme(int index) override { calls.push_back("ApplyColorScheme " + std::to_string(index)); }
    void SetBandsOnAllWalls(int bottom, int decor, const float a[3]) override
    {
        calls.push_back("SetBandsOnAllWalls " + std::to_string(bottom) + " " + std::to_string(decor) + " " +
                        std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]));
    }
    void SetDefaultBandHeights(int bottom, int decor) override
    {
        calls.push_back("SetDefaultBandHeights " + std::to_string(bottom) + " " + std::to_string(decor));
    }
};

class WallsEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessavo::ui::ApplyApplicationStyle(*qApp);
        editor = new TWallsEditor1(nullptr);
        editor->Walls = &walls;
        editor->Document = &document;
        editor->Image17->setVisible(true);
        editor->Image24->setVisible(true);
        editor->OnFinished = [this](TWallsEditorResult r) { result = r; };
        editor->OnFirstActivation = [this] { ++firstActivations; };
    }
    void TearDown() override { delete editor; }

    void Open()
    {
        editor->Run();
        ASSERT_TRUE(QTest::qWaitFor([this] { return editor->FirstActivationDone(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        QTest::qWait(50);
    }
    void ClickShape(int shape)
    {
        QListWidget* strip = editor->HorzImageListBox2;
        const QRect r = strip->visualItemRect(strip->item(shape));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Types into a length box as a person would: select all, then the keys.
    void Type(int box, const QString& keys)
    {
        QLineEdit* edit = editor->LengthBoxes[static_cast<std::size_t>(box)]->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    QString Box(int k) const { return editor->LengthBoxes[static_cast<std::size_t>(k)]->text(); }
    bool BoxShown(int k) const { return editor->LengthBoxes[static_cast<std::size_t>(k)]->isVisible(); }
    double WallLength(int k) const { return walls.GetSegment(static_cast<unsigned>(k))->GetLength(); }
    bool Finished() { return QTest::qWaitFor([this] { return result.has_value(); }, 3000); }
    void Screenshot(const char* name)
    {
        if (const char* dir = std::getenv("TESSAVO_SCREENSHOT_DIR")) {
            QTest::qWait(250);
            editor->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
        }
    }

    TWalls walls;
    RecordingDocument document;
    TWallsEditor1* editor = nullptr;
    std::optional<TWallsEditorResult> result;
    int firstActivations = 0;
};

}  // namespace

TEST_F(WallsEditorTest, OpensOnARectangle)
{
    Open();
    Screenshot("step1-first-room");
    EXPECT_EQ(firstActivations, 1);
    const std::vector<QString> defaults{"450", "450", "450", "200", "200"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(BoxShown(k)) << k;
        EXPECT_EQ(Box(k), defaults[static_cast<std::size_t>(k)]) << k;
    }
    EXPECT_TRUE(editor->HorzImageListBox2->selectedItems().isEmpty());
    ASSERT_EQ(walls.SegmentCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(WallLength(k), 4500.0);
    EXPECT_EQ(editor->GetWallLetters(), "A  B");
    EXPECT_EQ(editor->SpinBox6->value(), 260);
    EXPECT_EQ(editor->SpinBox6->minimum(), 200);
    EXPECT_EQ(editor->SpinBox6->maximum(), 320);
    // The preview shows the room: grey walls on white.
    const QImage preview = editor->Image5->pixmap().toImage();
    int grey = 0;
    for (int y = 0; y < preview.height(); y += 2)
        for (int x = 0; x < preview.width(); x += 2)
            grey += preview.pixelColor(x, y) == QColor(192, 192, 192);
    EXPECT_GT(grey, 100);
    // No colour schemes: the carousel holds the card for none, at 0.
    EXPECT_EQ(editor->Carousel->PictureCount(), 1);
    EXPECT_FLOAT_EQ(editor->Carousel->GetPosition(), 0.0f);
    // The window fits the screen.
    EXPECT_LE(editor->minimumSizeHint().height(), 768);
    EXPECT_LE(editor->minimumSizeHint().width(), 1366);
}

TEST_F(WallsEditorTest, ChoosingAShapeSetsItsBoxes)
{
    Open();
    const auto* strip = editor->HorzImageListBox2;
    const QImage normal6 = strip->pictureAt(6);
    ClickShape(6);
    EXPECT_EQ(editor->GetCurrentShape(), 6);
    EXPECT_TRUE(BoxShown(0));
    EXPECT_TRUE(BoxShown(1));
    EXPECT_FALSE(BoxShown(2));
    EXPECT_FALSE(BoxShown(3));
    EXPECT_FALSE(BoxShown(4));
    EXPECT_EQ(Box(0), "700");
    EXPECT_EQ(Box(1), "500");
    ASSERT_EQ(walls.SegmentCount(), 3);
    EXPECT_DOUBLE_EQ(WallLength(0), 5000.0);   // along x = A
    EXPECT_DOUBLE_EQ(WallLength(1), 7000.0);   // along y = B
    EXPECT_EQ(editor->GetWallLetters(), "BA ");
    // The chosen shape is drawn highlighted, and no longer once another is.
    EXPECT_NE(strip->pictureAt(6), normal6);
    ClickShape(7);
    EXPECT_EQ(strip->pictureAt(6), normal6);
    EXPECT_NE(strip->pictureAt(7), strip->pictureAt(6));
    EXPECT_EQ(walls.SegmentCount(), 8);
    EXPECT_EQ(Box(2), "80");
    EXPECT_EQ(Box(4), "100");
    Type(0, "620");
    Screenshot("step2-bay-room");
}

TEST_F(WallsEditorTest, TypedLengthsKeepTheirDigits)
{
    Open();
    struct Case {
        QString keys;
        QString shown;
        double wallA;
    };
    const std::vector<Case> cases = {
        {"4a5", "45", 450},
        {"20000", "10000", 100000},  // longer than the boxes' 100 m
        {"3-,5", "35", 350},
    };
    for (const Case& c : cases) {
        Type(0, c.keys);
        EXPECT_EQ(Box(0), c.shown) << c.keys.toStdString();
        ASSERT_EQ(walls.SegmentCount(), 4);
        EXPECT_DOUBLE_EQ(WallLength(0), c.wallA) << c.keys.toStdString();
    }
    // The spin arrows step by 10 cm.
    Type(1, "300");
    QLineEdit* edit = editor->LengthBoxes[1]->Edit();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(Box(1), "310");
    EXPECT_DOUBLE_EQ(WallLength(1), 3100.0);
    // The height box does not change the walls.
    editor->SpinBox6->setFocus();
    QTest::keyClick(editor->SpinBox6, Qt::Key_Up);
    EXPECT_EQ(editor->SpinBox6->value(), 270);
    EXPECT_FLOAT_EQ(walls.GetSegment(0)->Height, 2600.0f);
}

TEST_F(WallsEditorTest, StartRefusesCrossingWalls)
{
    tessavo::ui::ScriptedDialogs dialogs;
    Open();
    ClickShape(2);   // L-shaped
    Type(2, "500");  // C beyond B
    Type(3, "500");  // D beyond A
    EXPECT_TRUE(editor->CrossingNote->isVisible());
    Screenshot("step2-crossing-walls");
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const QString text = dialogs.messages()[0].text;
    EXPECT_TRUE(text.contains("cross")) << text.toStdString();
    EXPECT_TRUE(text.contains("C")) << text.toStdString();
    EXPECT_TRUE(text.contains("D")) << text.toStdString();
    QTest::qWait(50);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(editor->Cancelled);

    Type(3, "250");
    EXPECT_FALSE(editor->CrossingNote->isVisible());
    QTest::mouseClick(editor->Image18, Qt::LeftButton);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(*result, TWallsEditorResult::Start);
    EXPECT_FALSE(editor->Cancelled);
    EXPECT_FALSE(editor->OpenProjectRequested);
    EXPECT_EQ(walls.SegmentCount(), 6);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(WallsEditorTest, ColourSchemeCarousel)
{
    document.schemes = {{"Sand", SchemePicture(QColor(222, 196, 150), QColor(140, 100, 70))},
                        {"Sea", SchemePicture(QColor(120, 170, 200), QColor(230, 230, 225))},
                        {"Sage", SchemePicture(QColor(150, 180, 140), QColor(90, 80, 70))}};
    Open();
    OpenGLPanel* carousel = editor->Carousel;
    EXPECT_EQ(carousel->PictureCount(), 4);
    EXPECT_FLOAT_EQ(carousel->GetPosition(), 1.0f);   // opens on scheme 0
    Screenshot("step3-colour-schemes");

    // What the carousel shows: scheme 0 in front, opaque, in the middle.
    carousel->repaint();
    const QImage frame = carousel->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    // (The middle of each picture is its back wall, drawn lighter than the sides.)
    const QColor front = frame.pixelColor(frame.width() / 2, static_cast<int>(frame.height() * 0.375));
    const QColor sand = QColor(222, 196, 150).lighter(115);
    EXPECT_NEAR(front.red(), sand.red(), 12);
    EXPECT_NEAR(front.green(), sand.green(), 12);
    EXPECT_NEAR(front.blue(), sand.blue(), 12);
    // Scheme 1 stands to the right, translucent over the dark panel.
    const QColor right = frame.pixelColor(static_cast<int>(frame.width() * 0.71), static_cast<int>(frame.height() * 0.375));
    const QColor sea = QColor(120, 170, 200).lighter(115);
    const QColor ink = tessavo::ui::kInk;
    EXPECT_NEAR(right.blue(), 0.6 * sea.blue() + 0.4 * ink.blue(), 12);

    editor->ApplyChosenColorScheme(&document);
    EXPECT_EQ(editor->ChosenColorScheme, 0);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"ApplyColorScheme 0"}));

    // Dragging 40 px to the right brings the card for no scheme to the front.
    const QPoint from(carousel->width() / 2, carousel->height() / 3);
    QTest::mousePress(carousel, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)), carousel->mapToGlobal(QPointF(from + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(carousel, &move);
    QTest::mouseRelease(carousel, Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_FLOAT_EQ(carousel->GetPosition(), 0.0f);
    document.calls.clear();
    editor->ApplyChosenColorScheme(&document);
    EXPECT_EQ(editor->ChosenColorScheme, -1);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"SetBandsOnAllWalls 1 1 0.000000 0.000000 0.000000",
                                                        "SetDefaultBandHeights 1 1", "ApplyColorScheme -1"}));

    // The arrows step one picture, and stop at both ends.
    QTest::mouseClick(editor->Image26, Qt::LeftButton);
    EXPECT_FLOAT_EQ(carousel->GetPosition(), 0.0f);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(editor->Image27, Qt::LeftButton);
    EXPECT_FLOAT_EQ(carousel->GetPosition(), 3.0f);
    document.calls.clear();
    editor->ApplyChosenColorScheme(&document);
    EXPECT_EQ(document.calls, (std::vector<std::string>{"ApplyColorScheme 2"}));
}

TEST_F(WallsEditorTest, WaysOut)
{
    struct Case {
        std::function<void(TWallsEditor1*)> act;
        TWallsEditorResult result;
        bool cancelled, load;
    };
    const std::vector<Case> cases = {
        {[](TWallsEditor1* e) { QTest::mouseClick(e->SearchProject, Qt::LeftButton); }, TWallsEditorResult::Load, false, true},
        {[](TWallsEditor1* e) { QTest::mouseClick(e->Image24, Qt::LeftButton); }, TWallsEditorResult::Quit, true, false},
        {[](TWallsEditor1* e) { e->close(); }, TWallsEditorResult::Cancelled, true, false},
    };
    for (const Case& c : cases) {
        TearDown();
        walls.Clear();
        result.reset();
        SetUp();
        Open();
        c.act(editor);
        ASSERT_TRUE(Finished());
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(editor->Cancelled, c.cancelled);
        EXPECT_EQ(editor->OpenProjectRequested, c.load);
        EXPECT_FALSE(editor->isVisible());
        // The walls of the current shape stay built.
        EXPECT_EQ(walls.SegmentCount(), 4);
    }
}

// A length box as a person edits it, with real keys: deleted to be typed
// anew, left empty, or given a number too short or too long for a wall, in
// the boxes of several shapes. While the person types, the box is not
// rewritten under the cursor; once they leave it (Tab or START) it shows
// the length used, and START builds the room it shows.
TEST_F(WallsEditorTest, EditedLengthBoxesBuildTheRoomTheyShow)
{
    ASSERT_TRUE(XInput::Available());
    struct Case {
        const char* what;
        int shape;
        int box;               // 0 to 4: A to E
        QString keys;          // typed after the box's text is deleted with BackSpace
        QString whileTyping;   // the box's text before the person leaves it
        std::int32_t typingMm; // the box's length in the room meanwhile
        bool tabAway;          // leaves the box with Tab before START
        QString shown;         // the box's text once left
        std::int32_t builtMm;  // the length START builds
    };
    const std::vector<Case> cases = {
        {"B emptied", 0, 1, "", "", 4500, false, "450", 4500},
        {"B emptied, Tab", 0, 1, "", "", 4500, true, "450", 4500},
        {"B typed anew", 0, 1, "300", "300", 3000, false, "300", 3000},
        {"B 0", 0, 1, "0", "0", 4500, true, "10", 100},
        {"B 5", 0, 1, "5", "5", 4500, false, "10", 100},
        {"A 4a5", 0, 0, "4a5", "45", 450, false, "45", 450},
        {"A over the top", 0, 0, "20000", "10000", 100000, false, "10000", 100000},
        {"C of the cut corner emptied", 1, 2, "", "", 1500, false, "150", 1500},
        {"D of the recess typed anew", 3, 3, "25", "25", 250, false, "25", 250},
        {"E of the bay 5", 7, 4, "5", "5", 1000, true, "10", 100},
    };
    // The walls' lengths against those of the shape built from `lengths`.
    auto expectRoom = [this](int shape, RoomLengths lengths, const char* when) {
        const std::vector<Point3> p = RoomShapePoints(shape, ClampRoomLengths(shape, lengths));
        ASSERT_EQ(walls.SegmentCount(), static_cast<int>(p.size())) << when;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const Point3& a = p[k];
            const Point3& b = p[(k + 1) % p.size()];
            EXPECT_NEAR(WallLength(static_cast<int>(k)), std::hypot(b.x - a.x, b.y - a.y), 1e-6)
                << when << ", wall " << k;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        walls.Clear();
        result.reset();
        SetUp();
        Open();
        if (c.shape != 0) {
            QListWidget* strip = editor->HorzImageListBox2;
            const QPoint item = Global(strip->viewport(), strip->visualItemRect(strip->item(c.shape)).center());
            ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(item); }));
            ASSERT_EQ(editor->GetCurrentShape(), c.shape);
        }
        RoomLengths lengths{};
        for (int k = 0; k < kRoomLengthCount; ++k)
            lengths[k] = Box(k).toInt() * 10;
        QLineEdit* edit = editor->LengthBoxes[static_cast<std::size_t>(c.box)]->Edit();
        const int deletes = static_cast<int>(edit->text().size());
        const QPoint field = Global(edit, edit->rect().center());
        ASSERT_TRUE(XInput::Run([&](XInput& x) {
            x.Click(field);
            x.Key(XK_End);
            for (int i = 0; i < deletes; ++i)
                x.Key(XK_BackSpace);
            x.Type(c.keys);
        }));
        EXPECT_EQ(Box(c.box), c.whileTyping);
        lengths[c.box] = c.typingMm;
        expectRoom(c.shape, lengths, "while typing");

        if (c.tabAway) {
            ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Key(XK_Tab); }));
            EXPECT_EQ(Box(c.box), c.shown) << "after Tab";
        }
        const QPoint start = Global(editor->Image18, editor->Image18->rect().center());
        ASSERT_TRUE(XInput::Run([&](XInput& x) { x.Click(start); }));
        ASSERT_TRUE(Finished());
        EXPECT_EQ(*result, TWallsEditorResult::Start);
        EXPECT_EQ(Box(c.box), c.shown);
        lengths[c.box] = c.builtMm;
        expectRoom(c.shape, lengths, "after START");
    }
}

// The height box emptied to be typed anew, or left with a number out of its
// range: the walls get the height it shows once it is left.
TEST_F(WallsEditorTest, TheHeightBoxShowsTheHeightUsed)
{
    ASSERT_TRUE(XInput::Available());
    struct Case {
        QString keys;    // typed after the box's text is deleted with BackSpace
        double height;   // cm, as shown once the box is left
    };
    for (const Case& c : std::vector<Case>{{"", 260}, {"25", 260}, {"300", 300}, {"990", 260}}) {
        SCOPED_TRACE(c.keys.toStdString());
        TearDown();
        result.reset();
        SetUp();
        Open();
        QLineEdit* edit = editor->SpinBox6->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        const QPoint field = Global(edit, edit->rect().center());
        const QPoint start = Global(editor->Image18, editor->Image18->rect().center());
        ASSERT_TRUE(XInput::Run([&](XInput& x) {
            x.Click(field);
            x.Key(XK_End);
            for (int i = 0; i < 3; ++i)
                x.Key(XK_BackSpace);
            x.Type(c.keys);
            x.Click(start);
        }));
        ASSERT_TRUE(Finished());
        EXPECT_EQ(*result, TWallsEditorResult::Start);
        EXPECT_EQ(editor->SpinBox6->value(), c.height);
        EXPECT_EQ(edit->text().toDouble(), c.height);
    }
}
