// What the host reads of one link is bounded by the link's budget: a burst
// of frames and bytes, then so many a second by the budget's clock. Past it
// that link's reading waits, and the others are read on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

// A clock that stands still until the test moves it on.
class HeldClock {
public:
    std::chrono::steady_clock::time_point Now() const {
        return start_ + std::chrono::nanoseconds(moved_.load());
    }
    void Move(std::chrono::nanoseconds by) { moved_ += by.count(); }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<int64_t> moved_{0};
};

struct BudgetCase {
    const char* what;
    size_t message;  // bytes of each message
    ServiceOptions::ReadBudget budget;
    uint32_t burst, perSecond;  // messages read at once, then in each second
};

// A data frame's 13 bytes besides the message: 4 + 1013 = 1017 bytes a frame.
const BudgetCase kCases[] = {
    {"messages of 4 bytes (frames of 17), by the frame", 4, {100, 40, 1e12, 1e12}, 100, 40},
    {"messages of 1004 bytes, by the byte", 1004, {1e6, 1e6, 20 * 1017, 5 * 1017}, 20, 5},
};

std::vector<uint8_t> DataFrameOf(DPID from, DPID to, uint32_t seq, size_t size) {
    std::vector<uint8_t> message(size, 0x5A);
    std::memcpy(message.data(), &seq, 4);
    return WireWriter(FrameType::kData, size + 8).U32(from).U32(to).Raw(message.data(), size).Finish();
}

uint32_t SeqOf(const Received& r) {
    uint32_t seq = ~0u;
    if (r.data.size() >= 4) std::memcpy(&seq, r.data.data(), 4);
    return seq;
}

// A raw guest sends the host's player far more than its budget at once. With
// the budget's clock held, the host reads the burst and no more, while an
// honest guest's message comes; a second later by that clock, the second's
// share comes, and no more; much later the rest, in order.
TEST(SessionReadBudget, ALinkIsReadAtItsBudgetsRateWhileTheOthersAreReadOn) {
    for (const BudgetCase& c : kCases) {
        SCOPED_TRACE(c.what);
        HeldClock clock;
        ServiceOptions o = TestOptions(1);
        o.readBudget = c.budget;
        o.budgetClock = [&clock] { return clock.Now(); };
        Peer host(o), honest(3);
        host.HostWithPlayer("h");
        honest.JoinWithPlayer(TestAddress(1), "o");
        RawClient flooder(TestAddress(2), TestAddress(1), o.port);
        const DPID player = flooder.JoinWithPlayer("f");
        ASSERT_NE(player, 0u);
        ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == player; }));
        clock.Move(std::chrono::hours(1));  // the join's frames are paid back

        const uint32_t count = c.burst + c.perSecond + 10;
        std::vector<uint8_t> flood;
        for (uint32_t seq = 0; seq < count; ++seq) {
            auto f = DataFrameOf(player, host.id(), seq, c.message);
            flood.insert(flood.end(), f.begin(), f.end());
        }
        flooder.SendBytes(flood);
        auto fromFlooder = [&](const Received& r) { return r.from == player; };
        uint32_t seq = 0;
        auto readUpTo = [&](uint32_t end) {
            for (; seq < end; ++seq) {
                auto m = host.NextWhere(fromFlooder);
                ASSERT_TRUE(m) << "message " << seq;
                ASSERT_EQ(SeqOf(*m), seq);
            }
        };
        readUpTo(c.burst);
        ASSERT_EQ(honest.Send(host.id(), "beside"), DP_OK);
        uint32_t past = 0;
        EXPECT_TRUE(host.NextWhere([&](const Received& r) {
            past += r.from == player;
            return r.from == honest.id() && r.Text() == "beside";
        }));
        EXPECT_EQ(past, 0u) << "read past the burst";
        // Nothing more may come while the clock stands: any wait shows it.
        EXPECT_FALSE(host.NextWhere(fromFlooder, 300ms)) << "read past the burst";

        clock.Move(std::chrono::seconds(1));
        readUpTo(c.burst + c.perSecond);
        EXPECT_FALSE(host.NextWhere(fromFlooder, 300ms)) << "read past a second's share";

        clock.Move(std::chrono::hours(1));
        readUpTo(count);
    }
}

// A leaving host waits for the honest guest's acknowledgement, not for that of
// a flooder held by its budget, which has not been full again for longer than
// its burst lasts: the guest takes over at once, where the flooder's
// acknowledgement, behind all it sent, would hold the leave for the keep-alive
// time. (A sender behind only for a while is waited for: see the graceful
// leave's test.)
TEST(SessionReadBudget, ALeavingHostDoesNotWaitForALinkHeldByItsBudget) {
    constexpr auto kKeepAlive = 60s;
    constexpr uint32_t kBurst = 100;
    HeldClock clock;
    ServiceOptions o = TestOptions(1, kKeepAlive);
    o.readBudget = {kBurst, 40, 1e12, 1e12};
    o.budgetClock = [&clock] { return clock.Now(); };
    Peer host(o), honest(3, kKeepAlive);
    host.HostWithPlayer("h");
    honest.JoinWithPlayer(TestAddress(1), "o");
    RawClient flooder(TestAddress(2), TestAddress(1), o.port);
    const DPID player = flooder.JoinWithPlayer("f");
    ASSERT_NE(player, 0u);
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == player; }));
    clock.Move(std::chrono::hours(1));  // the join's frames are paid back

    std::vector<uint8_t> flood;
    for (uint32_t seq = 0; seq < kBurst * 10; ++seq) {
        auto f = DataFrameOf(player, host.id(), seq, 4);
        flood.insert(flood.end(), f.begin(), f.end());
    }
    flooder.SendBytes(flood);
    for (uint32_t seq = 0; seq < kBurst; ++seq)
        ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.from == player; })) << seq;
    // Behind for longer than the burst of 2.5 s lasts, its budget spent each second.
    for (uint32_t second = 0; second < 3; ++second) {
        clock.Move(std::chrono::seconds(1));
        for (uint32_t seq = 0; seq < 40; ++seq)
            ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.from == player; })) << second;
    }

    const DPID hostId = host.id();
    ASSERT_EQ(host.dp()->DestroyPlayer(hostId), DP_OK);
    std::thread leaving([&] { EXPECT_EQ(host.dp()->Close(), DP_OK); });
    EXPECT_TRUE(honest.NextSystem(DPSYS_HOST)) << "the leave waited for the flooder";
    leaving.join();
}

// What a flooder's frames taken at once make the host relay goes to each other
// link in one write, not in a write (and a segment, and a wake-up of the far
// side) a frame.
TEST(SessionReadBudget, FramesTakenAtOnceAreRelayedTogether) {
    constexpr uint32_t kFrames = 500;
    Peer host(1);
    host.HostWithPlayer("h");
    RawClient guest(TestAddress(2), TestAddress(1), host.options().port);
    ASSERT_NE(guest.JoinWithPlayer("g"), 0u);
    RawClient flooder(TestAddress(3), TestAddress(1), host.options().port);
    const DPID player = flooder.JoinWithPlayer("f");
    ASSERT_NE(player, 0u);
    ASSERT_TRUE(guest.ReadFrame(FrameType::kPlayerCreated));

    std::vector<uint8_t> flood;
    for (uint32_t seq = 0; seq < kFrames; ++seq) {
        auto f = DataFrameOf(player, DPID_ALLPLAYERS, seq, 4);
        flood.insert(flood.end(), f.begin(), f.end());
    }
    const uint32_t segmentsBefore = guest.DataSegmentsIn();
    flooder.SendBytes(flood);
    for (uint32_t seq = 0; seq < kFrames; ++seq) {
        auto body = guest.ReadFrame(FrameType::kData);
        ASSERT_TRUE(body) << seq;
        uint32_t got;
        std::memcpy(&got, body->data() + 9, 4);  // after the type, sender and receiver
        ASSERT_EQ(got, seq);
    }
    EXPECT_LT(guest.DataSegmentsIn() - segmentsBefore, kFrames / 10);
}

}  // namespace
}  // namespace kordalt::dplay::test
