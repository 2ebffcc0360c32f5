/*
 * Handles device-independent bitmaps. ReadPackedDIB parses a header, optional colour masks, a
 * colour table and pixel rows from an in-memory TDibReadStream. It checks them and hands geometry
 * and format to CreateImage, which rebuilds the info header in bitmapInfo_ and allocates bottom-up
 * pixel rows. RLE8 and RLE4 images keep their compressed bytes until Decompress expands them
 * through RleWriter. Colour tables become palette handles lazily in GetPalette, through one
 * process-wide, reference-counted TPaletteManager that shares identical tables.
 */
#include "session/dib_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "session/peer_consts.h"

namespace kordalt {

namespace {

constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kMasksSize = 12;
// Offsets in the info header.
constexpr size_t kWidthAt = 4, kHeightAt = 8, kPlanesAt = 12, kBitCountAt = 14, kCompressionAt = 16,
                 kSizeImageAt = 20, kClrUsedAt = 32;

// Little-endian, as every header field is stored; the caller must supply four readable bytes.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Reinterprets the bits, so a stored height of 0xFFFFFFFF reads as -1, the sign that marks
// top-down rows.
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

[[noreturn]] void InvalidDIB() { throw EInvalidGraphic(SInvalidDib); }

// ((1 shl bits) - 1) shl shift, bounded to 32 bits.
int32_t BitMask(int bits, int shift) {
    // No bits, or a shift past the word, gives an empty mask; BitMask(5, 10) is 31 shifted by 10,
    // 0x7C00.
    if (bits <= 0 || shift >= 32) return 0;
    // Capped at 32 ones so the 64-bit shift below stays defined for any bits value.
    uint64_t ones = bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1;
    // Bits shifted past bit 31 are dropped: BitMask(8, 28) keeps only 0xF0000000.
    return static_cast<int32_t>(static_cast<uint32_t>(ones << shift));
}

bool MasksAre(const TDIBPixelFormat& f, uint32_t r, uint32_t g, uint32_t b) {
    return uint32_t(f.RBitMask) == r && uint32_t(f.GBitMask) == g && uint32_t(f.BBitMask) == b;
}

// Paletted, 24- and 32-bit images accept only 8-8-8 masks with red highest, and 16-bit ones accept
// 5-5-5 or 5-6-5; any other bit count is refused with the count in the message.
void CheckPixelFormat(int bitCount, const TDIBPixelFormat& f) {
    bool fits;
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
        case 32:
            fits = MasksAre(f, 0xFF0000, 0x00FF00, 0x0000FF);
            break;
        case 16:
            fits = (MasksAre(f, 0x7C00, 0x03E0, 0x001F) || MasksAre(f, 0xF800, 0x07E0, 0x001F));
            break;
        default: {
            std::string text = SInvalidBitCount;
            text.replace(text.find("%d"), 2, std::to_string(bitCount));
            throw EInvalidGraphicOperation(text);
        }
    }
    if (!fits) throw EInvalidGraphicOperation(SInvalidPixelFormat);
}

// Rows are rounded up to 32 bits.
int64_t RowBytes(int width, int bitCount) { return ((int64_t(width) * bitCount + 31) >> 5) << 2; }
// The pixel bytes of an image; int64 max when above the 32-bit range.
int64_t ImageSize(int width, int height, int bitCount) {
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    const int64_t rowBytes = RowBytes(width, bitCount);
    // Compares against kLimit / height instead of multiplying, so no product overflows. Width 3 at
    // 24 bits gives 12-byte rows; a size above the int32 range returns int64 max, so callers
    // reject it with one comparison.
    if (height > 0 && rowBytes > kLimit / height) return std::numeric_limits<int64_t>::max();
    return rowBytes * height;
}

// The current position of an RLE expansion; rows count up from the bottom one.
class RleWriter {
public:
    // pixels points at row 0, the bottom row; nibbles packs two 4-bit pixels into each byte.
    RleWriter(uint8_t* pixels, int width, int height, int widthBytes, bool nibbles)
        : pixels_(pixels), width_(width), height_(height), widthBytes_(widthBytes), nibbles_(nibbles) {}
    void Put(uint8_t value) {
        // Pixels outside the image are dropped but still advance x, so clipping a run does not
        // shift later pixels.
        if (x_ < width_ && y_ < height_) {
            uint8_t* row = pixels_ + static_cast<size_t>(y_) * widthBytes_;
            if (!nibbles_) {
                row[x_] = value;
            } else if (x_ % 2 == 0) {
                row[x_ / 2] = static_cast<uint8_t>((row[x_ / 2] & 0x0F) | (value << 4));
            } else {
                row[x_ / 2] = static_cast<uint8_t>((row[x_ / 2] & 0xF0) | (value & 0x0F));
            }
        }
        ++x_;
    }
    void EndOfLine() {
        x_ = 0;
        ++y_;
    }
    // A delta escape moves only right and up, since its offsets are read as unsigned bytes.
    void Move(int dx, int dy) {
        x_ += dx;
        y_ += dy;
    }
    bool PastLastRow() const { return y_ >= height_; }
    // How many of the next count pixels land inside the image.
    int Room(int count) const {
        // For width 10 at x 8, Room(5) is 2: two pixels land, and Skip passes the other three.
        return PastLastRow() || x_ >= width_ ? 0 : static_cast<int>(std::min<int64_t>(count, width_ - x_));
    }
    void Skip(int count) { x_ += count; }

private:
    uint8_t* pixels_;
    // 64-bit, so x and y can run past the image on long runs or deltas, and y times widthBytes
    // cannot overflow.
    int64_t width_, height_, widthBytes_;
    bool nibbles_;
    int64_t x_ = 0, y_ = 0;
};

// Decodes byte pairs. A non-zero first byte repeats the second as that many pixels, alternating
// its two nibbles in 4-bit mode. A zero first byte is an escape whose second byte ends the line
// (0), ends the image (1), moves by the next two bytes (2), or starts an absolute run of that many
// pixels taken from the following bytes.
void ExpandRLE(std::span<const uint8_t> src, RleWriter& out, bool nibbles) {
    size_t pos = 0;
    // A trailing odd byte, or passing the top row, ends the expansion without error.
    while (pos + 2 <= src.size() && !out.PastLastRow()) {
        const uint8_t first = src[pos], second = src[pos + 1];
        pos += 2;
        if (first != 0) {
            const int shown = out.Room(first);
            for (int i = 0; i < shown; ++i)
                out.Put(nibbles ? ((i % 2 == 0) ? second >> 4 : second & 0x0F) : second);
            // The column advances by the full run even when part of it fell outside the image.
            out.Skip(first - shown);
        } else if (second == 0) {
            out.EndOfLine();
        } else if (second == 1) {
            return;
        } else if (second == 2) {
            // A delta cut off by the end of the data ends the expansion.
            if (pos + 2 > src.size()) return;
            out.Move(src[pos], src[pos + 1]);
            pos += 2;
        } else {
            // Bytes the absolute run occupies: a 4-bit run of 5 pixels takes 3 bytes, an 8-bit one
            // takes 5.
            const size_t bytes = nibbles ? (second + 1u) / 2 : second;
            const int shown = out.Room(second);
            for (int i = 0; i < shown; ++i) {
                const size_t at = pos + (nibbles ? i / 2 : i);
                // Data that ends inside an absolute run stops the expansion after the pixels it
                // holds.
                if (at >= src.size()) return;
                out.Put(nibbles ? ((i % 2 == 0) ? src[at] >> 4 : src[at] & 0x0F) : src[at]);
            }
            out.Skip(second - shown);
            pos += bytes;
        }
        // Absolute runs are padded to a 16-bit boundary. Pairs keep pos even, so only a run of odd
        // byte length, such as three 8-bit pixels, needs the extra byte.
        pos += pos & 1;
    }
}

}  // namespace

// 256 grey entries, each with equal blue, green and red; Reset gives every image this table until
// one is set.
TColorTable GreyscaleColorTable() {
    TColorTable table;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        table[i] = {v, v, v, 0};
    }
    return table;
}

// Lays the fields out with red highest and blue at bit 0, so 5, 6, 5 gives masks 0xF800, 0x07E0
// and 0x001F. RShift and GShift are the signed distances from each field's top bit down to bit 7,
// and BShift is the distance from blue's top bit up to bit 7 (8, 3 and 3 here). Each Loss is the
// number of bits dropped from 8.
TDIBPixelFormat MakeDIBPixelFormat(int r, int g, int b) {
    TDIBPixelFormat f;
    f.RBitMask = BitMask(r, g + b);
    f.GBitMask = BitMask(g, b);
    f.BBitMask = BitMask(b, 0);
    f.RBitCount = r;
    f.GBitCount = g;
    f.BBitCount = b;
    f.RShift = g + b - (8 - r);
    f.GShift = b - (8 - g);
    f.BShift = 8 - b;
    f.RLoss = 8 - r;
    f.GLoss = 8 - g;
    f.BLoss = 8 - b;
    return f;
}

// Counts the first unbroken run of set bits above the low zeros: 0x07E0 gives 6, 0x0F0F gives 4,
// and 0 gives 0.
int CountMaskBits(uint32_t mask) {
    int bit = 0;
    while (bit < 31 && (mask & (1u << bit)) == 0) ++bit;
    int count = 0;
    while (bit < 32 && (mask & (1u << bit)) != 0) {
        ++count;
        ++bit;
    }
    return count;
}

// Keeps only the widths, so the result matches the masks only when they sit where
// MakeDIBPixelFormat places them.
TDIBPixelFormat MaskToDIBPixelFormat(uint32_t red, uint32_t green, uint32_t blue) {
    return MakeDIBPixelFormat(CountMaskBits(red), CountMaskBits(green), CountMaskBits(blue));
}

// Copies what is left when fewer than count bytes remain and returns that number, which is 0 at
// the end.
size_t TDibReadStream::Read(void* dest, size_t count) {
    const size_t n = std::min(count, Remaining());
    if (n > 0) std::memcpy(dest, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

void TDibReadStream::ReadBuffer(void* dest, size_t count) {
    // All or nothing: a short stream throws before anything is copied.
    if (count > Remaining()) throw EReadError();
    Read(dest, count);
}

void TDibReadStream::Seek(size_t position) {
    if (position > data_.size()) throw EReadError();
    pos_ = position;
}

TDIBSharedImage::TDIBSharedImage() { Reset(); }

TDIBSharedImage::~TDIBSharedImage() { PaletteManager().DeletePalette(palette_); }

void TDIBSharedImage::Reset() {
    // DeletePalette zeroes the handle, so a later Reset or the destructor does not release it
    // twice.
    PaletteManager().DeletePalette(palette_);
    bitCount_ = 0;
    bitmapInfo_.clear();
    colorTableOffset_ = 0;
    // Set so that the next GetPalette builds a palette from the new table.
    paletteChanged_ = true;
    colorTable_ = GreyscaleColorTable();
    compressed_ = false;
    height_ = width_ = widthBytes_ = 0;
    size_ = 0;
    memoryImage_ = true;
    paletteCount_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
    pixelFormat_ = MakeDIBPixelFormat(8, 8, 8);
}

void TDIBSharedImage::CreateImage(int width, int height, int bitCount, const TDIBPixelFormat& format,
                                  const TColorTable& colorTable, bool memoryImage, bool compressed) {
    // Reset comes first, so an image whose checks below throw is left empty rather than
    // half-built.
    Reset();
    CheckPixelFormat(bitCount, format);
    const int64_t widthBytes = RowBytes(width, bitCount);
    const int64_t size = ImageSize(width, height, bitCount);
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    // Row length and total size must each fit in 32 bits, the width of the header's size fields.
    if (width < 0 || height < 0 || widthBytes > kLimit || size > kLimit) InvalidDIB();
    CheckPictureSize(width, height);
    bitCount_ = bitCount;
    height_ = height;
    width_ = width;
    widthBytes_ = static_cast<int>(widthBytes);
    size_ = static_cast<size_t>(size);
    pixelFormat_ = format;
    // 1-, 4- and 8-bit images get a table of 2 to the bit count entries (16 at 4 bits); images
    // above 8 bits get none.
    paletteCount_ = bitCount <= 8 ? 1 << bitCount : 0;

    uint32_t compression = BI_RGB;
    // 16- and 32-bit images always carry masks. RLE is chosen only for 4 and 8 bits, and
    // compressed is ignored for other bit counts.
    if (bitCount == 16 || bitCount == 32)
        compression = BI_BITFIELDS;
    else if (compressed && bitCount == 4)
        compression = BI_RLE4;
    else if (compressed && bitCount == 8)
        compression = BI_RLE8;
    // The colour table follows the header and any masks, so it starts at byte 40 or 52.
    colorTableOffset_ = kInfoHeaderSize + (compression == BI_BITFIELDS ? kMasksSize : 0);
    // A cleared header block; an 8-bit image needs 40 plus 256 times 4, which is 1064 bytes.
    bitmapInfo_.assign(colorTableOffset_ + size_t(paletteCount_) * 4, 0);
    uint8_t* info = bitmapInfo_.data();
    PutU32(info, kInfoHeaderSize);
    PutU32(info + kWidthAt, uint32_t(width));
    PutU32(info + kHeightAt, uint32_t(height));
    PutU16(info + kPlanesAt, 1);
    PutU16(info + kBitCountAt, uint16_t(bitCount));
    PutU32(info + kCompressionAt, compression);
    // The uncompressed size; for RLE images, SetDataSize later replaces it with the length of the
    // compressed data.
    PutU32(info + kSizeImageAt, uint32_t(size_));
    if (compression == BI_BITFIELDS) {
        PutU32(info + kInfoHeaderSize, uint32_t(format.RBitMask));
        PutU32(info + kInfoHeaderSize + 4, uint32_t(format.GBitMask));
        PutU32(info + kInfoHeaderSize + 8, uint32_t(format.BBitMask));
    }
    // colorTable_ keeps the whole table even when paletteCount_ is 0; only paletteCount_ entries
    // are copied into the header.
    colorTable_ = colorTable;
    if (paletteCount_ > 0)
        std::memcpy(info + colorTableOffset_, colorTable_.data(), size_t(paletteCount_) * 4);

    compressed_ = compression == BI_RLE8 || compression == BI_RLE4;
    memoryImage_ = memoryImage || compressed_;
    // Both kinds of pixel memory start cleared.
    if (!compressed_) pixels_.assign(size_, 0);
}

uint32_t TDIBSharedImage::Compression() const {
    return bitmapInfo_.empty() ? BI_RGB : GetU32(bitmapInfo_.data() + kCompressionAt);
}

size_t TDIBSharedImage::DataSize() const {
    // The header's size field: the compressed length after SetDataSize, otherwise the pixel size.
    return bitmapInfo_.empty() ? 0 : GetU32(bitmapInfo_.data() + kSizeImageAt);
}

// Needs a header from CreateImage; replaces the pixel memory with size cleared bytes, which hold
// an RLE image's compressed data.
void TDIBSharedImage::SetDataSize(size_t size) {
    pixels_.assign(size, 0);
    PutU32(bitmapInfo_.data() + kSizeImageAt, uint32_t(size));
}

uint8_t* TDIBSharedImage::TopLine() {
    // Rows are stored bottom-up, so the image's top line is the last one in memory: height 4 with
    // 12-byte rows puts it at offset 36.
    return size_ == 0 ? pixels_.data() : pixels_.data() + static_cast<size_t>(height_ - 1) * widthBytes_;
}

void TDIBSharedImage::ReadPackedDIB(TDibReadStream& stream, bool memoryImage, int64_t pixelOffset) {
    const size_t start = stream.Position();
    uint8_t header[kInfoHeaderSize] = {};
    const size_t got = stream.Read(header, 4);
    // A stream already at its end yields an empty image rather than an error.
    if (got == 0) {
        Reset();
        return;
    }
    if (got < 4) InvalidDIB();
    const uint32_t headerSize = GetU32(header);
    int32_t width, height;
    int bitCount;
    uint32_t compression = BI_RGB, sizeImage = 0, colorsUsed = 0;
    // The core header holds a 16-bit width and height, which cannot be negative, with its bit
    // count at byte 10; it has no compression, size or colour count.
    if (headerSize == kCoreHeaderSize) {
        stream.ReadBuffer(header + 4, 8);
        width = GetU16(header + 4);
        height = GetU16(header + 6);
        bitCount = GetU16(header + 10);
    } else if (headerSize == kInfoHeaderSize) {
        stream.ReadBuffer(header + 4, kInfoHeaderSize - 4);
        width = GetI32(header + kWidthAt);
        height = GetI32(header + kHeightAt);
        bitCount = GetU16(header + kBitCountAt);
        compression = GetU32(header + kCompressionAt);
        sizeImage = GetU32(header + kSizeImageAt);
        colorsUsed = GetU32(header + kClrUsedAt);
    } else {
        InvalidDIB();
    }
    if (compression > BI_BITFIELDS) InvalidDIB();
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    // RLE data must match its bit count and is stored bottom-up only.
    if ((compression == BI_RLE8 && bitCount != 8) || (compression == BI_RLE4 && bitCount != 4) ||
        (rle && height < 0))
        InvalidDIB();
    // The most negative height is refused because its magnitude has no int32 value.
    if (width < 0 || height == std::numeric_limits<int32_t>::min()) InvalidDIB();

    // Without masks, 16-bit pixels are 5-5-5 and all other bit counts use the 8-8-8 layout.
    TDIBPixelFormat format = MakeDIBPixelFormat(8, 8, 8);
    // The format keeps only the masks' widths; masks placed elsewhere in the
    // pixel would be read as the standard ones.
    bool masksFit = true;
    if (compression == BI_BITFIELDS) {
        uint8_t masks[kMasksSize];
        stream.ReadBuffer(masks, kMasksSize);
        const uint32_t r = GetU32(masks), g = GetU32(masks + 4), b = GetU32(masks + 8);
        format = MaskToDIBPixelFormat(r, g, b);
        // A red mask of 0x00FF0000 is rebuilt exactly and passes. Red at 0x0000FF00 also counts 8
        // bits but would be rebuilt at bit 16, so that image is refused below.
        masksFit = MasksAre(format, r, g, b);
    } else if (bitCount == 16) {
        format = MakeDIBPixelFormat(5, 5, 5);
    }

    uint32_t colors = colorsUsed;
    // A colour count of 0 means the full table for paletted images, 256 entries at 8 bits; the
    // table is capped at 256 entries.
    if (colors == 0 && bitCount <= 8) colors = 1u << bitCount;
    colors = std::min<uint32_t>(colors, 256);
    TColorTable table{};
    for (uint32_t i = 0; i < colors; ++i) {
        uint8_t entry[4] = {};
        // Core-header entries are 3 bytes, so the fourth byte of each entry stays 0.
        stream.ReadBuffer(entry, headerSize == kCoreHeaderSize ? 3 : 4);
        table[i] = {entry[0], entry[1], entry[2], entry[3]};
    }

    // A gap before the pixels, bounded by the data; an offset into the headers
    // or the colour table is ignored.
    if (pixelOffset >= 0 && uint64_t(pixelOffset) > stream.Position() - start) {
        if (uint64_t(pixelOffset) > stream.Size() - start) throw EReadError();
        stream.Seek(start + size_t(pixelOffset));
    }

    const int rows = height < 0 ? -height : height;
    // Nothing is allocated for data the stream does not hold.
    CheckPixelFormat(bitCount, format);
    if (!masksFit) throw EInvalidGraphicOperation(SInvalidPixelFormat);
    CheckPictureSize(width, rows);
    const int64_t size = ImageSize(width, rows, bitCount);
    if (size > std::numeric_limits<int32_t>::max()) InvalidDIB();
    // Checked before allocating: RLE needs the header's sizeImage bytes, and other images need the
    // full size, e.g. 10000 bytes for 100 by 100 at 8 bits.
    if ((rle ? sizeImage : size) > int64_t(stream.Remaining())) throw EReadError();
    CreateImage(width, rows, bitCount, format, table, memoryImage, rle);
    if (rle) {
        SetDataSize(sizeImage);
        stream.ReadBuffer(pixels_.data(), sizeImage);
    } else if (height >= 0 || size_ == 0) {
        stream.ReadBuffer(pixels_.data(), size_);
    } else {
        // Top-down rows are flipped as they are read. With 3 rows, the first lands at offset 2
        // times widthBytes and the last at 0, so pixels_ stays bottom-up.
        for (int row = 0; row < rows; ++row)
            stream.ReadBuffer(TopLine() - static_cast<size_t>(row) * widthBytes_, widthBytes_);
    }
}

void TDIBSharedImage::Duplicate(const TDIBSharedImage& source, bool memoryImage) {
    // An empty source gives an empty image that still takes the requested memoryImage flag.
    if (source.Size() == 0) {
        Reset();
        memoryImage_ = memoryImage;
        return;
    }
    CreateImage(source.width_, source.height_, source.bitCount_, source.pixelFormat_, source.colorTable_,
                memoryImage, source.compressed_);
    // Compressed pixels are sized by the source's compressed length, not by the image size.
    if (compressed_) SetDataSize(source.DataSize());
    // Copies no more than the shorter of the two buffers.
    std::memcpy(pixels_.data(), source.pixels_.data(), std::min(pixels_.size(), source.pixels_.size()));
}

void TDIBSharedImage::Decompress(const TDIBSharedImage& source, bool memoryImage) {
    const uint32_t compression = source.Compression();
    if (!source.compressed_ || (compression != BI_RLE8 && compression != BI_RLE4)) {
        Duplicate(source, memoryImage);
        return;
    }
    // A new uncompressed image with cleared pixels, so pixels that the RLE data skips stay at
    // index 0.
    CreateImage(source.width_, source.height_, source.bitCount_, source.pixelFormat_, source.colorTable_,
                memoryImage, false);
    const auto expand = compression == BI_RLE8 ? ExpandRLE8 : ExpandRLE4;
    expand(source.pixels_, pixels_.data(), width_, height_, widthBytes_);
}

int TDIBSharedImage::GetPalette() {
    if (paletteCount_ < 1) return 0;
    // Built lazily, only after the table has changed; the old handle is released first so its
    // reference count drops.
    if (paletteChanged_) {
        paletteChanged_ = false;
        PaletteManager().DeletePalette(palette_);
        palette_ = PaletteManager().CreatePalette(colorTable_.data(), paletteCount_);
    }
    return palette_;
}

void TDIBSharedImage::SetColorTable(const TColorTable& table) {
    colorTable_ = table;
    paletteChanged_ = true;
    // colorTable_ always takes the new table, but the header copy is updated only for an image
    // with pixels and a palette.
    if (size_ > 0 && paletteCount_ > 0)
        std::memcpy(bitmapInfo_.data() + colorTableOffset_, colorTable_.data(), size_t(paletteCount_) * 4);
}

std::shared_ptr<TDIBSharedImage> EmptyDIBImage() {
    // Created on the first call and shared by every caller for the rest of the run.
    static const auto empty = std::make_shared<TDIBSharedImage>();
    return empty;
}

void ExpandRLE8(std::span<const uint8_t> source, uint8_t* pixels, int width, int height, int widthBytes) {
    RleWriter out(pixels, width, height, widthBytes, false);
    ExpandRLE(source, out, false);
}

void ExpandRLE4(std::span<const uint8_t> source, uint8_t* pixels, int width, int height, int widthBytes) {
    RleWriter out(pixels, width, height, widthBytes, true);
    ExpandRLE(source, out, true);
}

int TPaletteManager::CreatePalette(const TRGBQuad* table, int count) {
    count = std::clamp(count, 0, 256);
    uint32_t hash = uint32_t(count);
    // A cheap key made of the count plus the sum of all components; equal keys are confirmed by
    // comparing the bytes.
    for (int i = 0; i < count; ++i) hash += uint32_t(table[i].rgbBlue) + table[i].rgbGreen + table[i].rgbRed;
    for (TPaletteItem& item : items_) {
        if (item.hash == hash && item.count == count &&
            std::memcmp(item.table.data(), table, size_t(count) * 4) == 0) {
            // An identical table shares the existing handle: two images with the same 16 colours
            // get one handle with a count of 2.
            ++item.refCount;
            return item.handle;
        }
    }
    TPaletteItem item;
    item.hash = hash;
    item.handle = nextHandle_++;
    item.refCount = 1;
    std::copy(table, table + count, item.table.begin());
    item.count = count;
    items_.push_back(item);
    return item.handle;
}

void TPaletteManager::DeletePalette(int& handle) {
    // Zero handles and handles not in the list are ignored. A known handle is zeroed in the
    // caller, so releasing it twice does nothing.
    if (handle == 0) return;
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const TPaletteItem& item) { return item.handle == handle; });
    if (it == items_.end()) return;
    handle = 0;
    if (--it->refCount < 1) items_.erase(it);
}

TPaletteManager& PaletteManager() {
    // Never destroyed: shared images released at exit still reach it.
    static auto* manager = new TPaletteManager;
    return *manager;
}

}  // namespace kordalt
