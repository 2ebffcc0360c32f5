/*
 * Exercises the drawing, text, command-line and error-report helpers with gtest. Each drawing test
 * paints into a small in-memory QImage filled with a known colour and reads single pixels back
 * with At, so a pixel still holding the fill colour shows where nothing was drawn. Table-driven
 * tests loop over Case arrays under SCOPED_TRACE so that a failing row is named. Text tests
 * compare ink boxes from test::InkBox with measurements taken from the same test font. The last
 * tests touch process-wide state: the cursor registration, the override-cursor stack, and message
 * boxes captured by ScopedMessageBoxHook instead of shown.
 */
#include "controls/draw_utils.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "controls/command_line.h"
#include "controls/message_box.h"
#include "controls/widget_test_support.h"

namespace kordalt {
namespace {

using test::At;
using test::Filled;

// 3 x 2 source: the bottom-left pixel is red; blue and white elsewhere.
QImage Source() {
    // Starts all blue and then sets three pixels, giving row 0 = blue, blue, white and row 1 =
    // red, blue, red; the red corner at (0,1) is the one the clDefault case treats as the key.
    QImage image = Filled(3, 2, clBlue);
    image.setPixel(0, 1, ToQRgb(clRed));
    image.setPixel(2, 0, ToQRgb(clWhite));
    image.setPixel(2, 1, ToQRgb(clRed));
    return image;
}

TEST(BlitWithKeyColour, KeyColourDecidesWhichPixelsStayTransparent) {
    struct Case {
        const char* name;
        TColor key;
        // Each case paints the same source over a fresh all-green destination, so clGreen in an
        // expected cell means that source pixel was keyed out.
        TColor expected[2][3];  // row, column; clGreen = destination shows through
    } cases[] = {
        {"none copies every pixel", clNone, {{clBlue, clBlue, clWhite}, {clRed, clBlue, clRed}}},
        {"default keys the bottom-left pixel",
         clDefault,
         {{clBlue, clBlue, clWhite}, {clGreen, clBlue, clGreen}}},
        {"explicit key", clBlue, {{clGreen, clGreen, clWhite}, {clRed, clGreen, clRed}}},
        {"system colour key", clBtnHighlight, {{clBlue, clBlue, clGreen}, {clRed, clBlue, clRed}}},
    };
    // The system-colour row expects clBtnHighlight to match the white pixel at (2,0), so the key
    // is compared after it is resolved to RGB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage dest = Filled(3, 2, clGreen);
        QPainter painter(&dest);
        DrawBitmapWithKeyColour(painter, 0, 0, Source(), c.key);
        // Painting is ended before any pixel is read back from dest.
        painter.end();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) EXPECT_EQ(At(dest, x, y), c.expected[y][x]) << x << "," << y;
        }
    }
}

// The colour table makes index 0 black and index 1 white; the white pixel is dropped even though
// clBlack is the key argument passed.
TEST(BlitWithKeyColour, MonochromeBitmapAlwaysKeysWhite) {
    QImage mono(2, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setPixel(0, 0, 0);
    mono.setPixel(1, 0, 1);
    QImage dest = Filled(2, 1, clGreen);
    QPainter painter(&dest);
    BlitBitmapWithKeyColour(painter, mono, clBlack, 0, 0);
    painter.end();
    EXPECT_EQ(At(dest, 0, 0), clBlack);
    EXPECT_EQ(At(dest, 1, 0), clGreen);
}

TEST(BlitWithKeyColour, SizeDefaultsAndStretching) {
    // Destination size 0 keeps the bitmap's size; a source width of 0 takes the whole bitmap.
    QImage dest = Filled(8, 6, clGreen);
    QPainter painter(&dest);
    // Whatever the zero arguments stand for, the outcome is the whole 3 x 2 source at (1,1): (3,2)
    // is source pixel (2,1), red, and (4,1) lies just right of the copy.
    BlitBitmapWithKeyColour(painter, Source(), clNone, 1, 1, 0, 0, 2, 1, 0, 5);
    painter.end();
    EXPECT_EQ(At(dest, 1, 1), clBlue);
    EXPECT_EQ(At(dest, 3, 2), clRed);
    EXPECT_EQ(At(dest, 4, 1), clGreen);

    // Stretched twice: each source pixel covers 2 x 2; a source rectangle picks the right column.
    dest = Filled(6, 4, clGreen);
    painter.begin(&dest);
    // The source rectangle is column 2 (white above red), drawn into a 2 x 4 area, so each source
    // pixel covers 2 x 2; red is the key, so only the top block turns white while the lower block
    // and column x = 2 stay green.
    StretchBitmapRectWithKeyColour(painter, 0, 0, 2, 4, TRect{2, 0, 3, 2}, Source(), clRed);
    painter.end();
    EXPECT_EQ(At(dest, 1, 1), clWhite);
    EXPECT_EQ(At(dest, 0, 2), clGreen);
    EXPECT_EQ(At(dest, 1, 3), clGreen);
    EXPECT_EQ(At(dest, 2, 0), clGreen);
}

// The 6 x 4 grid holds six 2 x 2 cells in three columns and two rows; cell i starts at ((i % 3) *
// 2, (i / 3) * 2) and has colours[i].
TEST(ExtractGridCell, CutsCellsAndClampsArguments) {
    const TColor colours[6] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
    QImage grid(6, 4, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) grid.setPixel((i % 3) * 2 + x, (i / 3) * 2 + y, ToQRgb(colours[i]));
        }
    }
    struct Case {
        int cols, rows, index;
        QSize size;
        TColor topLeft, bottomLeft;
    } cases[] = {
        {3, 2, 4, {2, 2}, clFuchsia, clFuchsia},
        {3, 2, -7, {2, 2}, clRed, clRed},       // negative index: cell 0
        {0, 2, 1, {6, 2}, clYellow, clYellow},  // no columns: one column
        {3, 0, 2, {2, 4}, clBlue, clAqua},      // no rows: one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows << " #" << c.index);
        QImage cell = ExtractGridCell(grid, c.cols, c.rows, c.index);
        ASSERT_EQ(cell.size(), c.size);
        EXPECT_EQ(At(cell, 0, 0), c.topLeft);
        EXPECT_EQ(At(cell, 0, cell.height() - 1), c.bottomLeft);
    }
    // A null grid gives a null cell, not a crash.
    EXPECT_TRUE(ExtractGridCell(QImage(), 2, 2, 0).isNull());
}

TEST(EmbossedGlyph, SilhouetteWithHighlightOffsetByOnePixel) {
    // Source glyph: black at x = 1, red at x = 2, rows 1 and 2, on a fuchsia key background.
    QImage source = Filled(5, 5, clFuchsia);
    for (int y = 1; y <= 2; ++y) {
        for (int x = 1; x <= 2; ++x) source.setPixel(x, y, ToQRgb(x == 1 ? clBlack : clRed));
    }
    // Every glyph pixel turns clBtnShadow whatever its colour; a copy shifted by (1,1) is drawn in
    // clBtnHighlight only where the glyph itself is absent. So (3,2) comes from (2,1), (3,1) has
    // nothing at (2,0) and stays clBtnFace.
    QImage grey = MakeGrayedGlyph(source, clFuchsia);
    EXPECT_EQ(At(grey, 1, 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(grey, 2, 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(grey, 3, 3), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(grey, 3, 1), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(grey, 3, 2), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(grey, 0, 0), ColorToRGB(clBtnFace));

    // Same shape with explicit colours: the glyph pixel (2,1) takes clNavy and the shifted copy at
    // (3,3) takes clWhite.
    QImage flat = MakeEmbossedGlyph(source, clFuchsia, clWhite, clYellow, clNavy, false);
    EXPECT_EQ(At(flat, 2, 1), clNavy);
    EXPECT_EQ(At(flat, 3, 3), clWhite);
}

TEST(EmbossedGlyph, ImageListDrawingUsesTheAlphaMask) {
    // Only (0,0) is opaque, so the alpha channel alone decides the shape: the glyph lands at
    // (1,1), its shifted copy at (2,2), and (3,3) keeps the destination's white.
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgb(10, 200, 30));
    QImage dest = Filled(4, 4, clWhite);
    QPainter painter(&dest);
    DrawImageListEmbossed(painter, image, 1, 1, clYellow, clNavy, true);
    painter.end();
    EXPECT_EQ(At(dest, 1, 1), clNavy);
    EXPECT_EQ(At(dest, 2, 2), clYellow);
    EXPECT_EQ(At(dest, 3, 3), clWhite);
}

TEST(RectHelpers, InclusivePointTestAndFrame) {
    const TRect r{2, 3, 10, 8};
    // Both right and bottom edges count as inside, unlike a half-open rectangle.
    EXPECT_TRUE(PointInRectInclusive({10, 8}, r));
    EXPECT_TRUE(PointInRectInclusive({2, 3}, r));
    EXPECT_FALSE(PointInRectInclusive({11, 8}, r));
    EXPECT_FALSE(PointInRectInclusive({5, 2}, r));
    EXPECT_EQ(PaletteRelativeColor(clBtnFace), 0x02C0C0C0u);

    QImage image = Filled(4, 4, clGreen);
    QPainter painter(&image);
    TRect frame{0, 0, 4, 4};
    // Frame3D draws the top and left edges in the first colour and the bottom and right in the
    // second, then shrinks the rectangle by the width on each side, which is why frame becomes
    // {1,1,3,3}.
    Frame3D(painter, frame, Qt::white, Qt::black, 1);
    painter.end();
    EXPECT_EQ(frame, (TRect{1, 1, 3, 3}));
    EXPECT_EQ(At(image, 0, 0), clWhite);
    EXPECT_EQ(At(image, 2, 0), clWhite);
    EXPECT_EQ(At(image, 3, 0), clBlack);  // top-right corner belongs to the bottom-right edge
    // The bottom-left corner likewise belongs to the black edge.
    EXPECT_EQ(At(image, 0, 3), clBlack);
    EXPECT_EQ(At(image, 1, 1), clGreen);
}

TEST(FitTextWithEllipsis, ShortensByTheFontsMetrics) {
    const QFontMetrics metrics(test::TestFont());
    const QString text = QStringLiteral("Начать игру");
    // Text that exactly fits comes back unchanged, with no ellipsis.
    EXPECT_EQ(FitTextWithEllipsis(text, metrics, metrics.horizontalAdvance(text)), text);
    const QString firstTry = text.left(text.size() - 2) + QStringLiteral("...");
    // The first shortened try drops two characters before appending "...", so a width that fits
    // that string returns it exactly.
    EXPECT_EQ(FitTextWithEllipsis(text, metrics, metrics.horizontalAdvance(firstTry)), firstTry);
    const QString shorter = text.left(4) + QStringLiteral("...");
    const QString fitted = FitTextWithEllipsis(text, metrics, metrics.horizontalAdvance(shorter));
    // For narrower widths the result must fit the width and still keep at least as many characters
    // as the four-character-plus-ellipsis string.
    EXPECT_LE(metrics.horizontalAdvance(fitted), metrics.horizontalAdvance(shorter));
    EXPECT_GE(fitted.size(), shorter.size());
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    // When not even one character fits, only the ellipsis is left.
    EXPECT_EQ(FitTextWithEllipsis(QStringLiteral("W"), metrics, 1), QStringLiteral("..."));
}

TEST(RenderCellText, RightAlignedTextLeavesThreePixels) {
    QImage image = Filled(100, 20, clWhite);
    QPainter painter(&image);
    painter.setFont(test::TestFont());
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    RenderCellText(painter, TRect{0, 0, 100, 20}, 0, 2, QStringLiteral("H"), taRightJustify, false, false);
    painter.end();
    const QFontMetrics metrics(test::TestFont());
    // The right edge of the ink is the 3-pixel inset minus the glyph's right bearing; the check
    // allows one pixel either way.
    const int inkRight = 100 - 3 - metrics.rightBearing(u'H');
    QRect ink = test::InkBox(image, test::Dark);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.right() + 1, inkRight, 1);
}

TEST(RenderCellText, GridCellVerticalAlignment) {
    const int textHeight = QFontMetrics(test::TestFont()).height();
    int topInk = 0;
    // Expected offsets from the cell top: 2 for vaTop, (40 - h) / 2 for vaCenter and 40 - h for
    // vaBottom, where h is the font height; for h = 16 the centred ink sits 10 pixels below the
    // top-aligned ink and the bottom-aligned 22 below.
    for (auto [alignment, dy] : {std::pair{vaTop, 2}, std::pair{vaCenter, (40 - textHeight) / 2},
                                 std::pair{vaBottom, 40 - textHeight}}) {
        SCOPED_TRACE(alignment);
        QImage image = Filled(80, 40, clWhite);
        QPainter painter(&image);
        painter.setFont(test::TestFont());
        painter.setBrush(Qt::white);
        painter.setPen(Qt::black);
        RenderGridCellText(painter, QStringLiteral("Жук"), TRect{0, 0, 80, 40}, taLeftJustify, alignment,
                           false, false);
        painter.end();
        QRect ink = test::InkBox(image, test::Dark);
        // vaTop must come first in the list, since the other rows are measured against its ink
        // top.
        if (alignment == vaTop) topInk = ink.top();
        EXPECT_EQ(ink.top() - topInk, dy - 2);
        EXPECT_NEAR(ink.left(), 2, 2);
    }
}

TEST(RenderCellText, WordWrapAndLineBreaksGoThroughTheScratchImage) {
    const QFontMetrics metrics(test::TestFont());
    for (bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "word wrap" : "carriage return");
        const QString text = wrap ? QStringLiteral("ab cd") : QStringLiteral("ab\rcd");
        QImage image = Filled(200, 60, clGreen);
        QPainter painter(&image);
        painter.setFont(test::TestFont());
        painter.setBrush(Qt::white);
        painter.setPen(Qt::black);
        // The cell is only as wide as "ab c", so "ab cd" cannot stay on one line and wrapping must
        // move "cd" down.
        const int cellWidth = metrics.horizontalAdvance(QStringLiteral("ab c"));
        RenderCellText(painter, TRect{10, 5, 10 + cellWidth, 55}, 2, 2, text, taLeftJustify, wrap, false);
        painter.end();
        EXPECT_EQ(At(image, 10, 5), clWhite);  // filled with the brush
        EXPECT_EQ(At(image, 9, 5), clGreen);   // nothing outside the cell
        QRect ink = test::InkBox(image, test::Dark);
        // A second line must reach below the top margin plus one line height.
        EXPECT_GE(ink.bottom(), 5 + 2 + metrics.height());  // a second line
    }
    // Called once, after both cases have drawn.
    FreeCellTextBitmap();
}

TEST(PlatformText, MeasuringFollowsTheFontMetricsAndPrefixFlag) {
    const QFont font = test::TestFont();
    const QFontMetrics metrics(font);
    TRect r{5, 7, 5, 7};
    // With dt::NoPrefix the ampersand is measured as a character; the rectangle keeps its left and
    // is widened to the text's advance, and the return value is the text height.
    EXPECT_EQ(MeasurePlatformText(font, QStringLiteral("A&B"), r, dt::NoPrefix), metrics.height());
    EXPECT_NEAR(r.Width(), metrics.horizontalAdvance(QStringLiteral("A&B")), 1);
    EXPECT_EQ(r.left, 5);
    // Without the flag '&' marks an accelerator and is not drawn, so the width matches "AB".
    MeasurePlatformText(font, QStringLiteral("A&B"), r, 0);
    EXPECT_NEAR(r.Width(), metrics.horizontalAdvance(QStringLiteral("AB")), 1);
    EXPECT_LT(r.Width(), metrics.horizontalAdvance(QStringLiteral("A&B")) - 1);
    EXPECT_GE(MeasurePlatformText(font, QStringLiteral("x\r\ny"), r, 0), 2 * metrics.height() - 1);
    EXPECT_EQ(MeasurePlatformText(font, QString(), r, 0), 0);
    // "&&" is a literal ampersand, so the accelerator is the letter after the first single '&'.
    EXPECT_EQ(AccelCharOf(QStringLiteral("&&Файл &Выход")), QChar(u'В'));
    // "\r\n", "\n\r" and a lone "\r" each become one "\n", while "\n\n" stays two line breaks.
    EXPECT_EQ(NormalizeLineBreaks(QStringLiteral("a\r\nb\n\rc\rd\ne\n\n")),
              QStringLiteral("a\nb\nc\nd\ne\n\n"));
    // A '&' at the very end has no character after it, so no accelerator is found.
    EXPECT_TRUE(AccelCharOf(QStringLiteral("нет&")).isNull());
}

TEST(CommandLine, SplitsQuotedParameters) {
    std::string program, params;
    // The quoted program path is returned without its quotes; the parameters keep their own quotes
    // untouched.
    SplitProgramAndParams(R"("C:\Program Files\kordalt.exe" -host "my game" x)", program, params);
    EXPECT_EQ(program, R"(C:\Program Files\kordalt.exe)");
    EXPECT_EQ(params, R"(-host "my game" x)");
    SplitProgramAndParams("", program, params);
    EXPECT_EQ(program, "");
    EXPECT_EQ(params, "");

    // The empty quoted pair yields no parameter (count is 4), a tab separates like a space, a
    // quote inside a word joins the quoted part to it, and the unclosed quote runs to the end of
    // the line.
    const std::string line = R"(  "" first  "second one"	third"quoted part" "open)";
    EXPECT_EQ(CountCommandLineParams(line), 4);
    const char* expected[] = {"first", "second one", "thirdquoted part", "open"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CommandLineParam(line, i), expected[i]) << i;
    // An index past the last parameter gives an empty string.
    EXPECT_EQ(CommandLineParam(line, 9), "");
}

TEST(CommandLine, LongParameterIsKeptWhole) {
    const std::string longParam(1000, 'p');
    std::string param;
    std::size_t end = NextCommandLineParam("a " + longParam + " b", 2, param);
    EXPECT_EQ(param, longParam);
    // The returned end position is 2 + 1000, the index just past the parameter.
    EXPECT_EQ(end, 1002u);
}

TEST(LibraryServices, CursorsAndNotImplementedReport) {
    // The registration lasts for the process, so a test run before may have made it.
    constexpr int kNeverRegistered = crDragCursor + 1;
    // An id nobody registers falls back to the arrow both before and after registration.
    EXPECT_EQ(ScreenCursor(kNeverRegistered).shape(), Qt::ArrowCursor);
    RegisterLibraryCursors();
    EXPECT_EQ(ScreenCursor(kNeverRegistered).shape(), Qt::ArrowCursor);
    EXPECT_EQ(ScreenCursor(crHandCursor).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ScreenCursor(crDragCursor).shape(), Qt::DragMoveCursor);

    QApplication::setOverrideCursor(ScreenCursor(crHandCursor));
    // Two override cursors are pushed, so the later check shows that the whole stack is popped,
    // not one level.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    std::vector<std::pair<TMsgType, QString>> shown;
    ScopedMessageBoxHook hook([&shown](TMsgType type, const QString& text) {
        shown.emplace_back(type, text);
        return TMsgButton::Ok;
    });
    // The report shows an information box and then aborts with EAbort.
    EXPECT_THROW(ReportNotImplemented(), EAbort);
    EXPECT_EQ(shown, (std::vector<std::pair<TMsgType, QString>>{
                         {TMsgType::Information, QStringLiteral("Функция не реализована")}}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Without the application's handler an exception shows one error box with its
// text; the silent abort shows none.
TEST(LibraryServices, AnUnhandledExceptionShowsItsTextInAnErrorBox) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::vector<std::pair<TMsgType, QString>> shown;
    };
    // Each case throws something different through RunHandled with no application handler: a
    // std::exception's text is shown, a non-class value gets a fixed text, and EAbort is swallowed
    // without a box.
    const Case cases[] = {
        {"runtime error",
         [] { throw std::runtime_error("Диск полон"); },
         {{TMsgType::Error, QStringLiteral("Диск полон")}}},
        {"not an exception class", [] { throw 7; }, {{TMsgType::Error, QStringLiteral("Unknown exception")}}},
        {"abort", [] { throw EAbort(); }, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<TMsgType, QString>> shown;
        // A fresh hook and capture list per case keeps one case's boxes out of the next.
        ScopedMessageBoxHook hook([&shown](TMsgType type, const QString& text) {
            shown.emplace_back(type, text);
            return TMsgButton::Ok;
        });
        RunHandled(nullptr, c.fail);
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

}  // namespace
}  // namespace kordalt
