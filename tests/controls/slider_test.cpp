/*
 * Tests a slider whose thumb moves along a ruler image, with values mapped to pixel offsets and
 * snapped to Increment. The tests cover the layout of the built-in images, how the ruler is
 * composed for a given width, and the value/offset conversions in both orientations. They also
 * cover clamping and range changes, keys and StepValue, dragging, press-beside-thumb repeat, a
 * ruler with no length, and tick marks. EventLog records the order of OnChange and OnChanged so
 * each test can tell programmatic changes from finished user actions.
 */
#include "controls/slider.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <set>
#include <string>
#include <vector>

#include "controls/widget_test_support.h"
#include "input_test_support.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

// A slider set up as the game's: horizontal, ticks shown, values snap to Increment.
void GameSetup(TExSlider& slider, int minValue, int maxValue, int increment) {
    // SetMaxValue ignores a range that would be empty, so the maximum is set before the minimum.
    // With these ranges every intermediate step keeps minimum below maximum.
    slider.SetOptions(soShowPoints);
    slider.SetMaxValue(maxValue);
    slider.SetMinValue(minValue);
    slider.SetIncrement(increment);
}

// Records "change" for each OnChange and "changed" for each OnChanged, in order of emission.
struct EventLog {
    std::vector<std::string> events;
    explicit EventLog(TExSlider& slider) {
        QObject::connect(&slider, &TExSlider::OnChange, [this] { events.push_back("change"); });
        QObject::connect(&slider, &TExSlider::OnChanged, [this] { events.push_back("changed"); });
    }
};

// The 150-pixel slider has a 6-pixel indent each side, giving a 138-pixel ruler. The thumb is 9
// wide, so it can travel 129 pixels. The ticks start one pixel below the 17-pixel thumb, at y =
// 24.
TEST(Slider, DefaultLayoutOfTheBuiltInImages) {
    TExSlider slider;
    EXPECT_EQ(slider.size(), QSize(150, 40));
    EXPECT_EQ(slider.Ruler().width(), 138);
    EXPECT_EQ(slider.RulerLength(), 138 - 9);
    // The 17-pixel thumb is taller than the 8-pixel ruler: the ruler is centred on it.
    EXPECT_EQ(slider.ThumbRect(), (TRect{6, 6, 15, 23}));
    EXPECT_EQ(slider.RulerOrigin(), QPoint(6, 6 + (17 - 8) / 2));
    EXPECT_EQ(slider.TickOrigin(), QPoint(6, 6 + 17 + 1));
}

// The ruler repeats the middle of its image between the two edges (2 pixels each).
TEST(Slider, RulerComposedFromEdgesAndRepeatedMiddle) {
    // The red channel of each column is 10 * column + 5, so a ruler pixel's red value names the
    // source column it came from.
    QImage source(10, 8, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 8; ++y) source.setPixel(x, y, qRgb(10 * x + 5, 0, y == 7 ? 255 : 0));
    }
    struct Case {
        int sliderWidth;
        std::vector<int> columns;  // source column of each ruler column
    } cases[] = {
        {22, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {25, {0, 1, 2, 3, 4, 5, 6, 7, 5, 6, 7, 8, 9}},
        {32, {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9}},
        {18, {0, 1, 2, 3, 4, 5}},
    };
    // Each ruler is the slider width less 12. 22 gives exactly the 10 source columns. 25 gives 13,
    // which repeats columns 5 to 7. 18 gives only 6, so the image is cut short.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sliderWidth);
        TExSlider slider;
        slider.SetImage(siHRuler, source);
        slider.resize(c.sliderWidth, 40);
        slider.show();
        const QImage& ruler = slider.Ruler();
        ASSERT_EQ(ruler.width(), static_cast<int>(c.columns.size()));
        for (int x = 0; x < ruler.width(); ++x) {
            EXPECT_EQ(qRed(ruler.pixel(x, 3)), 10 * c.columns[static_cast<size_t>(x)] + 5) << "column " << x;
        }
    }
}

TEST(Slider, ValueToOffsetAndBackWithSnapping) {
    // Ruler length 129, indent 6; nearest rounds halves to even.
    struct Case {
        int minValue, maxValue, increment;
        unsigned options;
        int value, offset;   // OffsetFromValue(value) == offset
        int probe, snapped;  // ValueFromOffset(probe) == snapped
    } cases[] = {
        {50, 100, 5, soShowPoints, 50, 6, 6, 50},
        {50, 100, 5, soShowPoints, 100, 135, 135, 100},
        {50, 100, 5, soShowPoints, 75, 70, 70, 75},             // 64.5 rounds to 64
        {50, 100, 5, soShowPoints, 53, 14, 14, 55},             // 3.1 -> 3 -> snapped up to 5
        {50, 100, 5, soShowPoints, 51, 9, 7, 50},               // 0.39 -> 0
        {50, 100, 5, soShowPoints, 60, 32, 0, 50},              // before the ruler: MinValue
        {50, 100, 5, soShowPoints, 95, 122, 200, 100},          // beyond it: MaxValue
        {50, 100, 5, soShowPoints | soSmooth, 53, 14, 14, 53},  // smooth: no snapping
        {3, 23, 5, soShowPoints, 13, 70, 100, 18},              // 14.6 -> 15: snaps to 3 + k * 5
        {3, 23, 5, soShowPoints, 13, 70, 83, 13},               // 11.9 -> 12 -> 10
        {2, 20, 1, soShowPoints, 11, 70, 70, 11},
    };
    // OffsetFromValue is 6 + nearest((value - min) * 129 / range). ValueFromOffset is
    // nearest((probe - 6) * range / 129) above min, then snapped to Increment unless soSmooth is
    // set.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minValue << ".." << c.maxValue << " step " << c.increment
                                        << " value " << c.value << " probe " << c.probe);
        TExSlider slider;
        slider.SetOptions(c.options);
        slider.SetMaxValue(c.maxValue);
        slider.SetMinValue(c.minValue);
        slider.SetIncrement(c.increment);
        EXPECT_EQ(slider.OffsetFromValue(c.value), c.offset);
        EXPECT_EQ(slider.ValueFromOffset(c.probe), c.snapped);
    }
}

// Vertically, an offset is measured from the top, so value 0 lands at the bottom. It sits at 150 -
// 6 - 9 = 135, and 50 sits at 150 - 70 - 9 = 71.
TEST(Slider, VerticalValuesGrowUpwards) {
    TExSlider slider;
    slider.show();
    slider.SetOrientation(soVertical);
    EXPECT_EQ(slider.size(), QSize(40, 150));
    ASSERT_EQ(slider.RulerLength(), 138 - 9);
    struct Case {
        int value, offset;
    } cases[] = {{0, 150 - 6 - 9}, {100, 6}, {50, 150 - (64 + 6) - 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(slider.OffsetFromValue(c.value), c.offset) << c.value;
        EXPECT_EQ(slider.ValueFromOffset(c.offset), c.value) << c.value;
    }
}

// SetValue stores the exact 53 but draws the thumb at the snapped 55. Setting the same value again
// emits nothing, and 200 is clamped to the maximum. Program changes emit only OnChange, never
// OnChanged.
TEST(Slider, SetValueClampsAndShowsTheThumbSnapped) {
    TExSlider slider;
    GameSetup(slider, 50, 100, 5);
    EventLog log(slider);
    slider.SetValue(53);
    EXPECT_EQ(slider.Value(), 53);
    EXPECT_EQ(slider.ThumbRect().left, slider.OffsetFromValue(55));
    slider.SetValue(53);
    slider.SetValue(200);
    EXPECT_EQ(slider.Value(), 100);
    EXPECT_EQ(log.events, (std::vector<std::string>{"change", "change"}));
}

TEST(Slider, RangeChangesReclampValueAndIncrement) {
    TExSlider slider;
    GameSetup(slider, 2, 20, 1);
    slider.SetValue(5);
    EventLog log(slider);
    // Raising the minimum above the value pulls the value up and reports it as a change.
    slider.SetMinValue(8);
    EXPECT_EQ(slider.Value(), 8);
    EXPECT_EQ(log.events, std::vector<std::string>{"change"});

    slider.SetMaxValue(8);  // an empty range is ignored
    EXPECT_EQ(slider.MaxValue(), 20);

    // Shrinking the range to 12 - 8 = 4 lowers the increment of 10 to 4. An increment above the
    // range or of zero throws and leaves the increment as it was.
    slider.SetIncrement(10);
    slider.SetMaxValue(12);  // range 4 < increment 10
    EXPECT_EQ(slider.Increment(), 4);
    EXPECT_THROW(slider.SetIncrement(5), std::out_of_range);
    EXPECT_THROW(slider.SetIncrement(0), std::out_of_range);
    EXPECT_EQ(slider.Increment(), 4);
}

// End and Home jump to the maximum and minimum. Left and Right step by one increment. Each
// finished key action emits OnChanged even when the value is already at the end. Shift+Home and Up
// are ignored by the horizontal slider.
TEST(Slider, KeysStepAndReport) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int start, expected;
        std::vector<std::string> events;
    } cases[] = {
        {Qt::Key_End, Qt::NoModifier, 10, 20, {"change", "changed"}},
        {Qt::Key_End, Qt::NoModifier, 20, 20, {"changed"}},
        {Qt::Key_Home, Qt::ShiftModifier, 10, 10, {}},
        {Qt::Key_Home, Qt::NoModifier, 10, 2, {"change", "changed"}},
        {Qt::Key_Right, Qt::NoModifier, 10, 11, {"change", "changed"}},
        {Qt::Key_Left, Qt::NoModifier, 10, 9, {"change", "changed"}},
        {Qt::Key_Up, Qt::NoModifier, 10, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " from " << std::dec << c.start);
        TExSlider slider;
        GameSetup(slider, 2, 20, 1);
        slider.SetValue(c.start);
        EventLog log(slider);
        QTest::keyClick(&slider, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(slider.Value(), c.expected);
        EXPECT_EQ(log.events, c.events);
    }
}

// Steps round to multiples of the increment counted from zero, not from the minimum. From 20, code
// 4 gives nearest(20 / 5) * 5 - 5 = 15, while code 9 changes nothing.
TEST(Slider, StepsSnapToMultiplesFromZero) {
    TExSlider slider;
    GameSetup(slider, 3, 23, 5);
    slider.SetValue(13);
    slider.StepValue(3);  // nearest(13 / 5) * 5 + 5
    EXPECT_EQ(slider.Value(), 20);
    slider.StepValue(4);
    EXPECT_EQ(slider.Value(), 15);
    slider.StepValue(9);
    EXPECT_EQ(slider.Value(), 15);
}

// The grab point is 4 pixels into the 9-wide thumb. Moving 140 pixels in 3-pixel moves passes the
// end of the 129-pixel ruler. Each reported value is a multiple of 5, and OnChanged comes only
// once, on release.
TEST(Slider, DragGivesOnlySnappedValuesAndOneChangedAtTheEnd) {
    TExSlider slider;
    GameSetup(slider, 50, 100, 5);
    slider.SetValue(50);
    EventLog log(slider);
    std::set<int> seen;
    QObject::connect(&slider, &TExSlider::OnChange, [&] { seen.insert(slider.Value()); });
    const QPoint grab(slider.ThumbRect().left + 4, slider.ThumbRect().top + 8);
    test::Press(&slider, grab);
    EXPECT_TRUE(slider.ThumbDown());
    for (int x = grab.x(); x <= grab.x() + 140; x += 3) test::MoveHeld(&slider, {x, grab.y()});
    test::Release(&slider, {grab.x() + 140, grab.y()});
    EXPECT_FALSE(slider.ThumbDown());
    EXPECT_EQ(slider.Value(), 100);
    EXPECT_EQ(seen, (std::set<int>{55, 60, 65, 70, 75, 80, 85, 90, 95, 100}));
    EXPECT_EQ(log.events.back(), "changed");
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "changed"), 1);
}

// A press on the ruler right of the thumb steps one increment at once, then repeats after a pause.
// Releasing stops the repeat, and OnChanged ends the action.
TEST(Slider, PressBesideTheThumbStepsThenRepeats) {
    TExSlider slider;
    GameSetup(slider, 50, 100, 5);
    slider.SetValue(50);
    EventLog log(slider);
    const QPoint right(140, slider.RulerOrigin().y() + 2);
    QElapsedTimer clock;
    std::vector<qint64> steps;  // when each step came, counted from the press
    QObject::connect(&slider, &TExSlider::OnChange, [&] { steps.push_back(clock.elapsed()); });
    clock.start();
    test::Press(&slider, right);
    EXPECT_EQ(slider.Value(), 55);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider.Value() == 60; }, test::kHangLimitMs));
    // The repeat waits its pause (less the 5 % a coarse timer may fire early, and the
    // millisecond its deadline is rounded to); a loaded machine may only delay it.
    ASSERT_GE(steps.size(), 2u);
    // The bound works out as 400 * 95 / 100 - 1 = 379 ms.
    EXPECT_GE(steps[1], 400 * 95 / 100 - 1);
    test::Release(&slider, right);
    const int released = slider.Value();
    QTest::qWait(500);
    EXPECT_EQ(slider.Value(), released);
    EXPECT_EQ(log.events.back(), "changed");

    // A press below the ruler's band does nothing.
    test::Click(&slider, {140, slider.RulerOrigin().y() + slider.Ruler().height() + 4});
    EXPECT_EQ(slider.Value(), released);
}

// At width 20 the ruler is 8 pixels, less than the 9-pixel thumb, so its length is zero or less.
// The value is still stored, but the thumb stays at the indent. Converting an offset yields 0.
TEST(Slider, RulerWithoutLengthKeepsTheThumbAtTheIndent) {
    TExSlider slider;
    slider.resize(20, 40);  // an 8-pixel ruler, shorter than the 9-pixel thumb
    slider.show();
    ASSERT_LE(slider.RulerLength(), 0);
    slider.SetValue(70);
    EXPECT_EQ(slider.Value(), 70);
    EXPECT_EQ(slider.ThumbRect().left, 6);
    EXPECT_EQ(slider.OffsetFromValue(100), 6);
    EXPECT_EQ(slider.ValueFromOffset(12), 0);
}

// Ticks are drawn for each snapped value unless they would be closer than 4 pixels apart. For 0 to
// 100 in steps of 1 there are 26, which is 100 / 4 + 1. Row top + 2 crosses every tick, row top +
// 4 only the longer end ticks, and row top + 5 none.
TEST(Slider, TickMarksThinnedToFourPixelsApart) {
    struct Case {
        int minValue, maxValue, increment, ticks;
    } cases[] = {{2, 20, 1, 19}, {50, 100, 5, 11}, {0, 100, 1, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minValue << ".." << c.maxValue << " step " << c.increment);
        TExSlider slider;
        GameSetup(slider, c.minValue, c.maxValue, c.increment);
        slider.SetColor(clWhite);
        const QImage image = slider.grab().toImage();
        const int top = slider.TickOrigin().y();
        auto darkColumns = [&](int y) {
            std::vector<int> xs;
            for (int x = 0; x < image.width(); ++x) {
                if (test::Dark(image.pixel(x, y))) xs.push_back(x);
            }
            return xs;
        };
        const std::vector<int> all = darkColumns(top + 2), ends = darkColumns(top + 4);
        EXPECT_EQ(static_cast<int>(all.size()), c.ticks);
        // End ticks sit under the thumb's centre, 4 pixels into its 9-pixel width at the end
        // offsets.
        const std::vector<int> expectedEnds{slider.OffsetFromValue(c.minValue) + 4,
                                            slider.OffsetFromValue(c.maxValue) + 4};
        EXPECT_EQ(ends, expectedEnds);
        EXPECT_TRUE(darkColumns(top + 5).empty());
    }
}

}  // namespace
}  // namespace kordalt
