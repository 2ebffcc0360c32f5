/*
 * Loads a RIFF "ACON" animated cursor from bytes: the anih header, per-frame rate and seq values,
 * the icons of LIST fram and the title and creator of LIST INFO. Reader holds the bounds-checked
 * position and a multimap from sequence index to frame position; each icon read goes to every
 * frame whose sequence index equals the icon's ordinal, and an icon no frame claims gets a frame
 * of its own. After the walk, frames still without an icon are dropped and cSteps is set to the
 * count left; none left raises EReadError. The image can also be copied, and its frames painted
 * into one strip bitmap.
 */
#include "controls/ani_cursor.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "controls/colour_reduction.h"
#include "controls/draw_utils.h"

namespace kordalt {

namespace {

// RIFF chunk data are padded to an even length, so 5 gives 6; widened to 64 bits so 0xFFFFFFFF
// plus its pad does not wrap.
constexpr uint64_t PadChunkSize(uint32_t size) { return static_cast<uint64_t>(size) + (size & 1); }

// Compares only the 4 id bytes, not the literal's terminating NUL.
bool IdIs(const TAniTag& tag, const char (&id)[5]) { return std::memcmp(tag.ckID.data(), id, 4) == 0; }

// Other bit counts give 0, which leaves MaxColors unchanged through std::max.
uint16_t ColorsFromBitCount(uint32_t bitCount) {
    switch (bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

}  // namespace

// Bounded reads over the file's bytes; every operation reports a short read.
// It also finds the frames by their sequence index, so that each icon read
// reaches the frames that show it without a walk over all frames.
class TAnimatedCursorImage::Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}

    bool Read(void* out, size_t n) {
        // Compared against the bytes left rather than pos_ + n, so a huge n cannot overflow; pos_
        // never passes the end.
        if (n > data_.size() - pos_) return false;
        if (n > 0) std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool Seek(uint64_t n) {
        if (n > data_.size() - pos_) return false;
        pos_ += static_cast<size_t>(n);
        return true;
    }
    std::span<const uint8_t> Take(size_t n) {
        const auto part = data_.subspan(pos_, n);
        pos_ += n;
        return part;
    }
    size_t Left() const { return data_.size() - pos_; }

    bool ReadHeader(TAniTag& tag) {
        uint8_t raw[8];
        if (!Read(raw, sizeof raw)) return false;
        std::memcpy(tag.ckID.data(), raw, 4);
        tag.ckSize = Le32(raw, 4);
        return true;
    }
    // The whole chunk's data (and its pad byte).
    bool ReadChunk(const TAniTag& tag, std::span<const uint8_t>& data) {
        if (tag.ckSize > Left()) return false;
        data = Take(tag.ckSize);
        // An odd-sized chunk at the very end of the data without its pad byte fails here.
        return Seek(tag.ckSize & 1);
    }
    // Up to `limit` bytes of the chunk; the rest of its padded data is skipped.
    bool ReadChunkPart(const TAniTag& tag, void* out, size_t limit, size_t& read) {
        // Reads at most `limit` bytes and skips the rest with its pad: ckSize 5 and limit 4 reads
        // 4, then seeks 6 - 4 = 2.
        read = std::min<size_t>(tag.ckSize, limit);
        return Read(out, read) && Seek(PadChunkSize(tag.ckSize) - read);
    }
    bool SkipChunk(const TAniTag& tag) { return Seek(PadChunkSize(tag.ckSize)); }

    // Frame positions are those in the image's list, added in order.
    void AddFrame(int32_t sequenceIndex) {
        // entries_[k] keeps the multimap iterator of frame k, so its entry can be erased later
        // without a search; multimap iterators stay valid while other entries come and go.
        entries_.push_back(bySequence_.emplace(sequenceIndex, entries_.size()));
    }
    void SetSequenceIndex(size_t frame, int32_t sequenceIndex) {
        bySequence_.erase(entries_[frame]);
        entries_[frame] = bySequence_.emplace(sequenceIndex, frame);
    }
    auto FramesOf(int32_t sequenceIndex) const { return bySequence_.equal_range(sequenceIndex); }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    std::multimap<int32_t, size_t> bySequence_;
    std::vector<std::multimap<int32_t, size_t>::iterator> entries_;  // by frame position
};

void TAnimatedCursorImage::Clear() {
    frames_.clear();
    iconPixels_ = 0;
    Header = {};
    Title.clear();
    Creator.clear();
    MaxColors = 0;
}

void TAnimatedCursorImage::LoadFromStream(std::span<const uint8_t> data) {
    // On EPictureTooLarge the frames loaded so far are cleared before rethrowing; other exceptions
    // pass through as they are.
    Reader in(data);
    try {
        ReadAnimatedCursorRIFF(in);
    } catch (const EPictureTooLarge&) {
        Clear();
        throw;
    }
}

void TAnimatedCursorImage::LoadFromFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw EReadError();
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    LoadFromStream(data);
}

void TAnimatedCursorImage::SaveToStream(std::vector<uint8_t>&) const { ReportNotImplemented(); }

void TAnimatedCursorImage::ReadAnimatedCursorRIFF(Reader& in) {
    TAniTag riff;
    char form[4];
    // Checked before Clear, so input that is not an ACON RIFF leaves the current image as it was.
    if (!in.ReadHeader(riff) || !IdIs(riff, "RIFF") || !in.Read(form, 4) || std::memcmp(form, "ACON", 4) != 0)
        throw EReadError();
    Clear();
    size_t ratesRead = 0, sequenceRead = 0;
    int iconsRead = 0;
    TAniTag tag;
    while (in.ReadHeader(tag)) {
        size_t read = 0;
        if (IdIs(tag, "anih")) {
            Header = {};
            // Zeroed first, so a short anih chunk leaves the missing fields 0; bit 0 of flags and
            // a nonzero cSteps are required.
            if (!in.ReadChunkPart(tag, &Header, sizeof Header, read)) break;
            if (!(Header.flags & 1) || Header.cSteps == 0) throw EReadError();
            // Frames beyond what the rest of the file could give icons would all be dropped.
            const size_t frames = std::min<size_t>(Header.cFrames, in.Left() / 8);
            for (size_t i = 0; i < frames; ++i) AddFrame(in, static_cast<int32_t>(i));
        } else if (IdIs(tag, "rate") || IdIs(tag, "seq ")) {
            uint8_t raw[4] = {};
            if (!in.ReadChunkPart(tag, raw, sizeof raw, read)) break;
            const bool isRate = IdIs(tag, "rate");
            // Each rate or seq chunk gives one 4-byte value to the next frame in order; values for
            // chunks beyond the frames are counted and dropped.
            size_t& counter = isRate ? ratesRead : sequenceRead;
            if (counter < frames_.size()) {
                TIconFrame& frame = *frames_[counter];
                if (isRate) {
                    frame.Rate = Le32(raw, 0);
                } else {
                    frame.SequenceIndex = static_cast<int32_t>(Le32(raw, 0));
                    // Moving the frame in Reader's index makes the icon with that ordinal land on
                    // it.
                    in.SetSequenceIndex(counter, frame.SequenceIndex);
                }
            }
            ++counter;
        } else if (IdIs(tag, "LIST")) {
            char type[4];
            if (!in.Read(type, 4)) break;
            // Padded size minus the 4 type bytes; negative when ckSize is below 4, which the skip
            // clamps to 0.
            const int64_t remaining = static_cast<int64_t>(PadChunkSize(tag.ckSize)) - 4;
            if (std::memcmp(type, "fram", 4) == 0) {
                ReadFrameList(in, remaining, iconsRead);
            } else if (std::memcmp(type, "INFO", 4) == 0) {
                ReadInfoList(in, remaining);
            } else if (!in.Seek(static_cast<uint64_t>(std::max<int64_t>(remaining, 0)))) {
                break;
            }
        } else if (!in.SkipChunk(tag)) {
            break;
        }
    }
    // Frames that no icon claimed are removed, so cSteps counts only frames with an icon.
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [](const auto& f) { return !f->Icon; }),
                  frames_.end());
    Header.cSteps = static_cast<uint32_t>(frames_.size());
    if (frames_.empty()) throw EReadError();
}

void TAnimatedCursorImage::ReadFrameList(Reader& in, int64_t remaining, int& iconsRead) {
    TAniTag sub;
    // Ends when fewer than 8 bytes of the list remain or a read fails; a bad icon ends this list,
    // not the file.
    while (remaining >= 8 && in.ReadHeader(sub)) {
        if (IdIs(sub, "icon")) {
            std::span<const uint8_t> chunk;
            if (!in.ReadChunk(sub, chunk) || !AddIcon(in, chunk, sub, iconsRead)) return;
            // iconsRead numbers icons across all fram lists; AddIcon uses it as the sequence index
            // to look up.
            ++iconsRead;
        } else if (!in.SkipChunk(sub)) {
            return;
        }
        remaining -= 8 + static_cast<int64_t>(PadChunkSize(sub.ckSize));
    }
}

void TAnimatedCursorImage::ReadInfoList(Reader& in, int64_t remaining) {
    TAniTag sub;
    while (remaining >= 8 && in.ReadHeader(sub)) {
        const int64_t whole = 8 + static_cast<int64_t>(PadChunkSize(sub.ckSize));
        // A subchunk that runs past the list ends the INFO walk.
        if (whole > remaining) return;
        const bool title = IdIs(sub, "INAM");
        if (title || IdIs(sub, "IART")) {
            char text[kMaxText];
            size_t read = 0;
            if (!in.ReadChunkPart(sub, text, sizeof text, read)) return;
            // Text stops at the first NUL, or at the bytes read when there is none.
            const size_t length = static_cast<size_t>(std::find(text, text + read, '\0') - text);
            (title ? Title : Creator).assign(text, length);
        } else if (!in.SkipChunk(sub)) {
            return;
        }
        remaining -= whole;
    }
}

bool TAnimatedCursorImage::AddIcon(Reader& in, std::span<const uint8_t> chunk, const TAniTag& tag,
                                   int iconsRead) {
    // The 6-byte directory header: type at byte 2, entry count at byte 4.
    if (chunk.size() < 6) return false;
    std::vector<uint8_t> copy(chunk.begin(), chunk.end());
    const uint32_t type = Le16(copy, 2);
    const bool isIcon = type == 1;
    // A cursor (type 2) is rewritten as type 1 in the copy for TIcon to load; isIcon keeps the
    // real type.
    if (type == 2) copy[2] = 1;
    if (type != 1 && type != 2) return false;
    QPoint hotSpot;
    const uint32_t entries = Le16(copy, 4);
    // Each 16-byte entry starts at 6 + 16 * i; bytes 4 and 6 hold the hot spot and byte 12 the
    // image offset, whose bit count at offset + 14 feeds MaxColors. The last entry's hot spot is
    // kept.
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        if (entry + 16 > copy.size()) return false;
        const uint64_t offset = Le32(copy, entry + 12);
        if (offset + 16 > copy.size()) return false;
        MaxColors = std::max(MaxColors, ColorsFromBitCount(Le16(copy, static_cast<size_t>(offset) + 14)));
        hotSpot = QPoint(static_cast<int>(Le16(copy, entry + 4)), static_cast<int>(Le16(copy, entry + 6)));
    }
    auto icon = std::make_shared<TIcon>();
    try {
        icon->LoadFromData(copy);
    } catch (const EIconError&) {
        return false;
    }
    // Pixels are summed over all icons; past kMaxPicturePixels the load is stopped and
    // LoadFromStream clears the image.
    iconPixels_ += int64_t(icon->Width()) * icon->Height();
    if (iconPixels_ > kMaxPicturePixels) throw EPictureTooLarge(iconPixels_);
    // Plain icons carry no hot spot, so their centre is used.
    if (isIcon) hotSpot = QPoint(icon->Width() / 2, icon->Height() / 2);
    const auto apply = [&](TIconFrame& frame) {
        frame.Icon = icon;
        frame.IsIcon = isIcon;
        frame.Tag = tag;
        frame.HotSpot = hotSpot;
    };
    // All frames sharing this ordinal get the same icon object; with none, a new frame with index
    // -1 is added, which no ordinal (counted from 0) matches later.
    const auto [first, last] = in.FramesOf(iconsRead);
    for (auto claim = first; claim != last; ++claim) apply(*frames_[claim->second]);
    if (first == last) {
        AddFrame(in, -1);
        apply(*frames_.back());
    }
    return true;
}

void TAnimatedCursorImage::AddFrame(Reader& in, int32_t sequenceIndex) {
    CheckFrameCount(FrameCount() + 1);
    frames_.push_back(std::make_unique<TIconFrame>(sequenceIndex, Header.jifRate));
    in.AddFrame(sequenceIndex);
}

void TAnimatedCursorImage::Assign(const TAnimatedCursorImage* source) {
    if (source == this) return;
    Clear();
    if (!source) return;
    Header = source->Header;
    Title = source->Title;
    Creator = source->Creator;
    MaxColors = source->MaxColors;
    iconPixels_ = source->iconPixels_;
    // Maps each source icon to its one copy, so frames that share an icon in the source share one
    // copy here too.
    std::map<const TIcon*, std::shared_ptr<const TIcon>> copies;
    for (const auto& frame : source->frames_) {
        auto copy = std::make_unique<TIconFrame>(*frame);
        if (frame->Icon) {
            std::shared_ptr<const TIcon>& icon = copies[frame->Icon.get()];
            if (!icon) {
                auto fresh = std::make_shared<TIcon>();
                fresh->Assign(*frame->Icon);
                icon = std::move(fresh);
            }
            copy->Icon = icon;
        }
        frames_.push_back(std::move(copy));
    }
}

void TAnimatedCursorImage::AssignTo(TIcon& icon) const {
    if (frames_.empty() || !frames_.front()->Icon)
        icon.Clear();
    else
        icon.Assign(*frames_.front()->Icon);
}

void TAnimatedCursorImage::AssignTo(QImage& bitmap, TColor background) const {
    AssignToBitmap(bitmap, background, false, true);
}

void TAnimatedCursorImage::AssignTo(TIconList& list) const {
    list.BeginUpdate();
    list.Clear();
    for (const auto& frame : frames_) list.Add(*frame->Icon);
    list.EndUpdate();
}

void TAnimatedCursorImage::AssignToBitmap(QImage& bitmap, TColor background, bool vertical,
                                          bool reduce) const {
    if (frames_.empty()) {
        bitmap = QImage();
        return;
    }
    const TIcon& first = *frames_.front()->Icon;
    const int count = FrameCount();
    // Checked before the strip is allocated: count frames side by side, or stacked when vertical.
    CheckPictureSize(first.Width() * int64_t(vertical ? 1 : count),
                     first.Height() * int64_t(vertical ? count : 1));
    QImage strip(vertical ? first.Width() : first.Width() * count,
                 vertical ? first.Height() * count : first.Height(), QImage::Format_RGB32);
    strip.fill(ToQColor(background));
    {
        QPainter painter(&strip);
        for (int i = 0; i < count; ++i) {
            const TIcon* icon = Icons(i);
            if (!icon) continue;
            // Each frame is placed at i times its own icon's size over the background fill.
            painter.drawImage(vertical ? QPoint(0, i * icon->Height()) : QPoint(i * icon->Width(), 0),
                              icon->Image());
        }
    }
    // At least 16 colours, more when an icon's bit count gave MaxColors above that.
    bitmap = reduce ? ReduceBitmapColors(strip, std::max<int>(MaxColors, 16)) : strip;
}

QImage ReduceBitmapColors(const QImage& bitmap, int colors) {
    // The strip goes through a BMP stream at the wanted colour count and is read back as an image.
    const std::vector<uint8_t> bmp = BitmapToDIBStreamByColors(bitmap, colors);
    return QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
}

}  // namespace kordalt
