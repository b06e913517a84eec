// Which changes run a control's change handler: the rules the main window's
// handlers were written for.
#include "platform/ui/ValueControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

using namespace tessavo::ui;

// The lambda captures this, so the Counter has to stay alive and in place for as long as a control
// may call the handler.
struct Counter {
    int calls = 0;
    std::function<void()> handler() {
        return [this] { ++calls; };
    }
};

TEST(ValueControls, TrackBarRunsItsHandlerForEveryRealChange) {
    TrackBar bar;
    bar.setRange(-160, 75);
    // Set before the handler is attached, so this change is not counted.
    bar.setValue(-50);
    Counter c;
    bar.OnChange = c.handler();

    // The cases run in order on one bar and calls is a running total: 500 is held to 75, a change
    // from -40, which makes the second call.
    struct Case {
        double set;
        double expect;
        int calls;
    };
    const Case cases[] = {
        {-40, -40, 1},   // a change from code runs the handler
        {-40, -40, 1},   // the same value does not
        {500, 75, 2},    // held to the range
        {-1e9, -160, 3},
        {12.5, 12.5, 4}, // real values are kept as set
    };
    for (const Case& k : cases) {
        bar.setValue(k.set);
        EXPECT_EQ(bar.value(), k.expect) << k.set;
        EXPECT_EQ(c.calls, k.calls) << k.set;
    }
}

TEST(ValueControls, TrackBarUserMovesRunTheHandlerInSteps) {
    TrackBar bar;
    bar.setRange(30, 90);
    bar.setValue(45);
    Counter c;
    bar.OnChange = c.handler();
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.value(), 46);
    bar.setFrequency(5);
    // One jump from 46 to 90 is one change, so the total is 2 however many steps lie between.
    bar.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar.value(), 90);
    EXPECT_EQ(c.calls, 2);
}

TEST(ValueControls, DetachedHandlerMissesTheChangeAndComesBack) {
    TrackBar bar;
    bar.setRange(0, 100);
    Counter c;
    bar.OnChange = c.handler();
    {
        // OnChange is empty while quiet lives and is put back at the end of the block. The missed
        // change is not replayed: the count stays 0 although the value is 10.
        DetachChange quiet(bar);
        bar.setValue(10);
        EXPECT_FALSE(bar.OnChange);
    }
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(bar.value(), 10);
    bar.setValue(20);
    EXPECT_EQ(c.calls, 1);
}

TEST(ValueControls, SpinBoxRunsItsHandlerOnlyForTheUser) {
    SpinBox spin;
    spin.setRange(0, 1000);
    Counter c;
    spin.OnChange = c.handler();
    spin.setValue(250);
    EXPECT_EQ(spin.value(), 250);
    EXPECT_EQ(c.calls, 0);
    spin.stepBy(1);  // arrows, wheel and keys step through here
    EXPECT_EQ(spin.value(), 251);
    EXPECT_EQ(c.calls, 1);

    spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
    spin.setFocus();
    // With 251 selected, the typed digits replace it instead of being added to it.
    spin.selectAll();
    int lastKey = 0;
    spin.OnKeyUp = [&](int key) { lastKey = key; };
    QTest::keyClicks(&spin, "300");
    EXPECT_EQ(spin.value(), 300);
    // Only a lower bound, since typing may run the handler for intermediate values such as 3 and
    // 30 as well as for 300.
    EXPECT_GE(c.calls, 2);
    EXPECT_EQ(lastKey, Qt::Key_0);
}

TEST(ValueControls, CheckBoxRunsItsHandlerForChangesFromCodeToo) {
    CheckBox box;
    Counter c;
    box.OnChange = c.handler();
    box.setChecked(true);
    // Setting the same state again is no change, so three calls make two runs.
    box.setChecked(true);
    box.setChecked(false);
    EXPECT_EQ(c.calls, 2);
}

TEST(ValueControls, NumberEditKeepsDigitsOnly) {
    NumberEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    struct Case {
        const char* typed;
        const char* text;
    };
    // Typed keys are filtered one by one: "2a5-0 ." loses the letter, signs and space and leaves
    // 250.
    const Case cases[] = {{"250", "250"}, {"2a5-0 .", "250"}, {"", ""}};
    for (const Case& k : cases) {
        edit.clear();
        QTest::keyClicks(&edit, k.typed);
        EXPECT_EQ(edit.text(), k.text) << k.typed;
    }
    edit.setText("123");
    edit.setCursorPosition(3);
    // Backspace is not a digit, yet the filter has to let editing keys through.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(edit.number(), 12);

    // A paste is refused whole when it holds anything but digits, so not even the 7 arrives.
    QApplication::clipboard()->setText("7x");
    edit.clear();
    edit.paste();
    EXPECT_EQ(edit.text(), "");
}

}  // namespace
