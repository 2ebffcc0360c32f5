// Renders every control in its main states to PNG files in <build>/gallery so
// that a person can look at them.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSet>

#include "controls/ex_label.h"
#include "controls/scroll_text_panel.h"
#include "controls/speed_button.h"
#include "controls/widget_test_support.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

void Save(const QImage& image, const QString& name) { test::SaveToGallery(image, name); }

// Normal and disabled images of a small drawn icon on the fuchsia key colour.
QImage IconStrip() {
    // 36 x 18 holds two 18 x 18 cells. Cell 0 holds the normal glyph in colour and cell 1 the
    // disabled one in the shadow and highlight colours. i * 18 shifts each shape into its cell:
    // the circle starts at x 2 in cell 0 and at x 20 in cell 1.
    QImage strip = test::Filled(36, 18, clFuchsia);
    QPainter painter(&strip);
    // With antialiasing off, every edge pixel is either a shape colour or the key colour, with no
    // blend between them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 2; ++i) {
        painter.setPen(Qt::black);
        painter.setBrush(i == 0 ? QColor(0, 160, 0) : ToQColor(clBtnShadow));
        painter.drawEllipse(i * 18 + 2, 2, 13, 13);
        painter.setBrush(i == 0 ? QColor(255, 220, 0) : ToQColor(clBtnHighlight));
        painter.drawPolygon(
            QPolygon({QPoint(i * 18 + 6, 5), QPoint(i * 18 + 12, 9), QPoint(i * 18 + 6, 13)}));
    }
    return strip;
}

// Fills the whole window with one colour through its palette, so a transparent control grabbed
// together with the window shows that colour behind it. Without autoFillBackground the palette
// colour is not painted.
QWidget* Stage(test::TestWindow& window, TColor colour) {
    window.window.setAutoFillBackground(true);
    QPalette palette = window.window.palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    window.window.setPalette(palette);
    return &window.window;
}

TEST(Gallery, SpeedButtons) {
    test::TestWindow window({200, 60});
    Stage(window, clSilver);
    auto* button = new TExSpeedButton(&window.window);
    button->setGeometry(10, 10, 130, 30);
    button->SetCaption(QStringLiteral("&Начать игру"));
    button->SetGlyph(IconStrip());
    button->SetLayout(blGlyphLeft);
    button->SetMargin(5);
    button->SetSpacing(5);
    window.ShowActive();
    auto shot = [&](const QString& name) {
        // Grabs only the button at its current size, so each file shows the button alone in one
        // state.
        Save(button->grab().toImage(), QStringLiteral("speed_button_") + name);
    };

    shot(QStringLiteral("up"));
    // The press is not released before the shot, so the button is drawn pressed.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    shot(QStringLiteral("pressed"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    button->setEnabled(false);
    shot(QStringLiteral("disabled"));
    button->setEnabled(true);
    // The button joins group 1 before SetDown holds it down. AllowAllUp is turned on before
    // SetDown(false) raises it for the next shot.
    button->SetGroupIndex(1);
    button->SetDown(true);
    shot(QStringLiteral("held_down"));
    button->SetAllowAllUp(true);
    button->SetDown(false);
    button->SetStyle(bsWin31);
    shot(QStringLiteral("win31"));
    button->SetStyle(bsAutoDetect);
    button->SetFlat(true);
    // Leave and Enter events are sent straight to the button to set its hover state for each flat
    // shot without moving the real cursor.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    shot(QStringLiteral("flat_inactive"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    shot(QStringLiteral("flat_hover"));
    button->SetFlat(false);
    QMenu menu;
    // The drop-down menu is attached only for the glyph-top shot and removed again before the next
    // one.
    button->SetDropDownMenu(&menu);
    button->SetLayout(blGlyphTop);
    button->resize(110, 50);
    shot(QStringLiteral("glyph_top_drop_down"));
    button->SetDropDownMenu(nullptr);
    // This caption is far wider than the 110-pixel button, which gives the shortened-caption shot.
    button->SetCaption(QStringLiteral("Слишком длинная надпись на кнопке"));
    button->SetLayout(blGlyphRight);
    button->resize(110, 30);
    shot(QStringLiteral("caption_shortened"));

    button->SetCaption(QStringLiteral("Прозрачная"));
    // This shot grabs the whole window rather than the button, so the teal staged behind it shows
    // through.
    button->SetTransparent(true);
    Stage(window, clTeal);
    Save(window.window.grab().toImage(), QStringLiteral("speed_button_transparent"));
}

TEST(Gallery, ShadowLabels) {
    test::TestWindow window({260, 70});
    Stage(window, clSilver);
    auto* label = new TExLabel(&window.window);
    label->move(10, 10);
    // A 28-pixel bold serif makes the shadow offsets large enough to see in the shots.
    QFont title(QStringLiteral("Liberation Serif"));
    title.setPixelSize(28);
    title.setBold(true);
    label->setFont(title);
    label->SetCaption(QStringLiteral("Кордальт"));
    window.ShowActive();
    auto shot = [&](const QString& name) { Save(label->grab().toImage(), QStringLiteral("label_") + name); };

    shot(QStringLiteral("default"));
    label->SetShadowColor(clYellow);
    label->SetShadowSize(2);
    label->SetShadowPos(spRightBottom);
    label->SetFontColor(clNavy);
    shot(QStringLiteral("yellow_shadow"));
    label->setEnabled(false);
    shot(QStringLiteral("disabled"));
    label->setEnabled(true);
    label->SetTransparent(true);
    Stage(window, clTeal);
    Save(window.window.grab().toImage(), QStringLiteral("label_transparent"));
    // Transparency and AutoSize are turned off so the label can be resized to 240 x 50 and its
    // text centred both ways on a white fill.
    label->SetTransparent(false);
    label->SetAutoSize(false);
    label->resize(240, 50);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    label->SetColor(clWhite);
    shot(QStringLiteral("centred"));
}

TEST(Gallery, ScrollTextPanels) {
    test::TestWindow window({320, 150});
    auto* panel = new TScrollTextPanel(&window.window);
    panel->setGeometry(10, 10, 300, 128);
    panel->setFont(test::TestFont(13));
    // A huge interval keeps the panel from scrolling during setup and between shots. Each shot
    // drops it to 1 ms only while it waits.
    panel->SetInterval(1000000);
    panel->SetCycled(true);
    panel->SetLines({QStringLiteral("Давным-давно, в далёкой стране,"),
                     QStringLiteral("жили-были двадцать государств."), QString(),
                     QStringLiteral("Каждое хотело больше земли,"),
                     QStringLiteral("больше зерна и больше учёных.")});
    // A child widget with its own filled background sits over the text area in every shot.
    auto* child = new QWidget(panel);
    child->setGeometry(20, 20, 100, 40);
    child->setAutoFillBackground(true);
    window.ShowActive();
    // Each shot turns Active off and on, then runs at 1 ms until ScrollCount reaches ticks. It
    // restores the huge interval so the frame stays still while it is grabbed.
    auto shot = [&](const QString& name, int ticks) {
        panel->SetActive(false);
        panel->SetActive(true);
        panel->SetInterval(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->ScrollCount() >= ticks; }, test::kHangLimitMs));
        panel->SetInterval(1000000);
        QTest::qWait(20);  // the last frame reaches the screen
        Save(panel->grab().toImage(), QStringLiteral("scroll_panel_") + name);
    };
    // Grabbed before the panel is ever activated, so it shows the panel before any scrolling.
    Save(panel->grab().toImage(), QStringLiteral("scroll_panel_inactive"));
    shot(QStringLiteral("vertical"), 90);
    panel->SetTextStyle(bvLowered);
    // Only the first 18 x 18 cell of the strip, the normal image, becomes the panel glyph.
    panel->SetGlyph(IconStrip().copy(0, 0, 18, 18));
    shot(QStringLiteral("lowered_with_glyph"), 110);
    panel->SetTextStyle(bvNone);
    panel->SetGlyph(QImage());
    panel->SetScrollDirection(sdHorizontal);
    shot(QStringLiteral("horizontal"), 200);
    panel->SetActive(false);
}

}  // namespace
}  // namespace kordalt
