// The bounded notes of refused and dropped messages.
#include "multiplayer/refusal_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kordalt {
namespace {

using namespace std::chrono_literals;

struct Fixture {
    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> lines;
    std::unique_ptr<TRefusalLog> log = std::make_unique<TRefusalLog>(
        [this] { return now; }, [this](const std::string& line) { lines.push_back(line); });

    void Note(const std::string& sender, const std::string& kind) {
        log->Note(sender, kind, kind + " from " + sender + " refused");
    }
    // Notes each line stands for: one, or the count it gives.
    std::size_t Counted(const std::string& sender, const std::string& kind) const {
        std::size_t total = 0;
        for (const std::string& line : lines) {
            if (line.rfind(kind + " from " + sender + " refused", 0) != 0) continue;
            const auto open = line.find(" (");
            total += open == std::string::npos ? 1 : std::stoul(line.substr(open + 2));
        }
        return total;
    }
};

// A peer that floods with refused messages for eight years of two minutes: a
// bounded number of lines, each saying who sent what, and at the end every
// refusal is accounted for.
TEST(RefusalLog, AFloodWritesBoundedLinesThatSayWhoAndWhat) {
    Fixture f;
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"boris", "message 12"}, {"boris", "message 10"}, {"clara", "message 12"}};
    constexpr int kNotes = 3200;
    for (int i = 0; i < kNotes; ++i) {
        for (const auto& [sender, kind] : kinds) f.Note(sender, kind);
        f.now += 300ms;  // 960 s in all
    }
    const std::size_t beforeTheEnd = f.lines.size();
    EXPECT_LE(beforeTheEnd, kinds.size() * (1 + 960s / kRefusalSummaryInterval));
    EXPECT_GE(beforeTheEnd, kinds.size() * (960s / kRefusalSummaryInterval)) << "counts come at intervals";
    f.log->Flush();
    EXPECT_LE(f.lines.size(), beforeTheEnd + kinds.size());
    for (const auto& [sender, kind] : kinds)
        EXPECT_EQ(f.Counted(sender, kind), kNotes) << sender << " " << kind;
    f.log->Flush();
    EXPECT_LE(f.lines.size(), beforeTheEnd + kinds.size()) << "nothing left to write";
}

// The first note of each sender and kind is written at once; the next ones wait
// for their interval or the end, which the log's destruction is too.
TEST(RefusalLog, FirstNotesAtOnceTheRestCountedUntilTheEnd) {
    Fixture f;
    f.Note("boris", "message 12");
    f.Note("boris", "message 12");
    f.Note("clara", "message 12");
    f.Note("boris", "message 3");
    EXPECT_EQ(f.lines,
              (std::vector<std::string>{"message 12 from boris refused", "message 12 from clara refused",
                                        "message 3 from boris refused"}));
    f.now += kRefusalSummaryInterval - 1s;
    f.Note("boris", "message 12");
    EXPECT_EQ(f.lines.size(), 3u);
    f.log.reset();
    EXPECT_EQ(f.lines.back(), "message 12 from boris refused (2 like it since the last line)");
    EXPECT_EQ(f.lines.size(), 4u);
}

// Senders and kinds past the ones counted apart are counted together, so many
// senders cannot make the lines unbounded either.
TEST(RefusalLog, ManySendersAreCountedTogetherPastALimit) {
    Fixture f;
    constexpr int kSenders = 2000;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kSenders; ++i) f.Note(std::to_string(i), "message 12");
    f.log->Flush();
    EXPECT_LE(f.lines.size(), 2 * kRefusalLogKinds + 2);
    EXPECT_EQ(f.Counted("0", "message 12"), 2u);
    std::size_t total = 0;
    for (int i = 0; i < kSenders; ++i) total += f.Counted(std::to_string(i), "message 12");
    EXPECT_EQ(total, 2u * kSenders);
}

}  // namespace
}  // namespace kordalt
