// The new-wall and divide dialogs driven by widget events, speaking to real
// tools through a recording host: what a showing reads and sends, what a
// change sends, the button table of the divide dialog, Esc and the foot
// buttons.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tests/tools/plan_tool_fixture.h"
#include "tools/DrawWalls.h"
#include "tools/PartitionWalls.h"
#include "tools/forms/DialogDzieleniaScian.h"
#include "tools/forms/DialogRysowaniaSciany.h"

using namespace tessavo::tools;

namespace {

// The main window as the dialogs see it: tools 2 and 3 answer, every set is
// recorded; a scripted reply to "ZAZNACZENIE" may stand in for the tool's.
class DialogHost : public TToolHost {
public:
    DialogHost(NarzedzieDrawWalls& walls, NarzedziePartitionWalls& partition) : walls_(walls), partition_(partition) {}

    int tool = 2;
    int ended = 0;
    std::vector<std::pair<std::string, std::string>> sent;
    const char* scriptedSelection = nullptr;

    void HideElementPopups() override {}
    void EndEditorTool() override { ++ended; }
    void RefreshDivideWallsDialog() override {}
    int CurrentTool() const override { return tool; }
    std::string GetActiveToolParameter(int t, const std::string& name) override
    {
        if (t == 3 && scriptedSelection && name == "ZAZNACZENIE")
            return scriptedSelection;
        if (t == 2)
            return walls_.GetParameter(name);
        if (t == 3)
            return partition_.GetParameter(name);
        return {};
    }
    void SetActiveToolParameter(int t, const std::string& name, const std::string& value) override
    {
        sent.emplace_back(name, value);
        if (t == 2)
            walls_.SetParameter(name, value);
        else if (t == 3)
            partition_.SetParameter(name, value);
    }

private:
    NarzedzieDrawWalls& walls_;
    NarzedziePartitionWalls& partition_;
};

class ToolDialogs : public tooltest::PlanToolTest {
protected:
    void SetUp() override
    {
        PlanToolTest::SetUp();
        BuildRoom();
    }
    void AddFloorDivision(double y)
    {
        doc.Edits().AddWall(tooltest::P(500, y), tooltest::P(1500, y), true, 0.0, 1.0, 2, false);
    }
    static QString T(int n) { return _TLUM.GetText(n); }

    NarzedzieDrawWalls walls{&doc, nullptr};
    NarzedziePartitionWalls partition{&doc, nullptr};
    DialogHost dialogHost{walls, partition};
};

std::vector<bool> Enabled(const TDialogDzieleniaScianForm& d)
{
    std::vector<bool> out;
    for (const QToolButton* b : {d.SpeedButtonBegin, d.SpeedButtonBack, d.SpeedButtonDelete, d.SpeedButtonForward,
                                 d.SpeedButtonEnd}) {
        out.push_back(b->isEnabled());
        EXPECT_EQ(b->font().bold(), b->isEnabled()) << b->objectName().toStdString();
    }
    return out;
}

}  // namespace

TEST_F(ToolDialogs, NewWallDialogReadsAndSendsTheToolsValues)
{
    TDialogRysowaniaScianyForm dialog(&dialogHost);
    EXPECT_EQ(dialog.size(), QSize(178, 320));
    EXPECT_EQ(dialog.Text1(), T(153));
    EXPECT_EQ(dialog.Text2->text(), T(150));
    EXPECT_EQ(dialog.Text3->text(), T(151));
    EXPECT_EQ(dialog.Image3->text(), T(293));
    EXPECT_FALSE(dialog.Image2->pixmap().isNull());
    EXPECT_EQ(dialog.SpinBox1->minimum(), 1);
    EXPECT_EQ(dialog.SpinBox1->maximum(), 10000);
    EXPECT_EQ(dialog.SpinBox1->singleStep(), 100);
    EXPECT_EQ(dialog.SpinBox2->minimum(), 5);
    EXPECT_EQ(dialog.SpinBox2->maximum(), 1000);
    EXPECT_EQ(dialog.SpinBox2->singleStep(), 5);

    dialog.show();
    EXPECT_EQ(dialog.SpinBox1->value(), 2600);
    EXPECT_EQ(dialog.SpinBox2->value(), 150);
    EXPECT_TRUE(dialogHost.sent.empty());  // showing sends nothing back

    // The user's changes go to the tool at once.
    QTest::keyClick(dialog.SpinBox1, Qt::Key_Up);
    QTest::keyClick(dialog.SpinBox2, Qt::Key_Down);
    ASSERT_EQ(dialogHost.sent.size(), 2u);
    EXPECT_EQ(dialogHost.sent[0], std::make_pair(std::string("WYSOKOSC"), std::string("2700")));
    EXPECT_EQ(dialogHost.sent[1], std::make_pair(std::string("GRUBOSC"), std::string("145")));
    EXPECT_EQ(walls.Height, 2700.0f);
    EXPECT_EQ(walls.Thickness, 145.0f);

    // Shown again, it reads the tool again; values beyond the boxes are held in them.
    dialog.hide();
    walls.SetParameter("WYSOKOSC", "20000");
    dialog.show();
    EXPECT_EQ(dialog.SpinBox1->value(), 10000);
    EXPECT_EQ(dialog.SpinBox2->value(), 145);
    EXPECT_EQ(dialogHost.sent.size(), 2u);

    // Another tool answers nothing: the defaults.
    dialog.hide();
    dialogHost.tool = 0;
    dialog.show();
    EXPECT_EQ(dialog.SpinBox1->value(), 2600);
    EXPECT_EQ(dialog.SpinBox2->value(), 150);

    // Esc in a box and the button at the foot end the tool.
    dialog.SpinBox1->setFocus();
    QTest::keyClick(dialog.SpinBox1, Qt::Key_Escape);
    EXPECT_EQ(dialogHost.ended, 1);
    QTest::mouseClick(dialog.Image3, Qt::LeftButton);
    EXPECT_EQ(dialogHost.ended, 2);
}

TEST_F(ToolDialogs, DivideDialogButtonTable)
{
    dialogHost.tool = 3;
    TDialogDzieleniaScianForm dialog(&dialogHost);
    EXPECT_EQ(dialog.size(), QSize(178, 287));
    EXPECT_EQ(dialog.Text2(), T(241));
    EXPECT_EQ(dialog.Layout1->text(), T(152));
    EXPECT_EQ(dialog.SpeedButtonDelete->text(), T(246));
    const std::pair<QToolButton*, QRect> places[] = {
        {dialog.SpeedButtonBegin, {12, 24, 24, 22}},   {dialog.SpeedButtonBack, {37, 24, 18, 22}},
        {dialog.SpeedButtonDelete, {57, 24, 62, 22}},  {dialog.SpeedButtonForward, {121, 24, 18, 22}},
        {dialog.SpeedButtonEnd, {140, 24, 24, 22}},
    };
    for (const auto& [button, rect] : places)
        EXPECT_EQ(button->geometry(), rect) << button->objectName().toStdString();

    struct Row {
        const char* reply;
        std::vector<bool> enabled;  // <<, <, Delete, >, >>
    };
    const Row rows[] = {
        {"NIEMA", {false, false, false, false, false}},   {"JEDYNY", {false, false, true, false, false}},
        {"PIERWSZY", {false, false, true, true, true}},    {"OSTATNI", {true, true, true, false, false}},
        {"SRODKOWY", {true, true, true, true, true}},      {"", {true, true, true, true, true}},
        {"no such parameter", {true, true, true, true, true}},
    };
    for (const Row& row : rows) {
        dialogHost.scriptedSelection = row.reply;
        dialog.SelectionChanged();
        EXPECT_EQ(Enabled(dialog), row.enabled) << row.reply;
    }
}

TEST_F(ToolDialogs, DivideDialogStepsAndDeletesTheToolsDivisions)
{
    AddFloorDivision(500);
    AddFloorDivision(1500);
    AddFloorDivision(2500);
    dialogHost.tool = 3;
    TDialogDzieleniaScianForm dialog(&dialogHost);
    // The first showing agrees with the tool's mode (floors), whatever page
    // the dialog was made with, and selects the last division.
    dialog.show();
    EXPECT_EQ(dialog.PageControlPodlogiSciany->currentIndex(), TDialogDzieleniaScianForm::kFloorsPage);
    EXPECT_EQ(partition.GetParameter("CODZIELIMY"), "PODLOGI");
    EXPECT_EQ(dialog.GroupBoxFloorDelete->title(), T(237));
    EXPECT_EQ(dialog.SpeedButtonDelete->toolTip(), T(239));
    ASSERT_FALSE(dialogHost.sent.empty());
    EXPECT_EQ(dialogHost.sent.front(), std::make_pair(std::string("ZAZNACZENIE"), std::string("OSTATNI")));
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{true, true, true, false, false}));

    QTest::mouseClick(dialog.SpeedButtonBack, Qt::LeftButton);
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{true, true, true, true, true}));
    QTest::mouseClick(dialog.SpeedButtonBegin, Qt::LeftButton);
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, true, true, true}));
    QTest::mouseClick(dialog.SpeedButtonEnd, Qt::LeftButton);
    QTest::mouseClick(dialog.SpeedButtonDelete, Qt::LeftButton);
    QTest::mouseClick(dialog.SpeedButtonDelete, Qt::LeftButton);
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, true, false, false}));
    QTest::mouseClick(dialog.SpeedButtonDelete, Qt::LeftButton);
    EXPECT_EQ(Count(2), 0);
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>(5, false)));

    // The Walls page puts the tool into wall mode with its own texts.
    dialog.PageControlPodlogiSciany->setCurrentIndex(TDialogDzieleniaScianForm::kWallsPage);
    EXPECT_EQ(partition.GetParameter("CODZIELIMY"), "SCIANY");
    EXPECT_EQ(dialog.GroupBoxFloorDelete->title(), T(238));
    EXPECT_EQ(dialog.SpeedButtonDelete->toolTip(), T(240));
    EXPECT_EQ(dialogHost.sent.back(), std::make_pair(std::string("CODZIELIMY"), std::string("SCIANY")));

    // Shown again after a step back, the last division is selected again.
    dialog.PageControlPodlogiSciany->setCurrentIndex(TDialogDzieleniaScianForm::kFloorsPage);
    AddFloorDivision(800);
    AddFloorDivision(1800);
    dialog.hide();
    partition.Reset();
    dialog.show();
    EXPECT_EQ(partition.GetParameter("ZAZNACZENIE"), "OSTATNI");

    // Esc anywhere and the close bar end the tool.
    dialog.PageControlPodlogiSciany->setFocus();
    QTest::keyClick(dialog.PageControlPodlogiSciany, Qt::Key_Escape);
    EXPECT_EQ(dialogHost.ended, 1);
    QTest::mouseClick(dialog.Layout1, Qt::LeftButton);
    EXPECT_EQ(dialogHost.ended, 2);
}
