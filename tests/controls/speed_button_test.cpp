/*
 * Tests a speed button's mouse, group, timer, painting, modal-result, menu, accelerator, action
 * and error-handling behaviour. The fixture puts 70 x 26 buttons on a shared test window. Its
 * Enter and Leave helpers send hover events straight to a button, and Inside and Outside supply
 * points on either side of its edge. Most tests read the outcome through State, Down, OnClick
 * counts or pixels of a grabbed image. The frame test calls DrawSpeedButtonFrame on a plain image
 * instead.
 */
#include "controls/speed_button.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include "controls/widget_test_support.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

using test::At;

class SpeedButtonTest : public testing::Test {
protected:
    test::TestWindow window;

    // The button is shown at once; tests that need input also activate the window before pressing.
    TExSpeedButton* AddButton(QPoint at = {20, 20}, const QString& caption = QStringLiteral("Далее")) {
        auto* button = new TExSpeedButton(&window.window);
        button->setGeometry(QRect(at, QSize(70, 26)));
        button->SetCaption(caption);
        button->show();
        return button;
    }

    // The event is sent directly, so MouseInside changes without moving the real cursor.
    static void Enter(QWidget* widget) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(widget, &enter);
    }
    static void Leave(QWidget* widget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
    // (10, 10) lies inside the 70 x 26 button, and x = 200 lies well beyond its width.
    static QPoint Inside() { return {10, 10}; }
    static QPoint Outside() { return {200, 10}; }
};

// Two 18 x 18 images: red (normal) and lime (disabled), fuchsia key at the bottom left.
QImage RedGlyph() {
    // The left 18 x 18 half is the normal glyph and the right half the disabled one.
    QImage strip = test::Filled(36, 18, clRed);
    QPainter(&strip).fillRect(18, 0, 18, 18, ToQColor(clLime));
    strip.setPixel(0, 17, ToQRgb(clFuchsia));
    return strip;
}

// While the button is held, leaving and re-entering toggles between pressed and up. Only a left
// release inside clicks; a right click or a disabled button never does.
TEST_F(SpeedButtonTest, PressAndReleaseClickOnlyInside) {
    TExSpeedButton* button = AddButton();
    window.ShowActive();
    QSignalSpy clicks(button, &TExSpeedButton::OnClick);

    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(button->State(), bdsPressed);
    QTest::mouseMove(button, Outside());
    EXPECT_EQ(button->State(), bdsUp);
    QTest::mouseMove(button, Inside());
    EXPECT_EQ(button->State(), bdsPressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(button->State(), bdsUp);
    EXPECT_EQ(clicks.count(), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    QTest::mouseRelease(button, Qt::LeftButton, {}, Outside());
    EXPECT_EQ(clicks.count(), 1);

    QTest::mouseClick(button, Qt::RightButton, {}, Inside());
    EXPECT_EQ(clicks.count(), 1);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(clicks.count(), 1);
    // The disabled state is shown once the button paints, so grabbing it first makes State report
    // bdsDisabled.
    button->grab();
    EXPECT_EQ(button->State(), bdsDisabled);
}

// Buttons sharing a group index allow one button down at a time. Clicking a down button without
// AllowAllUp keeps it down but still emits OnClick. A release outside leaves it held down.
TEST_F(SpeedButtonTest, GroupKeepsOneButtonDown) {
    TExSpeedButton* a = AddButton({0, 0});
    TExSpeedButton* b = AddButton({0, 30});
    TExSpeedButton* c = AddButton({0, 60});
    for (TExSpeedButton* button : {a, b, c}) button->SetGroupIndex(1);
    window.ShowActive();
    QSignalSpy clicksB(b, &TExSpeedButton::OnClick);

    QTest::mouseClick(a, Qt::LeftButton, {}, Inside());
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), bdsHeldDown);
    QTest::mouseClick(b, Qt::LeftButton, {}, Inside());
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(a->State(), bdsUp);

    QTest::mouseClick(b, Qt::LeftButton, {}, Inside());  // no AllowAllUp: stays down
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(clicksB.count(), 2);

    QTest::mousePress(b, Qt::LeftButton, {}, Inside());  // released outside: still held down
    QTest::mouseRelease(b, Qt::LeftButton, {}, Outside());
    EXPECT_EQ(b->State(), bdsHeldDown);

    // AllowAllUp set on one button applies to every button of the group, so clicking b can now
    // raise it.
    c->SetAllowAllUp(true);  // the group takes it over
    EXPECT_TRUE(b->AllowAllUp());
    QTest::mouseClick(b, Qt::LeftButton, {}, Inside());
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(b->State(), bdsUp);

    // Program code follows the same rules.
    c->SetDown(true);
    a->SetDown(true);
    EXPECT_FALSE(c->Down());
    TExSpeedButton* loose = AddButton({0, 90});
    loose->SetDown(true);
    EXPECT_FALSE(loose->Down());
}

// OnDblClick is emitted only when the button is down by the time the second click of the pair
// arrives. Group 3 puts it down on the first click.
TEST_F(SpeedButtonTest, DoubleClickOnADownButton) {
    TExSpeedButton* button = AddButton();
    button->SetGroupIndex(3);
    window.ShowActive();
    QSignalSpy doubles(button, &TExSpeedButton::OnDblClick);
    auto doubleClick = [button] {
        QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(Inside()),
                           button->mapToGlobal(QPointF(Inside())), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(button, &second);
        QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    };
    doubleClick();
    EXPECT_EQ(doubles.count(), 1);  // down after the first click of the pair
    // AllowAllUp comes first, since a group button without it cannot be raised. Once out of the
    // group, the first click no longer holds it down, so no double click is reported.
    button->SetAllowAllUp(true);
    button->SetDown(false);
    button->SetGroupIndex(0);
    doubleClick();
    EXPECT_EQ(doubles.count(), 1);
}

// With the timer allowed, holding the button repeats OnClick after a 40 ms pause, then every 10
// ms. Release stops the repeat, and moving the pointer outside holds it back.
TEST_F(SpeedButtonTest, HeldButtonRepeatsItsClick) {
    TExSpeedButton* button = AddButton();
    button->SetAllowTimer(true);
    button->SetInitPause(40);
    button->SetRepeatInterval(10);
    window.ShowActive();
    QSignalSpy clicks(button, &TExSpeedButton::OnClick);
    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() >= 4; }, test::kHangLimitMs));
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    const int afterRelease = clicks.count();
    QTest::qWait(60);
    EXPECT_EQ(clicks.count(), afterRelease);

    // Moved off the button, the repeat pauses.
    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    QTest::mouseMove(button, Outside());
    const int outside = clicks.count();
    QTest::qWait(100);
    EXPECT_EQ(clicks.count(), outside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, Outside());
}

// A flat button draws no frame until the mouse enters, so its corner shows the face colour.
// GrayedInactive greys the glyph only while the mouse is away. The red glyph's grey level is (255
// * 77) >> 8 = 76 in each channel.
TEST_F(SpeedButtonTest, FlatButtonShowsItsFrameOnlyUnderTheMouse) {
    TExSpeedButton* button = AddButton({20, 20}, QString());
    button->SetFlat(true);
    button->SetGlyph(RedGlyph());
    window.ShowActive();
    Leave(button);
    // The glyph is 18 x 18 and centred in the 70 x 26 button, from (26, 4) to (43, 21), so (35,
    // 13) falls on it.
    const QPoint glyph(35, 13);
    struct Case {
        bool mouseInside;
        bool grayed;
        TColor corner, glyph;
    } cases[] = {
        {false, true, ColorToRGB(clBtnFace), ((255 * 77) >> 8) * 0x010101u},
        {false, false, ColorToRGB(clBtnFace), clRed},
        {true, true, ColorToRGB(clBtnHighlight), clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inside " << c.mouseInside << " grayed " << c.grayed);
        button->SetGrayedInactive(c.grayed);
        if (c.mouseInside) Enter(button);
        EXPECT_EQ(button->MouseInside(), c.mouseInside);
        QImage image = button->grab().toImage();
        EXPECT_EQ(At(image, 0, 0), c.corner);
        EXPECT_EQ(At(image, glyph.x(), glyph.y()), c.glyph);
    }
    // Leaving emits OnMouseLeave once and removes the frame again.
    QSignalSpy leaves(button, &TExSpeedButton::OnMouseLeave);
    Leave(button);
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(At(button->grab().toImage(), 0, 0), ColorToRGB(clBtnFace));
}

TEST_F(SpeedButtonTest, FramesByStyleAndState) {
    struct Case {
        TButtonStyle style;
        bool down, flat;
        TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
        int inset;
    } cases[] = {
        {bsNew, false, false, clBtnHighlight, clWindowFrame, clBtnFace, clBtnShadow, 3},
        {bsNew, false, true, clBtnHighlight, clBtnShadow, clNone, clNone, 2},
        {bsNew, true, false, clWindowFrame, clBtnHighlight, clBtnShadow, clBtnFace, 3},
        {bsNew, true, true, clWindowFrame, clBtnHighlight, clNone, clNone, 2},
        {bsWin31, false, false, clWindowFrame, clWindowFrame, clBtnHighlight, clBtnShadow, 3},
        {bsWin31, false, true, clBtnHighlight, clWindowFrame, clNone, clNone, 2},
        {bsWin31, true, false, clWindowFrame, clWindowFrame, clBtnShadow, clNone, 2},
        {bsAutoDetect, false, false, clBtnHighlight, clWindowFrame, clBtnFace, clBtnShadow, 3},
    };
    // DrawSpeedButtonFrame returns the face left inside the frame, inset 3 for two-line frames and
    // 2 for one-line ones. The corners and the pixels one step in show the outer and inner bevel
    // colours; clNone skips a check. bsAutoDetect draws as bsNew here.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " down " << c.down << " flat " << c.flat);
        QImage image = test::Filled(20, 12, clGreen);
        QPainter painter(&image);
        TRect face = DrawSpeedButtonFrame(painter, TRect{0, 0, 20, 12}, c.down, c.style, c.flat);
        painter.end();
        EXPECT_EQ(face, (TRect{c.inset, c.inset, 20 - c.inset, 12 - c.inset}));
        EXPECT_EQ(At(image, 0, 0), ColorToRGB(c.outerTopLeft));
        EXPECT_EQ(At(image, 19, 11), ColorToRGB(c.outerBottomRight));
        if (c.innerTopLeft != clNone) {
            EXPECT_EQ(At(image, 1, 1), ColorToRGB(c.innerTopLeft));
        }
        if (c.innerBottomRight != clNone) {
            EXPECT_EQ(At(image, 18, 10), ColorToRGB(c.innerBottomRight));
        }
    }
}

// A held-down face is dithered, so two neighbouring pixels differ, each being face or highlight
// colour. A transparent button lets the parent's blue show through its face but still draws its
// frame.
TEST_F(SpeedButtonTest, HeldDownFaceIsDitheredAndTransparentShowsTheParent) {
    window.window.setAutoFillBackground(true);
    QPalette colours = window.window.palette();
    colours.setColor(QPalette::Window, ToQColor(clBlue));
    window.window.setPalette(colours);
    TExSpeedButton* held = AddButton({0, 0}, QString());
    held->SetGroupIndex(1);
    held->SetDown(true);
    TExSpeedButton* clear = AddButton({0, 40}, QString());
    clear->SetTransparent(true);
    window.ShowActive();

    QImage heldImage = held->grab().toImage();
    EXPECT_NE(At(heldImage, 20, 12), At(heldImage, 21, 12));
    for (int x : {20, 21}) {
        TColor pixel = At(heldImage, x, 12);
        EXPECT_TRUE(pixel == ColorToRGB(clBtnFace) || pixel == ColorToRGB(clBtnHighlight));
    }
    QImage parent = window.window.grab().toImage();
    EXPECT_EQ(At(parent, 35, 40 + 13), clBlue);                // the parent through the face
    EXPECT_EQ(At(parent, 0, 40), ColorToRGB(clBtnHighlight));  // the frame is still drawn
    clear->SetTransparent(false);
    // Turning transparency off paints the face again at the same point.
    EXPECT_EQ(At(window.window.grab().toImage(), 35, 40 + 13), ColorToRGB(clBtnFace));
}

// Clicking a button with a modal result ends the dialog's exec with that result and sets the
// form's modal result. The 3000 ms timer ends the exec with 99 so a missing close fails the test
// instead of hanging it.
TEST_F(SpeedButtonTest, ModalResultClosesTheDialog) {
    QDialog dialog;
    auto* button = new TExSpeedButton(&dialog);
    button->resize(60, 24);
    button->SetModalResult(2);
    QSignalSpy clicks(button, &TExSpeedButton::OnClick);
    QTimer::singleShot(20, button, [button] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); });
    QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(99); });  // bound
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(FormModalResult(button), 2);

    // A button without a modal result resets the form's and leaves it open.
    auto* plain = new TExSpeedButton(&dialog);
    plain->Click();
    EXPECT_EQ(FormModalResult(plain), 0);
}

// The menu opens below the left edge by default, or beside the top-right with dmpRight. The press
// runs the menu before returning, which the timer closes after checking it is visible. No click
// follows, and the button is up again.
TEST_F(SpeedButtonTest, DropDownMenuOpensOnPressWithoutClick) {
    TExSpeedButton* button = AddButton();
    QMenu menu;
    menu.addAction(QStringLiteral("Пункт"));
    button->SetDropDownMenu(&menu);
    EXPECT_EQ(button->DropDownMenuPoint(), QPoint(-1, button->height()));
    button->SetMenuPosition(dmpRight);
    EXPECT_EQ(button->DropDownMenuPoint(), QPoint(button->width(), -1));
    window.ShowActive();
    QSignalSpy clicks(button, &TExSpeedButton::OnClick);
    bool menuShown = false;
    QTimer::singleShot(30, &menu, [&] {
        menuShown = menu.isVisible();
        menu.close();
    });
    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(button->State(), bdsUp);
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(SpeedButtonTest, AcceleratorClicksAndBadValuesAreIgnored) {
    TExSpeedButton* button = AddButton({20, 20}, QStringLiteral("&Ход"));
    window.ShowActive();
    QSignalSpy clicks(button, &TExSpeedButton::OnClick);
    // The caption's &Х makes Alt+Х a click even when the key goes to the window rather than the
    // button.
    QTest::sendKeyEvent(QTest::Click, &window.window, Qt::Key(u'Х'), QStringLiteral("х"), Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);

    // A negative margin leaves the previous margin of 4. NumGlyphs stays at 5 after 9 is
    // requested.
    button->SetMargin(4);
    button->SetMargin(-2);
    EXPECT_EQ(button->Margin(), 4);
    button->SetNumGlyphs(9);
    EXPECT_EQ(button->NumGlyphs(), 5);
}

// A 12 x 12 red icon whose left half is see-through.
QIcon HalfRedIcon() {
    // A transparent fill leaves the left six columns see-through.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(6, 0, 6, 12, ToQColor(clRed));
    return QIcon(QPixmap::fromImage(image));
}

// Linking an action copies its text, tooltip, enabled state and icon. The icon's see-through
// pixels become the fuchsia transparent colour. Later action changes follow, apart from an empty
// icon, which leaves the glyph. A click both triggers the action and emits OnClick.
TEST_F(SpeedButtonTest, LinkedActionGivesItsStateAndFollowsItsChanges) {
    TExSpeedButton* button = AddButton({20, 20}, QString());
    QAction action(QStringLiteral("&Ход"));
    action.setToolTip(QStringLiteral("Закончить ход"));
    action.setIcon(HalfRedIcon());
    action.setEnabled(false);
    button->SetAction(&action);
    window.ShowActive();
    EXPECT_EQ(button->Action(), &action);
    EXPECT_EQ(button->Caption(), QStringLiteral("&Ход"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Закончить ход"));
    EXPECT_FALSE(button->isEnabled());
    ASSERT_EQ(button->Glyph().size(), QSize(12, 12));
    EXPECT_EQ(At(button->Glyph(), 0, 0), clFuchsia);  // the glyph's transparent colour
    EXPECT_EQ(At(button->Glyph(), 8, 5), clRed);

    action.setText(QStringLiteral("Далее"));
    action.setToolTip(QStringLiteral("Следующий год"));
    action.setEnabled(true);
    action.setIcon(QIcon());
    EXPECT_EQ(button->Caption(), QStringLiteral("Далее"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Следующий год"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->Glyph().size(), QSize(12, 12));  // a glyph once set stays
    action.setVisible(false);
    EXPECT_FALSE(button->isVisible());
    action.setVisible(true);
    EXPECT_TRUE(button->isVisible());

    QSignalSpy triggers(&action, &QAction::triggered);
    QSignalSpy clicks(button, &TExSpeedButton::OnClick);
    QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(triggers.count(), 1);
    EXPECT_EQ(clicks.count(), 1);

    // Unlinked, the button keeps what it took and follows nothing.
    button->SetAction(nullptr);
    action.setText(QStringLiteral("Выход"));
    action.setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(button->Caption(), QStringLiteral("Далее"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(triggers.count(), 1);
    EXPECT_EQ(clicks.count(), 2);
}

// A checked action holds down a linked button that has a group, but not one without a group. Since
// clicking triggers the action and the action checks or unchecks itself, both buttons stay in
// step.
TEST_F(SpeedButtonTest, CheckedActionHoldsAGroupButtonDown) {
    TExSpeedButton* grouped = AddButton({0, 0});
    grouped->SetGroupIndex(1);
    grouped->SetAllowAllUp(true);
    TExSpeedButton* single = AddButton({0, 40});
    auto* action = new QAction(QStringLiteral("Карта"));
    action->setCheckable(true);
    action->setChecked(true);
    grouped->SetAction(action);
    single->SetAction(action);
    window.ShowActive();
    EXPECT_TRUE(grouped->Down());
    EXPECT_EQ(grouped->State(), bdsHeldDown);
    EXPECT_FALSE(single->Down());  // no group, never down

    action->setChecked(false);
    EXPECT_FALSE(grouped->Down());
    // A click triggers the action, which checks it, and both stay together.
    QTest::mouseClick(single, Qt::LeftButton, {}, Inside());
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(grouped->Down());
    QTest::mouseClick(grouped, Qt::LeftButton, {}, Inside());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(grouped->Down());

    // A destroyed action leaves the buttons unlinked and working.
    delete action;
    EXPECT_EQ(grouped->Action(), nullptr);
    QSignalSpy clicks(single, &TExSpeedButton::OnClick);
    QTest::mouseClick(single, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(clicks.count(), 1);
}

// A click handler's error reaches the application's handler on every path, and
// the button goes on working.
TEST_F(SpeedButtonTest, ErrorsOfTheClickGoToTheApplicationsHandler) {
    // The handler receives the button as sender and the thrown exception. Both the mouse path and
    // the accelerator path deliver it there.
    TExSpeedButton* button = AddButton({20, 20}, QStringLiteral("&Ход"));
    window.ShowActive();
    std::vector<std::string> handled;
    SetApplicationExceptionHandler([&](QObject* sender, std::exception_ptr error) {
        EXPECT_EQ(sender, button);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            handled.push_back(e.what());
        }
    });
    int clicks = 0;
    QObject::connect(button, &TExSpeedButton::OnClick, [&] {
        // Only the first two clicks throw, so the third shows the button still clicks after
        // errors.
        if (++clicks <= 2) throw std::runtime_error("write failed");
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
    QTest::sendKeyEvent(QTest::Click, &window.window, Qt::Key(u'Х'), QStringLiteral("х"), Qt::AltModifier);
    EXPECT_EQ(handled, (std::vector<std::string>{"write failed", "write failed"}));
    QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(handled.size(), 2u);
    // Clears the handler so later tests run without it.
    SetApplicationExceptionHandler(nullptr);
}

}  // namespace
}  // namespace kordalt
