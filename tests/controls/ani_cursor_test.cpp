/*
 * Loads RIFF ACON files assembled in memory, each made of an anih header, optional rate and seq
 * values, INFO text and a list of icon or cursor files, into TAnimatedCursorImage. The cases cover
 * how frames take icons, hot spots and rates, and how unclaimed and shared icons become frames.
 * They also check which damaged or truncated files raise EReadError, and how the picture-size
 * limit guards loading and conversion. Finally they check what the image copies into icons,
 * bitmaps, icon lists and GIFs.
 */
#include "controls/ani_cursor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <string>

#include "controls/gif_image.h"
#include "icon_test_support.h"
#include "support/test_files.h"

namespace kordalt {
namespace {

using test::Append;
using test::Bytes;
using test::Chunk;
using test::IconSpec;
using test::MakeIcon;
using test::Riff;

// Type 2 in the icon directory marks a cursor, which carries the hot spot; the colour shows at
// pixel (0, 0).
Bytes Cursor(int hotX, int hotY, QRgb colour = qRgb(255, 0, 0)) {
    IconSpec spec;
    spec.type = 2;
    spec.hotX = hotX;
    spec.hotY = hotY;
    spec.colour = colour;
    return MakeIcon(spec);
}

Bytes Parts(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) Append(b, p);
    return b;
}

TAnimatedCursorImage Load(const Bytes& file) {
    TAnimatedCursorImage ani;
    ani.LoadFromStream(file);
    return ani;
}

TEST(AnimatedCursor, FramesTakeTheirIconsAndHotSpots) {
    IconSpec iconSpec;
    iconSpec.width = 6;
    iconSpec.height = 4;
    iconSpec.bitCount = 8;
    // A cursor with hot spot (3, 1) sits beside a 6 × 4 icon of 8 bits, under an anih with two
    // frames at rate 10.
    const auto ani =
        Load(Riff(Parts({test::Anih(2, 2, 10), test::FramList({Cursor(3, 1), MakeIcon(iconSpec)})})));
    ASSERT_EQ(ani.FrameCount(), 2);
    EXPECT_EQ(ani.Header.cSteps, 2u);
    EXPECT_FALSE(ani.Frames(0).IsIcon);
    EXPECT_EQ(ani.Frames(0).HotSpot, QPoint(3, 1)) << "a cursor keeps its directory's hot spot";
    EXPECT_TRUE(ani.Frames(1).IsIcon);
    // An icon has no hot spot of its own, so it gets half its size: 6 / 2 = 3 and 4 / 2 = 2.
    EXPECT_EQ(ani.Frames(1).HotSpot, QPoint(3, 2)) << "an icon gets its centre";
    EXPECT_EQ(ani.Frames(0).Rate, 10u);
    EXPECT_EQ(ani.Frames(1).SequenceIndex, 1);
    EXPECT_EQ(std::string(ani.Frames(0).Tag.ckID.data(), 4), "icon");
    EXPECT_EQ(ani.Frames(0).Tag.ckSize, Cursor(3, 1).size());
    // The 8-bit frame gives 2^8 = 256 colours.
    EXPECT_EQ(ani.MaxColors, 256) << "the 8-bit image";
    EXPECT_EQ(ani.Icons(0)->Image().pixel(0, 0), qRgb(255, 0, 0));
}

// A sequence value of -1 marks an icon that no frame claims. Without rate chunks each frame takes
// the anih rate, and each rate chunk sets the next frame in order.
TEST(AnimatedCursor, FrameCountsFollowTheIcons) {
    struct Case {
        const char* what;
        Bytes chunks;
        std::vector<int> sequence;
        std::vector<uint32_t> rates;
    } cases[] = {
        {"three frames, two icons",
         Parts({test::Anih(3, 3, 5), test::FramList({Cursor(0, 0), Cursor(1, 1)})}),
         {0, 1},
         {5, 5}},
        {"no anih: unclaimed icons", test::FramList({Cursor(0, 0), Cursor(1, 1)}), {-1, -1}, {0, 0}},
        {"more icons than frames",
         Parts({test::Anih(1, 1, 7), test::FramList({Cursor(0, 0), Cursor(1, 1)})}),
         {0, -1},
         {7, 7}},
        {"one rate chunk sets frame 0 only",
         Parts(
             {test::Anih(2, 2, 7), test::Value32("rate", 30), test::FramList({Cursor(0, 0), Cursor(1, 1)})}),
         {0, 1},
         {30, 7}},
        {"a second rate chunk sets frame 1",
         Parts({test::Anih(2, 2, 7), test::Value32("rate", 30), test::Value32("rate", 40),
                test::FramList({Cursor(0, 0), Cursor(1, 1)})}),
         {0, 1},
         {30, 40}},
        {"unknown chunks and lists are skipped",
         Parts({Chunk("junk", Bytes(5, 1)), test::List("zzzz", Bytes(7, 2)), test::Anih(1, 1, 3),
                test::FramList({Cursor(0, 0)})}),
         {0},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ani = Load(Riff(c.chunks));
        // The frame count, and cSteps with it, follow the icons rather than the anih. Anih(3, 3,
        // 5) with two icons loads two frames, and so does Anih(1, 1, 7) with two icons.
        ASSERT_EQ(ani.FrameCount(), static_cast<int>(c.sequence.size()));
        EXPECT_EQ(ani.Header.cSteps, c.sequence.size());
        for (int i = 0; i < ani.FrameCount(); ++i) {
            EXPECT_EQ(ani.Frames(i).SequenceIndex, c.sequence[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(ani.Frames(i).Rate, c.rates[static_cast<size_t>(i)]) << i;
            EXPECT_NE(ani.Icons(i), nullptr);
        }
    }
}

TEST(AnimatedCursor, FramesWithOneSequenceIndexShareTheIcon) {
    // Frame 0 shows icon 1: both frames take the second icon, none the first.
    const auto ani = Load(Riff(Parts({test::Anih(2, 2, 1), test::Value32("seq ", 1),
                                      test::FramList({Cursor(0, 0, qRgb(0, 255, 0)), Cursor(2, 2)})})));
    // There are the two anih frames plus a third for the first icon, which no seq value names.
    ASSERT_EQ(ani.FrameCount(), 3);
    EXPECT_EQ(ani.Frames(0).Icon, ani.Frames(1).Icon);
    EXPECT_EQ(ani.Frames(0).HotSpot, QPoint(2, 2));
    EXPECT_EQ(ani.Frames(2).SequenceIndex, -1) << "the first icon, claimed by no frame";
    // Icons is indexed by frame, so frame 2 shows the green first icon.
    EXPECT_EQ(ani.Icons(2)->Image().pixel(0, 0), qRgb(0, 255, 0));
    TAnimatedCursorImage copy;
    copy.Assign(&ani);
    // Assign copies the icons: the copy's pointers differ from the source's, yet frames that
    // shared an icon still share one.
    EXPECT_NE(copy.Frames(0).Icon, ani.Frames(0).Icon);
    EXPECT_EQ(copy.Frames(0).Icon, copy.Frames(1).Icon) << "the copy shares one copy of the icon";
    EXPECT_EQ(copy.Icons(0)->Data(), ani.Icons(0)->Data());
    EXPECT_EQ(copy.Frames(2).SequenceIndex, -1);
}

TEST(AnimatedCursor, TitleAndCreatorAreCut) {
    const std::string longTitle(300, 'T');
    Bytes title(longTitle.begin(), longTitle.end());
    Bytes creator{'M', 'e', 0, 'x'};
    const Bytes info =
        test::List("INFO", Parts({Chunk("INAM", title), Chunk("ICOP", Bytes(3, 0)), Chunk("IART", creator)}));
    const auto ani = Load(Riff(Parts({info, test::FramList({Cursor(0, 0)})})));
    // The 300 title bytes are cut to 255, and the creator stops at its zero byte, so 'M', 'e', 0,
    // 'x' reads "Me".
    EXPECT_EQ(ani.Title, std::string(255, 'T'));
    EXPECT_EQ(ani.Creator, "Me");
}

TEST(AnimatedCursor, RefusesDamagedFiles) {
    const Bytes frames = test::FramList({Cursor(0, 0)});
    // A RIFF header with its form type is 12 bytes, and the short signature has only 10. "not
    // RIFF" changes the fourth tag byte, and the cut file loses 30 bytes of its last icon chunk.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"short signature", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C'}},
        {"not RIFF",
         [&] {
             Bytes b = Riff(frames);
             b[3] = 'X';
             return b;
         }()},
        {"not ACON", Riff(frames, "AVI ")},
        {"anih without flag bit 0", Riff(Parts({test::Anih(1, 1, 1, 2), frames}))},
        {"anih without steps", Riff(Parts({test::Anih(1, 0, 1), frames}))},
        {"no icons", Riff(test::Anih(4, 4, 1))},
        {"icon that is no icon", Riff(test::FramList({Bytes(40, 0xEE)}))},
        {"icon chunk past the end",
         [&] {
             Bytes b = Riff(frames);
             b.resize(b.size() - 30);
             return b;
         }()},
        {"huge frame count", Riff(test::Anih(0xFFFFFFFF, 1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAnimatedCursorImage ani;
        EXPECT_THROW(ani.LoadFromStream(c.file), EReadError);
    }
}

// An icon file whose one image is a PNG of side x side in one colour.
Bytes PngIcon(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Bytes b;
    // The words 0, 1, 1 are the reserved field, type 1 (icon) and one image. Next come an entry of
    // four zero bytes, 1 plane, 32 bits and the PNG's size. Its offset of 22 is the 6-byte header
    // plus the 16-byte entry.
    for (uint32_t v : {0u, 1u, 1u}) test::Put16(b, v);
    Append(b, Bytes{0, 0, 0, 0});
    test::Put16(b, 1);
    test::Put16(b, 32);
    test::Put32(b, static_cast<uint32_t>(png.size()));
    test::Put32(b, 22);
    b.insert(b.end(), png.begin(), png.end());
    return b;
}

// `frames` frames the file has room for, and one icon for the first of them.
Bytes ManyFrames(uint32_t frames) {
    // A JUNK chunk of 8 bytes per frame makes the file long enough for the claimed frame count.
    // With only one icon, a successful load gives one frame.
    return Riff(Parts({test::Anih(frames, frames, 1), Chunk("JUNK", Bytes(8 * size_t(frames), 0)),
                       test::FramList({Cursor(0, 0)})}));
}

// The icons a file's frames hold together stay within the picture limit, and
// so do the frames' fixed costs: a file past either is refused with the size
// text and leaves the image empty; one at the limit loads.
TEST(AnimatedCursor, CursorsPastThePictureLimitAreRefused) {
    // Either kMaxFrames frames at kFramePixels each, or kIconsAtLimit icons of 1024 × 1024 =
    // 1048576 pixels each, fit within kMaxPicturePixels.
    constexpr int kSide = 1024, kMaxFrames = static_cast<int>(kMaxPicturePixels / kFramePixels);
    constexpr int kIconsAtLimit = static_cast<int>(kMaxPicturePixels / (kSide * kSide));
    const Bytes icon = PngIcon(kSide);
    const auto icons = [&](int count) {
        return Riff(test::FramList(std::vector<Bytes>(size_t(count), icon)));
    };
    struct Case {
        const char* name;
        Bytes file;
        int frames;  // 0: refused
    } cases[] = {
        {"icons at the limit", icons(kIconsAtLimit), kIconsAtLimit},
        {"one icon past the limit", icons(kIconsAtLimit + 1), 0},
        {"frames at the limit", ManyFrames(kMaxFrames), 1},
        {"one frame past the limit", ManyFrames(kMaxFrames + 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnimatedCursorImage ani;
        // A small file is loaded first, so a refusal can be seen to empty the image rather than
        // keep the earlier frames.
        ani.LoadFromStream(Riff(test::FramList({Cursor(0, 0)})));
        try {
            ani.LoadFromStream(c.file);
            EXPECT_EQ(ani.FrameCount(), c.frames);
        } catch (const EPictureTooLarge& e) {
            EXPECT_EQ(c.frames, 0) << e.what();
            EXPECT_NE(std::string(e.what()).find("Слишком большое изображение"), std::string::npos)
                << e.what();
            EXPECT_EQ(ani.FrameCount(), 0);
        }
    }
}

// Frames that show one icon hold it once, but a strip of them all, or a GIF
// of a bitmap each, would be as large as all of them: past the picture limit
// they are refused.
TEST(AnimatedCursor, StripsAndGifsPastThePictureLimitAreRefused) {
    // There is one frame more than the 1024-pixel icons that fit, each pointing at icon 0 through
    // seq, so loading holds a single icon and succeeds.
    constexpr int kSide = 1024, kFrames = static_cast<int>(kMaxPicturePixels / (kSide * kSide)) + 1;
    Bytes chunks = test::Anih(kFrames, kFrames, 1);
    for (int i = 0; i < kFrames; ++i) Append(chunks, test::Value32("seq ", 0));
    Append(chunks, test::FramList({PngIcon(kSide)}));
    const auto ani = Load(Riff(chunks));
    ASSERT_EQ(ani.FrameCount(), kFrames);
    QImage strip;
    // A strip needs every frame's pixels, kFrames × 1048576, which is past the limit. Both
    // conversions therefore throw and leave strip null.
    EXPECT_THROW(ani.AssignTo(strip), EPictureTooLarge);
    EXPECT_THROW(ani.AssignToBitmap(strip, clWhite, true, false), EPictureTooLarge);
    EXPECT_TRUE(strip.isNull());
    TGIFImage gif;
    // A GIF would hold a bitmap per frame, so it is refused the same way and gains no frames.
    EXPECT_THROW(gif.Assign(ani), EPictureTooLarge);
    EXPECT_EQ(gif.Count(), 0);
}

TEST(AnimatedCursor, EveryTruncationIsReadOrRefused) {
    // Here seq 1 on frame 0 leaves the first cursor unclaimed, which is why the file loads as
    // three frames.
    const Bytes file = Riff(Parts({test::Anih(2, 2, 4), test::Value32("rate", 9), test::Value32("seq ", 1),
                                   test::List("INFO", Chunk("INAM", Bytes(3, 'a'))),
                                   test::FramList({Cursor(1, 1), Cursor(2, 2)})}));
    ASSERT_EQ(Load(file).FrameCount(), 3);
    // Every prefix, from empty to one byte short, must either load at least one frame or raise
    // EReadError; any other exception fails.
    for (size_t size = 0; size < file.size(); ++size) {
        TAnimatedCursorImage ani;
        try {
            ani.LoadFromStream(std::span<const uint8_t>(file.data(), size));
            EXPECT_GE(ani.FrameCount(), 1) << size;
        } catch (const EReadError&) {
        }
    }
}

TEST(AnimatedCursor, CopiesIntoIconsBitmapsAndIconLists) {
    test::ScratchDir dir;
    const Bytes file =
        Riff(Parts({test::Anih(2, 2, 4), test::FramList({Cursor(0, 0), Cursor(0, 0, qRgb(0, 0, 255))})}));
    // The file is written to disk so it can be loaded by path; a missing path raises EReadError.
    test::WriteFile(dir.Path("a.ani"), std::string(file.begin(), file.end()));
    TAnimatedCursorImage ani;
    ani.LoadFromFile(dir.Path("a.ani"));
    EXPECT_THROW(ani.LoadFromFile(dir.Path("missing.ani")), EReadError);

    TIcon icon;
    ani.AssignTo(icon);
    EXPECT_EQ(icon.Data(), ani.Icons(0)->Data());

    QImage strip;
    ani.AssignTo(strip, clWhite);
    // Two 4 × 4 frames side by side make 8 × 4, and x = 6 falls in the second, blue frame.
    ASSERT_EQ(strip.size(), QSize(8, 4));
    EXPECT_EQ(strip.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(strip.pixel(6, 1), qRgb(0, 0, 255));
    QImage column;
    ani.AssignToBitmap(column, clWhite, true, false);
    // With these flags the frames stack vertically, so y = 6 falls in the second frame.
    EXPECT_EQ(column.size(), QSize(4, 8));
    EXPECT_EQ(column.pixel(1, 6), qRgb(0, 0, 255));

    TIconList list;
    int changes = 0;
    list.OnChange = [&](TIconList*) { ++changes; };
    ani.AssignTo(list);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(changes, 1);

    // SaveToStream shows a message box, whose text AnswerMessageBox answers and returns, and then
    // raises EAbort.
    const QString shown = test::AnswerMessageBox([&] {
        Bytes out;
        EXPECT_THROW(ani.SaveToStream(out), EAbort);
    });
    EXPECT_FALSE(shown.isEmpty());

    // Assign(nullptr) clears the frames. Copying from the empty image then gives an empty icon and
    // a null strip.
    ani.Assign(nullptr);
    EXPECT_EQ(ani.FrameCount(), 0);
    ani.AssignTo(icon);
    EXPECT_TRUE(icon.Empty());
    ani.AssignTo(strip);
    EXPECT_TRUE(strip.isNull());
}

}  // namespace
}  // namespace kordalt
