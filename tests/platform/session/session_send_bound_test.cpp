// What the host keeps for a peer that reads nothing is bounded: past the
// bound the peer is dropped as a silent one is, and the others go on.
#include <gtest/gtest.h>

#include <memory>

#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

constexpr size_t kBound = 256 * 1024;
constexpr size_t kMessage = 64 * 1024;
// Far past the bound and the sockets' buffers: only a hang ends here.
constexpr uint32_t kMostMessages = 2000;
// Longer than any test here runs: nobody is dropped for silence.
constexpr auto kLongKeepAlive = 120s;

ServiceOptions Bounded(int n) {
    auto o = TestOptions(n, kLongKeepAlive);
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

// One guest floods messages to all while another takes nothing: a raw client
// that never reads its socket, or a peer whose I/O thread is stopped. A third
// guest's application takes nothing during the flood, but its service reads:
// it stays and gets every message in order. Each message is sent once the
// host has taken the one before, so the flood goes at the host's pace.
TEST(SessionSendBound, APeerThatReadsNothingIsDroppedAndTheOthersGoOn) {
    enum class Mute { kRawClient, kStoppedPeer };
    for (Mute mute : {Mute::kRawClient, Mute::kStoppedPeer}) {
        SCOPED_TRACE(mute == Mute::kRawClient ? "raw client" : "stopped peer");
        Peer host(Bounded(1)), flooder(Bounded(2)), busy(Bounded(3));
        host.HostWithPlayer("h");
        flooder.JoinWithPlayer(TestAddress(1), "f");
        busy.JoinWithPlayer(TestAddress(1), "b");
        std::unique_ptr<RawClient> raw;
        std::unique_ptr<Peer> stopped;
        DPID muted = 0;
        if (mute == Mute::kRawClient) {
            raw = std::make_unique<RawClient>(TestAddress(4), TestAddress(1), host.options().port, 4096);
            muted = raw->JoinWithPlayer("m");
        } else {
            stopped = std::make_unique<Peer>(Bounded(4));
            stopped->JoinWithPlayer(TestAddress(1), "m");
            muted = stopped->id();
            stopped->HoldIo();  // its first message stops it
        }
        ASSERT_NE(muted, 0u);
        ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == muted; }));

        testing::internal::CaptureStderr();
        uint32_t sent = 0;
        bool dropped = false;
        while (!dropped && sent < kMostMessages) {
            ASSERT_EQ(flooder.Send(DPID_ALLPLAYERS, Numbered(sent)), DP_OK);
            auto m =
                host.NextWhere([&](const Received& r) { return SeqOf(r) == sent || IsDestroyOf(r, muted); });
            ASSERT_TRUE(m) << "after " << sent;
            dropped = IsDestroyOf(*m, muted);
            if (!dropped) ++sent;
        }
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(dropped) << "not dropped after " << sent << " messages of " << kMessage << " bytes";
        EXPECT_EQ(Lines(said, "it is dropped"), 1u) << said;
        if (stopped) stopped->signal().Release();
        if (raw) {
            EXPECT_TRUE(raw->ClosedByHost(10s));
        }

        for (uint32_t seq = 0; seq < sent; ++seq) {
            auto m = busy.NextWhere([](const Received& r) { return r.from != 0; });
            ASSERT_TRUE(m);
            ASSERT_EQ(SeqOf(*m), seq);
        }
        ASSERT_EQ(host.Send(DPID_ALLPLAYERS, "on"), DP_OK);
        for (Peer* p : {&flooder, &busy}) {
            EXPECT_TRUE(p->NextWhere([&](const Received& r) { return IsDestroyOf(r, muted); }));
            EXPECT_TRUE(
                p->NextWhere([&](const Received& r) { return r.from == host.id() && r.Text() == "on"; }));
        }
        EXPECT_EQ(host.Players().size(), 3u);
    }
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
