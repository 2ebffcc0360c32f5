// A joined client against a host that sends more than its session holds:
// more players or nodes than the session's maximum, names and addresses too
// long, a join answer listing too many. The client keeps nothing past the
// bounds, closes the link to that host and ends the session.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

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
        auto link =
            host.Serve([](uint16_t port) { return JoinAnswer(TestAddress(2), port, kMaxPlayers, 0); });
        Peer guest(GuestOptions(host.port()));
        ASSERT_EQ(guest.Join(TestAddress(1)), DP_OK);
        auto joined = link.get();
        ASSERT_TRUE(joined);
        // The guest's own player first: a joined client that plays.
        auto created = std::async(std::launch::async, [&] { return guest.CreatePlayer("guest"); });
        ASSERT_TRUE(joined->ReadFrame(FrameType::kCreatePlayer));
        joined->SendBytes(WireWriter(FrameType::kPlayerCreated)
                              .U32(kGuestPlayer)
                              .U32(kGuestNode)
                              .Str("guest")
                              .U32(2)
                              .Finish());
        ASSERT_EQ(created.get(), DP_OK);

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

}  // namespace
}  // namespace kordalt::dplay::test
