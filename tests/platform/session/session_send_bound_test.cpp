// What the host keeps for a peer that reads nothing is bounded: past the
// bound the peer is dropped as a silent one is, and the others go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "raw_client.h"
#include "session_peer.h"
#include "support/hang_limit.h"

namespace kordalt::dplay::test {
namespace {

constexpr size_t kBound = 256 * 1024;
constexpr size_t kMessage = 64 * 1024;
// Far past the bound and the sockets' buffers: only a hang ends here.
constexpr uint32_t kMostMessages = 2000;
// A queue over the bound is given half of it to drain.
constexpr auto kKeepAlive = 4s;

ServiceOptions Bounded(int n) {
    auto o = TestOptions(n, kKeepAlive);
    o.maxQueuedBytes = kBound;
    return o;
}

std::vector<uint8_t> Numbered(uint32_t seq) {
    std::vector<uint8_t> m(kMessage, static_cast<uint8_t>(seq));
    std::memcpy(m.data(), &seq, 4);
    return m;
}

uint32_t SeqOf(const Received& r) {
    uint32_t seq = ~0u;
    if (r.data.size() == kMessage) std::memcpy(&seq, r.data.data(), 4);
    return seq;
}

bool IsDestroyOf(const Received& r, DPID player) {
    return r.from == 0 && r.type == DPSYS_DESTROYPLAYERORGROUP && r.player == player;
}

size_t Lines(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A raw guest that pings every 100 ms and reads nothing, or reads its frames
// slowly (a millisecond for each data frame), noting the data's numbers.
class RawGuest {
public:
    RawGuest(const std::string& ip, const std::string& host, uint16_t port, bool reads)
        : link_(ip, host, port, 4096), player_(link_.JoinWithPlayer(reads ? "slow" : "mute")) {
        thread_ = std::thread([this, reads] {
            const auto ping = WireWriter(FrameType::kPing).Finish();
            auto pinged = std::chrono::steady_clock::now();
            while (!stop_) {
                if (!reads) {
                    std::this_thread::sleep_for(100ms);
                } else if (auto body = link_.ReadFrame(100ms); body && body->size() == 9 + kMessage) {
                    uint32_t seq;
                    std::memcpy(&seq, body->data() + 9, 4);
                    seqs_.push_back(seq);
                    ++count_;
                    std::this_thread::sleep_for(1ms);
                }
                if (std::chrono::steady_clock::now() - pinged >= 100ms) {
                    link_.SendBytes(ping);
                    pinged = std::chrono::steady_clock::now();
                }
            }
        });
    }
    ~RawGuest() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    DPID player() const { return player_; }
    // Whether it has read `n` data frames (waits while it reads, up to the hang limit).
    bool HasRead(size_t n) const {
        const auto until = std::chrono::steady_clock::now() + kordalt::test::kHangLimit;
        while (count_ < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
        return count_ >= n;
    }
    // After Stop.
    const std::vector<uint32_t>& seqs() const { return seqs_; }

private:
    RawClient link_;
    DPID player_;
    std::atomic<bool> stop_{false};
    std::vector<uint32_t> seqs_;
    std::atomic<size_t> count_{0};
    std::thread thread_;
};

// One guest floods messages to all; one pings but reads nothing; one reads
// slower than the flood comes; the application of a fourth takes nothing, but
// its service reads. Each message is sent once the host's own player has it.
// The host stops reading while a queue is over the bound: the slow reader
// catches up and stays, with every message in order, and so does the busy
// one; the one that reads nothing is dropped, with one line on stderr, and
// the flood goes on.
TEST(SessionSendBound, APeerThatReadsNothingIsDroppedAndASlowOneIsWaitedFor) {
    Peer host(Bounded(1)), flooder(Bounded(2)), busy(Bounded(3));
    host.HostWithPlayer("h");
    flooder.JoinWithPlayer(TestAddress(1), "f");
    busy.JoinWithPlayer(TestAddress(1), "b");
    RawGuest mute(TestAddress(4), TestAddress(1), host.options().port, false);
    RawGuest slow(TestAddress(5), TestAddress(1), host.options().port, true);
    ASSERT_NE(mute.player(), 0u);
    ASSERT_NE(slow.player(), 0u);
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == slow.player(); }));

    testing::internal::CaptureStderr();
    uint32_t sent = 0;
    bool dropped = false;
    while (!dropped && sent < kMostMessages) {
        ASSERT_EQ(flooder.Send(DPID_ALLPLAYERS, Numbered(sent)), DP_OK);
        auto m = host.NextWhere(
            [&](const Received& r) { return SeqOf(r) == sent || r.type == DPSYS_DESTROYPLAYERORGROUP; });
        ASSERT_TRUE(m) << "after " << sent;
        if (m->from == 0) {
            ASSERT_EQ(m->player, mute.player()) << "dropped after " << sent;
            dropped = true;
        }
        ++sent;  // the message comes whenever the drop did
    }
    ASSERT_TRUE(dropped) << "not dropped after " << sent << " messages of " << kMessage << " bytes";
    for (uint32_t more = sent + 8; sent < more; ++sent) {
        ASSERT_EQ(flooder.Send(DPID_ALLPLAYERS, Numbered(sent)), DP_OK);
        ASSERT_TRUE(host.NextWhere([&](const Received& r) { return SeqOf(r) == sent; }));
    }
    ASSERT_EQ(host.Send(DPID_ALLPLAYERS, "on"), DP_OK);
    for (uint32_t seq = 0; seq < sent; ++seq) {
        auto m = busy.NextWhere([](const Received& r) { return r.from != 0; });
        ASSERT_TRUE(m);
        ASSERT_EQ(SeqOf(*m), seq);
    }
    EXPECT_TRUE(busy.NextWhere([&](const Received& r) { return r.from == host.id() && r.Text() == "on"; }));
    EXPECT_TRUE(flooder.NextWhere([&](const Received& r) { return IsDestroyOf(r, mute.player()); }));
    EXPECT_TRUE(
        flooder.NextWhere([&](const Received& r) { return r.from == host.id() && r.Text() == "on"; }));
    EXPECT_EQ(host.Players().size(), 4u);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said, "it is dropped"), 1u) << said;

    // The slow reader reads at its own pace: it gets every message.
    EXPECT_TRUE(slow.HasRead(sent)) << "the slow reader was not waited for";
    slow.Stop();
    std::vector<uint32_t> all(sent);
    for (uint32_t i = 0; i < sent; ++i) all[i] = i;
    std::vector<uint32_t> got(slow.seqs().begin(),
                              slow.seqs().begin() + std::min<size_t>(sent, slow.seqs().size()));
    EXPECT_EQ(got, all);
}

// The host's own application takes nothing while a guest sends it far more
// than the bound: the host stops reading its nodes, so what the guest sends
// next reaches nobody until the application has taken what waits.
TEST(SessionSendBound, TheHostReadsNoNodeWhileItsOwnPlayerHasTooMuchWaiting) {
    Peer host(Bounded(1)), sender(2), other(Bounded(3));
    host.HostWithPlayer("h");
    sender.JoinWithPlayer(TestAddress(1), "s");
    other.JoinWithPlayer(TestAddress(1), "o");
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == other.id(); }));
    constexpr uint32_t kMany = 4 * kBound / kMessage;
    for (uint32_t seq = 0; seq < kMany; ++seq) ASSERT_EQ(sender.Send(host.id(), Numbered(seq)), DP_OK);
    ASSERT_EQ(sender.Send(other.id(), "after"), DP_OK);
    // Nothing may come while the host's player has not read: any wait shows it.
    EXPECT_FALSE(other.NextWhere([](const Received& r) { return r.from != 0; }, 500ms));
    for (uint32_t seq = 0; seq < kMany; ++seq) {
        auto m = host.NextWhere([](const Received& r) { return r.from != 0; });
        ASSERT_TRUE(m);
        ASSERT_EQ(SeqOf(*m), seq);
    }
    EXPECT_TRUE(
        other.NextWhere([&](const Received& r) { return r.from == sender.id() && r.Text() == "after"; }));
}

// After the host's crash its heir keeps what a guest that has not rejoined
// yet misses; a guest that never does is dropped once that outgrows the bound,
// long before the wait for rejoins ends, and the heir hosts on.
TEST(SessionSendBound, AGuestThatDoesNotRejoinIsDroppedWhenItsBacklogOutgrowsTheBound) {
    Peer host(Bounded(1));
    host.HostWithPlayer("h");
    RawClient older(TestAddress(2), TestAddress(1), host.options().port);  // never rejoins
    DPID away = older.JoinWithPlayer("o");
    ASSERT_NE(away, 0u);
    Peer heir(Bounded(3));
    heir.JoinWithPlayer(TestAddress(1), "l");
    host.dp()->Abort();
    ASSERT_TRUE(heir.NextSystem(DPSYS_HOST));

    testing::internal::CaptureStderr();
    for (uint32_t seq = 0; seq <= kBound / kMessage; ++seq)
        ASSERT_EQ(heir.Send(DPID_ALLPLAYERS, Numbered(seq)), DP_OK);
    auto dropped = heir.NextWhere([&](const Received& r) { return IsDestroyOf(r, away); }, 30s);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(Lines(said, "it is dropped"), 1u) << said;
    EXPECT_EQ(heir.Players().size(), 1u);
    EXPECT_FALSE(heir.NextSystem(DPSYS_SESSIONLOST, 0ms));
    EXPECT_EQ(heir.Send(heir.id(), "still hosting"), DP_OK);
    EXPECT_TRUE(heir.NextWhere([&](const Received& r) { return r.Text() == "still hosting"; }));
}

}  // namespace
}  // namespace kordalt::dplay::test
