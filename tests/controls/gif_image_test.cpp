// The GIF reader and LZW decoder on small files written byte by byte.
#include "controls/gif_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <numeric>

#include "controls/animated_gif.h"
#include "controls/gif_test_support.h"
#include "controls/widget_test_support.h"

namespace kordalt {
namespace {

using test::Bytes;
using test::Codes;
using test::GifWriter;
using test::PackCodes;

// Four distinct colours, so Indices can map each decoded pixel back to exactly one index. With
// minimum code size 2 the clear code is 4 and the end code 5, as the hand-written codes below use.
const std::vector<std::uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Colour indices of a frame's decoded bitmap, row by row, looked up in `table`.
std::vector<int> Indices(TGIFFrame& frame, const std::vector<std::uint32_t>& table) {
    // Alpha is masked off before the lookup. A colour missing from the table maps to -1, so a
    // wrong colour shows in the failure output instead of being skipped.
    const QImage& image = frame.GetFrameBitmap().Image;
    std::vector<int> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t rgb = image.pixel(x, y) & 0xFFFFFF;
            const auto at = std::find(table.begin(), table.end(), rgb);
            out.push_back(at == table.end() ? -1 : static_cast<int>(at - table.begin()));
        }
    }
    return out;
}

// Sets the global TolerateCorruptGIF for one scope and restores it on exit, even when an assertion
// or exception leaves early, so one case's setting never reaches the next. saved is read by its
// member initializer before the constructor body overwrites the flag.
struct ToleranceGuard {
    bool saved = TolerateCorruptGIF;
    explicit ToleranceGuard(bool value) { TolerateCorruptGIF = value; }
    ~ToleranceGuard() { TolerateCorruptGIF = saved; }
};

TEST(GifDecode, OnePixelWithHandWrittenCodes) {
    TGIFImage image;
    // Codes at 3 bits: clear (4), index 1, end (5), so the single pixel is index 1, white.
    image.LoadFromBytes(GifWriter(1, 1, {0x000000, 0xFFFFFF})
                            .Image(0, 0, 1, 1, PackCodes(2, {{4, 3}, {1, 3}, {5, 3}}))
                            .Trailer()
                            .Array());
    ASSERT_EQ(image.Count(), 1);
    EXPECT_EQ(image.Version(), 2);
    EXPECT_EQ(image.FrameIndex(), 0);
    EXPECT_EQ(Indices(image.Frames(0), {0x000000, 0xFFFFFF}), std::vector<int>{1});
    EXPECT_EQ(image.Width(), 1);
    EXPECT_FALSE(image.Frames(0).Corrupted);
}

TEST(GifDecode, LocalColourTableTakesPrecedence) {
    TGIFImage image;
    // The global table has two entries, so indices 2 and 3 can only come from the local kFour
    // table. After clear, code 0 adds nothing, and 1 and 2 add entries 6 and 7. Once the table
    // holds 8 entries, code 3 and the end code are read at 4 bits.
    image.LoadFromBytes(
        GifWriter(2, 2, {0x000000, 0x111111})
            .Image(0, 0, 2, 2, PackCodes(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}}), kFour)
            .Trailer()
            .Array());
    ASSERT_EQ(image.Count(), 1);
    EXPECT_TRUE(image.Frames(0).LocalColorTable);
    EXPECT_EQ(Indices(image.Frames(0), kFour), (std::vector<int>{0, 1, 2, 3}));
}

// Size grows from 3 to 4 bits after two entries, a clear code returns to 3 bits,
// and a code equal to the free code repeats the previous string and its first pixel.
TEST(GifDecode, CodeSizeChangeClearCodeAndKwKwK) {
    // Trace: clear, 0, then 1 adds 6 = "0 1". Code 6 gives "0 1" and adds 7 = "1 0", which widens
    // reading to 4 bits. Code 7 gives "1 0", and clear returns to 3 bits. Code 2 gives "2". Code 6
    // now equals the free code, so it is "2" plus its own first pixel, "2 2". Output: 0 1 0 1 1 0
    // 2 2 2.
    const Codes codes = {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {7, 4}, {4, 4}, {2, 3}, {6, 3}, {5, 3}};
    TGIFImage image;
    image.LoadFromBytes(GifWriter(3, 3, kFour).Image(0, 0, 3, 3, PackCodes(2, codes)).Trailer().Array());
    EXPECT_EQ(Indices(image.Frames(0), kFour), (std::vector<int>{0, 1, 0, 1, 1, 0, 2, 2, 2}));
}

TEST(GifDecode, InterlacedRowsLandInTheirPlaces) {
    // Rows are stored in pass order; row r is filled with index r % 4.
    for (int height = 1; height <= 10; ++height) {
        std::vector<int> order;
        int pass = 0;
        // order lists rows in the sequence NextInterlacedRow visits them, from row 0 and pass 0.
        // Sorting it must give 0 to height - 1, so every row is visited exactly once for each
        // height from 1 to 10.
        for (int row = 0; row < height; row = NextInterlacedRow(row, height, pass)) order.push_back(row);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(static_cast<std::size_t>(height));
        std::iota(all.begin(), all.end(), 0);
        ASSERT_EQ(sorted, all) << "height " << height;
        if (height == 10) {
            // The four GIF passes for 10 rows: every 8th row from 0 (0, 8), every 8th from 4 (4),
            // every 4th from 2 (2, 6), every 2nd from 1 (1, 3, 5, 7, 9).
            EXPECT_EQ(order, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
        }

        Bytes stored;
        // Two pixels per stored row in visit order, so the decoder must place the k-th stored row
        // at row order[k].
        for (int row : order) stored.insert(stored.end(), 2, static_cast<std::uint8_t>(row % 4));
        TGIFImage image;
        SCOPED_TRACE(height);
        image.LoadFromBytes(
            GifWriter(2, height, kFour).Image(0, 0, 2, height, test::Compressed(stored), {}, true).Array());
        std::vector<int> expected;
        for (int row = 0; row < height; ++row) expected.insert(expected.end(), 2, row % 4);
        EXPECT_EQ(Indices(image.Frames(0), kFour), expected) << "height " << height;
    }
}

TEST(GifDecode, LargeImagesRoundTripWithAndWithoutClearWhenTheTableIsFull) {
    std::vector<std::uint32_t> palette(256);
    // The low byte of entry i is i itself, so all 256 colours differ and the find below recovers
    // each pixel's index.
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u ^ (i * 37 % 256) << 16;
    Bytes pixels(96 * 80);
    // A fixed-seed linear congruential generator gives the same pixels on every run. About one
    // pixel in seven takes any of 256 values and the rest one of four, so the stream holds both
    // long repeats and rare codes.
    std::uint32_t state = 12345;
    for (auto& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((state >> 16) % 7 == 0 ? (state >> 8) & 0xFF : (state >> 20) & 3);
    }
    // With clearWhenFull the encoder emits a clear code once the 4096-entry table fills. Without
    // it, the decoder must keep decoding with the full table and add no more entries.
    for (const bool clearWhenFull : {true, false}) {
        const Bytes data = PackCodes(8, test::EncodeLZW(pixels, 8, clearWhenFull));
        TGIFImage image;
        image.LoadFromBytes(GifWriter(96, 80, palette).Image(0, 0, 96, 80, data).Array());
        std::vector<int> expected(pixels.begin(), pixels.end());
        std::vector<int> got;
        // A colour missing from the palette gives index 256 here, which can never match an
        // expected pixel.
        const QImage& bitmap = image.Frames(0).GetFrameBitmap().Image;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 96; ++x) {
                got.push_back(static_cast<int>(
                    std::find(palette.begin(), palette.end(), bitmap.pixel(x, y) & 0xFFFFFF) -
                    palette.begin()));
            }
        }
        EXPECT_EQ(got, expected) << "clear when full " << clearWhenFull;
    }
}

// The BMP image itself: row padding, bottom-up order, bit packing and colour table.
TEST(GifDecode, DibLayoutForOneFourAndEightBits) {
    // dibBits is the BMP depth the decoder must choose: 1 for 1-bit pixels, 4 for 2-bit and 8 for
    // 5-bit.
    struct Case {
        int bitsPerPixel, dibBits;
        Bytes pixels;          // 5 x 2
        Bytes firstStoredRow;  // bytes of the DIB's last line (GIF row 0)
    };
    // Row 0 packed: 1 0 1 1 0 at 1 bit is 0xB0, and 1 2 3 0 2 at 4 bits is 0x12 0x30 0x20. At 8
    // bits each index is one byte. Every row is padded to a multiple of 4 bytes, so the 5 pixels
    // take 4, 4 and 8 bytes.
    const Case cases[] = {
        {1, 1, {1, 0, 1, 1, 0, 0, 0, 0, 0, 1}, {0xB0, 0, 0, 0}},
        {2, 4, {1, 2, 3, 0, 2, 0, 0, 0, 0, 0}, {0x12, 0x30, 0x20, 0}},
        {5, 8, {31, 0, 7, 9, 1, 0, 0, 0, 0, 0}, {31, 0, 7, 9, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TGIFItem item;
        item.Width = 5;
        item.Height = 2;
        item.BitsPerPixel = static_cast<std::uint8_t>(c.bitsPerPixel);
        item.ColorTable.Count = 1 << c.bitsPerPixel;
        item.ColorTable.Entries[1] = {10, 20, 30};
        // GIF minimum code sizes start at 2, so 1-bit pixels are still encoded with code size 2.
        const int minCode = std::max(2, c.bitsPerPixel);
        item.ImageData = PackCodes(minCode, test::EncodeLZW(c.pixels, minCode));
        // Starts true so the check below shows the decoder cleared it.
        bool corrupted = true;
        const Bytes bmp = DecodeGIFFrameToDIB(item, false, false, {}, corrupted);
        EXPECT_FALSE(corrupted);
        const int colours = 1 << c.dibBits;
        // The pixel rows follow 54 bytes of file and info headers and 4 bytes per colour-table
        // entry. Byte 28 is the bits-per-pixel field, and entry 1 begins at 54 + 4 = 58.
        const std::size_t offset = 54 + 4 * static_cast<std::size_t>(colours);
        const int rowBytes = DIBBytesPerRow(5, c.dibBits);
        ASSERT_EQ(bmp.size(), offset + 2 * static_cast<std::size_t>(rowBytes)) << c.bitsPerPixel;
        EXPECT_EQ(bmp[28], c.dibBits);
        EXPECT_EQ(Bytes(bmp.begin() + 58, bmp.begin() + 62), (Bytes{30, 20, 10, 0}))
            << "entry 1 is blue, green, red";
        // BMP rows are stored bottom-up, so GIF row 0 is the DIB's last line, one row past offset
        // in a two-row picture.
        const std::size_t lastLine = offset + static_cast<std::size_t>(rowBytes);
        const std::size_t shown =
            std::min<std::size_t>(c.firstStoredRow.size(), static_cast<std::size_t>(rowBytes));
        EXPECT_EQ(Bytes(bmp.begin() + static_cast<long>(lastLine),
                        bmp.begin() + static_cast<long>(lastLine + shown)),
                  Bytes(c.firstStoredRow.begin(), c.firstStoredRow.begin() + static_cast<long>(shown)))
            << c.bitsPerPixel;
        if (c.dibBits == 8) {
            // Entries 32 to 255, past what the 5-bit table holds, must each have 128 in their
            // first byte.
            for (int i = 32; i < 256; ++i) EXPECT_EQ(bmp[54 + 4 * i], 128) << "entry " << i;
        }
    }
}

TEST(GifDecode, StreamWithoutEndCodeDecodesWhenTheLastRowIsFull) {
    TGIFImage image;
    // Clear, 3, 2 and no end code. The decoder must stop once the 2 pixels fill the only row, not
    // report missing data, unlike the "data ends early" case below.
    image.LoadFromBytes(
        GifWriter(2, 1, kFour).Image(0, 0, 2, 1, PackCodes(2, {{4, 3}, {3, 3}, {2, 3}})).Array());
    EXPECT_EQ(Indices(image.Frames(0), kFour), (std::vector<int>{3, 2}));
}

TEST(GifRead, FramesExtensionsAndHeader) {
    const Bytes one = test::Compressed({1, 1, 1, 1});
    TGIFImage image;
    // The mixed-case signature must still be accepted. Index 2 of kFour is the background, blue.
    // The zero bytes appended between blocks must be skipped.
    image.LoadFromBytes(GifWriter(4, 3, kFour, 2, "gIf89A")
                            .Loop(40000)
                            .GraphicControl(1, 20, 3)
                            .GraphicControl(2, 7, 9)  // index outside the table: colour kept
                            .Comment("first")
                            .Image(0, 0, 2, 2, one)
                            .Append({0, 0, 0})  // zero bytes between blocks
                            .GraphicControl(3, 6554)
                            .Image(1, 1, 0, 0, test::Compressed(Bytes(12, 2)))
                            .Comment("after")
                            .Array());  // no trailer
    ASSERT_EQ(image.Count(), 2);
    EXPECT_EQ(image.ScreenWidth(), 4);
    EXPECT_EQ(image.ScreenHeight(), 3);
    EXPECT_EQ(image.BackgroundColor(), 0xFF0000u) << "blue as 0x00BBGGRR";
    EXPECT_TRUE(image.HasLoopExtension());
    EXPECT_EQ(image.LoopCount(), 30000);
    TGIFFrame& first = image.Frames(0);
    EXPECT_EQ(first.AnimateInterval, 200) << "the larger delay of two";
    EXPECT_EQ(first.Disposal, 2);
    EXPECT_EQ(first.TransparentColor, 0xFFFFFFu);
    EXPECT_EQ(first.Comment(), std::vector<std::string>{"first"});
    TGIFFrame& second = image.Frames(1);
    EXPECT_EQ(second.AnimateInterval, 65535) << "65540 ms held at the largest 16-bit delay";
    EXPECT_EQ(second.Disposal, 3);
    EXPECT_EQ(second.TransparentColor, clNone);
    EXPECT_EQ(second.Item->Width, 4) << "width 0 takes the screen's";
    EXPECT_EQ(second.Item->Height, 3);
    EXPECT_EQ(second.OriginX, 1);
    EXPECT_EQ(image.Comment(), std::vector<std::string>{"after"});
    EXPECT_EQ(image.Width(), 2) << "the current frame's width, not the screen's";
    EXPECT_TRUE(image.Transparent());
}

TEST(GifRead, GraphicControlBlockLongerThanItsFields) {
    // The fields are the block's first 4 bytes, whatever size it announces; a
    // shorter block holds no fields and is kept as an unknown extension.
    struct Case {
        Bytes block;
        TColor transparent;
    };
    const Case cases[] = {
        {{4, 1, 0, 0, 1}, 0x00FF00},
        {{5, 1, 0, 0, 1, 9}, 0x00FF00},
        {{8, 0x7F, 0xFF, 0x7F, 1, 1, 2, 3, 4}, 0x00FF00},
        {{3, 1, 0, 0}, clNone},
    };
    for (const Case& c : cases) {
        // Each block gets the extension introducer and graphic-control label in front and a zero
        // terminator behind, so only its announced size and content differ between cases.
        SCOPED_TRACE(c.block[0]);
        Bytes control{0x21, 0xF9};
        control.insert(control.end(), c.block.begin(), c.block.end());
        control.push_back(0);
        TGIFImage image;
        image.LoadFromBytes(GifWriter(4, 1, kFour)
                                .Append(control)
                                .Image(0, 0, 4, 1, test::Compressed({0, 1, 2, 3}))
                                .Trailer()
                                .Array());
        ASSERT_EQ(image.Count(), 1);
        EXPECT_EQ(image.Frames(0).TransparentColor, c.transparent);
        TGIFImage again;
        // Writing out and reading back checks that the block survives as read: the long blocks
        // still give green, and the short one still gives no transparent colour.
        again.LoadFromBytes(image.WriteGIFStream(false));
        EXPECT_EQ(again.Frames(0).TransparentColor, c.transparent) << "written back";
    }
}

TEST(GifRead, LoopCountsAndPlainText) {
    struct Case {
        int count;
        const char* id;
        bool loop;
        int expected;
    };
    // Only the first two application identifiers are loop extensions. Another identifier is not
    // one, and the loop count then reads 1.
    for (const Case& c : {Case{0, "NETSCAPE2.0", true, 0}, Case{5, "ANIMEXTS1.0", true, 5},
                          Case{5, "XETSCAPE2.0", false, 1}}) {
        TGIFImage image;
        image.LoadFromBytes(
            GifWriter(1, 1, kFour).Loop(c.count, c.id).Image(0, 0, 1, 1, test::Compressed({0})).Array());
        EXPECT_EQ(image.HasLoopExtension(), c.loop) << c.id;
        EXPECT_EQ(image.LoopCount(), c.expected) << c.id;
    }
    TGIFImage image;
    image.LoadFromBytes(GifWriter(1, 1, kFour)
                            .GraphicControl(0, 5, 1)
                            .PlainText()
                            .Image(0, 0, 1, 1, test::Compressed({0}))
                            .Array());
    EXPECT_TRUE(image.Frames(0).Extensions.empty()) << "a plain-text block drops what came before it";
    // The graphic control before the plain-text block is dropped with it, so its transparent index
    // 1 never applies.
    EXPECT_EQ(image.Frames(0).TransparentColor, clNone);
}

TEST(GifRead, ReadDataTakesTheLengthPrefix) {
    const QByteArray gif = GifWriter(1, 1, kFour).Image(0, 0, 1, 1, test::Compressed({2})).Trailer().Array();
    QByteArray stored;
    const int n = gif.size();
    // A 4-byte little-endian length, the GIF itself, then extra bytes. ReadData must take the
    // length and stop exactly after the GIF, leaving "tail" unread.
    stored.append(static_cast<char>(n))
        .append(static_cast<char>(n >> 8))
        .append(2, '\0')
        .append(gif)
        .append("tail");
    QBuffer buffer(&stored);
    buffer.open(QIODevice::ReadOnly);
    TGIFImage image;
    image.ReadData(buffer);
    EXPECT_EQ(Indices(image.Frames(0), kFour), std::vector<int>{2});
    EXPECT_EQ(buffer.pos(), 4 + n);
}

TEST(GifRead, AssignSharesTheHeaderAndCopiesFrames) {
    TGIFImage source;
    source.LoadFromBytes(GifWriter(2, 1, kFour)
                             .GraphicControl(0, 10)
                             .Image(0, 0, 2, 1, test::Compressed({0, 1}))
                             .GraphicControl(0, 20)
                             .Image(0, 0, 2, 1, test::Compressed({2, 3}))
                             .Array());
    TGIFImage copy;
    int changes = 0;
    copy.OnChange = [&] { ++changes; };
    // Assign fires OnChange once per call, including Assign(nullptr), which empties the picture
    // and zeroes the screen size.
    copy.Assign(&source);
    EXPECT_TRUE(copy.Equals(source));
    ASSERT_EQ(copy.Count(), 2);
    // The copy's frame holds the same item pointer as the source's, not a copy of it.
    EXPECT_EQ(copy.Frames(1).Item, source.Frames(1).Item);
    EXPECT_EQ(copy.Frames(1).AnimateInterval, 200);
    EXPECT_EQ(Indices(copy.Frames(1), kFour), (std::vector<int>{2, 3}));
    EXPECT_EQ(changes, 1);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.ScreenWidth(), 0);
    EXPECT_EQ(changes, 2);

    TGIFImage single;
    // Assigning one frame builds a one-frame picture around it; its colour table keeps the frame's
    // 4 entries and the screen takes the frame's width of 2.
    single.Assign(source.Frames(1));
    ASSERT_EQ(single.Count(), 1);
    EXPECT_EQ(single.Version(), 1);
    EXPECT_EQ(single.Data().ColorTable.Count, 4);
    EXPECT_EQ(single.ScreenWidth(), 2);
}

// Each damaged file is refused with the graphic exception and its text.
TEST(GifRead, DamagedFilesAreRefused) {
    const auto image = [](const Bytes& data) {
        return GifWriter(3, 3, kFour).Image(0, 0, 3, 3, data).Trailer();
    };
    // After clear and 0, the next free entry is 6, yet code 7 is read before it exists. Strict
    // reading refuses this with the decode error; ToleratedDamage loads the same codes and marks
    // the frame.
    const Codes cycle = {{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}};
    struct Case {
        const char* name;
        QByteArray file;
        bool tolerant;
        int id;
        std::string text;
    };
    const Case cases[] = {
        {"signature", GifWriter(1, 1, kFour, 0, "GIX89a").Array(), true, sGIFUnknownVersion,
         "Неизвестная версия изображения GIF"},
        {"version", GifWriter(1, 1, kFour, 0, "GIF88a").Array(), true, sGIFUnknownVersion, ""},
        {"short header", QByteArray("GIF89a\x01\x00", 8), true, sReadError, "Stream read error"},
        {"short colour table", GifWriter(1, 1, kFour).Array().left(20), true, sReadError, ""},
        {"garbage after extensions",
         GifWriter(1, 1, kFour).Comment("x").Comment("y").Append({0x77, 1}).Array(), true, sReadError, ""},
        {"code size 12", image(PackCodes(12, {{4096, 13}})).Array(), false, sGIFCodeSizeError,
         "Размер кода GIF не принадлежит диапазону от 2 до 9"},
        {"code size 1", image(PackCodes(1, {{2, 2}})).Array(), false, sGIFCodeSizeError, ""},
        {"data ends early", image(PackCodes(2, {{4, 3}, {1, 3}})).Array(), true, sReadError,
         "Stream read error"},
        {"no data at all", image({2, 0}).Array(), true, sReadError, ""},
        {"string cycle", image(PackCodes(2, cycle)).Array(), false, sGIFDecodeError,
         "Неверные данные в формате GIF"},
        {"truncated block", image({2, 9, 1, 2}).Array(), false, sReadError, ""},
        {"no colour table", GifWriter(1, 1).Image(0, 0, 1, 1, PackCodes(2, {{4, 3}, {0, 3}, {5, 3}})).Array(),
         true, sGIFBitsPerPixelError, "Неверное число цветов; должно быть степенью числа 2"},
    };
    for (const Case& c : cases) {
        // Cases marked tolerant must fail even with tolerance on: bad signature or version, short
        // header or table, stray bytes, missing data and a missing colour table. The rest are
        // checked with it off.
        ToleranceGuard tolerance(c.tolerant);
        TGIFImage gif;
        try {
            gif.LoadFromBytes(c.file);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Id, c.id) << c.name << ": " << e.what();
            if (!c.text.empty()) {
                EXPECT_EQ(std::string(e.what()), c.text) << c.name;
            }
        }
        // Each case holds only the failing frame, so Count 0 shows it was freed rather than kept
        // half-read.
        EXPECT_EQ(gif.Count(), 0) << c.name << ": the failed frame is freed";
    }
}

// A few bytes may announce a picture of gigabytes: a screen or a frame of more
// than kMaxPicturePixels is refused before anything is allocated for it.
TEST(GifRead, PicturesPastTheSizeLimitAreRefused) {
    const Bytes onePixel = PackCodes(2, {{4, 3}, {0, 3}, {5, 3}});
    struct Case {
        const char* name;
        QByteArray file;
        bool loads;
    };
    // The limit is 4096 x 4096 = 16,777,216 pixels, and 4097 x 4096 is one column over. 65535 x
    // 65281 = 4,278,190,335, which wraps to a negative value in a signed 32-bit int, so this case
    // fails if the product is taken in int.
    const Case cases[] = {
        {"screen at the limit", GifWriter(4096, 4096, kFour).Image(0, 0, 1, 1, onePixel).Trailer().Array(),
         true},
        {"screen past the limit", GifWriter(4097, 4096, kFour).Image(0, 0, 1, 1, onePixel).Trailer().Array(),
         false},
        {"65535 x 65281 screen", GifWriter(65535, 65281, kFour).Image(0, 0, 1, 1, onePixel).Trailer().Array(),
         false},
        {"frame past the limit", GifWriter(1, 1, kFour).Image(0, 0, 4097, 4096, onePixel).Trailer().Array(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        if (c.loads) {
            gif.LoadFromBytes(c.file);
            EXPECT_EQ(gif.ScreenWidth() * gif.ScreenHeight(), kMaxPicturePixels);
            continue;
        }
        try {
            gif.LoadFromBytes(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const EPictureTooLarge& e) {
            EXPECT_NE(std::string(e.what()).find("Слишком большое изображение"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(gif.Count(), 0);
    }
}

// Pixels of every frame bitmap the picture holds.
std::int64_t HeldPixels(TGIFImage& gif) {
    std::int64_t pixels = 0;
    for (int i = 0; i < gif.Count(); ++i) {
        const auto& bitmap = gif.Frames(i).Bitmap;
        if (bitmap) pixels += std::int64_t(bitmap->Image.width()) * bitmap->Image.height();
    }
    return pixels;
}

// A picture of `frames` frames of side x side, frame i all of colour i % 8.
QByteArray SolidFrames(int frames, int side, const std::vector<std::uint32_t>& colours) {
    GifWriter writer(side, side, colours);
    for (int i = 0; i < frames; ++i) {
        const Bytes pixels(std::size_t(side) * side, static_cast<std::uint8_t>(i % 8));
        // Compressed with minimum code size 3 because eight colours need 3 bits per index.
        writer.GraphicControl(1, 10).Image(0, 0, side, side, test::Compressed(pixels, 3));
    }
    return writer.Trailer().Array();
}

// Each frame fits the limit, but frames together may not: decoded bitmaps are
// released to make room and decode again, so every frame still shows its own
// pixels; a small picture keeps them all.
TEST(GifRead, FrameBitmapsTogetherStayWithinTheSizeLimit) {
    const std::vector<std::uint32_t> colours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                                0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    struct Case {
        int frames, side;
        bool allKept;
    };
    // 100 frames of 16 x 16 hold 25,600 pixels and all stay decoded. 6 frames of 2048 x 2048 would
    // need 25,165,824, past 16,777,216, so some must be released.
    for (const Case c : {Case{100, 16, true}, Case{6, 2048, false}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames of side " + std::to_string(c.side));
        TGIFImage gif;
        gif.LoadFromBytes(SolidFrames(c.frames, c.side, colours));
        ASSERT_EQ(gif.Count(), c.frames);
        EXPECT_EQ(gif.ScreenWidth(), c.side);
        // In the second round, frames released during the first must decode again with their own
        // colour, while the held pixels stay within the limit after every decode.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < c.frames; ++i) {
                const QImage& image = gif.Frames(i).GetFrameBitmap().Image;
                ASSERT_EQ(image.width(), c.side);
                EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, colours[i % 8]) << "frame " << i;
                EXPECT_EQ(image.pixel(c.side - 1, c.side - 1) & 0xFFFFFF, colours[i % 8]) << "frame " << i;
                EXPECT_LE(HeldPixels(gif), kMaxPicturePixels) << "frame " << i;
                EXPECT_EQ(gif.Frames(i).FrameWidth(), c.side);
            }
        }
        EXPECT_EQ(HeldPixels(gif) == std::int64_t(c.frames) * c.side * c.side, c.allKept);
    }
}

// Frames as large as a picture may be, drawn one after another through the
// animated control: each shows its own colour while the frame bitmaps stay
// within the limit, an earlier frame's released to decode the next.
TEST(GifRead, FramesAtTheSizeLimitAreEachDrawnByTheControlWithinIt) {
    constexpr int kSide = 4096;
    static_assert(std::int64_t(kSide) * kSide == kMaxPicturePixels);
    const std::vector<std::uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF};
    // One all-zero stream serves every frame. Each frame's two-entry local table gives index 0 its
    // own colour.
    const Bytes solid = test::Compressed(Bytes(std::size_t(kSide) * kSide, 0));
    GifWriter writer(kSide, kSide);
    for (std::uint32_t colour : colours)
        writer.GraphicControl(1, 10).Image(0, 0, kSide, kSide, solid, {colour, 0});
    test::TestWindow window{{200, 150}};
    auto* animator = new TExGIFAnimator(&window.window);
    animator->SetAutoSize(false);
    animator->setGeometry(0, 0, 160, 120);
    animator->SetStretch(true);
    animator->Image().LoadFromBytes(writer.Trailer().Array());
    ASSERT_EQ(animator->Image().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each frame alone fills the limit, so showing frame i means the earlier frame's bitmap is
        // released first. The centre of the stretched grab checks the colour drawn.
        animator->SetFrameIndex(i);
        const QImage shot = animator->grab().toImage();
        EXPECT_EQ(shot.pixel(80, 60) & 0xFFFFFF, colours[std::size_t(i)]) << "frame " << i;
        EXPECT_LE(HeldPixels(animator->Image()), kMaxPicturePixels) << "frame " << i;
    }
}

// A bitmap given to a frame cannot be decoded again, so it is not released: a
// frame that does not fit beside it is refused with the size text.
TEST(GifRead, AFrameThatDoesNotFitBesideGivenBitmapsIsRefused) {
    TGIFImage gif;
    gif.LoadFromBytes(GifWriter(2, 1, kFour)
                          .Image(0, 0, 2, 1, test::Compressed({0, 1}))
                          .Image(0, 0, 2, 1, test::Compressed({2, 3}))
                          .Trailer()
                          .Array());
    gif.Frames(0).Bitmap = std::make_unique<TBitmap>();
    // 4096 x 4095 leaves room beside it for frame 1's two pixels.
    gif.Frames(0).Bitmap->Image = QImage(4096, 4095, QImage::Format_RGB32);
    EXPECT_EQ(Indices(gif.Frames(1), kFour), (std::vector<int>{2, 3})) << "two pixels fit beside it";
    gif.Frames(1).Bitmap.reset();
    // Now the given bitmap fills the limit alone. Adding frame 1's 2 pixels makes the 16,777,218
    // in the text, and the given bitmap may not be released to make room.
    gif.Frames(0).Bitmap->Image = QImage(4096, 4096, QImage::Format_RGB32);
    try {
        gif.Frames(1).GetFrameBitmap();
        ADD_FAILURE() << "decoded";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Слишком большое изображение: 16777218 точек (не больше 16777216 точек)");
    }
    EXPECT_TRUE(gif.Frames(1).Bitmap->Empty()) << "the refused frame holds nothing";
    EXPECT_EQ(gif.Frames(0).Bitmap->Image.width(), 4096) << "the given bitmap stays";
}

// A picture of 1 x 1 frames, frame i of colour i % 4.
QByteArray TinyFrames(int frames) {
    GifWriter writer(1, 1, kFour);
    // Each frame is one code between clear and end, so thousands of frames cost almost nothing to
    // build or decode.
    for (int i = 0; i < frames; ++i) writer.Image(0, 0, 1, 1, PackCodes(2, {{4, 3}, {i % 4, 3}, {5, 3}}));
    return writer.Trailer().Array();
}

// Each frame costs kFramePixels beside its bitmap: a picture of more frames than
// the limit leaves room for is refused whole, read or appended to, with the size
// text; one at the limit loads and decodes its frames.
TEST(GifRead, PicturesOfMoreFramesThanTheLimitAreRefused) {
    // kMaxFrames is how many per-frame costs fit in the limit. One frame more brings the total to
    // kMaxPicturePixels + kFramePixels, the figure in the refusal text.
    constexpr int kMaxFrames = static_cast<int>(kMaxPicturePixels / kFramePixels);
    const std::string tooLarge =
        "Слишком большое изображение: " + std::to_string(kMaxPicturePixels + kFramePixels) +
        " точек (не больше 16777216 точек)";
    TGIFImage gif;
    gif.LoadFromBytes(TinyFrames(kMaxFrames));
    ASSERT_EQ(gif.Count(), kMaxFrames);
    EXPECT_EQ(Indices(gif.Frames(kMaxFrames - 1), kFour), std::vector<int>{(kMaxFrames - 1) % 4});
    try {
        // Appending even an empty bitmap at the limit is refused and leaves the frame count and
        // current index unchanged.
        gif.AppendFrame(TBitmap());
        ADD_FAILURE() << "appended";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(e.what(), tooLarge);
    }
    EXPECT_EQ(gif.Count(), kMaxFrames);
    EXPECT_EQ(gif.FrameIndex(), 0);

    TGIFImage past;
    try {
        // One frame past the limit refuses the whole file, so nothing stays loaded.
        past.LoadFromBytes(TinyFrames(kMaxFrames + 1));
        ADD_FAILURE() << "loaded";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(e.what(), tooLarge);
    }
    EXPECT_EQ(past.Count(), 0);
}

// An empty bitmap that counts how often it is asked whether it is empty.
struct CountingBitmap : TBitmap {
    explicit CountingBitmap(std::int64_t& asked) : asked(asked) {}
    // Counts every call through a shared counter held by reference, so the counter must outlive
    // each bitmap.
    bool Empty() const override {
        ++asked;
        return TBitmap::Empty();
    }
    std::int64_t& asked;
};

// A decode counts the bitmaps changed since the last one, not every frame's:
// decoding a frame after another beside many frames' bitmaps looks at each of
// those bitmaps a few times in all, not once per decode.
TEST(GifRead, DecodingFramesOneByOneLooksAtOtherBitmapsOnce) {
    // 2000 given bitmaps beside 2000 frames decoded one after another. Looking at every other
    // bitmap on each decode would mean about 2000 x 2000 = 4,000,000 Empty calls; the test allows
    // 4000.
    constexpr int kGiven = 2000, kDecoded = 2000;
    TGIFImage gif;
    gif.LoadFromBytes(TinyFrames(kGiven + kDecoded));
    std::int64_t asked = 0;
    // The given bitmaps are empty, so they add no pixels and only the decoded 1 x 1 frames count.
    for (int i = 0; i < kGiven; ++i) gif.Frames(i).Bitmap = std::make_unique<CountingBitmap>(asked);
    for (int i = kGiven; i < kGiven + kDecoded; ++i)
        ASSERT_EQ(Indices(gif.Frames(i), kFour), std::vector<int>{i % 4}) << "frame " << i;
    EXPECT_LE(asked, 2 * kGiven);
    EXPECT_EQ(HeldPixels(gif), kDecoded) << "the decoded frames are all kept";
}

TEST(GifRead, ToleratedDamageLoadsAndMarksTheFrame) {
    ToleranceGuard tolerance(true);
    const auto load = [](const Bytes& data, int width = 2) {
        auto gif = std::make_unique<TGIFImage>();
        gif->LoadFromBytes(GifWriter(width, 1, kFour).Image(0, 0, width, 1, data).Array());
        return gif;
    };
    Bytes cut = PackCodes(2, {{4, 3}, {0, 3}, {1, 3}}, false);
    cut.insert(cut.end(), {9, 1});  // a block of 9 bytes cut off after one
    auto truncated = load(cut);
    EXPECT_TRUE(truncated->Frames(0).Corrupted);
    EXPECT_EQ(Indices(truncated->Frames(0), kFour), (std::vector<int>{0, 1}));

    // With minimum code size 10 the clear code is 1024 and the end code 1025; the frame loads but
    // is marked corrupted.
    auto clamped = load(PackCodes(10, {{1024, 11}, {3, 11}, {3, 11}, {1025, 11}}));
    EXPECT_TRUE(clamped->Frames(0).Corrupted) << "code size 10 is clamped to 9";

    // The same out-of-table codes that strict reading refuses, read into a 9-pixel row.
    auto cycle = load(PackCodes(2, {{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}}), 9);
    EXPECT_TRUE(cycle->Frames(0).Corrupted);
}

TEST(GifRead, FramesBeforeTheDamageStay) {
    TGIFImage gif;
    EXPECT_THROW(
        gif.LoadFromBytes(
            GifWriter(1, 1, kFour).Image(0, 0, 1, 1, test::Compressed({1})).Append({0x21, 0xF9, 4}).Array()),
        EInvalidGraphicOperation);
    EXPECT_EQ(gif.Count(), 1);
}

TEST(GifRead, SizeCannotChange) {
    TGIFImage gif;
    try {
        // Width and height cannot be set; each setter throws, the width one with the size-change
        // id.
        gif.SetWidth(5);
        ADD_FAILURE();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Id, sGIFImageSizeChange);
    }
    EXPECT_THROW(gif.SetHeight(5), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace kordalt

namespace kordalt {
namespace {

// Code streams that other writers produce and that decode as the format defines.
TEST(GifDecode, ValidStreamsOfOtherWriters) {
    struct Case {
        const char* name;
        int width;
        Codes codes;
        std::vector<int> pixels;
    };
    // In "a string code", 1 then 1 adds entry 6 as "1 1". Code 6 then gives two more pixels and
    // adds entry 7, which widens the end code to 4 bits.
    const Case cases[] = {
        // 1, 2, then code 6 = "1 2": the first code adds no entry.
        {"no leading clear code", 4, {{1, 3}, {2, 3}, {6, 3}, {5, 4}}, {1, 2, 1, 2}},
        // Six bits fill one byte: no room for an end code or another code.
        {"no end code and no spare bits", 1, {{4, 3}, {3, 3}}, {3}},
        {"two clear codes in a row", 2, {{4, 3}, {4, 3}, {1, 3}, {2, 3}, {5, 3}}, {1, 2}},
        {"clear code after the first pixel", 2, {{1, 3}, {4, 3}, {2, 3}, {5, 3}}, {1, 2}},
        {"a string code", 4, {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {5, 4}}, {1, 1, 1, 1}},
    };
    const std::vector<std::uint32_t> kEight = {0x000000, 0x111111, 0x222222, 0x333333,
                                               0x444444, 0x555555, 0x666666, 0x777777};
    for (const Case& c : cases) {
        // A table larger than the code size needs: codes 6 and 7 are strings, not colours.
        for (const auto& table : {kFour, kEight}) {
            // Strict mode, so any of these streams taken as damaged, refused or marked corrupted,
            // fails the test.
            ToleranceGuard strict(false);
            TGIFImage image;
            image.LoadFromBytes(GifWriter(c.width, 1, table)
                                    .Image(0, 0, c.width, 1, PackCodes(2, c.codes))
                                    .Trailer()
                                    .Array());
            EXPECT_EQ(Indices(image.Frames(0), table), c.pixels)
                << c.name << ", " << table.size() << " colours";
            EXPECT_FALSE(image.Frames(0).Corrupted) << c.name;
        }
    }
}

// An extension of an unknown label is skipped by its sub-blocks and kept with its
// frame; a known label whose block has another size is read the same way.
TEST(GifRead, UnknownExtensionsAreKeptAndWrittenBack) {
    // Label 0x42 with sub-blocks of 3 and 2 bytes and a zero terminator: read back as Header
    // {0x42} and Data "abc" and "de".
    const Bytes unknown = {0x21, 0x42, 3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    // A graphic control announcing 2 bytes is too short for its fields, so it is kept as an
    // ekOther extension and sets no transparent colour.
    const Bytes oddControl = {0x21, 0xF9, 2, 7, 7, 0};
    TGIFImage image;
    image.LoadFromBytes(GifWriter(2, 1, kFour)
                            .Append(unknown)
                            .Append(oddControl)
                            .Image(0, 0, 2, 1, test::Compressed({3, 1}))
                            .Append({0x21, 0x99, 1, 'z', 0})  // after the last frame
                            .Trailer()
                            .Array());
    ASSERT_EQ(image.Count(), 1);
    EXPECT_EQ(Indices(image.Frames(0), kFour), (std::vector<int>{3, 1}));
    const std::vector<TExtension>& kept = image.Frames(0).Extensions;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Kind, ekOther);
    EXPECT_EQ(kept[0].Header, Bytes{0x42});
    EXPECT_EQ(kept[0].Data, (std::vector<std::string>{"abc", "de"}));
    EXPECT_EQ(kept[1].Kind, ekOther);
    EXPECT_EQ(image.Frames(0).TransparentColor, kGIFNoColor) << "a damaged graphic control is not one";

    const QByteArray saved = image.WriteGIFStream(false);
    // The unknown extension's bytes must appear unchanged in the written stream, and reading it
    // back must keep both extensions with the frame.
    EXPECT_TRUE(saved.contains(QByteArray(reinterpret_cast<const char*>(unknown.data()), unknown.size())));
    TGIFImage again;
    again.LoadFromBytes(saved);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Frames(0).Extensions.size(), 2u);
}

}  // namespace
}  // namespace kordalt
