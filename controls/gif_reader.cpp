/*
 * Parses a GIF byte stream into TGIFContents: the signature, the logical screen with its optional
 * global colour table, then runs of extension blocks, each either attached to the image that
 * follows it or kept for comments. A frame's descriptor, colour table and compressed sub-blocks
 * are copied as they are in the file, without decoding. Graphic-control extensions then set the
 * frame's transparency, delay and disposal. The global table must be read before any frame,
 * because a frame without a local table copies it. TolerateCorruptGIF decides whether a cut-off
 * image block throws or only marks its frame.
 */
#include "controls/gif_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kordalt {

// When true, a cut-off image block sets the frame's Corrupted flag and loading goes on; when
// false, it throws sReadError.
bool TolerateCorruptGIF = true;

namespace {

constexpr std::uint8_t kExtensionIntroducer = '!', kImageSeparator = ',', kTrailer = ';';
// The order must match TExtensionKind: ReadExtensionBlock turns a label's position here into its
// kind (0xF9 graphic control, 0x01 plain text, 0xFF application, 0xFE comment).
constexpr std::uint8_t kExtensionLabels[4] = {0xF9, 0x01, 0xFF, 0xFE};

// Compares exactly three bytes and ignores case, so "gif89A" is accepted as well.
bool SameLetters(const std::uint8_t* bytes, const char* text) {
    for (int i = 0; i < 3; ++i) {
        if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Only the 87a and 89a versions are accepted. Anything else throws before the screen descriptor is
// read.
void ReadGIFSignature(GIFByteStream& data, TGIFContents& out) {
    out.Version = 0;
    std::uint8_t bytes[3];
    data.Read(bytes, 3);
    if (!SameLetters(bytes, "GIF")) throw GIFError(sGIFUnknownVersion);
    data.Read(bytes, 3);
    if (SameLetters(bytes, "87a")) {
        out.Version = 1;
    } else if (SameLetters(bytes, "89a")) {
        out.Version = 2;
    } else {
        throw GIFError(sGIFUnknownVersion);
    }
}

// The 3-bit size field gives 1 to 8 bits, so a table holds 2 to 256 RGB entries. For example, 3
// bits gives 8 entries and reads 24 bytes.
void ReadColorTable(GIFByteStream& data, TGIFColorTable& table, int bitsPerPixel) {
    table.Clear();
    table.Count = 1 << bitsPerPixel;
    for (int i = 0; i < table.Count; ++i) data.Read(table.Entries[static_cast<std::size_t>(i)].data(), 3);
}

// In the packed byte, bits 0-2 give the table size, bits 4-6 the colour resolution and bit 7
// whether a global table is present. For example, 0xF7 means a 256-entry table with resolution 8.
void ReadScreenAndGlobalTable(GIFByteStream& data, TGIFContents& out) {
    out.ScreenWidth = data.ReadWord();
    out.ScreenHeight = data.ReadWord();
    CheckPictureSize(out.ScreenWidth, out.ScreenHeight);
    const std::uint8_t flags = data.ReadByte();
    const std::uint8_t background = data.ReadByte();
    TGIFData& header = *out.Data;
    header.AspectRatio = data.ReadByte();
    header.BackgroundIndex = background;
    header.BitsPerPixel = static_cast<std::uint8_t>((flags & 7) + 1);
    header.ColorResolution = static_cast<std::uint8_t>(((flags & 0x70) >> 4) + 1);
    if (flags & 0x80) {
        ReadColorTable(data, header.ColorTable, header.BitsPerPixel);
        // BackgroundColor is set only when the index falls inside the table; otherwise it stays
        // kGIFNoColor.
        if (background < header.ColorTable.Count) out.BackgroundColor = header.ColorTable.ColorOf(background);
    }
}

// Skips zero bytes between blocks; 0 when the data ends first.
std::uint8_t ReadBlockSeparator(GIFByteStream& data) {
    while (!data.AtEnd()) {
        // Any non-zero byte is returned, even one that starts no known block; the callers decide
        // what it means.
        if (const std::uint8_t b = data.ReadByte()) return b;
    }
    return 0;
}

// At the end of the data this returns the trailer, so the loops stop as if the file ended
// properly.
std::uint8_t NextSeparator(GIFByteStream& data) { return data.AtEnd() ? kTrailer : ReadBlockSeparator(data); }

// Each sub-block is a size byte followed by that many bytes and becomes one string. The chain ends
// at a zero size byte, or at the end of the data if no terminator comes.
void ReadDataSubBlocks(GIFByteStream& data, std::vector<std::string>& lines) {
    while (!data.AtEnd()) {
        const std::uint8_t size = data.ReadByte();
        if (size == 0) break;
        std::string line(size, '\0');
        data.Read(reinterpret_cast<std::uint8_t*>(line.data()), size);
        lines.push_back(std::move(line));
    }
}

// Whether the fixed block of a known kind follows: its size byte, which for a
// graphic control may be larger than 4 (the bytes past its fields are skipped).
bool FixedBlockFollows(GIFByteStream& data, TExtensionKind kind, std::uint8_t size) {
    // Comments have no fixed block, so they always count as known.
    if (kind == ekComment) return true;
    if (data.AtEnd()) return false;
    // The next byte is the fixed block's size. A graphic control needs at least 4; plain text
    // needs exactly 12 and application exactly 11.
    return kind == ekGraphicControl ? data.Peek() >= size : data.Peek() == size;
}

// A known label is read with the fixed block of its kind and the sub-blocks after
// it. An unknown label, or a known one without its fixed block, carries only
// sub-blocks: it is read whole and kept as it is.
TExtension ReadExtensionBlock(GIFByteStream& data) {
    static constexpr std::uint8_t kBlockSizes[4] = {4, 12, 11, 0};
    const std::uint8_t label = data.ReadByte();
    const auto found = std::find(std::begin(kExtensionLabels), std::end(kExtensionLabels), label);
    TExtension extension;
    // For an unknown label this index is 4 (ekOther). The || short-circuits, so kBlockSizes is
    // only indexed for the four known kinds.
    const auto kind = static_cast<TExtensionKind>(found - std::begin(kExtensionLabels));
    if (found == std::end(kExtensionLabels) || !FixedBlockFollows(data, kind, kBlockSizes[kind])) {
        extension.Kind = ekOther;
        extension.Header = {label};
        ReadDataSubBlocks(data, extension.Data);
        return extension;
    }
    extension.Kind = kind;
    if (kind != ekComment) {
        // The size byte from the file can exceed the standard size only for a graphic control.
        // Header[0] stores the standard size. For example, a file size of 6 keeps 4 field bytes
        // and discards 2.
        const std::uint8_t size = data.ReadByte();
        extension.Header.resize(1u + kBlockSizes[kind]);
        extension.Header[0] = kBlockSizes[kind];
        data.Read(extension.Header.data() + 1, kBlockSizes[kind]);
        std::vector<std::uint8_t> rest(size - kBlockSizes[kind]);
        data.Read(rest.data(), rest.size());
    }
    if (kind != ekGraphicControl) {
        ReadDataSubBlocks(data, extension.Data);
    } else {
        std::vector<std::string> ignored;
        ReadDataSubBlocks(data, ignored);
        extension.Header.push_back(0);
    }
    return extension;
}

bool IsLoopExtension(const TExtension& e) {
    // A Header of 12 bytes (size byte plus the 11-byte identifier) keeps the memcmp in bounds. The
    // first sub-block must start with 1 and hold the two loop-count bytes.
    if (e.Kind != ekApplication || e.Data.empty() || e.Header.size() < 12) return false;
    const std::size_t count = e.Header[0];
    const auto same = [&](const char* id) {
        return count <= 11 && std::memcmp(e.Header.data() + 1, id, count) == 0;
    };
    const std::string& first = e.Data.front();
    return (same("NETSCAPE2.0") || same("ANIMEXTS1.0")) && first.size() >= 3 && first[0] == 1;
}

// Reads the run of extensions while `separator` is "!" and leaves it at the next block.
std::vector<TExtension> ReadExtensionBlocks(GIFByteStream& data, std::uint8_t& separator, TGIFContents& out) {
    std::vector<TExtension> kept;
    while (separator == kExtensionIntroducer) {
        TExtension extension = ReadExtensionBlock(data);
        // A plain text extension discards the extensions gathered before it, so earlier graphic
        // controls do not reach the next image.
        if (extension.Kind == ekPlainText) kept.clear();
        if (IsLoopExtension(extension)) {
            const std::string& first = extension.Data.front();
            // The loop count is little-endian. For example, bytes 0x10 0x00 give 16, and the
            // result is capped at 30000.
            const int count = static_cast<std::uint8_t>(first[1]) + 256 * static_cast<std::uint8_t>(first[2]);
            out.HasLoopExtension = true;
            out.LoopCount = static_cast<std::uint16_t>(std::min(count, 30000));
        }
        // Plain text and application extensions are never kept; only graphic controls, comments
        // and ekOther blocks reach the frame.
        if (extension.Kind != ekPlainText && extension.Kind != ekApplication)
            kept.push_back(std::move(extension));
        separator = NextSeparator(data);
    }
    return kept;
}

// Copies the image descriptor's data sub-blocks; returns false when a block was cut off.
bool CopyImageSubBlocks(GIFByteStream& data, std::vector<std::uint8_t>& stored) {
    // The LZW minimum code size comes before the sub-block chain and is stored first.
    stored.push_back(data.ReadByte());  // minimum code size
    while (!data.AtEnd()) {
        const std::uint8_t size = data.ReadByte();
        // A size larger than what remains means the data was cut off. The stream is moved to its
        // end, and the bytes copied so far stay in `stored`.
        if (size > data.Remaining()) {
            data.SeekEnd();
            return false;
        }
        // `stored` mirrors the file layout, keeping the size bytes and the terminating zero block.
        stored.push_back(size);
        const std::size_t at = stored.size();
        stored.resize(at + size);
        data.Read(stored.data() + at, size);
        if (size == 0) break;
    }
    return true;
}

// Graphic controls are applied in list order, so later ones override transparency and disposal.
// The frame's colour table must already be filled.
void ApplyGraphicControls(TGIFFrameData& frame) {
    const TGIFColorTable& table = frame.Item->ColorTable;
    frame.AnimateInterval = 0;
    for (const TExtension& e : frame.Extensions) {
        if (e.Kind != ekGraphicControl) continue;
        const std::uint8_t flags = e.Header[1];
        const std::uint32_t delay = e.Header[2] | e.Header[3] << 8;
        const std::uint8_t transparent = e.Header[4];
        // When the transparency flag is clear, transparency is removed. When it is set but the
        // index lies outside the table, the earlier value stays.
        if (!(flags & 1)) {
            frame.TransparentColor = kGIFNoColor;
        } else if (transparent < table.Count) {
            frame.TransparentColor = table.ColorOf(transparent);
        }
        // Delays past the 16-bit millisecond field are held at its largest value.
        frame.AnimateInterval =
            static_cast<std::uint16_t>(std::clamp<std::uint32_t>(delay * 10, frame.AnimateInterval, 0xFFFF));
        // Disposal is held in bits 2-4 of the flags.
        frame.Disposal = static_cast<std::uint8_t>((flags & 0x1C) >> 2);
    }
}

void ReadGIFFrame(GIFByteStream& data, TGIFFrameData& frame, const TGIFContents& out) {
    TGIFItem& item = *frame.Item;
    // Replaces any earlier image buffer with an empty one before the sub-blocks are copied.
    item.ImageData.emplace();
    frame.Corrupted = false;
    const int left = data.ReadWord(), top = data.ReadWord();
    int width = data.ReadWord(), height = data.ReadWord();
    const std::uint8_t packed = data.ReadByte();
    frame.Interlaced = (packed & 0x40) != 0;
    frame.LocalColorTable = (packed & 0x80) != 0;
    if (frame.LocalColorTable) {
        // BitsPerPixel changes only for a local table; otherwise it keeps the value the caller set
        // from the global table.
        item.BitsPerPixel = static_cast<std::uint8_t>((packed & 7) + 1);
        ReadColorTable(data, item.ColorTable, item.BitsPerPixel);
    } else {
        item.ColorTable.Clear();
    }
    frame.Corrupted = !CopyImageSubBlocks(data, *item.ImageData);
    // When this throws, the frames already pushed stay in `out`.
    if (frame.Corrupted && !TolerateCorruptGIF) throw GIFError(sReadError);
    // A zero width or height in the descriptor is replaced by the screen size.
    if (width == 0) width = out.ScreenWidth;
    if (height == 0) height = out.ScreenHeight;
    frame.OriginX = left;
    frame.OriginY = top;
    item.Width = width;
    item.Height = height;
    item.PackedFields = packed;
    // This must come before ApplyGraphicControls, whose transparent colour is looked up in this
    // table.
    if (!frame.LocalColorTable) item.ColorTable = out.Data->ColorTable;
    ApplyGraphicControls(frame);
}

void AppendComments(TGIFData& header, const std::vector<TExtension>& extensions) {
    for (const TExtension& e : extensions) {
        if (e.Kind != ekComment) continue;
        // Consecutive comment extensions are separated by an extra "\r\n\r\n" line.
        if (!header.Comment.empty()) header.Comment.push_back("\r\n\r\n");
        header.Comment.insert(header.Comment.end(), e.Data.begin(), e.Data.end());
    }
}

}  // namespace

void ReadGIFContents(GIFByteStream& data, TGIFContents& out) {
    out = TGIFContents();
    // Empty input yields fresh, empty contents and no error.
    if (data.Size() == 0) return;
    ReadGIFSignature(data, out);
    ReadScreenAndGlobalTable(data, out);
    std::uint8_t separator = ReadBlockSeparator(data);
    // Each pass reads one run of extensions and then either a frame, a comment run, or stops.
    while (separator != 0 && separator != kTrailer && !data.AtEnd()) {
        std::vector<TExtension> extensions = ReadExtensionBlocks(data, separator, out);
        if (separator == kImageSeparator) {
            // The frame count is checked including the frame about to be read.
            CheckFrameCount(static_cast<std::int64_t>(out.Frames.size()) + 1);
            TGIFFrameData frame;
            if (out.Data->ColorTable.Count > 0)
                frame.Item->BitsPerPixel =
                    static_cast<std::uint8_t>(ColorsToBitsPerPixel(out.Data->ColorTable.Count));
            frame.Extensions = std::move(extensions);
            ReadGIFFrame(data, frame, out);
            out.Frames.push_back(std::move(frame));
            separator = NextSeparator(data);
            // After a frame, any byte other than '!', ',' or ';' ends reading quietly, so junk
            // after the last image is ignored.
            if (separator != kExtensionIntroducer && separator != kImageSeparator && separator != kTrailer)
                separator = 0;
        } else if (out.Data->Comment.empty() && !extensions.empty()) {
            AppendComments(*out.Data, extensions);
        } else if (separator != 0 && separator != kTrailer) {
            // A stray byte with nothing to attach to throws. This includes the pass after a
            // comment run that ended at junk, since that pass finds no extensions.
            throw GIFError(sReadError);
        }
    }
}

}  // namespace kordalt
