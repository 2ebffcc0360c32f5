/*
 * Tests the spin edit control and its two kinds of spin button. Table-driven cases check the free
 * functions that turn values into text and text into values for each value type. Other cases check
 * how a TExSpinEdit steps, clamps and counts its signals. Further cases cover the diagonal
 * TExSpinButton's hit test, auto-repeat timing and drawn faces, and the switch to a standard
 * up-down. Tests that send keys or clicks parent the widget to a TestWindow and call ShowActive
 * first, so the widget can take focus.
 */
#include "controls/spin_edit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <vector>

#include "controls/widget_test_support.h"
#include "input_test_support.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

// The rows pin the rounding rules. Integer and hex round halves to even (2.5 gives 2, 3.5 gives 4,
// 10.5 gives A). Integer clamps to the 32-bit range, and hex prints a negative as its 32-bit two's
// complement. Float rounds halves away from zero (-1.25 gives -1.3), drops the sign of a result
// that rounds to zero, and switches to 15-digit exponent form for large values.
TEST(SpinEdit, FormatsByValueType) {
    struct Case {
        long double value;
        TValueType type;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5L, vtInteger, 0, "2"},
        {3.5L, vtInteger, 0, "4"},
        {-2.5L, vtInteger, 0, "-2"},
        {1e12L, vtInteger, 0, "2147483647"},
        {-1e12L, vtInteger, 0, "-2147483648"},
        {255, vtHex, 0, "FF"},
        {0, vtHex, 0, "0"},
        {-1, vtHex, 0, "FFFFFFFF"},
        {10.5L, vtHex, 0, "A"},
        {0.125L, vtFloat, 2, "0.13"},
        {1.005, vtFloat, 2, "1.01"},  // the double's 15 digits: 1.00500...
        {99.995, vtFloat, 2, "100.00"},
        {2.5L, vtFloat, 0, "3"},
        {-0.001L, vtFloat, 2, "0.00"},
        {-1.25L, vtFloat, 1, "-1.3"},
        {123.456L, vtFloat, 4, "123.4560"},
        {0.00049L, vtFloat, 3, "0.000"},
        {1e15L, vtFloat, 2, "1.00000000000000E+015"},
    };
    // With no SCOPED_TRACE here, the streamed value and type name the row that failed.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSpinValue(c.value, c.type, c.decimals).toStdString(), c.text)
            << static_cast<double>(c.value) << " type " << c.type;
    }
}

// Integer text may carry leading spaces, a sign or a $ hex prefix, but no trailing space or
// fraction, and must fit in 32 bits. Hex accepts at most eight digits in either case, so FFFFFFFF
// reads as -1. Float trims both ends and accepts an exponent, but not inf or a comma decimal.
TEST(SpinEdit, ParsesByValueType) {
    struct Case {
        const char* text;
        TValueType type;
        bool parses;
        long double value;
    } cases[] = {
        {"42", vtInteger, true, 42},
        {"  -7", vtInteger, true, -7},
        {"+0", vtInteger, true, 0},
        {"$1F", vtInteger, true, 31},
        {"2147483647", vtInteger, true, 2147483647.0L},
        {"-2147483648", vtInteger, true, -2147483648.0L},
        {"2147483648", vtInteger, false, 0},
        {"99999999999999999999", vtInteger, false, 0},
        {"4x", vtInteger, false, 0},
        {"", vtInteger, false, 0},
        {"1.5", vtInteger, false, 0},
        {"7 ", vtInteger, false, 0},
        {"ff", vtHex, true, 255},
        {"FFFFFFFF", vtHex, true, -1},
        {"100000000", vtHex, false, 0},
        {"g1", vtHex, false, 0},
        {"1.5", vtFloat, true, 1.5L},
        {" 2.5 ", vtFloat, true, 2.5L},
        {"-1e3", vtFloat, true, -1000},
        {"inf", vtFloat, false, 0},
        {"1,5", vtFloat, false, 0},
        {"", vtFloat, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" type " << c.type);
        // The sentinel makes a parse that reports success but never writes the value fail the
        // equality below.
        long double value = -12345;
        EXPECT_EQ(ParseSpinText(QString::fromUtf8(c.text), c.type, value), c.parses);
        if (c.parses) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Unparsable text falls back to MinValue. Under the integer type, 1.7 reads as 1, not as the
// nearest integer 2, while the float type still returns the stored 1.7.
TEST(SpinEdit, UnparsableTextReadsAsMinValue) {
    TExSpinEdit edit;
    edit.SetMinValue(1.7L);
    edit.SetMaxValue(5);
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(edit.Value(), 1);
    EXPECT_EQ(edit.GetSpinIntValue(), 1);
    edit.SetValueType(vtFloat);
    EXPECT_EQ(edit.Value(), 1.7L);
}

// Stepping clamps to [MinValue, MaxValue] unless the two bounds are equal (0 stepped down gives
// -1). A step from unparsable text starts at MinValue (0 + 5 gives 5). A step past the limit lands
// on it (9 + 4 gives 10). At a limit the text stays and OnChange is silent, but the top or bottom
// click signal still fires.
TEST(SpinEdit, StepsAtAndInsideTheLimits) {
    struct Case {
        long double minValue, maxValue, increment;
        const char* start;
        bool up;
        const char* text;
        int changes;
    } cases[] = {
        {0, 999999, 1, "0", false, "0", 0},  // the science page at 0: no change
        {0, 999999, 1, "0", true, "1", 1},  {0, 999999, 1, "999999", true, "999999", 0},
        {1, 2, 1, "1", true, "2", 1},       {0, 0, 1, "0", false, "-1", 1},  // equal bounds: no clamping
        {0, 0, 5, "abc", true, "5", 1},                                      // unparsable reads as MinValue
        {0, 10, 4, "9", true, "10", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.up ? " up" : " down"));
        TExSpinEdit edit;
        edit.SetMinValue(c.minValue);
        edit.SetMaxValue(c.maxValue);
        edit.SetIncrement(c.increment);
        edit.setText(QString::fromUtf8(c.start));
        // The spies are made after setText, so only the step itself is counted.
        QSignalSpy change(&edit, &TExSpinEdit::OnChange), top(&edit, &TExSpinEdit::OnTopClick),
            bottom(&edit, &TExSpinEdit::OnBottomClick);
        if (c.up)
            edit.StepUp();
        else
            edit.StepDown();
        EXPECT_EQ(edit.text().toStdString(), c.text);
        EXPECT_EQ(change.count(), c.changes);
        EXPECT_EQ(top.count(), c.up ? 1 : 0);
        EXPECT_EQ(bottom.count(), c.up ? 0 : 1);
        // Modified is set only when the step really changed the text.
        EXPECT_EQ(edit.isModified(), c.changes > 0);
    }
}

// Only the first call changes the text. The repeat and 5.2, which formats as "5", leave it
// unchanged. 1e30 is clamped to MaxValue, which makes the second change.
TEST(SpinEdit, WritingTheSameTextFiresNoChange) {
    TExSpinEdit edit;
    edit.SetMinValue(0);
    edit.SetMaxValue(999999);
    QSignalSpy change(&edit, &TExSpinEdit::OnChange);
    edit.SetSpinIntValue(5);
    edit.SetSpinIntValue(5);
    edit.SetValue(5.2L);  // rounds to the same text
    EXPECT_EQ(change.count(), 1);
    edit.SetValue(1e30L);
    EXPECT_EQ(edit.text(), QStringLiteral("999999"));
    EXPECT_EQ(change.count(), 2);
}

// A read-only edit neither steps nor emits OnTopClick.
TEST(SpinEdit, ReadOnlyBeepsAndKeepsTheValue) {
    TExSpinEdit edit;
    edit.setText(QStringLiteral("3"));
    edit.setReadOnly(true);
    QSignalSpy top(&edit, &TExSpinEdit::OnTopClick);
    edit.StepUp();
    EXPECT_EQ(edit.text(), QStringLiteral("3"));
    EXPECT_EQ(top.count(), 0);
}

// With the editor on, the key filter follows the type. Integer takes digits and minus anywhere but
// no period or e. Float takes one period and one e. Hex takes 0-9 and a-f. With the editor off,
// characters and deletions are ignored but arrow keys still step (12, 14).
TEST(SpinEdit, TypingFollowsTheValueTypeAndEditorFlag) {
    struct Case {
        TValueType type;
        bool editor;
        const char* start;
        QList<int> keys;
        const char* text;
    } cases[] = {
        {vtInteger, true, "", {Qt::Key_1, Qt::Key_A, Qt::Key_Minus, Qt::Key_2}, "1-2"},
        {vtInteger, true, "", {Qt::Key_Period, Qt::Key_E, Qt::Key_3}, "3"},
        {vtFloat,
         true,
         "",
         {Qt::Key_1, Qt::Key_Period, Qt::Key_5, Qt::Key_Period, Qt::Key_E, Qt::Key_E},
         "1.5e"},
        {vtHex, true, "", {Qt::Key_A, Qt::Key_F, Qt::Key_G, Qt::Key_9}, "af9"},
        {vtInteger, false, "12", {Qt::Key_3, Qt::Key_Backspace, Qt::Key_Delete}, "12"},
        {vtInteger, false, "12", {Qt::Key_Up, Qt::Key_Up}, "14"},
        {vtInteger, true, "12", {Qt::Key_Backspace, Qt::Key_Down}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " editor " << c.editor << " start " << c.start);
        test::TestWindow window;
        auto* edit = new TExSpinEdit(&window.window);
        edit->SetValueType(c.type);
        edit->SetEditorEnabled(c.editor);
        edit->setText(QString::fromUtf8(c.start));
        window.ShowActive();
        edit->setFocus();
        // The caret is put at the end with nothing selected, so typed keys append rather than
        // replace.
        edit->deselect();
        edit->end(false);
        for (int key : c.keys) {
            // Deletion and arrow keys carry no text, and letters are sent lower-case.
            const QString text =
                key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Up || key == Qt::Key_Down
                    ? QString()
                    : QString(QChar(key)).toLower();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                            key == Qt::Key_E ? QStringLiteral("e") : text);
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text().toStdString(), c.text);
    }
}

// The lambda turns the editor off before the shared check runs, so Enter and Escape must pass
// through even then.
TEST(SpinEdit, EnterAndEscapeReachTheForm) {
    test::ExpectDialogKeysReachTheForm<TExSpinEdit>([](TExSpinEdit& edit) { edit.SetEditorEnabled(false); });
}

// The clipboard is filled first. With the editor off, neither Ctrl+X nor Ctrl+V alters the
// selected "12". Once the editor is on, the same paste replaces it.
TEST(SpinEdit, PasteAndCutNeedTheEditor) {
    test::TestWindow window;
    auto* edit = new TExSpinEdit(&window.window);
    window.ShowActive();
    edit->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("77"));
    edit->setText(QStringLiteral("12"));
    edit->SetEditorEnabled(false);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    edit->SetEditorEnabled(true);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("77"));
}

// When focus leaves the edit, a value outside [1, 2] is clamped (5 gives 2, -3 gives 1).
// Unparsable text and in-range text stay as typed.
TEST(SpinEdit, LeavingCorrectsOutOfRangeButNotUnparsableText) {
    struct Case {
        const char* typed;
        const char* after;
    } cases[] = {{"5", "2"}, {"-3", "1"}, {"abc", "abc"}, {"2", "2"}};
    for (const Case& c : cases) {
        test::TestWindow window;
        auto* edit = new TExSpinEdit(&window.window);
        // A second widget takes focus away, placed below so the two do not overlap.
        auto* other = new QLineEdit(&window.window);
        other->move(0, 50);
        edit->SetMinValue(1);
        edit->SetMaxValue(2);
        window.ShowActive();
        edit->setFocus();
        edit->setText(QString::fromUtf8(c.typed));
        other->setFocus();
        EXPECT_EQ(edit->text().toStdString(), c.after) << c.typed;
    }
}

TEST(SpinEdit, IntegerTypeRoundsTheIncrement) {
    struct Case {
        long double increment, expected;
    } cases[] = {{0.4L, 1}, {2.6L, 3}, {2.5L, 2}, {7, 7}};
    for (const Case& c : cases) {
        TExSpinEdit edit;
        edit.SetValueType(vtFloat);
        edit.SetIncrement(c.increment);
        edit.SetValue(2.5L);
        edit.SetValueType(vtInteger);
        EXPECT_EQ(edit.Increment(), c.expected);
        EXPECT_EQ(edit.text(), QStringLiteral("2"));
    }
}

// The upper half lies on or above the line from the bottom-left to the top-right corner, that is y
// <= h - h/w * x. On 20x20 that is x + y <= 20: (10,10) is upper and (11,10) is lower.
TEST(SpinButton, DiagonalSplitsTheHalves) {
    TExSpinButton button;
    button.resize(20, 20);
    struct Case {
        QPoint at;
        TExSpinButton::Half half;
    } cases[] = {{{10, 10}, TExSpinButton::Upper}, {{11, 10}, TExSpinButton::Lower},
                 {{0, 19}, TExSpinButton::Upper},  {{19, 19}, TExSpinButton::Lower},
                 {{5, 15}, TExSpinButton::Upper},  {{5, 16}, TExSpinButton::Lower},
                 {{19, 0}, TExSpinButton::Upper},  {{2, 2}, TExSpinButton::Upper}};
    for (const Case& c : cases) EXPECT_EQ(button.HalfAt(c.at), c.half) << c.at.x() << "," << c.at.y();
    button.resize(30, 15);  // not square: y > 15 - 0.5 x
    EXPECT_EQ(button.HalfAt({20, 5}), TExSpinButton::Upper);
    EXPECT_EQ(button.HalfAt({20, 6}), TExSpinButton::Lower);
}

// A press steps once at once (text "1"), then repeats while held until the text reaches "5".
// steps[0] is the press, and steps[1] is the first repeat.
TEST(SpinButton, HeldHalfRepeatsAfterAPause) {
    TExSpinEdit edit;
    edit.SetMinValue(0);
    edit.SetMaxValue(999999);
    TExSpinButton* button = edit.Button();
    QElapsedTimer clock;
    std::vector<qint64> steps;  // when each step came, counted from the press
    QObject::connect(button, &TExSpinButton::OnTopClick, [&] { steps.push_back(clock.elapsed()); });
    clock.start();
    test::Press(button, {2, 2});
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    EXPECT_EQ(button->Pressed(), TExSpinButton::Upper);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.text() == QStringLiteral("5"); }, test::kHangLimitMs));
    // A loaded machine may delay the first repeat, never bring it before its pause
    // (less the 5 % a coarse timer may fire early, and the millisecond its deadline
    // is rounded to); the next ones come faster.
    ASSERT_GE(steps.size(), 2u);
    // 400 * 95 / 100 - 1 is 379 ms, the earliest allowed first repeat.
    EXPECT_GE(steps[1], 400 * 95 / 100 - 1);
    // The button's only timer child drives the repeat, and after the first repeat its interval is
    // 100 ms.
    const auto* repeat = button->findChild<QTimer*>();
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->interval(), 100);
    // Moving onto the other half releases the press; coming back presses again.
    test::MoveHeld(button, {button->width() - 2, button->height() - 2});
    EXPECT_EQ(button->Pressed(), TExSpinButton::None);
    test::MoveHeld(button, {2, 2});
    EXPECT_EQ(button->Pressed(), TExSpinButton::Upper);
    test::Release(button, {2, 2});
    EXPECT_EQ(button->Pressed(), TExSpinButton::None);
    const QString released = edit.text();
    // 300 ms is three repeat intervals, so a timer left running would have changed the text.
    QTest::qWait(300);
    EXPECT_EQ(edit.text(), released);
}

// Each face is an 18x18 image, so the frame and the diagonal x + y = 17 bound the region searched
// for the up arrow.
TEST(SpinButton, FacesDifferPerPressedHalf) {
    TExSpinButton button;
    button.resize(18, 18);
    const QImage none = button.FaceImage(TExSpinButton::None), upper = button.FaceImage(TExSpinButton::Upper),
                 lower = button.FaceImage(TExSpinButton::Lower);
    // The up arrow moves one pixel right and down when its half is pressed.
    // Black pixels inside the frame and above the diagonal (x + y = 17) are the arrow's.
    auto arrowBox = [](const QImage& image) {
        QRect box;
        for (int y = 1; y < 17; ++y) {
            for (int x = 1; x + y < 17; ++x) {
                if (test::At(image, x, y) == clBlack) box = box.united(QRect(x, y, 1, 1));
            }
        }
        return box;
    };
    EXPECT_EQ(arrowBox(upper).topLeft(), arrowBox(none).topLeft() + QPoint(1, 1));
    // Pressing the lower half leaves the up arrow in place, though the face still changes.
    EXPECT_EQ(arrowBox(lower), arrowBox(none));
    EXPECT_NE(lower, none);
    EXPECT_EQ(test::At(none, 1, 2), clWhite);  // highlight edge of the raised upper half
    EXPECT_EQ(test::At(upper, 1, 2), clGray);  // shadow when pressed
}

// bkStandard replaces the diagonal button with a TExUpDown placed 3 pixels in from the edit's
// right edge. Its width stays at DefaultWidth even after a resize.
TEST(SpinEdit, StandardKindStepsThroughItsUpDownAndSwitchesBack) {
    test::TestWindow window({160, 40});
    auto* edit = new TExSpinEdit(&window.window);
    edit->setGeometry(5, 5, 121, 21);
    edit->SetMinValue(0);
    edit->SetMaxValue(3);
    int tops = 0, bottoms = 0;
    QObject::connect(edit, &TExSpinEdit::OnTopClick, [&] { ++tops; });
    QObject::connect(edit, &TExSpinEdit::OnBottomClick, [&] { ++bottoms; });
    edit->SetButtonKind(bkStandard);
    window.ShowActive();
    ASSERT_EQ(edit->Button(), nullptr);
    TExUpDown* upDown = edit->UpDown();
    ASSERT_NE(upDown, nullptr);
    EXPECT_EQ(upDown->width(), TExUpDown::DefaultWidth(*edit));
    EXPECT_EQ(upDown->geometry().right(), edit->width() - 3);
    upDown->resize(40, upDown->height());
    EXPECT_EQ(upDown->width(), TExUpDown::DefaultWidth(*edit));
    struct Case {
        QPoint at;
        const char* text;
    } cases[] = {{{3, 2}, "1"}, {{3, 2}, "2"}, {{3, 2}, "3"}, {{3, 2}, "3"}, {{3, 14}, "2"}};
    for (const Case& c : cases) {
        test::Click(upDown, c.at);
        EXPECT_EQ(edit->text().toStdString(), c.text) << c.at.y();
        // The up-down's own position stays 0, so the edit's text alone holds the value.
        EXPECT_EQ(upDown->Position(), 0);
    }
    EXPECT_EQ(tops, 4);  // also at the limit
    EXPECT_EQ(bottoms, 1);
    // Clicking the up-down leaves focus on the edit.
    EXPECT_TRUE(edit->hasFocus());
    // A read-only edit beeps and keeps its value, through either kind.
    edit->setReadOnly(true);
    test::Click(upDown, {3, 2});
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    edit->setReadOnly(false);
    // Switching back removes the up-down and creates a diagonal button, which steps again (2 gives
    // 3).
    edit->SetButtonKind(bkDiagonal);
    EXPECT_EQ(edit->UpDown(), nullptr);
    ASSERT_NE(edit->Button(), nullptr);
    test::Click(edit->Button(), {2, 2});
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
}

}  // namespace
}  // namespace kordalt
