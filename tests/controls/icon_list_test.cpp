/*
 * Checks the icon holder and the icon list against icons built in memory by the shared test
 * support. TIcon loads from bytes and exposes its size, its pixels with the mask as alpha, and the
 * exact bytes it was given. Damaged headers, directories or pixel data throw EIconError and leave
 * the icon empty. TIconList holds its own copies of icons, and each edit tested here, including
 * one made through an icon it holds, raises OnChange once. BeginUpdate and EndUpdate fold a batch
 * of edits into one call. Lists also load from program resources and round-trip through a counted
 * stream of size-prefixed entries, and damaged streams are refused.
 */
#include "controls/icon_list.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "icon_test_support.h"

namespace kordalt {
namespace {

using test::Bytes;
using test::IconSpec;
using test::MakeIcon;

// Returns a heap icon so tests can compare the list's copies with it by address as well as by
// data.
std::unique_ptr<TIcon> IconOf(const IconSpec& spec) {
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromData(MakeIcon(spec));
    return icon;
}

TEST(Icon, ReadsColourAndMask) {
    IconSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.maskFirstPixel = true;
    const auto icon = IconOf(spec);
    EXPECT_EQ(icon->Width(), 5);
    EXPECT_EQ(icon->Height(), 3);
    // The spec masks the first pixel, so pixel (0,0) is fully transparent, while the far corner
    // (4,2) keeps the default red.
    EXPECT_EQ(qAlpha(icon->Image().pixel(0, 0)), 0);
    EXPECT_EQ(icon->Image().pixel(4, 2), qRgb(255, 0, 0));
    // Data() gives back the loaded bytes unchanged, so it equals a fresh MakeIcon of the same
    // spec.
    EXPECT_EQ(icon->Data(), MakeIcon(spec));

    // Switching to 8 bits per pixel exercises the palette path rather than direct colour.
    spec.bitCount = 8;
    spec.colour = qRgb(0, 90, 200);
    EXPECT_EQ(IconOf(spec)->Image().pixel(1, 1), qRgb(0, 90, 200));
}

// Offsets inside MakeIcon's file: directory at 6, image at 22, its info header's
// bit count at 22 + 14.
TEST(Icon, RefusesDamagedFiles) {
    const Bytes good = MakeIcon({});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"header only", [](Bytes& b) { b.resize(6); }},
        {"reserved word", [](Bytes& b) { b[0] = 1; }},
        {"cursor type", [](Bytes& b) { b[2] = 2; }},
        {"no entries", [](Bytes& b) { b[4] = 0; }},
        {"more entries than bytes", [](Bytes& b) { b[4] = 200; }},
        {"image past the end",
         [](Bytes& b) {
             // The low two bytes of the directory entry's size field become 0xFFFF, so the entry
             // claims more bytes than the file holds.
             b[6 + 8] = 0xFF;
             b[6 + 9] = 0xFF;
         }},
        {"image offset past the end", [](Bytes& b) { b[6 + 15] = 0x7F; }},
        {"truncated pixels", [](Bytes& b) { b.resize(b.size() - 20); }},
        {"bit count 3", [](Bytes& b) { b[22 + 14] = 3; }},
        {"bit count 16", [](Bytes& b) { b[22 + 14] = 16; }},
        {"zero width", [](Bytes& b) { b[22 + 4] = 0; }},
        {"huge width", [](Bytes& b) { b[22 + 7] = 0x40; }},
        {"negative height", [](Bytes& b) { b[22 + 11] = 0xFF; }},
        {"compressed", [](Bytes& b) { b[22 + 16] = 1; }},
        {"header size past the image", [](Bytes& b) { b[22 + 1] = 0x10; }},
        {"png signature without png",
         [](Bytes& b) {
             // These are the eight bytes of the PNG signature written over the start of the image
             // data, so the loader takes the PNG path and finds no valid PNG after it.
             b[22] = 0x89;
             b[23] = 'P';
             b[24] = 'N';
             b[25] = 'G';
             b[26] = '\r';
             b[27] = '\n';
             b[28] = 0x1A;
             b[29] = '\n';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy of the good file, so one case's damage never carries into
        // the next.
        Bytes bad = good;
        c.damage(bad);
        TIcon icon;
        EXPECT_THROW(icon.LoadFromData(bad), EIconError);
        // A failed load must leave the icon empty, not half filled.
        EXPECT_TRUE(icon.Empty());
    }
    // Palette indexes beyond the table are refused too.
    IconSpec spec;
    spec.bitCount = 8;
    Bytes outside = MakeIcon(spec);
    // The offset skips the 40-byte info header and two 4-byte palette entries to reach the first
    // pixel's index byte.
    outside[22 + 40 + 8] = 7;  // the first pixel's index; the table has 2 entries
    TIcon icon;
    EXPECT_THROW(icon.LoadFromData(outside), EIconError);
}

struct ListFixture {
    TIconList list;
    int changes = 0;
    ListFixture() {
        // The sender check proves the list reports itself and not the icon that changed.
        list.OnChange = [this](TIconList* sender) {
            EXPECT_EQ(sender, &list);
            ++changes;
        };
    }
};

TEST(IconList, EditingAndOrdering) {
    ListFixture f;
    const auto red = IconOf({});
    IconSpec blueSpec;
    blueSpec.colour = qRgb(0, 0, 255);
    const auto blue = IconOf(blueSpec);

    // Index 0 equals Count on an empty list, so SetIcons appends instead of throwing out_of_range.
    f.list.SetIcons(0, *red);  // Icons[Count] appends a copy
    ASSERT_EQ(f.list.Count(), 1);
    // The list stores a copy, so the address differs from the source even though the bytes match.
    EXPECT_NE(f.list.Icons(0), red.get());
    EXPECT_EQ(f.list.Icons(0)->Data(), red->Data());
    EXPECT_EQ(f.changes, 1);

    f.list.Add(*blue);
    EXPECT_EQ(f.changes, 2);
    // Loading into an icon the list owns counts as a list change, which takes the count from 2 to
    // 3.
    f.list.Icons(1)->LoadFromData(MakeIcon({}));  // an icon edited in place signals the list
    EXPECT_EQ(f.changes, 3);

    f.list.BeginUpdate();
    f.list.Add(*blue);
    f.list.Icons(0)->Assign(*blue);
    f.list.Delete(2);
    f.list.EndUpdate();
    // Add, Assign and Delete inside the update would give three changes; only EndUpdate reports,
    // so the count goes from 3 to 4.
    EXPECT_EQ(f.changes, 4) << "changes inside an update are reported once";

    TIcon* first = f.list.Icons(0);
    TIcon* second = f.list.Icons(1);
    f.list.Exchange(0, 1);
    EXPECT_EQ(f.changes, 5);
    EXPECT_EQ(f.list.IndexOf(first), 1);
    f.list.Add(*red);
    TIcon* third = f.list.Icons(2);
    f.list.Move(2, 0);
    // Add and Move each report once, so the count goes from 5 to 7.
    EXPECT_EQ(f.changes, 7);
    EXPECT_EQ(f.list.IndexOf(third), 0);
    EXPECT_EQ(f.list.IndexOf(second), 1);
    // The list holds copies, so the caller's own icon is never found and IndexOf gives -1.
    EXPECT_EQ(f.list.IndexOf(red.get()), -1);

    // With three icons, index 3 is one past the end for reading, and SetIcons refuses 5 as well.
    EXPECT_THROW(f.list.Icons(3), std::out_of_range);
    EXPECT_THROW(f.list.SetIcons(5, *red), std::out_of_range);
    EXPECT_THROW(f.list.Delete(-1), std::out_of_range);
    EXPECT_THROW(f.list.Move(0, 3), std::out_of_range);

    f.list.Clear();
    EXPECT_EQ(f.list.Count(), 0);
    EXPECT_EQ(f.changes, 8);
    TIcon detached;
    detached.Assign(*red);  // a deleted icon no longer reaches the list
}

// icons/icons.qrc, embedded in the test program.
Bytes ResourceBytes(const QString& name) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

TEST(IconList, IconsComeFromTheProgramsResources) {
    ListFixture f;
    f.list.Add(*IconOf({}));
    f.changes = 0;
    // One icon is already present, so the resource icon is appended at index 1.
    EXPECT_EQ(f.list.AddResource(QStringLiteral(":/icons/red.ico")), 1);
    // Inserting at 0 shifts red to index 2, and index 3 then equals Count, so the second insert
    // appends; the list becomes blue, plain, red, blue.
    f.list.InsertResource(0, QStringLiteral(":/icons/blue.ico"));
    f.list.InsertResource(3, QStringLiteral(":/icons/blue.ico"));
    EXPECT_EQ(f.changes, 3);
    ASSERT_EQ(f.list.Count(), 4);
    const TIcon* blue = f.list.Icons(0);
    const TIcon* red = f.list.Icons(2);
    EXPECT_EQ(blue->Data(), ResourceBytes(QStringLiteral(":/icons/blue.ico")));
    EXPECT_EQ(blue->Width(), 16);
    EXPECT_EQ(blue->Image().pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(red->Data(), ResourceBytes(QStringLiteral(":/icons/red.ico")));
    EXPECT_EQ(red->Width(), 8);
    EXPECT_EQ(qAlpha(red->Image().pixel(0, 0)), 0);  // its mask
    EXPECT_EQ(red->Image().pixel(7, 7), qRgb(255, 0, 0));
    // Clearing a resource-loaded icon in place must still reach the list's handler.
    f.list.Icons(2)->Clear();  // an icon read from a resource signals the list too
    EXPECT_EQ(f.changes, 4);

    // A missing resource, a file outside the resources, an index outside the
    // list and a resource that is no icon leave the list as it was.
    f.changes = 0;
    // The saved stream is a snapshot used at the end to show that none of the failing calls
    // altered the list.
    const Bytes stored = [&] {
        Bytes out;
        f.list.SaveToStream(out);
        return out;
    }();
    EXPECT_THROW(f.list.AddResource(QStringLiteral(":/icons/missing.ico")), EResNotFound);
    // The file exists on disk, but only resource paths are accepted, so it is reported as not
    // found.
    EXPECT_THROW(f.list.AddResource(QStringLiteral(KORDALT_SOURCE_DIR "/tests/controls/icons/red.ico")),
                 EResNotFound);
    // With Count 4, index 5 is out of range, while 4 would append.
    EXPECT_THROW(f.list.InsertResource(5, QStringLiteral(":/icons/red.ico")), std::out_of_range);
    EXPECT_THROW(f.list.InsertResource(-1, QStringLiteral(":/icons/red.ico")), std::out_of_range);
    EXPECT_THROW(f.list.InsertResource(0, QStringLiteral(":/icons/not_an_icon.ico")), EIconError);
    try {
        f.list.InsertResource(1, QStringLiteral(":/icons/missing.ico"));
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_STREQ(e.what(), "Resource :/icons/missing.ico not found");
    }
    Bytes after;
    f.list.SaveToStream(after);
    EXPECT_EQ(after, stored);
    EXPECT_EQ(f.changes, 0);
}

TEST(IconList, StreamRoundTripKeepsEmptyEntries) {
    TIconList list;
    list.Add(*IconOf({}));
    list.AddIcon(nullptr);
    list.AddIcon(std::make_unique<TIcon>());
    IconSpec wide;
    wide.width = 9;
    list.Add(*IconOf(wide));
    Bytes stored;
    list.SaveToStream(stored);
    const size_t firstSize = MakeIcon({}).size();
    EXPECT_EQ(stored[0], 4);
    // The stream starts with a 4-byte count and gives each entry a 4-byte size before its bytes,
    // so the first size sits at offset 4 and the second at 8 plus the first icon's size.
    EXPECT_EQ(stored[4], firstSize);
    EXPECT_EQ(stored[8 + firstSize], 0) << "an empty entry stores size 0";

    ListFixture f;
    f.list.LoadFromStream(stored);
    EXPECT_EQ(f.changes, 1);
    ASSERT_EQ(f.list.Count(), 4);
    // Both the null entry and the empty icon were stored with size 0, so both come back as null.
    EXPECT_EQ(f.list.Icons(1), nullptr);
    EXPECT_EQ(f.list.Icons(2), nullptr);
    EXPECT_EQ(f.list.Icons(3)->Width(), 9);

    TIconList copy;
    copy.Assign(&f.list);
    ASSERT_EQ(copy.Count(), 4);
    // Assign turns the source's null entries into empty icons instead of copying the nulls.
    EXPECT_TRUE(copy.Icons(1)->Empty());
    // Assigning a single icon replaces the whole contents with that one icon.
    copy.Assign(*IconOf({}));
    EXPECT_EQ(copy.Count(), 1);
    copy.Assign(static_cast<const TIconList*>(nullptr));
    EXPECT_EQ(copy.Count(), 0);
}

TEST(IconList, RefusesDamagedStreams) {
    TIconList list;
    list.Add(*IconOf({}));
    Bytes good;
    list.SaveToStream(good);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool iconError;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, false},
        {"short count", [](Bytes& b) { b.resize(3); }, false},
        {"count beyond the entries", [](Bytes& b) { b[0] = 2; }, false},
        {"huge count", [](Bytes& b) { b[3] = 0x7F; }, false},
        {"size beyond the end", [](Bytes& b) { b[7] = 0x10; }, false},
        {"truncated icon", [](Bytes& b) { b.resize(b.size() - 1); }, false},
        {"damaged icon", [](Bytes& b) { b[8 + 2] = 7; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.damage(bad);
        ListFixture f;
        if (c.iconError)
            EXPECT_THROW(f.list.LoadFromStream(bad), EIconError);
        else
            EXPECT_THROW(f.list.LoadFromStream(bad), EReadError);
        // LoadFromStream brackets its work in an update, and the update ends and reports once even
        // when reading throws.
        EXPECT_EQ(f.changes, 1) << "the update still ends";
    }
}

}  // namespace
}  // namespace kordalt
