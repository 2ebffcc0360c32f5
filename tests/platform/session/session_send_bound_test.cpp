// What the host keeps for a peer that reads nothing, or too slowly, is
// bounded: past the bound that peer is dropped as a silent one is, and it
// alone pays: the host reads the others on all along.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "raw_client.h"
#include "session_peer.h"
#include "support/hang_limit.h"

namespace kordalt::dplay::test {
namespace {

constexpr size_t kBound = 256 * 1024;
constexpr size_t kMessage = 64 * 1024;
// Far past twice the bound and the sockets' buffers: only a hang ends here.
constexpr uint32_t kMostMessages = 2000;
// A queue over the bound is given half of it to drain: more than any wait
// here, so only the drop at twice the bound ends a link that reads too little.
constexpr auto kKeepAlive = 120s;

// The bound, and a read budget no flood here reaches.
ServiceOptions Bounded(int n) {
    auto o = TestOptions(n, kKeepAlive);
    o.maxQueuedBytes = kBound;
    o.readBudget = {1e9, 1e9, 1e12, 1e12};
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

// A raw guest that pings every 100 ms and reads nothing, or reads one data
// frame every `readEvery`, noting the data's numbers.
class RawGuest {
public:
    RawGuest(const std::string& ip, const std::string& host, uint16_t port,
             std::optional<std::chrono::milliseconds> readEvery)
        : link_(ip, host, port, 4096), player_(link_.JoinWithPlayer(readEvery ? "slow" : "mute")) {
        thread_ = std::thread([this, readEvery] {
            const auto ping = WireWriter(FrameType::kPing).Finish();
            auto pinged = std::chrono::steady_clock::now();
            while (!stop_) {
                if (!readEvery) {
                    std::this_thread::sleep_for(100ms);
                } else if (auto body = link_.ReadFrame(100ms); body && body->size() == 9 + kMessage) {
                    uint32_t seq;
                    std::memcpy(&seq, body->data() + 9, 4);
                    seqs_.push_back(seq);
                    std::this_thread::sleep_for(*readEvery);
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
    // After Stop.
    const std::vector<uint32_t>& seqs() const { return seqs_; }

private:
    RawClient link_;
    DPID player_;
    std::atomic<bool> stop_{false};
    std::vector<uint32_t> seqs_;
    std::thread thread_;
};

// A session where one guest floods messages to all, and the host's player and
// an honest guest ask and answer each other beside it.
class FloodBeside : public testing::Test {
protected:
    void SetUp() override {
        host.HostWithPlayer("h");
        flooder.JoinWithPlayer(TestAddress(1), "f");
        honest.JoinWithPlayer(TestAddress(1), "o");
        ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == honest.id(); }));
    }
    // Floods until `guest` is dropped (then a few more): each message goes
    // once the host's player has it, and after each the honest pair asks and
    // answers. The number of messages sent; the honest pair's exchange all
    // came, and the honest guest had the flood in order.
    uint32_t FloodUntilDropped(DPID guest) {
        std::optional<uint32_t> droppedAt;
        uint32_t sent = 0;
        // The host's player notes the guest's drop whichever wait meets it.
        auto atHost = [&](const std::function<bool(const Received&)>& match) {
            return host.NextWhere([&](const Received& r) {
                if (IsDestroyOf(r, guest) && !droppedAt) droppedAt = sent;
                return match(r);
            });
        };
        std::vector<uint32_t> flood;
        auto atHonest = [&](const std::string& answer) {
            return honest.NextWhere([&](const Received& r) {
                if (r.from == flooder.id()) flood.push_back(SeqOf(r));
                return r.from == host.id() && r.Text() == answer;
            });
        };
        for (; sent < (droppedAt ? *droppedAt + 8 : kMostMessages); ++sent) {
            EXPECT_EQ(flooder.Send(DPID_ALLPLAYERS, Numbered(sent)), DP_OK);
            const std::string ask = "ask " + std::to_string(sent), answer = "answer " + std::to_string(sent);
            if (!atHost([&](const Received& r) { return r.from == flooder.id() && SeqOf(r) == sent; }) ||
                honest.Send(host.id(), ask) != DP_OK ||
                !atHost([&](const Received& r) { return r.from == honest.id() && r.Text() == ask; }) ||
                host.Send(honest.id(), answer) != DP_OK || !atHonest(answer)) {
                ADD_FAILURE() << "the flood or the honest pair's exchange stopped at " << sent;
                return sent;
            }
        }
        EXPECT_TRUE(droppedAt) << "not dropped after " << sent << " messages of " << kMessage << " bytes";
        std::vector<uint32_t> all(sent);
        for (uint32_t i = 0; i < sent; ++i) all[i] = i;
        EXPECT_EQ(flood, all);
        return sent;
    }
    Peer host{Bounded(1)}, flooder{Bounded(2)}, honest{Bounded(3)};
};

// A guest pings but reads nothing. The flood fills the host's queue for it
// past the bound, and the host reads on: the honest pair's exchange goes on
// at every step while that guest is still in the session. Past twice the
// bound the guest is dropped at once, with one line on stderr; everyone else
// has every message in order.
TEST_F(FloodBeside, APeerThatReadsNothingHoldsNobodyAndIsDroppedPastTwiceTheBound) {
    RawGuest mute(TestAddress(4), TestAddress(1), host.options().port, std::nullopt);
    ASSERT_NE(mute.player(), 0u);
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == mute.player(); }));
    testing::internal::CaptureStderr();
    FloodUntilDropped(mute.player());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said, "it is dropped"), 1u) << said;
    EXPECT_EQ(Lines(said, "bytes wait for it"), 1u) << said;
    EXPECT_TRUE(flooder.NextWhere([&](const Received& r) { return IsDestroyOf(r, mute.player()); }));
    EXPECT_EQ(host.Players().size(), 3u);
}

// A guest reads a message every 100 ms, slower than the flood comes. It is
// not waited for: the honest pair's exchange goes on at every step, and the
// slow guest is dropped once it is twice the bound behind, having had the
// messages before in order, each once.
TEST_F(FloodBeside, APeerThatReadsSlowerThanTheFloodIsDroppedAndHoldsNobody) {
    RawGuest slow(TestAddress(5), TestAddress(1), host.options().port, 100ms);
    ASSERT_NE(slow.player(), 0u);
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == slow.player(); }));
    testing::internal::CaptureStderr();
    const uint32_t sent = FloodUntilDropped(slow.player());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said, "it is dropped"), 1u) << said;
    slow.Stop();
    ASSERT_LT(slow.seqs().size(), sent);
    for (uint32_t i = 0; i < slow.seqs().size(); ++i) ASSERT_EQ(slow.seqs()[i], i);
    EXPECT_EQ(host.Players().size(), 3u);
}

// The host's own player sends to all while a guest reads nothing: the
// guest's link is dropped the moment its queue passes twice the bound (the
// line names what waited then), long before half the keep-alive time.
TEST(SessionSendBound, ALinkIsDroppedTheMomentItsQueuePassesTwiceTheBound) {
    Peer host(Bounded(1));
    host.HostWithPlayer("h");
    RawGuest mute(TestAddress(4), TestAddress(1), host.options().port, std::nullopt);
    ASSERT_NE(mute.player(), 0u);
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == mute.player(); }));
    testing::internal::CaptureStderr();
    std::optional<Received> dropped;
    for (uint32_t seq = 0; seq < kMostMessages && !dropped; ++seq) {
        ASSERT_EQ(host.Send(DPID_ALLPLAYERS, Numbered(seq)), DP_OK);
        dropped = host.NextWhere([&](const Received& r) { return IsDestroyOf(r, mute.player()); }, 0ms);
    }
    if (!dropped) dropped = host.NextWhere([&](const Received& r) { return IsDestroyOf(r, mute.player()); });
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(dropped) << said;
    size_t waited = 0;
    const size_t line = said.find(" lets ");
    ASSERT_NE(line, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + line, " lets %zu bytes", &waited), 1) << said;
    EXPECT_GT(waited, 2 * kBound);
    EXPECT_LE(waited, 2 * kBound + 13 + kMessage);
    EXPECT_EQ(Lines(said, "it is dropped"), 1u) << said;
}

// The host's own application takes nothing while a guest sends it far more
// than the bound. That guest's link waits unread once it is over its share,
// so what it sends next reaches nobody until the application has taken what
// waits; another guest's link is read on meanwhile.
TEST(SessionSendBound, OneGuestFillsOnlyItsShareOfTheHostsOwnQueue) {
    Peer host(Bounded(1)), sender(Bounded(2)), other(Bounded(3));
    host.HostWithPlayer("h");
    sender.JoinWithPlayer(TestAddress(1), "s");
    other.JoinWithPlayer(TestAddress(1), "o");
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == other.id(); }));
    constexpr uint32_t kMany = 4 * kBound / kMessage;
    for (uint32_t seq = 0; seq < kMany; ++seq) ASSERT_EQ(sender.Send(host.id(), Numbered(seq)), DP_OK);
    ASSERT_EQ(sender.Send(other.id(), "after"), DP_OK);
    // The other's link is read on, each time it brings something.
    for (const std::string text : {"beside", "and again"}) {
        ASSERT_EQ(other.Send(sender.id(), text), DP_OK);
        EXPECT_TRUE(
            sender.NextWhere([&](const Received& r) { return r.from == other.id() && r.Text() == text; }));
    }
    // Nothing may come from the sender while the host's player has not read: any wait shows it.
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
