// The fast coder's exact stream for a text of two blocks, compared byte for
// byte with data/fast_text.bin: saved games hold these bytes, so any change to
// the coder's choices (its hash, its match search) is a fault.
// KORDALT_WRITE_GOLDEN=1 rewrites the file from this build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cp1251.h"
#include "stream_helpers.h"

namespace kordalt {
namespace {

using testing::Bytes;

constexpr char kGoldenPath[] = KORDALT_SOURCE_DIR "/tests/compress/data/fast_text.bin";

// About 35 KB of turn-report prose in cp1251: sentences of words drawn from a
// small vocabulary, with numbers, punctuation and line breaks.
Bytes ReportText() {
    const std::string words[] = {
        Cp("государство"), Cp("армия"),    Cp("зерно"),     Cp("урожай"), Cp("крестьяне"), Cp("учёные"),
        Cp("граница"),     Cp("год"),      Cp("битва"),     Cp("войска"), Cp("и"),         Cp("в"),
        Cp("на"),          Cp("потеряло"), Cp("захватило"), "Kordalt",    "grain",         "army",
    };
    constexpr std::size_t kWordCount = std::size(words);
    std::uint32_t seed = 20240611;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    std::string text;
    while (text.size() < 35000) {
        const std::uint32_t length = 4 + next(9);
        for (std::uint32_t w = 0; w < length; ++w) {
            if (w > 0) text += next(7) == 0 ? ", " : " ";
            if (next(5) == 0) text += std::to_string(next(100000)) + " ";
            text += words[next(kWordCount)];
        }
        text += next(4) == 0 ? ".\r\n" : ". ";
    }
    text.resize(35000);
    return testing::AsBytes(text);
}

Bytes ReadGolden() {
    std::ifstream in(kGoldenPath, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) ADD_FAILURE() << "missing " << kGoldenPath;
    return bytes;
}

void WriteGolden(const Bytes& bytes) {
    std::ofstream out(kGoldenPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::size_t FirstDifference(const Bytes& a, const Bytes& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

TEST(FastCoderGolden, TextKeepsItsCompressedBytes) {
    const Bytes text = ReportText();
    const Bytes made = testing::CompressBytes(text, TCompressMode::Fast);
    if (std::getenv("KORDALT_WRITE_GOLDEN") != nullptr) WriteGolden(made);
    const Bytes golden = ReadGolden();
    EXPECT_EQ(made.size(), golden.size());
    EXPECT_TRUE(made == golden) << "first difference at byte " << FirstDifference(made, golden);
    // The text compresses to well under its size, so matches decide the bytes.
    EXPECT_LT(golden.size(), text.size() * 3 / 4);
    EXPECT_TRUE(testing::DecompressBytes(golden) == text);
}

}  // namespace
}  // namespace kordalt
