// The main window's tools panel on a real document, with a recording main
// window: its buttons take the tools and show their dialogs over the view's
// frame, the dialogs speak to the panel's tools, the key table's commands
// that are the window's reach the window (only while a room is edited), the
// close query asks the window, and nothing is left to call once the tools
// are released.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainFormToolsPanel.h"
#include "document/ObjectsManager.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "tools/forms/DialogDzieleniaScian.h"
#include "tools/forms/DialogRysowaniaSciany.h"
#include "tests/app/recording_window_commands.h"
#include "tests/document/document_access.h"

using tessavo::app::ToolsPanel;
using tessavo::app::ViewKeyInput;

namespace {

class RecordingWindow : public RecordingWindowCommands<tessavo::app::ToolsPanelWindow> {
public:
    bool editing = true;
    QWidget* frame = nullptr;
    QWidget* parent = nullptr;

    ::ViewPanel* View() const override { return nullptr; }
    QWidget* ViewFrame() const override { return frame; }
    QWidget* DialogParent() const override { return parent; }
    bool EditingActive() const override { return editing; }
    void RepaintView() override { calls.push_back("repaint view"); }
};

ViewKeyInput Key(int virtualKey, bool ctrl = false)
{
    ViewKeyInput k;
    k.virtualKey = virtualKey;
    k.modifiers.ctrl = ctrl;
    return k;
}

class ToolsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window: the band the buttons go into, the view's frame below it.
        top.setGeometry(40, 30, 640, 480);
        band = new QWidget(&top);
        band->setGeometry(0, 0, 640, 40);
        frame = new QWidget(&top);
        frame->setGeometry(0, 40, 640, 440);
        window.frame = frame;
        window.parent = &top;
        panel = std::make_unique<ToolsPanel>(window);
        buttons = panel->BuildToolButtons(band);
        panel->MakeTools(document);
        panel->ApplyTexts();
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        window.Take();
    }
    void TearDown() override
    {
        panel->ReleaseTools();
        panel.reset();
    }

    QWidget top;
    QWidget* band = nullptr;
    QWidget* frame = nullptr;
    QWidget* buttons = nullptr;
    RecordingWindow window;
    TObjectsManager document;
    std::unique_ptr<ToolsPanel> panel;
};

TEST_F(ToolsPanelTest, EachButtonTakesItsToolWithItsHintButtonPictureAndDialogOverTheViewsCorner)
{
    ASSERT_EQ(buttons->parentWidget(), band);
    for (tessavo::ui::PictureButton* b : {panel->ZoomAreaButton(), panel->DrawWallsButton(), panel->DivideButton()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), buttons);
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    EXPECT_EQ(panel->ZoomAreaButton()->objectName(), "ZoomAreaTool");
    EXPECT_EQ(panel->DrawWallsButton()->objectName(), "Image13");
    EXPECT_EQ(panel->DivideButton()->objectName(), "Image14");

    struct Row {
        tessavo::ui::PictureButton* button;
        int tool;
        int hint;
        QWidget* dialog;  // null: the tool has none
    };
    QWidget* newWall = panel->NewWallDialog();
    QWidget* divide = panel->DivideDialog();
    ASSERT_NE(newWall, nullptr);
    ASSERT_NE(divide, nullptr);
    const Row rows[] = {
        {panel->ZoomAreaButton(), 1, 260, nullptr},
        {panel->DrawWallsButton(), 2, 254, newWall},
        {panel->DivideButton(), 3, 255, divide},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(panel->CurrentTool(), row.tool);
        const Calls calls = window.Take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "hint " + std::to_string(row.hint));
        for (QWidget* d : {newWall, divide}) EXPECT_EQ(d->isVisible(), d == row.dialog);
        if (row.dialog) {
            EXPECT_EQ(row.dialog->pos(), frame->mapToGlobal(QPoint(12, 12)));
            EXPECT_TRUE(row.button->isActive());
            EXPECT_FALSE(row.button->isHoverEnabled());
        }

        // Ending the tool puts everything back; the new walls change the floor.
        panel->EndEditorTool();
        EXPECT_EQ(panel->CurrentTool(), 0);
        EXPECT_FALSE(newWall->isVisible());
        EXPECT_FALSE(divide->isVisible());
        for (tessavo::ui::PictureButton* b : {panel->DrawWallsButton(), panel->DivideButton()}) {
            EXPECT_FALSE(b->isActive());
            EXPECT_TRUE(b->isHoverEnabled());
        }
        const Calls ended = window.Take();
        EXPECT_NE(std::find(ended.begin(), ended.end(), "hint -1"), ended.end());
    }
}

TEST_F(ToolsPanelTest, TheNewWallDialogSetsThePanelsDrawWallsToolAndItsButtonEndsIt)
{
    QTest::mouseClick(panel->DrawWallsButton(), Qt::LeftButton);
    tessavo::tools::TDialogRysowaniaScianyForm* dialog = panel->NewWallDialog();
    ASSERT_TRUE(dialog->isVisible());
    const std::string before = panel->Commands().GetActiveToolParameter(2, "WYSOKOSC");
    QTest::keyClick(dialog->SpinBox1, Qt::Key_Up);
    EXPECT_NE(panel->Commands().GetActiveToolParameter(2, "WYSOKOSC"), before);

    QTest::mouseClick(dialog->Image3, Qt::LeftButton);
    EXPECT_EQ(panel->CurrentTool(), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ToolsPanelTest, TheKeyTablesCommandsReachTheWindowOnlyWhileARoomIsEdited)
{
    struct Row {
        int key;
        bool ctrl;
        const char* command;
    };
    const Row rows[] = {
        {37, false, "rotate 15"}, {39, false, "rotate -15"}, {38, false, "up"},   {40, false, "down"},
        {46, false, "delete"},    {80, true, "print"},       {78, true, "new project"}, {112, false, "lights"},
    };
    for (const Row& row : rows) {
        panel->FormKeyDown(Key(row.key, row.ctrl));
        const Calls calls = window.Take();
        EXPECT_NE(std::find(calls.begin(), calls.end(), row.command), calls.end()) << row.key;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "repaint"), calls.end()) << row.key;
    }
    // Delete closes the element's pop-up when one shows.
    window.popupVisible = true;
    panel->FormKeyDown(Key(46));
    EXPECT_EQ(window.Take(), (Calls{"delete", "hide popup form", "repaint"}));

    // Esc ends a tool through the key table.
    QTest::mouseClick(panel->DivideButton(), Qt::LeftButton);
    window.Take();
    panel->FormKeyDown(Key(27));
    EXPECT_EQ(panel->CurrentTool(), 0);
    EXPECT_FALSE(panel->DivideDialog()->isVisible());

    // Before a room is edited no key does anything.
    window.editing = false;
    window.Take();
    for (const Row& row : rows) panel->FormKeyDown(Key(row.key, row.ctrl));
    QTest::mouseClick(panel->DrawWallsButton(), Qt::LeftButton);
    window.Take();
    panel->FormKeyDown(Key(27));
    EXPECT_EQ(panel->CurrentTool(), 2);
    EXPECT_TRUE(window.Take().empty());
}

TEST_F(ToolsPanelTest, ATextFieldWithTheFocusKeepsItsOwnKeys)
{
    auto* field = new QLineEdit(&top);
    field->setGeometry(10, 10, 120, 24);
    field->show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_TRUE(tessavo::app::TextFieldGetsKeys(&top));
    EXPECT_TRUE(tessavo::app::TextFieldGetsKeys(frame));  // any widget of the window
    EXPECT_TRUE(panel->TextFieldHasFocus());

    panel->FormKeyDown(Key(37));  // the cursor's key
    panel->FormKeyDown(Key(46));  // the field's Delete
    EXPECT_TRUE(window.Take().empty());
    panel->FormKeyDown(Key(80, true));  // not a field's key
    EXPECT_EQ(window.Take(), (Calls{"print", "repaint"}));

    // Another window active (an element's pop-up): what still reaches this
    // window (the pointer over it, no window manager) goes to the field,
    // while the key table's keys are the active window's.
    QWidget other;
    other.setGeometry(700, 30, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(top.isActiveWindow());
    EXPECT_TRUE(tessavo::app::TextFieldGetsKeys(&top));
    EXPECT_TRUE(tessavo::app::TextFieldGetsKeys(top.windowHandle()));
    EXPECT_FALSE(tessavo::app::TextFieldGetsKeys(&other));
    EXPECT_FALSE(panel->TextFieldHasFocus());
    other.hide();

    field->clearFocus();
    EXPECT_FALSE(tessavo::app::TextFieldGetsKeys(&top));
}

TEST_F(ToolsPanelTest, TheCloseQueryAsksTheWindowOnlyForAModifiedProject)
{
    EXPECT_TRUE(panel->FormCloseQuery());
    EXPECT_TRUE(window.Take().empty());
    TObjectsManagerTestAccess::MarkModified(document);
    for (const auto& [answer, closes] : {std::pair{0, true}, std::pair{1, false}, std::pair{3, false}}) {
        window.goodbyeAnswer = answer;
        EXPECT_EQ(panel->FormCloseQuery(), closes) << answer;
        EXPECT_EQ(window.Take(), (Calls{"stop thumbnails", "goodbye"}));
    }
}

TEST_F(ToolsPanelTest, OnceReleasedTheButtonsAndKeysReachNothing)
{
    QTest::mouseClick(panel->DrawWallsButton(), Qt::LeftButton);
    ASSERT_EQ(panel->CurrentTool(), 2);
    panel->ReleaseTools();
    EXPECT_EQ(panel->NewWallDialog(), nullptr);
    EXPECT_EQ(panel->DivideDialog(), nullptr);
    EXPECT_EQ(panel->CurrentTool(), 0);
    window.Take();
    for (tessavo::ui::PictureButton* b : {panel->ZoomAreaButton(), panel->DrawWallsButton(), panel->DivideButton()})
        QTest::mouseClick(b, Qt::LeftButton);
    panel->FormKeyDown(Key(27));
    panel->EndEditorTool();
    EXPECT_TRUE(panel->FormCloseQuery());
    EXPECT_EQ(panel->GetActiveToolOverlay(), nullptr);
    EXPECT_TRUE(window.Take().empty());
    // The walk camera and the drag overlay stay for the renderer that holds them.
    EXPECT_NE(panel->WalkCamera(), nullptr);
    EXPECT_NE(panel->DraggedElementOverlay(), nullptr);
}

}  // namespace
