// The envelope of a compressed message: code 1000, the envelope's size, and
// the inner message compressed in the good mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/checked.h"

namespace kordalt {

constexpr size_t kEnvelopeHeaderSize = 8;
// The largest inner message: a full snapshot with 65535 turn-report records.
constexpr uint32_t kMaxInnerMessageSize = 91448 + 264u * 65536u;

// What an envelope says of its inner message before the rest is decoded.
struct TEnvelopeHead {
    uint32_t code;
    uint32_t size;  // of the whole inner message
};

std::vector<uint8_t> CompressMessage(const void* data, size_t size);
// The inner message's code and size, decoding nothing past the code; a damaged
// envelope is refused with the text to show.
TChecked<TEnvelopeHead> ReadEnvelopeHead(const void* data, size_t size);
// The inner message, decoded only when it holds at most `largest` bytes; a
// damaged envelope, or one holding more, is refused with the text to show.
TChecked<std::vector<uint8_t>> DecompressMessage(const void* data, size_t size,
                                                 size_t largest = kMaxInnerMessageSize);

}  // namespace kordalt
