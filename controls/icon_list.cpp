/*
 * Loads icon-file data into TIcon: every directory entry is bounds-checked, but only the first
 * image is decoded, either as PNG through Qt or as a DIB with palette, colour rows and AND mask.
 * TIcon keeps the raw bytes for saving and the clipboard, draws from the decoded QImage and
 * reports changes through OnChange. TIconList owns icons through unique_ptrs, where null slots are
 * allowed. It hooks each icon's OnChange back to itself and merges notifications between
 * BeginUpdate and EndUpdate. Its stream holds a 32-bit little-endian count, then each icon's
 * 32-bit size and raw bytes, with size 0 for an empty slot.
 */
#include "controls/icon_list.h"

#include <QFile>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <string>

#include "controls/clipboard.h"
#include "controls/picture.h"

namespace kordalt {

namespace {

// Both decoders reject images wider or taller than this.
constexpr int kMaxIconSide = 1024;

// Read as signed, so a negative (top-down) height halves to below 1 and is rejected.
int32_t GetInt32(std::span<const uint8_t> d, size_t at) { return static_cast<int32_t>(Le32(d, at)); }

// Rows are padded to 32 bits. For example, width 13 at 4 bpp is 52 bits, giving 8 bytes; its 1 bpp
// mask row is 4 bytes.
size_t RowBytes(int64_t width, int bitCount) {
    return static_cast<size_t>(((width * bitCount + 31) / 32) * 4);
}

// The AND mask's bit of a pixel: set = transparent.
bool MaskBit(std::span<const uint8_t> mask, size_t row, int x) {
    // Bits are ordered most significant first. For example, x=10 reads byte 1 at shift 5.
    return (mask[row + x / 8] >> (7 - x % 8)) & 1;
}

// 24 and 32 bpp pixels are stored as BGR(A). Lower depths pack palette indices most significant
// first; for example, 4 bpp at x=3 is bit 12, so byte 1 at shift 0.
QRgb DibPixel(std::span<const uint8_t> line, std::span<const uint8_t> table, int bitCount, int x) {
    if (bitCount == 24) return qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    if (bitCount == 32) return qRgba(line[4 * x + 2], line[4 * x + 1], line[4 * x], line[4 * x + 3]);
    const int bit = x * bitCount;
    const unsigned index = (line[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
    // An index past the table, possible when fewer colours are declared as used, throws instead of
    // reading out of range.
    if (4 * index + 3 >= table.size()) throw EIconError();
    return qRgb(table[4 * index + 2], table[4 * index + 1], table[4 * index]);
}

// A DIB image of an icon file: info header, colour table, colour rows, mask rows.
QImage DecodeDib(std::span<const uint8_t> image) {
    if (image.size() < 40) throw EIconError();
    const uint32_t headerSize = Le32(image, 0);
    const int32_t width = GetInt32(image, 4), doubleHeight = GetInt32(image, 8);
    const int bitCount = static_cast<int>(Le16(image, 14));
    const uint32_t compression = Le32(image, 16), used = Le32(image, 32);
    // The stored height covers both the colour and the mask images, for example 64 for a 32x32
    // icon.
    const int height = doubleHeight / 2;
    if (headerSize < 40 || headerSize > image.size() || width < 1 || width > kMaxIconSide || height < 1 ||
        height > kMaxIconSide)
        throw EIconError();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        throw EIconError();
    // Only uncompressed data is accepted, or type 3 at 32 bpp. For type 3, the 12 bytes after the
    // header are skipped and pixels are still read as BGRA.
    if (compression != 0 && !(compression == 3 && bitCount == 32)) throw EIconError();
    const uint64_t maxColours = bitCount <= 8 ? 1u << bitCount : 0;
    // A used-colour count is taken only when it is below the full palette. For example, 8 bpp with
    // used 16 gives a 64-byte table; 24 and 32 bpp have no table.
    const uint64_t colours = used != 0 && used < maxColours ? used : maxColours;
    const uint64_t tableAt = headerSize + (compression == 3 ? 12 : 0);
    const uint64_t colourAt = tableAt + 4 * colours;
    const size_t colourRow = RowBytes(width, bitCount), maskRow = RowBytes(width, 1);
    const uint64_t maskAt = colourAt + static_cast<uint64_t>(colourRow) * height;
    // Only 32 bpp may lack the mask, since its alpha carries transparency.
    const bool hasMask = maskAt + static_cast<uint64_t>(maskRow) * height <= image.size();
    // Because maskAt lies past the table and colour rows, this bound also keeps the table and
    // every colour row inside the image.
    if (maskAt > image.size() || (!hasMask && bitCount != 32)) throw EIconError();
    const auto table = image.subspan(static_cast<size_t>(tableAt), static_cast<size_t>(4 * colours));

    QImage result(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // DIB rows are stored bottom-up.
        const size_t stored = static_cast<size_t>(height - 1 - y);
        const auto line = image.subspan(static_cast<size_t>(colourAt) + stored * colourRow, colourRow);
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb pixel = DibPixel(line, table, bitCount, x);
            if (bitCount != 32 && hasMask &&
                MaskBit(image, static_cast<size_t>(maskAt) + stored * maskRow, x))
                pixel = qRgba(0, 0, 0, 0);
            out[x] = pixel;
        }
    }
    return result;
}

QImage DecodeImage(std::span<const uint8_t> image) {
    // The eight-byte PNG file signature.
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (image.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), image.begin())) {
        QImage png = QImage::fromData(image.data(), static_cast<int>(image.size()), "PNG");
        if (png.isNull() || png.width() > kMaxIconSide || png.height() > kMaxIconSide) throw EIconError();
        // Converted so that PNG and DIB icons share one pixel format.
        return png.convertToFormat(QImage::Format_ARGB32);
    }
    return DecodeDib(image);
}

// The icon of the embedded resource `name`.
std::unique_ptr<TIcon> ResourceIcon(const QString& name) {
    QFile file(name);
    if (!name.startsWith(u':') || !file.open(QIODevice::ReadOnly)) throw EResNotFound(name.toStdString());
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromStream(file);
    return icon;
}

}  // namespace

// The file header must hold reserved 0, type 1 and a non-zero count. Each 16-byte entry keeps its
// size at +8 and its offset at +12, and the 64-bit sums keep the bounds check from wrapping.
void TIcon::LoadFromData(std::span<const uint8_t> data) {
    if (data.size() < 6 || Le16(data, 0) != 0 || Le16(data, 2) != 1) throw EIconError();
    const uint32_t count = Le16(data, 4);
    if (count == 0 || 6 + 16 * static_cast<uint64_t>(count) > data.size()) throw EIconError();
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        const uint64_t size = Le32(data, entry + 8), offset = Le32(data, entry + 12);
        if (size == 0 || offset + size > data.size()) throw EIconError();
    }
    const size_t first = Le32(data, 6 + 12);
    QImage image = DecodeImage(data.subspan(first, Le32(data, 6 + 8)));
    // The stored bytes and image are replaced only after decoding succeeds, so a failed load
    // leaves the icon as it was.
    data_.assign(data.begin(), data.end());
    image_ = std::move(image);
    Changed();
}

// Registered during static initialisation, handing TPicture a factory that builds a TIcon for this
// format.
const TClipboardFormat IconClipboardFormat = [] {
    const TClipboardFormat format = RegisterClipboardFormat("Quenda Icon");
    TPicture::RegisterClipboardFormat(format, &CreateGraphic<TIcon>);
    return format;
}();

void TIcon::Draw(QPainter& canvas, const TRect& rect) const {
    // The image is scaled to fill the rectangle.
    if (!Empty()) canvas.drawImage(rect.ToQRect(), image_);
}

void TIcon::LoadFromStream(QIODevice& stream) {
    const QByteArray bytes = stream.readAll();
    LoadFromData(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
}

// Writes the bytes exactly as loaded; a short write throws.
void TIcon::SaveToStream(QIODevice& stream) {
    const auto size = static_cast<qint64>(data_.size());
    if (stream.write(reinterpret_cast<const char*>(data_.data()), size) != size)
        throw std::runtime_error("Stream write error");
}

void TIcon::LoadFromClipboardFormat(TClipboardFormat format, const QMimeData& data) {
    // For any other format the block is empty, so LoadFromData throws EIconError.
    const QByteArray block = format == IconClipboardFormat ? ClipboardBlock(data, format) : QByteArray();
    LoadFromData(
        std::span(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size())));
}

void TIcon::SaveToClipboardFormat(QMimeData& data) {
    SetClipboardBlock(
        data, IconClipboardFormat,
        QByteArray(reinterpret_cast<const char*>(data_.data()), static_cast<qsizetype>(data_.size())));
}

// A null source clears the icon. Another TIcon is copied, and other graphics are passed to the
// base class.
void TIcon::Assign(const TGraphic* source) {
    if (!source) {
        Clear();
    } else if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
        Assign(*icon);
    } else {
        TGraphic::Assign(source);
    }
}

void TIcon::Assign(const TIcon& source) {
    // Self-assignment returns without raising a change notification.
    if (&source == this) return;
    data_ = source.data_;
    image_ = source.image_;
    Changed();
}

void TIcon::Clear() {
    data_.clear();
    image_ = QImage();
    Changed();
}

void TIcon::Changed() {
    if (OnChange) OnChange(this);
}

// Detaches the list's and every icon's callbacks, so nothing calls back into the list while it is
// destroyed.
TIconList::~TIconList() {
    OnChange = nullptr;
    for (auto& icon : icons_)
        if (icon) icon->OnChange = nullptr;
}

void TIconList::EndUpdate() {
    // An unmatched EndUpdate is ignored. The outermost one raises a single notification.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TIconList::Changed() {
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

// Callers pass Count() to reach existing items, and Count() + 1 when the end itself is a valid
// insertion point.
void TIconList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

TIcon* TIconList::Icons(int index) const {
    CheckIndex(index, Count());
    return icons_[static_cast<size_t>(index)].get();
}

void TIconList::Hook(TIcon* icon) {
    // Captures the list, so the hook must be removed before an icon leaves it, as Delete does.
    if (icon) icon->OnChange = [this](TIcon*) { Changed(); };
}

// An index equal to Count() appends, and a null slot gets a new icon. The update bracket turns the
// append and the assignment into one notification.
void TIconList::SetIcons(int index, const TIcon& icon) {
    CheckIndex(index, Count() + 1);
    BeginUpdate();
    if (index == Count()) AddIcon(std::make_unique<TIcon>());
    auto& entry = icons_[static_cast<size_t>(index)];
    if (!entry) entry = std::make_unique<TIcon>();
    Hook(entry.get());
    entry->Assign(icon);
    EndUpdate();
}

// The index is not checked here; every public caller checks it first.
void TIconList::InsertIcon(int index, std::unique_ptr<TIcon> icon) {
    Hook(icon.get());
    icons_.insert(icons_.begin() + index, std::move(icon));
    Changed();
}

int TIconList::AddIcon(std::unique_ptr<TIcon> icon) {
    InsertIcon(Count(), std::move(icon));
    return Count() - 1;
}

// Stores a copy, so the caller keeps ownership of its icon.
int TIconList::Add(const TIcon& icon) {
    auto copy = std::make_unique<TIcon>();
    copy->Assign(icon);
    return AddIcon(std::move(copy));
}

void TIconList::Insert(int index, const TIcon& icon) {
    CheckIndex(index, Count() + 1);
    auto copy = std::make_unique<TIcon>();
    copy->Assign(icon);
    InsertIcon(index, std::move(copy));
}

int TIconList::AddResource(const QString& name) { return AddIcon(ResourceIcon(name)); }

void TIconList::InsertResource(int index, const QString& name) {
    CheckIndex(index, Count() + 1);
    InsertIcon(index, ResourceIcon(name));
}

void TIconList::Delete(int index) {
    CheckIndex(index, Count());
    if (auto& icon = icons_[static_cast<size_t>(index)]) icon->OnChange = nullptr;
    icons_.erase(icons_.begin() + index);
    Changed();
}

void TIconList::Clear() {
    BeginUpdate();
    for (int i = Count() - 1; i >= 0; --i) Delete(i);
    EndUpdate();
}

void TIconList::Exchange(int index1, int index2) {
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    std::swap(icons_[static_cast<size_t>(index1)], icons_[static_cast<size_t>(index2)]);
    Changed();
}

// `to` counts positions after removal. For example, with 4 items Move(0, 3) makes the first item
// last.
void TIconList::Move(int from, int to) {
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    auto icon = std::move(icons_[static_cast<size_t>(from)]);
    icons_.erase(icons_.begin() + from);
    icons_.insert(icons_.begin() + to, std::move(icon));
    Changed();
}

// Matches by pointer identity, so a null pointer finds the first null slot.
int TIconList::IndexOf(const TIcon* icon) const {
    for (int i = 0; i < Count(); ++i)
        if (icons_[static_cast<size_t>(i)].get() == icon) return i;
    return -1;
}

void TIconList::Assign(const TIconList* source) {
    if (source == this) return;
    BeginUpdate();
    Clear();
    if (source) {
        const TIcon empty;
        // Null slots in the source become empty icons in the copy.
        for (const auto& icon : source->icons_) Add(icon ? *icon : empty);
    }
    EndUpdate();
}

void TIconList::Assign(const TIcon& source) {
    BeginUpdate();
    Clear();
    Add(source);
    EndUpdate();
}

// The guard runs EndUpdate even when loading throws. Icons read before the error stay in the list.
void TIconList::LoadFromStream(std::span<const uint8_t> data) {
    BeginUpdate();
    struct EndUpdateOnExit {
        TIconList& list;
        ~EndUpdateOnExit() { list.EndUpdate(); }
    } guard{*this};
    Clear();
    size_t at = 0;
    const auto read32 = [&] {
        // The check is done on the remaining length, so no offset arithmetic can overflow.
        if (data.size() - at < 4) throw EReadError();
        at += 4;
        return Le32(data, at - 4);
    };
    const uint32_t count = read32();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = read32();
        if (size > data.size() - at) throw EReadError();
        std::unique_ptr<TIcon> icon;
        // Size 0 leaves a null slot, matching how SaveToStream writes empty icons.
        if (size >= 1) {
            icon = std::make_unique<TIcon>();
            icon->LoadFromData(data.subspan(at, size));
        }
        at += size;
        AddIcon(std::move(icon));
    }
}

void TIconList::SaveToStream(std::vector<uint8_t>& out) const {
    const auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(icons_.size()));
    for (const auto& icon : icons_) {
        // Null and empty icons are both saved as size 0, so after reloading they come back as null
        // slots.
        if (!icon || icon->Empty()) {
            put32(0);
            continue;
        }
        put32(static_cast<uint32_t>(icon->Data().size()));
        out.insert(out.end(), icon->Data().begin(), icon->Data().end());
    }
}

}  // namespace kordalt
