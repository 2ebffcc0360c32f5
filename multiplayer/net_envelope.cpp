/*
 * Wraps a message in a compressed envelope and unwraps it again. CompressMessage writes an 8-byte
 * placeholder, compresses the message after it with the LZRW1 coder in good mode, and then
 * overwrites the placeholder with the envelope code and the block's total size. Both readers go
 * through Decode, which checks that header against the received size, feeds the remaining bytes to
 * the coder through string streams, and turns coder exceptions into refusals. ReadEnvelopeHead
 * lets a caller learn the inner code and size, and so judge a message, before DecompressMessage
 * decodes all of it under a size limit.
 */
#include "multiplayer/net_envelope.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "compress/lzrw1.h"
#include "multiplayer/net_codes.h"

namespace kordalt {
namespace {

constexpr char kDecompressFailed[] = "Error detected!\rCompress DecompressMessgage";

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Runs `decode` on the component over an envelope's compressed stream: the
// bytes it wrote, or the text to show for a damaged envelope.
template <class TDecode>
TChecked<std::string> Decode(const void* data, size_t size, TDecode decode) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The stored size must equal the bytes received. A 100-byte block whose header says 96 is
    // refused here, before the coder runs.
    if (size < kEnvelopeHeaderSize || ReadU32(bytes) != dx_Compressed || ReadU32(bytes + 4) != size)
        return TRefused{kDecompressFailed};
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(bytes) + kEnvelopeHeaderSize,
                                          size - kEnvelopeHeaderSize));
        std::ostringstream out;
        Tlzrw1 coder;
        coder.InputStream = &in;
        coder.OutputStream = &out;
        decode(coder);
        return std::move(out).str();
    } catch (const ELzrw1Exception& e) {
        return TRefused{std::string("ELzrw1Exception: ") + e.what()};
    } catch (const std::exception&) {
        return TRefused{kDecompressFailed};
    }
}

}  // namespace

std::vector<uint8_t> CompressMessage(const void* data, size_t size) {
    std::istringstream in(std::string(static_cast<const char*>(data), size));
    std::ostringstream out;
    // This reserves the header's bytes so the compressed stream starts at offset 8. The header
    // itself can only be written once the total size is known.
    out.write(std::string(kEnvelopeHeaderSize, '\0').data(), kEnvelopeHeaderSize);
    Tlzrw1 coder;
    coder.CompressMode = TCompressMode::Good;
    coder.InputStream = &in;
    coder.OutputStream = &out;
    coder.Compress();
    std::string bytes = std::move(out).str();
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    const uint32_t header[2] = {dx_Compressed, static_cast<uint32_t>(block.size())};
    std::memcpy(block.data(), header, sizeof header);
    return block;
}

TChecked<TEnvelopeHead> ReadEnvelopeHead(const void* data, size_t size) {
    uint32_t innerSize = 0;
    const auto head = Decode(data, size, [&](Tlzrw1& coder) { innerSize = coder.DecompressHead(4); });
    if (!head) return head.Refusal();
    // Fewer than four decoded bytes cannot hold a code, so the envelope counts as damaged.
    if (head->size() < 4) return TRefused{kDecompressFailed};
    return TEnvelopeHead{ReadU32(reinterpret_cast<const uint8_t*>(head->data())), innerSize};
}

TChecked<std::vector<uint8_t>> DecompressMessage(const void* data, size_t size, size_t largest) {
    // The coder takes a 32-bit limit, so a larger `largest` is clamped to UINT32_MAX rather than
    // wrapping round.
    const auto limit = static_cast<uint32_t>(std::min<size_t>(largest, UINT32_MAX));
    const auto inner = Decode(data, size, [&](Tlzrw1& coder) { coder.Decompress(limit); });
    if (!inner) return inner.Refusal();
    return std::vector<uint8_t>(inner->begin(), inner->end());
}

}  // namespace kordalt
