/*
 * Implements compression and decompression between the caller's std streams. Compress measures the
 * rest of the input, writes an 8-byte header (a 4-byte coder identifier and the 32-bit
 * little-endian uncompressed size), then either fast-coder blocks, each behind a 2-byte
 * little-endian compressed length, or the LZH bit stream fed through the ReadChunk and WriteChunk
 * callbacks. Decompression reads that header back through ReadHeader, which also resets the byte
 * counters, and picks the coder by its identifier. Every read and write goes through ReadSome and
 * Write, which keep bytes_read_ and bytes_written_; Decompress compares bytes_written_ with the
 * header's size at the end.
 */
#include "compress/lzrw1.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kordalt {
namespace {

constexpr char kFastId[4] = {'W', 'R', 'Z', 'L'};
constexpr char kGoodId[4] = {'!', 'H', 'Z', 'L'};
// Working buffers: a block plus the compressor's slack.
constexpr std::size_t kBufferSize = kLzrwBlockSize + kLzrwDestSlack;
constexpr char kReadError[] = "Lzrw1 : Error reading from input stream !";

// Stores the low `bytes` bytes of value, least significant first: 0x1234 with 2 bytes gives 34 12.
void PutLe(std::uint8_t* p, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Walks from the last byte down, so p[0] ends up least significant; the inverse of PutLe.
std::uint32_t GetLe(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

}  // namespace

std::uint64_t Tlzrw1::Compress() {
    CheckStreams();
    bytes_read_ = bytes_written_ = 0;
    std::istream& in = *InputStream;
    // Seeking to the end and back measures only the bytes after the caller's position, and
    // restores that position so compression starts there; a stream that cannot seek fails the
    // `!in` test.
    const std::istream::pos_type start = in.tellg();
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(start);
    if (!in || end < start)
        throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize input stream !");
    const auto size = static_cast<std::uint64_t>(end - start);
    // The header holds the size in 32 bits.
    if (size > UINT32_MAX) throw ELzrw1Exception("Lzrw1 compression : input stream longer than 4 GB !");

    std::uint8_t header[8];
    std::memcpy(header, CompressMode == TCompressMode::Fast ? kFastId : kGoodId, 4);
    PutLe(header + 4, static_cast<std::uint32_t>(size), 4);
    Write(header, sizeof header);
    if (CompressMode == TCompressMode::Fast) {
        std::vector<std::uint8_t> source(kBufferSize);
        std::vector<std::uint8_t> dest(kBufferSize);
        CompressFast(source.data(), dest.data());
    } else {
        std::uint64_t bytes_in = 0;
        LzhEncode(Lzh, bytes_in, &WriteChunk, this, &ReadChunk, this);
    }
    return bytes_written_;
}

void Tlzrw1::CompressFast(std::uint8_t* source, std::uint8_t* dest) {
    std::size_t got;
    // The loop ends after the first block shorter than kLzrwBlockSize, so an input whose length is
    // a multiple of the block size still gets a final block made from 0 source bytes, which marks
    // the end for DecompressFast.
    do {
        got = ReadSome(source, kLzrwBlockSize, " (LZRW1/KH)");
        const std::size_t length = LzrwCompressBlock(Lzr, {source, got}, {dest, kBufferSize});
        std::uint8_t prefix[2];
        // The decoder refuses any length above kLzrwMaxCompressedSize.
        PutLe(prefix, static_cast<std::uint32_t>(length), 2);
        Write(prefix, sizeof prefix);
        Write(dest, length);
    } while (got == kLzrwBlockSize);
}

Tlzrw1::Header Tlzrw1::ReadHeader() {
    CheckStreams();
    // Reset here so that bytes_written_ counts only this run's output for the size checks.
    bytes_read_ = bytes_written_ = 0;
    std::uint8_t id[4];
    Read(id, sizeof id);
    const bool fast = std::memcmp(id, kFastId, 4) == 0;
    if (!fast && std::memcmp(id, kGoodId, 4) != 0) {
        throw ELzrw1Exception("Lzrw1 decompression : input stream contains no valid header !");
    }
    std::uint8_t size_bytes[4];
    Read(size_bytes, sizeof size_bytes);
    return {fast, GetLe(size_bytes, 4)};
}

std::uint64_t Tlzrw1::Decompress(std::uint32_t max_output_size) {
    const auto [fast, size] = ReadHeader();
    // Refused before any buffer is allocated or any data decoded.
    if (size > max_output_size) {
        throw ELzrw1Exception("Lzrw1 decompression : uncompressed size " + std::to_string(size) +
                              " is above the accepted " + std::to_string(max_output_size) + " !");
    }
    if (fast) {
        std::vector<std::uint8_t> block(kBufferSize);
        std::vector<std::uint8_t> data(kBufferSize);
        DecompressFast(size, block.data(), data.data());
    } else {
        LzhDecode(Lzh, size, &WriteChunk, this, &ReadChunk, this);
    }
    // The fast loop stops at its first short block, so a stream with too few blocks ends below
    // size and is caught here.
    if (bytes_written_ != size) throw ELzrw1Exception(fast ? kLzrwSizeMismatch : kLzhSizeMismatch);
    return bytes_written_;
}

std::uint32_t Tlzrw1::DecompressHead(std::uint32_t count) {
    const auto [fast, size] = ReadHeader();
    // A count beyond the stream decodes all of it; the full size is returned either way.
    const std::uint32_t head = std::min(count, size);
    if (fast) {
        std::vector<std::uint8_t> block(kBufferSize);
        std::vector<std::uint8_t> data(kBufferSize);
        DecompressFastHead(head, block.data(), data.data());
    } else {
        LzhDecodeHead(Lzh, head, &WriteChunk, this, &ReadChunk, this);
    }
    return size;
}

void Tlzrw1::DecompressFast(std::uint32_t size, std::uint8_t* block, std::uint8_t* data) {
    std::size_t got;
    do {
        got = ReadFastBlock(block, data);
        // bytes_written_ never exceeds size, since each block is checked before it is written; a
        // block that would pass the header's size is refused.
        if (got > size - bytes_written_) throw ELzrw1Exception(kLzrwSizeMismatch);
        Write(data, got);
    } while (got == kLzrwBlockSize);
}

// Blocks are decoded only until they hold the first `count` bytes.
void Tlzrw1::DecompressFastHead(std::uint32_t count, std::uint8_t* block, std::uint8_t* data) {
    // Ends once `count` bytes are out or at the first short block; the last block written is cut
    // to what is still wanted, e.g. count 100 and a first block of 4096 writes 100 bytes.
    while (bytes_written_ < count) {
        const std::size_t got = ReadFastBlock(block, data);
        Write(data, std::min<std::uint64_t>(got, count - bytes_written_));
        if (got < kLzrwBlockSize) return;
    }
}

std::size_t Tlzrw1::ReadFastBlock(std::uint8_t* block, std::uint8_t* data) {
    std::uint8_t prefix[2];
    Read(prefix, sizeof prefix);
    const std::size_t length = GetLe(prefix, 2);
    // Bounds the read into `block` before it happens.
    if (length > kLzrwMaxCompressedSize) throw ELzrw1Exception(kLzrwBlockTooLong);
    Read(block, length);
    return LzrwDecompressBlock({block, length}, {data, kLzrwBlockSize});
}

void Tlzrw1::CheckStreams() const {
    // A stream that reports no position, failed or unseekable, is refused.
    if (InputStream == nullptr || InputStream->tellg() < 0) {
        throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize input stream !");
    }
    if (OutputStream == nullptr || OutputStream->tellp() < 0) {
        throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize output stream !");
    }
}

std::size_t Tlzrw1::ReadSome(void* buffer, std::size_t count, const char* coder) {
    InputStream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    if (InputStream->bad()) throw ELzrw1Exception(std::string(kReadError) + coder);
    const auto got = static_cast<std::size_t>(InputStream->gcount());
    // A short read sets eofbit and failbit; bad() was tested first, and clearing lets later reads
    // and writes go on.
    InputStream->clear();  // a short read only marks the end
    bytes_read_ += got;
    return got;
}

void Tlzrw1::Read(void* buffer, std::size_t count) {
    // Demands exactly `count` bytes; a short read raises the plain read error.
    if (ReadSome(buffer, count, "") != count) throw ELzrw1Exception(kReadError);
}

void Tlzrw1::Write(const void* buffer, std::size_t count) {
    OutputStream->write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    if (!*OutputStream) throw ELzrw1Exception("Lzrw1 : Error writing to output stream !");
    bytes_written_ += count;
}

std::size_t Tlzrw1::ReadChunk(void* self, std::uint8_t* buffer, std::size_t count) {
    // Matches TLzhSource; `self` is the Tlzrw1 passed as context by Compress and Decompress.
    return static_cast<Tlzrw1*>(self)->ReadSome(buffer, count, " (LZH)");
}

std::size_t Tlzrw1::WriteChunk(void* self, const std::uint8_t* buffer, std::size_t count) {
    static_cast<Tlzrw1*>(self)->Write(buffer, count);
    // Write throws on failure, so whenever this returns, all `count` bytes were written.
    return count;
}

}  // namespace kordalt
