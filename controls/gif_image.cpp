/*
 * Implements the GIF picture and its frames: a load turns the whole byte stream into a shared
 * header plus frame records, and each frame decodes its compressed item into a bitmap only when
 * asked for it. Before decoding, a frame with an owner asks MakeRoomFor to keep the frames'
 * decoded pixels within kMaxPicturePixels, using a running total that frames rejoin through Touch
 * whenever their bitmap may have changed. Writing first encodes every frame that lacks compressed
 * data from its bitmap, then builds the file from the header and the frames. Frames can be copied
 * from bitmaps, other pictures, other GIF frames and animated cursors. Registration of the file
 * and clipboard formats runs during static initialisation.
 */
#include "controls/gif_image.h"

#include <QFile>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <algorithm>

#include "controls/ani_cursor.h"
#include "controls/clipboard.h"
#include "controls/gif_bitmap_dib.h"
#include "controls/gif_writer.h"
#include "controls/picture.h"

namespace kordalt {

// Runs once during static initialisation, so the "GIF Image" format and the "gif" extension are
// registered with the picture holder before any picture is loaded.
const TClipboardFormat GIFClipboardFormat = [] {
    const TClipboardFormat format = RegisterClipboardFormat("GIF Image");
    TPicture::RegisterFileFormat("gif", QString::fromStdString(GIFResourceString(sGIFImageDescription)),
                                 &CreateGraphic<TGIFImage>);
    TPicture::RegisterClipboardFormat(format, &CreateGraphic<TGIFImage>);
    return format;
}();

namespace {

// Takes TGIFImage out of the picture holder when the program ends.
struct Unregister {
    ~Unregister() { TPicture::UnregisterGraphicClass(&CreateGraphic<TGIFImage>); }
} unregisterAtExit;

}  // namespace

TBitmap& TGIFFrame::GetFrameBitmap() {
    if (HasBitmap()) return *Bitmap;
    Bitmap = std::make_unique<TBitmap>();
    // Touching the frame while its bitmap is still empty means MakeRoomFor's CountTouched sets
    // this frame's share of the total to zero. Its old pixels are therefore not counted alongside
    // the `needed` pixels of the new decode.
    BitmapChanged();
    if (!Stored()) return *Bitmap;
    // The empty bitmap is already in place. If MakeRoomFor or the decode throws, the frame keeps
    // that empty bitmap, and the next call tries the decode again.
    if (Owner) Owner->MakeRoomFor(*this);
    bool corrupted = false;
    const std::vector<std::uint8_t> bmp = DecodeGIFFrameToDIB(
        *Item, Interlaced, TolerateCorruptGIF, Owner ? Owner->ProgressNotices() : GIFProgress(), corrupted);
    if (corrupted) Corrupted = true;
    QImage image;
    // If the decoded BMP does not load, the bitmap stays empty without an error, and decodedKey_
    // then records the empty image's key.
    if (image.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"))
        Bitmap->Image = image.convertToFormat(QImage::Format_RGB32);
    // Decoded() later compares against this key. Only a bitmap still identical to this decode
    // counts as re-creatable, so only such a bitmap may be released by MakeRoomFor.
    decodedKey_ = Bitmap->Image.cacheKey();
    BitmapChanged();
    return *Bitmap;
}

std::int64_t TGIFFrame::BitmapPixels() const {
    return HasBitmap() ? std::int64_t(Bitmap->Image.width()) * Bitmap->Image.height() : 0;
}

void TGIFFrame::BitmapChanged() {
    if (Owner) Owner->Touch(*this);
}

// A stored frame decodes to its item's size; one without pixels to nothing.
int TGIFFrame::FrameWidth() const {
    if (HasBitmap()) return Bitmap->Image.width();
    // The other side is checked so that a zero-area item reports 0 for both sides: a 10x0 item
    // gives width 0 and height 0.
    return Stored() && Item->Height > 0 ? Item->Width : 0;
}

int TGIFFrame::FrameHeight() const {
    if (HasBitmap()) return Bitmap->Image.height();
    return Stored() && Item->Width > 0 ? Item->Height : 0;
}

bool TGIFFrame::HasComment() const {
    return std::any_of(Extensions.begin(), Extensions.end(),
                       [](const TExtension& e) { return e.Kind == ekComment; });
}

std::vector<std::string>& TGIFFrame::Comment() {
    // The search runs backwards, so the last comment extension is the one returned when several
    // exist.
    for (auto e = Extensions.rbegin(); e != Extensions.rend(); ++e) {
        if (e->Kind == ekComment) return e->Data;
    }
    Extensions.push_back(TExtension{ekComment, {}, {}});
    return Extensions.back().Data;
}

void TGIFFrame::DrawGIFFrame(QPainter& canvas, const TRect& rect, bool transparent) {
    GetFrameBitmap().Draw(canvas, rect, transparent ? TransparentColor : clNone);
}

void TGIFFrame::Assign(const TGIFFrame& source) {
    if (&source == this) return;
    Item = source.Item;
    // A frame from another picture cannot rely on this picture's global colour table, so it is
    // marked as carrying its own table. Within the same owner, the source's choice is kept.
    LocalColorTable = source.Owner == Owner ? source.LocalColorTable : true;
    OriginX = source.OriginX;
    OriginY = source.OriginY;
    Interlaced = source.Interlaced;
    // The item is shared with the source, but the bitmap is deep-copied, so drawing on one frame's
    // bitmap leaves the other unchanged.
    Bitmap = source.Bitmap ? std::make_unique<TBitmap>(*source.Bitmap) : nullptr;
    decodedKey_ = source.decodedKey_;
    TransparentColor = source.TransparentColor;
    AnimateInterval = source.AnimateInterval;
    Disposal = source.Disposal;
    Grayscale = source.Grayscale;
    Corrupted = source.Corrupted;
    if (source.HasComment()) {
        for (const TExtension& e : source.Extensions) {
            if (e.Kind == ekComment) SetComment(e.Data);
        }
    }
    BitmapChanged();
    // The frame's origin and size may have changed, so the owner's screen is recomputed, unless a
    // batch holds it.
    if (Owner) Owner->UpdateScreenSize();
}

void TGIFFrame::Assign(const TGIFImage& source) {
    auto& image = const_cast<TGIFImage&>(source);
    if (image.Count() == 0) return;
    // The image's current index is used, and -1 falls back to frame 0. Frames() is non-const
    // because it touches the frame, hence the const_cast above.
    Assign(image.Frames(std::max(image.FrameIndex(), 0)));
}

void TGIFFrame::Assign(const TBitmap& source) {
    // A fresh item detaches the frame from the compressed data it held before, so only the new
    // bitmap describes the frame.
    Item = std::make_shared<TGIFItem>();
    Bitmap = source.Empty() ? nullptr : std::make_unique<TBitmap>(source);
    BitmapChanged();
    if (Owner) Owner->UpdateScreenSize();
}

void TGIFFrame::Assign(const TGraphic& source) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        Assign(*bitmap);
        return;
    }
    Item = std::make_shared<TGIFItem>();
    Bitmap.reset();
    if (!source.Empty()) {
        Bitmap = std::make_unique<TBitmap>();
        Bitmap->Assign(&source);
        // Drawing the transparent graphic onto the bitmap leaves white where it was clear, so
        // white is keyed as the transparent colour.
        if (source.Transparent()) TransparentColor = clWhite;
    }
    BitmapChanged();
    if (Owner) Owner->UpdateScreenSize();
}

void TGIFFrame::AssignTo(TBitmap& dest) { dest.Image = GetFrameBitmap().Image; }

void TGIFFrame::EncodeFrameFromBitmap() {
    if (!Bitmap || Bitmap->Empty()) throw GIFError(sGIFNoDataToWrite);
    const std::vector<std::uint8_t> bmp = GIFFrameBMP(Bitmap->Image, Grayscale);
    // The frame must have an owner here: encoding uses the owner's shared header data and screen
    // size.
    EncodeFrameDIB(*this, bmp, *Owner->data_, Owner->screenWidth_, Owner->screenHeight_,
                   Owner->ProgressNotices());
}

TGIFImage::TGIFImage() { ClearImage(); }

TGIFImage::~TGIFImage() { OnChange = nullptr; }

// A new header object is created rather than clearing the old one, because after Assign another
// image may share data_, and resetting it in place would change that image too.
void TGIFImage::ClearImage() {
    data_ = std::make_shared<TGIFData>();
    RemoveFrames();
    frameIndex_ = -1;
    backgroundColor_ = clNone;
    loopCount_ = 1;
    hasLoopExtension_ = false;
    version_ = 0;
}

void TGIFImage::Changed() {
    if (OnChange) OnChange();
}

GIFProgress TGIFImage::ProgressNotices() {
    if (!OnProgress) return {};
    // The callback captures `this`, so it must not outlive the image. Without a handler, an empty
    // function is returned.
    return [this](TProgressStage stage, int percent, const std::string& message) {
        OnProgress(*this, stage, percent, QString::fromStdString(message));
    };
}

TGIFFrame& TGIFImage::Frames(int index) {
    // Touching on every access is needed because the caller may replace or redraw the bitmap
    // through the returned reference. The change is then counted before the next decode.
    TGIFFrame& frame = *frames_.at(static_cast<std::size_t>(index));
    Touch(frame);
    return frame;
}

TGIFFrame& TGIFImage::AddFrame() {
    // The limit is checked before the push, so a refused frame never enters the list.
    CheckFrameCount(Count() + 1);
    frames_.push_back(std::make_unique<TGIFFrame>(this));
    return *frames_.back();
}

void TGIFImage::RemoveFrames() {
    frames_.clear();
    touched_.clear();
    bitmapPixels_ = 0;
}

void TGIFImage::Touch(TGIFFrame& frame) {
    // The flag keeps a frame in touched_ at most once, however often it is accessed.
    if (frame.touched_) return;
    frame.touched_ = true;
    touched_.push_back(&frame);
}

void TGIFImage::CountTouched() {
    for (TGIFFrame* frame : touched_) {
        const std::int64_t pixels = frame->BitmapPixels();
        // Only the difference is applied. For example, a frame counted at 100 pixels whose bitmap
        // was reset now has 0, so the total drops by 100.
        bitmapPixels_ += pixels - frame->counted_;
        frame->counted_ = pixels;
        frame->touched_ = false;
    }
    touched_.clear();
}

void TGIFImage::CountAll() {
    touched_.clear();
    bitmapPixels_ = 0;
    for (const auto& frame : frames_) {
        frame->counted_ = frame->BitmapPixels();
        frame->touched_ = false;
        bitmapPixels_ += frame->counted_;
    }
}

// The running count decides at once; only a decode past the limit walks the frames.
void TGIFImage::MakeRoomFor(const TGIFFrame& frame) {
    // The stored frame's size is used before decoding, so an oversized frame is refused without
    // being decoded.
    CheckPictureSize(frame.FrameWidth(), frame.FrameHeight());
    const std::int64_t needed = std::int64_t(frame.FrameWidth()) * frame.FrameHeight();
    CountTouched();
    if (bitmapPixels_ + needed <= kMaxPicturePixels) return;
    for (const auto& other : frames_) {
        // Only bitmaps that still match their decode are released, since they can be decoded again
        // from the stored data. Bitmaps drawn on or assigned are kept.
        if (other.get() != &frame && other->Decoded()) other->Bitmap.reset();
    }
    CountAll();
    const std::int64_t total = bitmapPixels_ + needed;
    if (total > kMaxPicturePixels) throw EPictureTooLarge(total);
}

bool TGIFImage::Empty() const {
    if (frames_.empty()) return true;
    // A current index of -1, or one past the end, is clamped, so Empty looks at frame 0 or the
    // last frame.
    const TGIFFrame& frame = *frames_[static_cast<std::size_t>(std::clamp(frameIndex_, 0, Count() - 1))];
    if (frame.Bitmap) return false;
    return !frame.Item->ImageData || frame.Item->ImageData->empty();
}

// Decoding a frame fills a cache; the picture itself does not change.
int TGIFImage::Width() const {
    if (Empty() || frameIndex_ < 0 || frameIndex_ >= Count()) return 0;
    return const_cast<TGIFImage*>(this)->CurrentBitmap().Image.width();
}

int TGIFImage::Height() const {
    if (Empty() || frameIndex_ < 0 || frameIndex_ >= Count()) return 0;
    return const_cast<TGIFImage*>(this)->CurrentBitmap().Image.height();
}

void TGIFImage::SetWidth(int) { throw GIFError(sGIFImageSizeChange); }

void TGIFImage::SetHeight(int) { throw GIFError(sGIFImageSizeChange); }

bool TGIFImage::Transparent() const {
    return transparentFlag_ && std::any_of(frames_.begin(), frames_.end(), [](const auto& frame) {
               return frame->TransparentColor != clNone;
           });
}

void TGIFImage::Draw(QPainter& canvas, const TRect& rect) const {
    if (frameIndex_ >= 0 && frameIndex_ < Count())
        frames_[static_cast<std::size_t>(frameIndex_)]->DrawGIFFrame(canvas, rect, Transparent());
}

TBitmap& TGIFImage::CurrentBitmap() {
    // With no frames, an empty frame is added and made current, so a bitmap can always be
    // returned.
    if (frames_.empty()) {
        AddFrame();
        frameIndex_ = 0;
    }
    const int index = frameIndex_ >= 0 && frameIndex_ < Count() ? frameIndex_ : 0;
    return Frames(index).GetFrameBitmap();
}

void TGIFImage::UpdateScreenSize() {
    if (screenHeld_) return;
    std::int64_t width = 0, height = 0;
    for (const auto& frame : frames_) {
        // The sums are taken in 64 bits before clamping. An origin of 65000 plus a width of 1000
        // gives 66000, which is then held to 65535.
        width = std::max<std::int64_t>(width, std::int64_t(frame->OriginX) + frame->FrameWidth());
        height = std::max<std::int64_t>(height, std::int64_t(frame->OriginY) + frame->FrameHeight());
    }
    screenWidth_ = ClampScreenSide(width);
    screenHeight_ = ClampScreenSide(height);
}

void TGIFImage::ReadGIFStream(const QByteArray& bytes, bool decodeFirst) {
    ClearImage();
    TGIFContents contents;
    GIFByteStream stream(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size()));
    const auto take = [&] {
        data_ = contents.Data;
        version_ = contents.Version;
        screenWidth_ = contents.ScreenWidth;
        screenHeight_ = contents.ScreenHeight;
        backgroundColor_ = contents.BackgroundColor;
        hasLoopExtension_ = contents.HasLoopExtension;
        loopCount_ = contents.LoopCount;
        // Each frame record is moved into the data part of a new frame, and the frame keeps its
        // Owner pointer.
        for (TGIFFrameData& read : contents.Frames) static_cast<TGIFFrameData&>(AddFrame()) = std::move(read);
    };
    try {
        ReadGIFContents(stream, contents);
    } catch (const EPictureTooLarge&) {
        throw;  // the picture is refused whole
    } catch (...) {
        // On any other read error, whatever was read is kept in the image before the error
        // propagates.
        take();
        throw;
    }
    take();
    if (!frames_.empty()) {
        frameIndex_ = 0;
        if (decodeFirst) {
            try {
                CurrentBitmap();
            } catch (...) {
                // A first frame that cannot be decoded is dropped, and the pixel total is rebuilt
                // without it.
                frames_.erase(frames_.begin());
                CountAll();
                throw;
            }
        }
    }
    paletteModified_ = true;
    Changed();
}

void TGIFImage::LoadFromBytes(const QByteArray& bytes) { ReadGIFStream(bytes, true); }

void TGIFImage::LoadFromStream(QIODevice& stream) { LoadFromBytes(stream.readAll()); }

void TGIFImage::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file \"" + fileName.toStdString() + "\". " +
                                 file.errorString().toStdString());
    LoadFromStream(file);
}

void TGIFImage::ReadData(QIODevice& stream) {
    unsigned char prefix[4];
    if (stream.read(reinterpret_cast<char*>(prefix), 4) != 4) throw GIFError(sReadError);
    // The top byte is widened before the shift, so a value of 128 or more does not overflow int.
    // The bytes 10 00 00 00 give a length of 16.
    const std::uint32_t size = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | std::uint32_t(prefix[3]) << 24;
    // The length is checked against what the device holds, so a short stream is reported as a read
    // error instead of being read as a truncated GIF.
    if (size > static_cast<std::uint64_t>(stream.bytesAvailable())) throw GIFError(sReadError);
    ReadGIFStream(stream.read(size), true);
}

void TGIFImage::Assign(const TGraphic* graphic) {
    if (graphic == this) return;
    if (!graphic) {
        ClearImage();
        Changed();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) {
        Assign(*bitmap);
        return;
    }
    const auto* source = dynamic_cast<const TGIFImage*>(graphic);
    if (!source) {
        TGraphic::Assign(graphic);
        return;
    }
    // The header object is shared, not copied, so Equals reports true afterwards.
    data_ = source->data_;
    version_ = source->version_;
    backgroundColor_ = source->backgroundColor_;
    loopCount_ = source->loopCount_;
    hasLoopExtension_ = source->hasLoopExtension_;
    RemoveFrames();
    for (const auto& from : source->frames_) {
        TGIFFrame& frame = AddFrame();
        frame.Item->BitsPerPixel = from->Item->BitsPerPixel;
        frame.Assign(*from);
        // frame.Assign marks frames from another owner as having a local table. The shared header
        // makes the source's global table valid here, so the source's flag is restored.
        frame.LocalColorTable = from->LocalColorTable;
    }
    // The screen is copied after the frames because each frame.Assign recomputes it from the
    // frames' outline.
    screenWidth_ = source->screenWidth_;
    screenHeight_ = source->screenHeight_;
    frameIndex_ = source->frameIndex_;
    Changed();
}

void TGIFImage::Assign(const TBitmap& source) {
    ClearImage();
    AppendFrame(source);
    Changed();
}

void TGIFImage::AssignTo(TBitmap& dest) {
    if (Empty()) {
        dest.Image = QImage();
    } else if (frameIndex_ >= 0) {
        Frames(std::min(frameIndex_, Count() - 1)).AssignTo(dest);
    } else {
        dest.Image = CurrentBitmap().Image;
    }
}

bool TGIFImage::AssignTo(TGraphic& dest) const {
    // Producing a bitmap may decode a frame, which changes only cached state, hence the
    // const_cast.
    auto& self = const_cast<TGIFImage&>(*this);
    if (auto* gif = dynamic_cast<TGIFImage*>(&dest)) {
        gif->Assign(this);
    } else if (Empty()) {
        dest.Assign(nullptr);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        self.AssignTo(*bitmap);
    } else {
        dest.Assign(&self.CurrentBitmap());
    }
    return true;
}

void TGIFImage::Assign(const TAnimatedCursorImage& source) {
    ClearImage();
    backgroundColor_ = clWindow;
    // The screen follows the frames once, not at each of many frames. Frames
    // that share an icon get a bitmap each: together they stay within the limit.
    screenHeld_ = true;
    try {
        std::int64_t pixels = 0;
        for (int i = 0; i < source.FrameCount(); ++i) {
            const TIconFrame& frame = source.Frames(i);
            if (frame.Icon) pixels += std::int64_t(frame.Icon->Width()) * frame.Icon->Height();
            // The sum is checked before each frame is appended. A cursor whose icons together are
            // too large is refused without first decoding all of them.
            if (pixels > kMaxPicturePixels) throw EPictureTooLarge(pixels);
            // A cursor frame without an icon becomes an empty frame, so frame indexes and delays
            // still line up with the cursor's steps.
            const int index = frame.Icon ? AppendFrame(*frame.Icon) : AppendFrame(TBitmap());
            Frames(index).AnimateInterval = static_cast<std::uint16_t>(
                std::min<std::uint64_t>(std::uint64_t(frame.Rate) * 100 / 6, 0xFFFF));
        }
    } catch (...) {
        screenHeld_ = false;
        // Any failure leaves the image empty rather than partly built, and the screen is released
        // first.
        ClearImage();
        throw;
    }
    screenHeld_ = false;
    UpdateScreenSize();
    Changed();
}

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat format, const QMimeData& data) {
    if (!HasClipboardFormat(data, GIFClipboardFormat)) {
        TBitmap bitmap;
        bitmap.LoadFromClipboardFormat(format, data);
        Assign(bitmap);
        return;
    }
    const QByteArray block = ClipboardBlock(data, GIFClipboardFormat);
    QByteArray gif;
    if (block.size() >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
        const std::uint32_t size = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
        // The stated length must fit in the block after its 4-byte prefix. A block shorter than 4
        // bytes yields no GIF bytes at all.
        if (size > static_cast<std::uint64_t>(block.size() - 4)) throw GIFError(sReadError);
        gif = block.mid(4, static_cast<qsizetype>(size));
    }
    // The first frame is not decoded here, because a bitmap on the clipboard may supply it
    // instead.
    ReadGIFStream(gif, false);
    if (Count() > 0) {
        frameIndex_ = 0;
        if (data.hasImage()) {
            Frames(0).Bitmap = std::make_unique<TBitmap>();
            Frames(0).Bitmap->LoadFromClipboardFormat(CF_BITMAP, data);
        }
    }
}

void TGIFImage::SaveToClipboardFormat(QMimeData& data) {
    if (frames_.empty()) return;
    // The GIF is offered only when every frame already has compressed data, so copying to the
    // clipboard never encodes.
    const bool encoded = std::all_of(frames_.begin(), frames_.end(), [](const auto& frame) {
        return frame->Item->ImageData && !frame->Item->ImageData->empty();
    });
    if (encoded) SetClipboardBlock(data, GIFClipboardFormat, WriteGIFStream(true));
    Frames(0).GetFrameBitmap().SaveToClipboardFormat(data);
}

template <class Graphic>
int TGIFImage::AppendAssigned(const Graphic& graphic) {
    TGIFFrame& frame = AddFrame();
    frameIndex_ = Count() - 1;
    frame.Assign(graphic);
    // The version rises to 2 once the image holds more than one frame.
    if (version_ == 0) version_ = 1;
    if (Count() > 1) version_ = 2;
    return frameIndex_;
}

int TGIFImage::AppendFrame(const TBitmap& graphic) { return AppendAssigned(graphic); }

int TGIFImage::AppendFrame(const TGIFFrame& graphic) { return AppendAssigned(graphic); }

int TGIFImage::AppendFrame(const TGraphic& graphic) { return AppendAssigned(graphic); }

void TGIFImage::EncodeAllFrames() {
    for (const auto& frame : frames_) {
        // All frames are encoded before any extension is updated, so UpdateExtensions sees every
        // frame's item.
        if (!frame->Item->ImageData || frame->Item->ImageData->empty()) frame->EncodeFrameFromBitmap();
    }
    for (const auto& frame : frames_) {
        if (UpdateExtensions(*frame)) version_ = 2;
    }
}

QByteArray TGIFImage::WriteGIFStream(bool withLength) {
    if (frames_.empty()) throw GIFError(sGIFNoDataToWrite);
    EncodeAllFrames();
    if (!data_->Comment.empty()) version_ = 2;
    // The screen is written as the image has it: a file read shows the same
    // picture again, and frames added or encoded have already widened it.
    std::vector<TGIFFrameData*> frames;
    for (const auto& frame : frames_) frames.push_back(frame.get());
    const std::vector<std::uint8_t> gif = BuildGIFFile(
        {data_.get(), version_, screenWidth_, screenHeight_, backgroundColor_, hasLoopExtension_, loopCount_},
        frames);
    QByteArray out;
    if (withLength) {
        const auto size = static_cast<std::uint32_t>(gif.size());
        // The length is written low byte first: a size of 0x0102 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i) out.append(static_cast<char>(size >> (8 * i)));
    }
    out.append(reinterpret_cast<const char*>(gif.data()), static_cast<qsizetype>(gif.size()));
    return out;
}

namespace {

void WriteAll(QIODevice& stream, const QByteArray& bytes) {
    // A short write is an error, not a partial success.
    if (stream.write(bytes) != bytes.size()) throw std::runtime_error("Stream write error");
}

}  // namespace

void TGIFImage::SaveToStream(QIODevice& stream) { WriteAll(stream, WriteGIFStream(false)); }

void TGIFImage::WriteData(QIODevice& stream) { WriteAll(stream, WriteGIFStream(true)); }

void TGIFImage::SaveToFile(const QString& fileName) {
    // The file is encoded before it is opened. A failed encode neither creates nor truncates the
    // file.
    const QByteArray gif = WriteGIFStream(false);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file \"" + fileName.toStdString() + "\". " +
                                 file.errorString().toStdString());
    WriteAll(file, gif);
}

void TGIFImage::Assign(const TGIFFrame& source) {
    // The source is copied first because it may belong to this image, and ClearImage would destroy
    // it.
    TGIFFrame copy(nullptr);
    copy.Assign(source);
    const std::shared_ptr<TGIFData> from = source.Owner ? source.Owner->data_ : nullptr;
    ClearImage();
    // Only the source owner's global colour settings are taken; its comment and loop settings are
    // not.
    if (from) {
        data_->AspectRatio = from->AspectRatio;
        data_->BitsPerPixel = from->BitsPerPixel;
        data_->ColorResolution = from->ColorResolution;
        data_->ColorTable = from->ColorTable;
    }
    AddFrame().Assign(copy);
    frameIndex_ = Count() - 1;
    if (version_ == 0) version_ = 1;
    Changed();
}

}  // namespace kordalt
