/*
 * Exercises the Tlzrw1 stream coder through its input and output streams. Each stream opens with
 * eight header bytes: "WRZL" for the fast mode or "!HZL" for the good mode, then the original
 * size, least significant byte first. A fast body is a run of blocks, each behind a two-byte
 * length, closed by an end block. The cases pin exact bytes, round-trip sizes around block edges,
 * match the text each damaged or oversized stream raises, decode only a head, and fail reads and
 * writes through FixedBuf.
 */
#include "compress/lzrw1.h"

#include <gtest/gtest.h>

#include <streambuf>
#include <utility>

#include "stream_helpers.h"

namespace kordalt {
namespace {

using testing::Bytes;
using testing::CompressBytes;
using testing::DecompressBytes;

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The four identifier bytes come first, then the size, least significant byte first. For example,
// 65536 gives 00 00 01 00.
Bytes Header(const char* id, std::uint32_t size) {
    Bytes h(id, id + 4);
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    return h;
}

TEST(Lzrw1Stream, FastGoldens) {
    // Even an empty input writes the header with size 0, followed by the three-byte closing block.
    EXPECT_EQ(CompressBytes({}, TCompressMode::Fast), Concat(Header("WRZL", 0), {0x01, 0x00, 0x80}));

    // Two full blocks (38 bytes each: eight runs, a literal and a copy) and an
    // empty end block.
    Bytes zeros_block = {0x40, 0xFF, 0x40};
    // A block body is 3 + 8 × 4 + 3 = 38 bytes, which is where the 38, 0 length prefix below comes
    // from.
    for (int i = 0; i < 8; ++i) zeros_block.insert(zeros_block.end(), {0x00, 0x0F, 0xEF, 0x00});
    zeros_block.insert(zeros_block.end(), {0x00, 0x00, 0x14});
    const Bytes block = Concat({38, 0}, zeros_block);
    const Bytes expected = Concat(Concat(Concat(Header("WRZL", 65536), block), block), {0x01, 0x00, 0x80});
    // The 65536 zero bytes fill exactly the two blocks, so only the closing block follows them.
    EXPECT_EQ(CompressBytes(Bytes(65536, 0), TCompressMode::Fast), expected);
    EXPECT_EQ(DecompressBytes(expected), Bytes(65536, 0));
}

TEST(Lzrw1Stream, GoodGoldens) {
    // After its header, the good mode writes the same two bytes F6 80 that the LZH coder alone
    // gives for 'a'.
    EXPECT_EQ(CompressBytes({'a'}, TCompressMode::Good), Concat(Header("!HZL", 1), {0xF6, 0x80}));
    const Bytes empty = CompressBytes({}, TCompressMode::Good);
    // Only the header of the empty good stream is pinned; its body must still decode to nothing.
    EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 8), Header("!HZL", 0));
    EXPECT_TRUE(DecompressBytes(empty).empty());
}

TEST(Lzrw1Stream, RoundTripsInBothModes) {
    // 32767, 32768 and 32769 straddle one full fast block of 32768 input bytes, and 65536 fills
    // two.
    const std::size_t sizes[] = {0, 1, 100, 32767, 32768, 32769, 65536, 100000, 300000};
    for (TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        for (std::size_t n : sizes) {
            for (const Bytes& data : {testing::RandomBytes(n, n + 11), testing::StructuredBytes(n, n + 11)}) {
                SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " size " << n);
                const Bytes stream = CompressBytes(data, mode);
                // The caller's limit is exactly n, so a size equal to the limit must be accepted.
                EXPECT_EQ(DecompressBytes(stream, static_cast<std::uint32_t>(n)), data);
            }
        }
    }
}

TEST(Lzrw1Stream, CompressesFromTheCurrentPosition) {
    const Bytes data = testing::StructuredBytes(5000, 5);
    std::istringstream in(testing::AsString(data));
    // Compression starts at the current read position, so the first 1000 bytes never reach the
    // output.
    in.seekg(1000);
    std::ostringstream out;
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = TCompressMode::Fast;
    lzrw1.InputStream = &in;
    lzrw1.OutputStream = &out;
    lzrw1.Compress();
    EXPECT_EQ(DecompressBytes(testing::AsBytes(out.str())), Bytes(data.begin() + 1000, data.end()));
}

// The case passes when the raised text contains `text` anywhere, so a fragment is enough. The
// default UINT32_MAX is at or above any size a header can hold.
void ExpectError(const Bytes& stream, const std::string& text, std::uint32_t max_output = UINT32_MAX) {
    try {
        DecompressBytes(stream, max_output);
        ADD_FAILURE() << "no error";
    } catch (const ELzrw1Exception& e) {
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
}

TEST(Lzrw1Stream, DamagedStreamsRaiseTheError) {
    const Bytes data = testing::StructuredBytes(70000, 9);
    const Bytes fast = CompressBytes(data, TCompressMode::Fast);
    const Bytes good = CompressBytes(data, TCompressMode::Good);
    const Bytes fast_body(fast.begin() + 8, fast.end());
    const Bytes good_body(good.begin() + 8, good.end());
    const std::string read_error = "Lzrw1 : Error reading from input stream !";
    // In block_too_long, the length bytes 02 80 read as 0x8002 = 32770, one past 32769.
    // size_one_more and size_one_less move the header size one either way from the 70000 the body
    // yields. good_match_passes_size claims only 5 bytes.
    const struct {
        const char* name;
        Bytes stream;
        std::string text;
    } cases[] = {
        {"empty", {}, read_error},
        {"short_identifier", {'W', 'R', 'Z'}, read_error},
        {"unknown_identifier", Concat(Header("WRZM", 0), {0x01, 0x00, 0x80}),
         "Lzrw1 decompression : input stream contains no valid header !"},
        {"short_size", {'W', 'R', 'Z', 'L', 0x00}, read_error},
        {"no_blocks", Header("WRZL", 0), read_error},
        {"size_one_more", Concat(Header("WRZL", 70001), fast_body),
         "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !"},
        {"size_one_less", Concat(Header("WRZL", 69999), fast_body),
         "Original and compressed sizes do not match !"},
        {"block_too_long", Concat(Header("WRZL", 10), {0x02, 0x80, 0x80}), "block longer than 32769"},
        {"block_cut_short", Bytes(fast.begin(), fast.end() - 1), read_error},
        {"block_damaged", Concat(Header("WRZL", 10), {0x05, 0x00, 0x40, 0x80, 0x00, 0x00, 0x13}),
         "before the start"},
        {"good_cut_short", Bytes(good.begin(), good.end() - 1), "compressed data end too early"},
        {"good_size_too_large", Concat(Header("!HZL", 90000), good_body), "compressed data end too early"},
        {"good_match_passes_size", Concat(Header("!HZL", 5), Bytes(good_body.begin(), good_body.end())),
         "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectError(c.stream, c.text);
    }
}

TEST(Lzrw1Stream, RefusesASizeAboveTheCallersLimit) {
    const Bytes stream = CompressBytes(Bytes(1000, 1), TCompressMode::Fast);
    // The header says 1000. A limit of 999 is refused with a text naming it, and a limit of 1000
    // is accepted.
    ExpectError(stream, "above the accepted 999", 999);
    EXPECT_EQ(DecompressBytes(stream, 1000).size(), 1000u);
}

// The first `count` bytes of `stream` and the size its header gives.
std::pair<Bytes, std::uint32_t> DecompressHeadBytes(const Bytes& stream, std::uint32_t count) {
    std::istringstream in(testing::AsString(stream));
    std::ostringstream out;
    Tlzrw1 lzrw1;
    lzrw1.InputStream = &in;
    lzrw1.OutputStream = &out;
    // Returns the size from the header and writes at most count decoded bytes.
    const std::uint32_t size = lzrw1.DecompressHead(count);
    return {testing::AsBytes(out.str()), size};
}

// The head of a stream is decoded alone: a stream cut short past it still
// gives it, and a match that passes it is cut there.
TEST(Lzrw1Stream, DecompressesOnlyTheHead) {
    const Bytes data = testing::StructuredBytes(100000, 3);
    const Bytes zeros(1000, 0);
    for (TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        const Bytes stream = CompressBytes(data, mode);
        // Past the first fast block, or the first bytes of the good bit stream.
        const std::size_t kept = mode == TCompressMode::Fast ? 8 + 2 + (stream[8] | stream[9] << 8) : 8 + 16;
        // In the fast mode, kept is 8 header bytes, plus 2 length bytes, plus the block length
        // read little-endian from bytes 8 and 9. A full decode of the cut stream must fail, yet
        // its head must still come out.
        const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(kept));
        ASSERT_THROW(DecompressBytes(cut), ELzrw1Exception);
        const Bytes zeros_stream = CompressBytes(zeros, mode);
        const struct {
            const char* what;
            const Bytes& stream;
            const Bytes& data;
            std::uint32_t count;
            // The number of bytes expected, which is count capped by the data size: for example,
            // 200000 gives 100000.
            std::size_t got;
        } cases[] = {
            {"a code", stream, data, 4, 4},
            {"nothing", stream, data, 0, 0},
            {"past a fast block", stream, data, 40000, 40000},
            {"more than it holds", stream, data, 200000, 100000},
            {"cut short past the head", cut, data, 4, 4},
            {"a match passing the head", zeros_stream, zeros, 4, 4},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", mode " << static_cast<int>(mode));
            // In the zeros stream the first matches run past four bytes, so the head decode must
            // stop inside a match.
            const auto [head, size] = DecompressHeadBytes(c.stream, c.count);
            EXPECT_EQ(size, c.data.size());
            EXPECT_EQ(head, Bytes(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(c.got)));
        }
    }
}

// However far a stream would expand, the decoder writes no byte past the
// caller's limit, nor past the size its header gives.
TEST(Lzrw1Stream, WritesNothingPastTheLimitOfABomb) {
    for (TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // 4 << 20 = 4194304 zero bytes compress to a short stream that expands far past either
        // limit below.
        const Bytes bomb = CompressBytes(Bytes(4 << 20, 0), mode);
        Bytes understated = bomb;
        // Bytes 4 to 7 hold the size, and E8 03 00 00 reads as 1000.
        understated[4] = 0xE8, understated[5] = 0x03, understated[6] = understated[7] = 0;  // 1000 bytes
        const struct {
            const Bytes& stream;
            std::uint32_t limit;
            std::size_t most;
        } cases[] = {{bomb, 64 << 10, 0}, {understated, UINT32_MAX, 1000}};
        for (const auto& c : cases) {
            std::istringstream in(testing::AsString(c.stream));
            std::ostringstream out;
            Tlzrw1 lzrw1;
            lzrw1.InputStream = &in;
            lzrw1.OutputStream = &out;
            EXPECT_THROW(lzrw1.Decompress(c.limit), ELzrw1Exception);
            EXPECT_LE(out.str().size(), c.most);
        }
    }
}

// A stream over a fixed buffer: writes past it fail, and reads fail outright
// once `fail_reads` is set.
class FixedBuf : public std::streambuf {
public:
    // The put and get areas share the buffer, so a write past size bytes fails.
    FixedBuf(char* data, std::size_t size, bool fail_reads) : fail_reads_(fail_reads) {
        setp(data, data + size);
        setg(data, data, data + size);
    }

protected:
    // Runs only once the get area is used up. It normally reports end of stream, but throws when
    // fail_reads is set.
    int_type underflow() override {
        if (fail_reads_) throw std::runtime_error("device error");
        return traits_type::eof();
    }
    // Bulk reads come here too, so the failure also hits reads that would copy straight from the
    // buffer.
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        if (fail_reads_) throw std::runtime_error("device error");
        return std::streambuf::xsgetn(s, n);
    }
    // A query on the output reports the bytes written so far. An input seek moves the get pointer
    // relative to the start, the end or the current position.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (which & std::ios_base::out) return pos_type(pptr() - pbase());
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::end ? egptr() - eback()
                                                          : gptr() - eback();
        setg(eback(), eback() + base + off, egptr());
        return pos_type(base + off);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    bool fail_reads_;
};

// Unlike ExpectError, this requires the raised text to match exactly.
void ExpectCompressError(TCompressMode mode, std::istream* in, std::ostream* out, const std::string& text) {
    Tlzrw1 lzrw1;
    lzrw1.CompressMode = mode;
    lzrw1.InputStream = in;
    lzrw1.OutputStream = out;
    try {
        lzrw1.Compress();
        ADD_FAILURE() << "no error";
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.what(), text);
    }
}

TEST(Lzrw1Stream, StreamFailuresRaiseTheirTexts) {
    std::istringstream in("some data to compress");
    std::ostringstream out;
    std::istringstream failed_in;
    // A stream already in a failed state is refused before anything is read.
    failed_in.setstate(std::ios::failbit);
    ExpectCompressError(TCompressMode::Fast, &failed_in, &out,
                        "Lzrw1 (de)compression : Failed to initialize input stream !");
    ExpectCompressError(TCompressMode::Fast, &in, nullptr,
                        "Lzrw1 (de)compression : Failed to initialize output stream !");

    for (TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        // Ten bytes cannot hold the eight-byte header plus a body for the 21 input bytes, so both
        // modes hit the write error.
        char small[10];
        FixedBuf small_buf(small, sizeof small, false);
        std::ostream small_out(&small_buf);
        in.seekg(0);
        ExpectCompressError(mode, &in, &small_out, "Lzrw1 : Error writing to output stream !");
    }

    char source[100] = {};
    const struct {
        TCompressMode mode;
        const char* text;
    } read_failures[] = {
        {TCompressMode::Fast, "Lzrw1 : Error reading from input stream ! (LZRW1/KH)"},
        {TCompressMode::Good, "Lzrw1 : Error reading from input stream ! (LZH)"},
    };
    for (const auto& f : read_failures) {
        // Every read from this buffer throws, and each mode's read error ends with its own tag.
        FixedBuf failing(source, sizeof source, true);
        std::istream failing_in(&failing);
        ExpectCompressError(f.mode, &failing_in, &out, f.text);
    }
}

}  // namespace
}  // namespace kordalt
