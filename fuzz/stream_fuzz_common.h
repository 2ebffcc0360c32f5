// Shared body of the stream decoder fuzz targets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "compress/lzrw1.h"

namespace kordalt::fuzz {

inline constexpr std::uint32_t kMaxOutput = 1 << 20;
// Decoded data up to this size is compressed again and checked.
inline constexpr std::size_t kRoundTripLimit = 1 << 16;

inline std::string Run(bool compress, TCompressMode mode, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = mode;
    lzrw1.InputStream = &in;
    lzrw1.OutputStream = &out;
    const std::uint64_t written = compress ? lzrw1.Compress() : lzrw1.Decompress(kMaxOutput);
    if (written != out.str().size()) std::abort();
    return out.str();
}

// The first `count` bytes of `stream`, decoded alone.
inline std::string Head(const std::string& stream, std::uint32_t count) {
    std::istringstream in(stream);
    std::ostringstream out;
    Tlzrw1 lzrw1;
    lzrw1.InputStream = &in;
    lzrw1.OutputStream = &out;
    lzrw1.DecompressHead(count);
    if (out.str().size() > count) std::abort();
    return out.str();
}

// `data` after the identifier is decoded; what decodes (up to kRoundTripLimit
// bytes) must round-trip, and its head decoded alone must be its start. The input taken as plain data (up to
// `round_trip_limit` bytes) must round-trip too.
inline void FuzzStream(const char* id, TCompressMode mode, const std::uint8_t* data, std::size_t size,
                       std::size_t round_trip_limit) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    try {
        const std::string plain = Run(false, mode, id + body);
        if (plain.size() <= kRoundTripLimit && Run(false, mode, Run(true, mode, plain)) != plain)
            std::abort();
        for (const std::size_t n : {std::size_t{4}, plain.size() / 2})
            if (Head(id + body, static_cast<std::uint32_t>(n)) != plain.substr(0, n)) std::abort();
    } catch (const ELzrw1Exception&) {
    }
    try {
        Head(id + body, 4);
    } catch (const ELzrw1Exception&) {
    }
    const std::string sample = body.substr(0, round_trip_limit);
    if (Run(false, mode, Run(true, mode, sample)) != sample) std::abort();
}

}  // namespace kordalt::fuzz
