// A joined client against a host that sends more than its session holds:
// more players or nodes than the session's maximum, names and addresses too
// long, a join answer listing too many, or a flood of messages the client's
// application does not take. The client keeps nothing past the bounds: it
// closes the link to that host and ends the session, or stops reading it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/session/enumeration.h"
#include "platform/session/roster.h"
#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

constexpr uint32_t kHostNode = 1, kGuestNode = 2;
constexpr DPID kHostPlayer = 100, kGuestPlayer = 101;
const GUID kInstance{9, 9, 9, {9}};

// The join answer of a session of `maxPlayers`: the host's and the guest's
// nodes, the host's player and `extraPlayers` more on the host's node.
std::vector<uint8_t> JoinAnswer(const std::string& ip, uint16_t port, uint32_t maxPlayers,
                                uint32_t extraPlayers) {
    WireWriter w(FrameType::kJoinOk);
    w.Guid(kInstance).Guid(kApp).Str("hand").U32(kSessionFlags).U32(maxPlayers);
    w.U32(kGuestNode).U32(kHostNode).U32(kGuestPlayer + extraPlayers);
    NodeMap nodes{{kHostNode, {kHostNode, "", port}}, {kGuestNode, {kGuestNode, ip, 1}}};
    PlayerMap players{{kHostPlayer, {kHostPlayer, kHostNode, "host"}}};
    for (DPID id = kGuestPlayer + 1; id <= kGuestPlayer + extraPlayers; ++id)
        players[id] = {id, kHostNode, "p"};
    WriteRoster(w, nodes, players, ip);
    return w.Finish();
}

// A hand-driven host at `ip`: answers one lookup, then one join with the answer
// `answer` makes for its port, and hands over the joined link.
class HandHost {
public:
    explicit HandHost(const std::string& ip) : ip_(ip), listener_(ip) {}
    uint16_t port() const { return listener_.port(); }

    std::future<std::unique_ptr<RawClient>> Serve(std::function<std::vector<uint8_t>(uint16_t port)> answer) {
        return std::async(std::launch::async, [this, answer]() -> std::unique_ptr<RawClient> {
            auto query = listener_.Accept(20s);
            if (!query || !query->ReadFrame(FrameType::kEnum)) return nullptr;
            query->SendBytes(EnumReplyFrame({kInstance, kApp, "hand", kSessionFlags, 0, 1, "", port()}));
            query.reset();
            auto guest = listener_.Accept(20s);
            if (!guest || !guest->ReadFrame(FrameType::kJoin)) return nullptr;
            guest->SendBytes(answer(port()));
            return guest;
        });
    }

private:
    std::string ip_;
    RawListener listener_;
};

ServiceOptions GuestOptions(uint16_t port) {
    ServiceOptions o = TestOptions(2);
    o.port = port;
    return o;
}

// The guest joined to `host`'s session of `maxPlayers`, with its own player;
// the host's end of the link, or nothing when that failed.
std::unique_ptr<RawClient> JoinWithPlayer(HandHost& host, Peer& guest, uint32_t maxPlayers) {
    auto link = host.Serve([&](uint16_t port) { return JoinAnswer(TestAddress(2), port, maxPlayers, 0); });
    if (guest.Join(TestAddress(1)) != DP_OK) return nullptr;
    auto joined = link.get();
    if (!joined) return nullptr;
    auto created = std::async(std::launch::async, [&] { return guest.CreatePlayer("guest"); });
    if (!joined->ReadFrame(FrameType::kCreatePlayer)) return nullptr;
    joined->SendBytes(
        WireWriter(FrameType::kPlayerCreated).U32(kGuestPlayer).U32(kGuestNode).Str("guest").U32(2).Finish());
    return created.get() == DP_OK ? std::move(joined) : nullptr;
}

std::vector<uint8_t> PlayerCreated(DPID id, const std::string& name) {
    return WireWriter(FrameType::kPlayerCreated).U32(id).U32(kHostNode).Str(name).U32(2).Finish();
}

std::vector<uint8_t> NodeJoined(uint32_t id, const std::string& address) {
    return WireWriter(FrameType::kNodeJoined).U32(id).Str(address).U16(1).Finish();
}

TEST(SessionClientBounds, AJoinAnswerPastTheBoundsIsRefusedAndItsLinkClosed) {
    struct Case {
        const char* what;
        uint32_t maxPlayers, extraPlayers;
        bool joins;
    } cases[] = {
        {"as many players as the session holds", 4, 3, true},
        {"one player more than the session holds", 4, 4, false},
        {"a session of no maximum, at the hard bound", 0, kMaxSessionMembers - 2, true},
        {"a session of no maximum, past the hard bound", 0, kMaxSessionMembers, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandHost host(TestAddress(1));
        auto link = host.Serve(
            [&](uint16_t port) { return JoinAnswer(TestAddress(2), port, c.maxPlayers, c.extraPlayers); });
        Peer guest(GuestOptions(host.port()));
        EXPECT_EQ(guest.Join(TestAddress(1)), c.joins ? DP_OK : DPERR_CONNECTIONLOST);
        auto joined = link.get();
        ASSERT_TRUE(joined);
        if (c.joins) {
            EXPECT_EQ(guest.Players().size(), c.extraPlayers + 1);
        } else {
            EXPECT_TRUE(joined->ClosedByHost(20s));
        }
    }
}

TEST(SessionClientBounds, AHostThatFloodsPlayersOrNodesLosesTheClient) {
    const std::string longName(kMaxPlayerName + 1, 'x'), longAddress(kMaxAddressText + 1, '1');
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(uint32_t i)> frame;  // the i-th frame of the flood
        uint32_t created;  // players the client announces before the bound
    } cases[] = {
        {"new players", [](uint32_t i) { return PlayerCreated(200 + i, "flood"); }, 2},
        {"players of long names", [&](uint32_t i) { return PlayerCreated(200 + i, longName); }, 0},
        {"new nodes", [](uint32_t i) { return NodeJoined(200 + i, "127.0.0.1"); }, 0},
        {"nodes of long addresses", [&](uint32_t i) { return NodeJoined(200 + i, longAddress); }, 0},
    };
    constexpr uint32_t kMaxPlayers = 4;  // the host's and the guest's players, two more
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandHost host(TestAddress(1));
        Peer guest(GuestOptions(host.port()));
        // A joined client that plays.
        auto joined = JoinWithPlayer(host, guest, kMaxPlayers);
        ASSERT_TRUE(joined);

        for (uint32_t i = 0; i < 1000 && !joined->ClosedByHost(0ms); ++i) joined->SendBytes(c.frame(i));
        EXPECT_TRUE(joined->ClosedByHost(20s));
        uint32_t flooded = 0;
        auto lost = guest.NextWhere([&](const Received& r) {
            flooded += r.from == 0 && r.type == DPSYS_CREATEPLAYERORGROUP && r.player >= 200;
            return r.from == 0 && r.type == DPSYS_SESSIONLOST;
        });
        EXPECT_TRUE(lost);
        EXPECT_EQ(flooded, c.created);
        EXPECT_EQ(guest.Send(kHostPlayer, "after"), DPERR_CONNECTIONLOST);
    }
}

// The most that a loopback link's two sockets hold between sender and reader.
size_t SocketBuffers() {
    auto most = [](const char* path) {
        std::ifstream f(path);
        size_t least = 0, normal = 0, max = 0;
        f >> least >> normal >> max;
        return max;
    };
    return most("/proc/sys/net/ipv4/tcp_rmem") + most("/proc/sys/net/ipv4/tcp_wmem");
}

std::vector<uint8_t> Numbered(uint32_t seq, uint32_t size) {
    std::vector<uint8_t> m(size, static_cast<uint8_t>(seq));
    std::memcpy(m.data(), &seq, 4);
    return WireWriter(FrameType::kData, size + 8)
        .U32(kHostPlayer)
        .U32(kGuestPlayer)
        .Raw(m.data(), size)
        .Finish();
}

// The hand host's flood of `count` numbered messages of `size` bytes, on a
// thread of its own: it tells the bytes sent when the link first took nothing
// for `stall` (all of them when it never did), then pings until destroyed.
class Flood {
public:
    Flood(RawClient& link, uint32_t count, uint32_t size, std::chrono::milliseconds stall)
        : thread_([this, &link, count, size, stall] {
              size_t sent = 0;
              bool told = false;
              for (uint32_t seq = 0; seq < count && !stop_; ++seq) {
                  auto bytes = Numbered(seq, size);
                  for (size_t at = 0; at < bytes.size() && !stop_;) {
                      size_t n = link.SendSome(bytes, at, stall);
                      if (!n && !std::exchange(told, true)) stalled_.set_value(sent);
                      at += n;
                      sent += n;
                  }
              }
              if (!told) stalled_.set_value(sent);
              const auto ping = WireWriter(FrameType::kPing).Finish();
              for (; !stop_; std::this_thread::sleep_for(100ms)) link.SendBytes(ping);
          }) {}
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    size_t Stalled() { return stalled_.get_future().get(); }

private:
    std::promise<size_t> stalled_;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: it uses the others
};

// The host floods a joined client whose application takes nothing, far past
// the client's bound and what the sockets hold, in large messages or small.
// The client stops reading: the flood stalls, for longer than the keep-alive,
// and the host is not taken for silent. Once the application reads,
// everything comes in order and the session goes on.
TEST(SessionClientBounds, AClientWhoseApplicationTakesNothingStopsReadingItsHost) {
    constexpr size_t kBound = 256 * 1024, kChunk = 16 * 1024;
    constexpr auto kKeepAlive = 2s, kStall = 2 * kKeepAlive;
    const size_t buffers = SocketBuffers();
    ASSERT_GT(buffers, 0u);
    const uint32_t sizes[] = {1u << 20, 4096};
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        HandHost host(TestAddress(1));
        ServiceOptions options = TestOptions(2, kKeepAlive);
        options.port = host.port();
        options.maxQueuedBytes = kBound;
        Peer guest(options);
        auto joined = JoinWithPlayer(host, guest, 4);
        ASSERT_TRUE(joined);
        const size_t frame = Numbered(0, size).size();
        const size_t most = kBound + frame + kChunk + buffers;       // what may leave the host unread
        const auto count = static_cast<uint32_t>(most / frame + 2);  // more than the client may let wait

        Flood flood(*joined, count, size, kStall);
        const size_t unread = flood.Stalled();
        std::printf(
            "%u-byte messages: %zu bytes went out before the flood stalled or ended, at most %zu may\n", size,
            unread, most);
        EXPECT_LT(unread, count * frame) << "the client took the whole flood unread";
        EXPECT_LE(unread, most);
        for (uint32_t seq = 0; seq < count; ++seq) {
            auto m =
                guest.NextWhere([](const Received& r) { return r.from != 0 || r.type == DPSYS_SESSIONLOST; });
            ASSERT_TRUE(m) << "message " << seq;
            ASSERT_EQ(m->from, kHostPlayer) << "message " << seq;
            ASSERT_EQ(m->data.size(), size);
            uint32_t got;
            std::memcpy(&got, m->data.data(), 4);
            ASSERT_EQ(got, seq);
        }
        EXPECT_FALSE(guest.NextSystem(DPSYS_SESSIONLOST, 0ms));
        EXPECT_EQ(guest.Send(kHostPlayer, "after"), DP_OK);
    }
}

}  // namespace
}  // namespace kordalt::dplay::test
