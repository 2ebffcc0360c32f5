// The network session service over loopback: several service objects in one
// process, each on its own 127.x.y.n address.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

// A message carrying its sender's number and sequence number, `size` bytes long.
std::vector<uint8_t> Numbered(uint32_t sender, uint32_t seq, size_t size) {
    // The buffer is at least 8 bytes, so a requested size of 4 still gives 8. It is filled with
    // the sequence number's low byte, then the first four bytes are overwritten with the sender
    // and the next four with the sequence, in host byte order. For example, sender 2 with seq 300
    // and size 20 gives 20 bytes: 2, then 300, then twelve bytes of 44.
    std::vector<uint8_t> m(std::max<size_t>(size, 8), static_cast<uint8_t>(seq));
    std::memcpy(m.data(), &sender, 4);
    std::memcpy(m.data() + 4, &seq, 4);
    return m;
}

// Reads back the two numbers that Numbered writes. Data shorter than 8 bytes yields {0, 0}, which
// cannot be told apart from sender 0's message 0.
std::pair<uint32_t, uint32_t> SenderAndSeq(const Received& r) {
    uint32_t sender = 0, seq = 0;
    if (r.data.size() >= 8) {
        std::memcpy(&sender, r.data.data(), 4);
        std::memcpy(&seq, r.data.data() + 4, 4);
    }
    return {sender, seq};
}

// Application data carries its sender's player id. System messages have `from` 0, so they never
// match a player's id here.
bool IsData(const Received& r, DPID from, const std::string& text) {
    return r.from == from && r.Text() == text;
}

// A destroy notice is a system message (from 0) that names the destroyed player in `player`.
bool IsDestroyOf(const Received& r, DPID player) {
    return r.from == 0 && r.type == DPSYS_DESTROYPLAYERORGROUP && r.player == player;
}

// The callback pushes `names` and `descs` together, so index i of each describes the same session.
// `timeOuts` counts the callbacks flagged DPESC_TIMEDOUT.
struct Found {
    std::vector<std::string> names;
    std::vector<DPSESSIONDESC2> descs;
    int timeOuts = 0;
};

// One lookup at a named host; by broadcast (`host` empty), lookups until one
// lists `awaited`.
Found Enumerate(Peer& peer, const std::string& host, uint32_t flags, const std::string& awaited = "") {
    // An empty host gives the broadcast address. The connection is set up again on every call, so
    // one peer can enumerate more than once.
    auto address = TcpAddress(host);
    EXPECT_EQ(peer.dp()->InitializeConnection(address.data(), 0), DP_OK);
    DPSESSIONDESC2 sd{};
    sd.dwSize = sizeof sd;
    sd.guidApplication = kApp;
    Found found;
    // Returning false on the time-out callback ends the EnumSessions call, so each call reports
    // exactly one time-out; the tests check that with timeOuts == 1. Returning true for a listed
    // session keeps the listing going.
    auto collect = [](const DPSESSIONDESC2* d, uint32_t*, uint32_t f, void* ctx) {
        auto& out = *static_cast<Found*>(ctx);
        if (f & DPESC_TIMEDOUT) {
            ++out.timeOuts;
            return false;
        }
        // The session name is copied into a std::string at once, while the callback's descriptor
        // is still current.
        out.names.emplace_back(d->lpszSessionNameA);
        out.descs.push_back(*d);
        return true;
    };
    // `found` is cleared at each attempt, so only the last attempt's list is returned. The lambda
    // answers true at once for a named host; by broadcast it answers true only once `awaited` is
    // among the names.
    LookUntil(host, [&](std::chrono::milliseconds window) {
        found = {};
        EXPECT_EQ(peer.dp()->EnumSessions(&sd, static_cast<uint32_t>(window.count()), collect, &found, flags),
                  DP_OK);
        return host.empty() ? std::count(found.names.begin(), found.names.end(), awaited) > 0 : true;
    });
    return found;
}

TEST(SessionService, CreateAndJoinGiveBothSidesThePlayersAndTheirMessages) {
    Peer host(1), guest(2);
    host.HostWithPlayer("anna");
    guest.JoinWithPlayer(TestAddress(1), "boris");
    // Both sides have a player once the join returns, and the two players' ids are nonzero and
    // distinct.
    EXPECT_NE(host.id(), 0u);
    EXPECT_NE(guest.id(), 0u);
    EXPECT_NE(host.id(), guest.id());

    auto remote = guest.Players(DPENUMPLAYERS_REMOTE);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].id, host.id());
    EXPECT_EQ(remote[0].name, "anna");
    // The guest's full list holds its own player as well as the host's: two in all. The remote
    // list has only the host's player.
    EXPECT_EQ(guest.Players().size(), 2u);
    EXPECT_EQ(guest.HostPlayer(), host.id());
    EXPECT_EQ(host.HostPlayer(), host.id());

    // The host's first queued message is the guest player's creation, which carries that player's
    // name.
    auto created = host.Next();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->type, DPSYS_CREATEPLAYERORGROUP);
    EXPECT_EQ(created->player, guest.id());
    EXPECT_EQ(created->name, "boris");

    ASSERT_EQ(host.Send(guest.id(), "hello"), DP_OK);
    ASSERT_EQ(guest.Send(host.id(), "hi"), DP_OK);
    auto atGuest = guest.Next();  // no create message for the host's player listed at joining
    ASSERT_TRUE(atGuest);
    EXPECT_TRUE(IsData(*atGuest, host.id(), "hello"));
    auto atHost = host.Next();
    ASSERT_TRUE(atHost);
    EXPECT_TRUE(IsData(*atHost, guest.id(), "hi"));

    for (Peer* p : {&host, &guest}) {  // a player may send to itself
        ASSERT_EQ(p->Send(p->id(), "self"), DP_OK);
        auto self = p->Next();
        ASSERT_TRUE(self);
        EXPECT_TRUE(IsData(*self, p->id(), "self"));
    }

    // AddressOf gives the address of the node that owns the player, the asking peer's own address
    // included.
    EXPECT_EQ(host.AddressOf(guest.id()), TestAddress(2));
    EXPECT_EQ(guest.AddressOf(host.id()), TestAddress(1));
    EXPECT_EQ(guest.AddressOf(guest.id()), TestAddress(2));
}

TEST(SessionService, EnumerationListsJoinableSessionsOfTheApplicationOnly) {
    auto options = [](int n) {
        auto o = TestOptions(n);
        // Each options(n) also sets the address 127.x.y.n through TestOptions, so the three hosts
        // and every seeker are told apart by address.
        o.port = 23797;  // broadcasts reach every test on the machine: keep off the default port
        return o;
    };
    Peer open(options(1)), full(options(2)), other(options(3));
    // Broadcasts reach other runs of this test too: names tell the sessions apart.
    const std::string game = "game " + TestAddress(1), beta = "beta " + TestAddress(2);
    ASSERT_EQ(open.Host(game), DP_OK);
    ASSERT_EQ(open.CreatePlayer("a"), DP_OK);
    // A maximum of 1 player: once "b" exists the session is full. A lookup with
    // DPENUMSESSIONS_AVAILABLE must then leave it out, while a lookup with flags 0 still lists it.
    ASSERT_EQ(full.Host(beta, 1), DP_OK);
    ASSERT_EQ(full.CreatePlayer("b"), DP_OK);
    {
        auto address = TcpAddress("");
        ASSERT_EQ(other.dp()->InitializeConnection(address.data(), 0), DP_OK);
        DPSESSIONDESC2 sd{};
        sd.dwSize = sizeof sd;
        // A session of another application GUID: seekers that look for kApp must never list it,
        // whether by host or by broadcast.
        sd.guidApplication = GUID{1, 2, 3, {4}};
        sd.lpszSessionNameA = "foreign";
        ASSERT_EQ(other.dp()->Open(&sd, DPOPEN_CREATE), DP_OK);
    }
    struct Case {
        const char* what;
        int host;  // 0: broadcast
        uint32_t flags;
        std::vector<std::string> expected;
    } cases[] = {
        {"open session by host", 1, DPENUMSESSIONS_AVAILABLE, {game}},
        {"full session, joinable only", 2, DPENUMSESSIONS_AVAILABLE, {}},
        {"full session, all", 2, 0, {beta}},
        {"other application", 3, 0, {}},
    };
    // Seekers start at address number 10, so none collides with the three hosts at 1 to 3.
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer seeker(options(n++));
        Found found = Enumerate(seeker, TestAddress(c.host), c.flags);
        EXPECT_EQ(found.names, c.expected);
        // The host is named here, so a single EnumSessions call is made and it ends on its one
        // time-out.
        EXPECT_EQ(found.timeOuts, 1);
    }
    Peer seeker(options(n++));
    // By broadcast, lookups repeat until "game" at this run's address is listed. Other runs'
    // sessions carry other addresses in their names.
    Found found = Enumerate(seeker, "", DPENUMSESSIONS_AVAILABLE, game);
    EXPECT_EQ(found.timeOuts, 1);
    // Exactly one "game" entry. The full beta session and the foreign application's session are
    // absent under DPENUMSESSIONS_AVAILABLE.
    EXPECT_EQ(std::count(found.names.begin(), found.names.end(), game), 1);
    EXPECT_EQ(std::count(found.names.begin(), found.names.end(), beta), 0);
    EXPECT_EQ(std::count(found.names.begin(), found.names.end(), "foreign"), 0);
    // A session found by broadcast can be joined.
    auto at = std::find(found.names.begin(), found.names.end(), game) - found.names.begin();
    ASSERT_LT(static_cast<size_t>(at), found.descs.size());
    ASSERT_EQ(seeker.OpenJoin(found.descs[at]), DP_OK);
    ASSERT_EQ(seeker.CreatePlayer("c"), DP_OK);
    // The joined seeker's only remote player is the open session's host player.
    EXPECT_EQ(seeker.Players(DPENUMPLAYERS_REMOTE).at(0).id, open.id());
}

TEST(SessionService, AFullSessionRefusesAJoin) {
    Peer host(1), first(2), late(3);
    // A maximum of 2 players: the host's player and the first guest's player fill the session.
    host.HostWithPlayer("h", 2);
    DPSESSIONDESC2 sd{};
    ASSERT_EQ(late.Find(TestAddress(1), sd), DP_OK);  // found while there was room
    first.JoinWithPlayer(TestAddress(1), "f");
    // The descriptor found earlier still shows room, but the host refuses the join when it is
    // asked.
    EXPECT_EQ(late.OpenJoin(sd), DPERR_NONEWPLAYERS);

    // The refusal leaves the session intact: the first guest's creation notice is there, messages
    // still pass, and there are still two players.
    ASSERT_TRUE(host.NextSystem(DPSYS_CREATEPLAYERORGROUP));
    ASSERT_EQ(first.Send(host.id(), "still here"), DP_OK);
    auto r = host.Next();
    ASSERT_TRUE(r);
    EXPECT_TRUE(IsData(*r, first.id(), "still here"));
    EXPECT_EQ(host.Players().size(), 2u);
}

TEST(SessionService, SendingToAllReachesEveryoneButTheSender) {
    Peer peers[] = {Peer(1), Peer(2), Peer(3)};
    peers[0].HostWithPlayer("p0");
    peers[1].JoinWithPlayer(TestAddress(1), "p1");
    peers[2].JoinWithPlayer(TestAddress(1), "p2");
    for (int sender = 0; sender < 3; ++sender) {
        SCOPED_TRACE(sender);
        std::string text = "all from " + std::to_string(sender);
        ASSERT_EQ(peers[sender].Send(DPID_ALLPLAYERS, text), DP_OK);
        for (int i = 0; i < 3; ++i) {
            if (i == sender) continue;
            // Only application data counts here. System messages such as player creations have
            // from 0 and are skipped.
            auto r = peers[i].NextWhere([](const Received& r) { return r.from != 0; });
            ASSERT_TRUE(r);
            EXPECT_TRUE(IsData(*r, peers[sender].id(), text));
        }
        // The sender's next message is a later one from someone else.
        int other = (sender + 1) % 3;
        ASSERT_EQ(peers[other].Send(peers[sender].id(), "marker"), DP_OK);
        // The next data the sender receives is the marker, so its own message to all never came
        // back to it.
        auto r = peers[sender].NextWhere([](const Received& r) { return r.from != 0; });
        ASSERT_TRUE(r);
        EXPECT_TRUE(IsData(*r, peers[other].id(), "marker"));
    }
}

TEST(SessionService, EachSendersMessagesArriveOnceAndInOrderUnderLoad) {
    constexpr uint32_t kCount = 3000;
    Peer peers[] = {Peer(1), Peer(2), Peer(3)};
    peers[0].HostWithPlayer("p0");
    peers[1].JoinWithPlayer(TestAddress(1), "p1");
    peers[2].JoinWithPlayer(TestAddress(1), "p2");
    // The host must have seen both guests' creations and p1 must have seen p2's before anyone
    // sends to all. p2 joined last and lists everyone at joining, so every send to all reaches
    // both others.
    peers[0].NextSystem(DPSYS_CREATEPLAYERORGROUP);
    peers[0].NextSystem(DPSYS_CREATEPLAYERORGROUP);
    peers[1].NextSystem(DPSYS_CREATEPLAYERORGROUP);

    std::vector<std::thread> threads;
    // For each receiver: the sequence numbers it got, keyed by sender number (0 to 2, the peer's
    // index).
    std::map<uint32_t, std::vector<uint32_t>> seen[3];
    for (uint32_t p = 0; p < 3; ++p) {
        threads.emplace_back([&, p] {
            for (uint32_t seq = 0; seq < kCount; ++seq) {
                // Every 500th message is 50000 bytes and the rest are 16 to 715 bytes. For
                // example, seq 1000 is 50000 bytes and seq 1001 is 16 + 301 = 317 bytes.
                size_t size = seq % 500 == 0 ? 50000 : 16 + seq % 700;
                ASSERT_EQ(peers[p].Send(DPID_ALLPLAYERS, Numbered(p, seq, size)), DP_OK);
            }
        });
        threads.emplace_back([&, p] {
            // Each receiver expects 2 × 3000 = 6000 messages, all those of the other two senders.
            for (uint32_t got = 0; got < 2 * kCount; ++got) {
                // Under load a single wait may take up to 20 s before the receiving thread gives
                // up.
                auto r = peers[p].NextWhere([](const Received& r) { return r.from != 0; }, 20s);
                ASSERT_TRUE(r) << "after " << got;
                auto [sender, seq] = SenderAndSeq(*r);
                seen[p][sender].push_back(seq);
            }
        });
    }
    for (auto& t : threads) t.join();
    for (uint32_t p = 0; p < 3; ++p) {
        for (uint32_t s = 0; s < 3; ++s) {
            // A sender never receives its own messages to all. From each other sender it got 0 to
            // 2999, once each and in order.
            if (s == p) {
                EXPECT_TRUE(seen[p][s].empty());
                continue;
            }
            std::vector<uint32_t> expected(kCount);
            for (uint32_t i = 0; i < kCount; ++i) expected[i] = i;
            EXPECT_EQ(seen[p][s], expected) << "receiver " << p << " sender " << s;
        }
    }
}

TEST(SessionService, ConcurrentJoinersSeeEveryPlayerExactlyOnce) {
    constexpr int kGuests = 6;
    Peer host(1);
    host.HostWithPlayer("host");
    std::vector<std::unique_ptr<Peer>> guests;
    for (int i = 0; i < kGuests; ++i) guests.push_back(std::make_unique<Peer>(2 + i));
    // Each peer's list: the players listed right after creating its player.
    std::vector<std::vector<PlayerEntry>> lists(kGuests + 1);
    // The host's list is taken before any guest joins, so it holds only its own player; every
    // guest must then reach it as a creation notice.
    lists[0] = host.Players();
    std::vector<std::thread> threads;
    for (int i = 0; i < kGuests; ++i) {
        threads.emplace_back([&, i] {
            guests[i]->JoinWithPlayer(TestAddress(1), "g" + std::to_string(i));
            // Each guest's list is taken right after its own join. Guests that join later must
            // reach it by creation notices.
            lists[i + 1] = guests[i]->Players();
        });
    }
    for (auto& t : threads) t.join();
    std::set<DPID> all = {host.id()};
    for (auto& g : guests) all.insert(g->id());
    // Seven distinct nonzero ids, one for the host and one for each of the six guests.
    ASSERT_EQ(all.size(), kGuests + 1u);
    ASSERT_EQ(all.count(0), 0u);

    for (int p = 0; p <= kGuests; ++p) {
        SCOPED_TRACE(p);
        Peer& peer = p == 0 ? host : *guests[p - 1];
        std::set<DPID> known;
        // A player listed twice at joining fails here, before any notices are counted.
        for (const auto& e : lists[p]) EXPECT_TRUE(known.insert(e.id).second) << "listed twice: " << e.id;
        // Every missing player must arrive as exactly one creation notice, and none may repeat a
        // listed player. After that, no further message comes within 100 ms.
        while (known.size() < all.size()) {
            auto r = peer.Next(5s);
            ASSERT_TRUE(r) << "missing players: have " << known.size();
            ASSERT_EQ(r->type, DPSYS_CREATEPLAYERORGROUP);
            EXPECT_TRUE(known.insert(r->player).second) << "created twice: " << r->player;
        }
        EXPECT_EQ(known, all);
        EXPECT_FALSE(peer.Next(100ms));  // nothing more
    }
}

TEST(SessionService, PlayersAreDestroyedWhenTheyLeaveOrTheirPeerDies) {
    enum class End { kLeave, kKilled };
    for (End end : {End::kLeave, End::kKilled}) {
        SCOPED_TRACE(end == End::kLeave ? "leave" : "killed");
        Peer host(1), stays(2);
        auto goes = std::make_unique<Peer>(3);
        host.HostWithPlayer("h");
        stays.JoinWithPlayer(TestAddress(1), "s");
        goes->JoinWithPlayer(TestAddress(1), "g");
        // The id is kept before the peer leaves, so that it can be matched against the destroy
        // notices.
        DPID gone = goes->id();
        // The message is sent before Close or Abort. At both the host and the staying guest it
        // must come before the destroy notice of its sender.
        ASSERT_EQ(goes->Send(DPID_ALLPLAYERS, "last words"), DP_OK);
        if (end == End::kLeave) {
            ASSERT_EQ(goes->dp()->Close(), DP_OK);
        } else {
            goes->dp()->Abort();
        }
        for (Peer* p : {&host, &stays}) {
            auto last = p->NextWhere([](const Received& r) { return r.from != 0; });
            ASSERT_TRUE(last);
            EXPECT_TRUE(IsData(*last, gone, "last words"));
            auto destroyed = p->Next();
            ASSERT_TRUE(destroyed);
            EXPECT_TRUE(IsDestroyOf(*destroyed, gone));
            // The destroy notice carries the destroyed player's name, and two players remain.
            EXPECT_EQ(destroyed->name, "g");
            EXPECT_EQ(p->Players().size(), 2u);
        }
    }
}

// Two guests' links are reset while the host's I/O thread stands still: when it
// runs again, dropping one sends news to every node, the other's link among
// them, which fails in the middle of that. Both go; the host and the rest go on.
TEST(SessionService, LinksThatDieTogetherAreDroppedAndTheOthersGoOn) {
    Peer host(1), stays(2);
    host.HostWithPlayer("h");
    stays.JoinWithPlayer(TestAddress(1), "s");
    std::vector<std::unique_ptr<RawClient>> dying;
    std::vector<DPID> gone;
    for (int n : {3, 4, 5}) {
        dying.push_back(std::make_unique<RawClient>(TestAddress(n), TestAddress(1), host.options().port));
        gone.push_back(dying.back()->JoinWithPlayer("d" + std::to_string(n)));
        ASSERT_NE(gone.back(), 0u);
    }
    ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == gone.back(); }));
    // The host's I/O thread is held. The next message it handles makes it stop, and `stop` from
    // the staying guest triggers that.
    host.HoldIo();
    ASSERT_EQ(stays.Send(host.id(), "stop"), DP_OK);
    ASSERT_TRUE(host.signal().WaitUntilStopped(kMessageWait));
    // All three raw links are reset while the host cannot react, so their failures meet it
    // together when it runs again.
    for (auto& link : dying) link->Reset();
    host.signal().Release();

    // The host and the staying guest each get one destroy notice for each of the three dead
    // players, in any order.
    for (Peer* p : {&host, &stays}) {
        std::set<DPID> destroyed;
        while (destroyed.size() < gone.size()) {
            auto m = p->NextSystem(DPSYS_DESTROYPLAYERORGROUP);
            ASSERT_TRUE(m) << (p == &host ? "host" : "guest") << " saw " << destroyed.size();
            destroyed.insert(m->player);
        }
        EXPECT_EQ(destroyed, std::set<DPID>(gone.begin(), gone.end()));
    }
    // Afterwards only the host's and the staying guest's players remain, and messages still pass
    // in both directions.
    EXPECT_EQ(host.Players().size(), 2u);
    ASSERT_EQ(stays.Send(host.id(), "to the host"), DP_OK);
    ASSERT_EQ(host.Send(DPID_ALLPLAYERS, "to all"), DP_OK);
    EXPECT_TRUE(host.NextWhere([&](const Received& r) { return IsData(r, stays.id(), "to the host"); }));
    EXPECT_TRUE(stays.NextWhere([&](const Received& r) { return IsData(r, host.id(), "to all"); }));
}

// The host leaves; its guest sends a message and the acknowledgement together,
// and resets its link while the host's I/O thread stands still on the message.
// Running again, the host takes the acknowledgement and says goodbye on every
// link, the dead one among them.
TEST(SessionService, AHostLeavingWhileAGuestsLinkDiesEndsItsLeave) {
    Peer host(1);
    host.HostWithPlayer("h");
    RawClient guest(TestAddress(2), TestAddress(1), host.options().port);
    DPID player = guest.JoinWithPlayer("g");
    ASSERT_NE(player, 0u);
    ASSERT_TRUE(host.NextSystem(DPSYS_CREATEPLAYERORGROUP));
    // The I/O thread is held before Close starts, so it stops on the guest's data message below,
    // before the acknowledgement behind it.
    host.HoldIo();
    // The result starts as DPERR_TIMEOUT, so Close's own result must replace it for the final
    // check to pass.
    HRESULT closed = DPERR_TIMEOUT;
    std::thread leaving([&] { closed = host.dp()->Close(); });
    // The guest waits for the host's leaving notice before it answers.
    ASSERT_TRUE(guest.ReadFrame(FrameType::kHostLeaving));
    // A data frame to all and the leave acknowledgement are sent in one write, so both arrive
    // together on the link.
    auto frames = WireWriter(FrameType::kData).U32(player).U32(DPID_ALLPLAYERS).Str("stop").Finish();
    auto ack = WireWriter(FrameType::kLeaveAck).Finish();
    frames.insert(frames.end(), ack.begin(), ack.end());
    guest.SendBytes(frames);
    ASSERT_TRUE(host.signal().WaitUntilStopped(kMessageWait));
    // The link is reset while the host stands still. When the host runs again it reads the
    // acknowledgement and then sends goodbye on this dead link.
    guest.Reset();
    host.signal().Release();
    leaving.join();
    // Close must end with DP_OK even though one of its goodbyes met a dead link.
    EXPECT_EQ(closed, DP_OK);
}

TEST(SessionService, ASilentPeerIsDroppedAfterTheKeepAliveTimeButAnIdleOneIsNot) {
    constexpr auto kKeepAlive = kShortKeepAlive;
    Peer host(1, kKeepAlive), idle(2, kKeepAlive);
    host.HostWithPlayer("h");
    idle.JoinWithPlayer(TestAddress(1), "idle");
    RawClient silent(TestAddress(3), TestAddress(1), host.options().port);
    auto start = std::chrono::steady_clock::now();  // before the host last hears from it
    DPID mute = silent.JoinWithPlayer("mute");
    ASSERT_NE(mute, 0u);

    auto destroyed = host.NextWhere([&](const Received& r) { return IsDestroyOf(r, mute); }, 30s);
    ASSERT_TRUE(destroyed);
    // The drop may not come before a full keep-alive time after the silent node was last heard.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kKeepAlive);
    // The host also closes the silent client's socket within 10 s.
    EXPECT_TRUE(silent.ClosedByHost(10s));

    // The idle peer's application made no call for several keep-alive periods; its I/O thread kept it in.
    std::this_thread::sleep_for(kKeepAlive * 3);
    EXPECT_FALSE(host.NextWhere([&](const Received& r) { return IsDestroyOf(r, idle.id()); }, 100ms));
    ASSERT_EQ(host.Send(idle.id(), "still there"), DP_OK);
    EXPECT_TRUE(idle.NextWhere([&](const Received& r) { return IsData(r, host.id(), "still there"); }));
}

// The guest joins a FrozenHost and must end up hosting alone once its host's player is destroyed.
TEST(SessionService, AGuestWhoseHostFallsSilentTakesOverAfterTheKeepAliveTime) {
    constexpr auto kKeepAlive = kShortKeepAlive;
    FrozenHost host(TestAddress(1), kDefaultPort, kApp);
    Peer guest(2, kKeepAlive);
    auto start = std::chrono::steady_clock::now();  // before the guest last hears from its host
    guest.JoinWithPlayer(TestAddress(1), "guest");
    // The only remote player is FrozenHost::kPlayer, and that is the player whose destroy notice
    // is awaited.
    ASSERT_EQ(guest.Players(DPENUMPLAYERS_REMOTE).at(0).id, FrozenHost::kPlayer);
    EXPECT_TRUE(guest.NextWhere([](const Received& r) { return IsDestroyOf(r, FrozenHost::kPlayer); }, 30s));
    // The takeover may not come before a full keep-alive time after joining.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kKeepAlive);
    EXPECT_TRUE(guest.NextSystem(DPSYS_HOST));
    EXPECT_EQ(guest.Players().size(), 1u);
}

TEST(SessionService, AGracefulHostLeaveKeepsTheSessionAndLosesNothing) {
    constexpr uint32_t kCount = 1500, kHostCount = 200;
    // Close waits at most the keep-alive time for the others' goodbyes.
    constexpr auto kKeepAlive = 120s;
    Peer host(1, kKeepAlive), older(2, kKeepAlive), latest(3, kKeepAlive);
    host.HostWithPlayer("h");
    older.JoinWithPlayer(TestAddress(1), "o");
    latest.JoinWithPlayer(TestAddress(1), "l");
    DPID hostId = host.id();
    // The older guest must know the latest guest before the flood, so that the older guest's
    // messages to all reach it.
    older.NextSystem(DPSYS_CREATEPLAYERORGROUP);

    // The guests number their messages 1 and 2. The host numbers its messages 0, which is how
    // receivers tell them apart.
    Peer* senders[] = {&older, &latest};
    std::vector<std::thread> threads;
    for (uint32_t s = 0; s < 2; ++s) {
        threads.emplace_back([&, s] {
            for (uint32_t seq = 0; seq < kCount; ++seq)
                ASSERT_EQ(senders[s]->Send(DPID_ALLPLAYERS, Numbered(s + 1, seq, 32 + seq % 300)), DP_OK);
        });
    }
    for (uint32_t seq = 0; seq < kHostCount; ++seq)
        ASSERT_EQ(host.Send(DPID_ALLPLAYERS, Numbered(0, seq, 64)), DP_OK);
    // As the session component leaves: its own player first, then the session.
    ASSERT_EQ(host.dp()->DestroyPlayer(hostId), DP_OK);
    auto closing = std::chrono::steady_clock::now();
    ASSERT_EQ(host.dp()->Close(), DP_OK);
    // Close must return well inside the keep-alive time, because both guests' goodbyes come.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, kKeepAlive / 2) << "Close waited out its time";
    for (auto& t : threads) t.join();

    for (uint32_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        Peer& peer = *senders[r];
        std::vector<uint32_t> fromHost, fromOther;
        bool hostGone = false, becameHost = false;
        // Reading goes on until all 1500 messages of the other guest and the host's destroy notice
        // have come. Host messages may arrive in between, but none after that notice.
        while (fromOther.size() < kCount || !hostGone) {
            auto m = peer.Next(10s);
            ASSERT_TRUE(m) << fromHost.size() << " " << fromOther.size() << " " << hostGone;
            if (m->from == 0) {
                if (IsDestroyOf(*m, hostId)) hostGone = true;
                if (m->type == DPSYS_HOST) becameHost = true;
                continue;
            }
            auto [sender, seq] = SenderAndSeq(*m);
            if (sender == 0) {
                EXPECT_FALSE(hostGone) << "a message of the host after its destroy notice";
                fromHost.push_back(seq);
            } else {
                fromOther.push_back(seq);
            }
        }
        // All 200 host messages sent before DestroyPlayer arrive, each once and in order.
        EXPECT_EQ(fromHost.size(), kHostCount);
        for (uint32_t i = 0; i < fromHost.size(); ++i) ASSERT_EQ(fromHost[i], i);
        for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(fromOther[i], i);
        // The latest guest's host notice may come after everything else, so up to 2 s more are
        // allowed for it. The older guest must never get one.
        if (&peer == &latest && !becameHost) becameHost = peer.NextSystem(DPSYS_HOST, 2s).has_value();
        EXPECT_EQ(becameHost, &peer == &latest);
    }

    // The new host takes newcomers.
    Peer newcomer(4);
    // The newcomer joins at address 3, the latest guest's node, and sees both remaining players as
    // remote.
    newcomer.JoinWithPlayer(TestAddress(3), "n");
    auto created = older.NextSystem(DPSYS_CREATEPLAYERORGROUP);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->player, newcomer.id());
    EXPECT_EQ(newcomer.Players(DPENUMPLAYERS_REMOTE).size(), 2u);
}

TEST(SessionService, AfterAHostCrashTheOthersMigrate) {
    Peer host(1, kShortKeepAlive), older(2, kShortKeepAlive), latest(3, kShortKeepAlive);
    host.HostWithPlayer("h");
    older.JoinWithPlayer(TestAddress(1), "o");
    latest.JoinWithPlayer(TestAddress(1), "l");
    older.NextSystem(DPSYS_CREATEPLAYERORGROUP);
    host.dp()->Abort();

    for (Peer* p : {&older, &latest}) {
        bool hostDestroyed = false, becameHost = false;
        // The older guest waits only for the host's destroy notice. The latest guest waits also
        // for its own host notice, because it joined last and is the heir.
        while (!hostDestroyed || (p == &latest && !becameHost)) {
            auto m = p->Next();
            ASSERT_TRUE(m);
            hostDestroyed |= IsDestroyOf(*m, host.id());
            becameHost |= m->from == 0 && m->type == DPSYS_HOST;
        }
        EXPECT_EQ(becameHost, p == &latest);
        // Each survivor ends with two players, its own and the other's.
        EXPECT_EQ(p->Players().size(), 2u);
    }
    ASSERT_EQ(older.Send(latest.id(), "to the new host"), DP_OK);
    ASSERT_EQ(latest.Send(older.id(), "to the older"), DP_OK);
    EXPECT_TRUE(
        latest.NextWhere([&](const Received& r) { return IsData(r, older.id(), "to the new host"); }));
    EXPECT_TRUE(older.NextWhere([&](const Received& r) { return IsData(r, latest.id(), "to the older"); }));
    // The roster names the new host, to those who stayed and to a newcomer.
    EXPECT_EQ(older.HostPlayer(), latest.id());
    Peer newcomer(4, kShortKeepAlive);
    newcomer.JoinWithPlayer(TestAddress(3), "n");
    // A newcomer joining at the new host's address is told that host's player in its roster.
    EXPECT_EQ(newcomer.HostPlayer(), latest.id());
}

// A peer whose I/O thread stood still past the keep-alive time (a stopped
// process) has been dropped by the others, who go on without it. Running
// again, it tells its player first that the session is lost, before the
// message it had queued when it stopped, and never takes the host's role: not
// the guest that was next in line, nor the host itself.
TEST(SessionService, APeerStoppedPastTheKeepAliveLearnsFirstThatItsSessionIsLost) {
    constexpr auto kKeepAlive = kShortKeepAlive;
    struct Case {
        const char* name;
        int stopped;  // 0: the host; 2: the latest guest, the host's heir
    } cases[] = {{"host", 0}, {"heir", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer a(1, kKeepAlive), b(2, kKeepAlive), d(3, kKeepAlive);
        Peer* peers[] = {&a, &b, &d};
        a.HostWithPlayer("p0");
        b.JoinWithPlayer(TestAddress(1), "p1");
        d.JoinWithPlayer(TestAddress(1), "p2");
        Peer& stopped = *peers[c.stopped];
        Peer& sender = *peers[c.stopped == 0 ? 1 : 0];
        // Peer d joined last and lists everyone at joining. Any other stopped peer must first see
        // d's creation, so that every node is known before the stop.
        if (&stopped != &d) {
            ASSERT_TRUE(stopped.NextWhere([&](const Received& r) { return r.player == d.id(); }));
        }
        stopped.HoldIo();
        // The sender's message makes the held I/O thread stop on it. That message stays queued at
        // the stopped peer.
        ASSERT_EQ(sender.Send(stopped.id(), "stop"), DP_OK);
        ASSERT_TRUE(stopped.signal().WaitUntilStopped(kMessageWait));
        std::vector<Peer*> others;
        for (Peer* p : peers)
            if (p != &stopped) others.push_back(p);
        for (Peer* p : others)
            ASSERT_TRUE(p->NextWhere([&](const Received& r) { return IsDestroyOf(r, stopped.id()); }, 10s));
        stopped.signal().Release();

        // Released, the stopped peer's first message is the session loss, and its queue is then
        // empty, so the "stop" message is dropped.
        auto first = stopped.Next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->from, 0u);
        EXPECT_EQ(first->type, static_cast<uint32_t>(DPSYS_SESSIONLOST));
        EXPECT_TRUE(stopped.Empty());
        // No host notice comes in three keep-alive times, and sending fails with
        // DPERR_CONNECTIONLOST.
        EXPECT_FALSE(stopped.NextSystem(DPSYS_HOST, kKeepAlive * 3));
        EXPECT_EQ(stopped.Send(sender.id(), "back"), DPERR_CONNECTIONLOST);

        // The other two still exchange messages in both directions.
        ASSERT_EQ(others[0]->Send(others[1]->id(), "on"), DP_OK);
        ASSERT_EQ(others[1]->Send(others[0]->id(), "and on"), DP_OK);
        EXPECT_TRUE(
            others[1]->NextWhere([&](const Received& r) { return IsData(r, others[0]->id(), "on"); }));
        EXPECT_TRUE(
            others[0]->NextWhere([&](const Received& r) { return IsData(r, others[1]->id(), "and on"); }));
    }
}

// After a stop, either thread may run first: the application's, receiving or
// sending, or the I/O thread's, reading or ticking. Whichever does, the peer's
// first message is the loss of its session, the message it had queued before
// the stop is dropped, and the host hears nothing more from it. The peer's
// clock is moved on past the keep-alive time to stand for the stop.
TEST(SessionService, AStoppedPeerReportsTheLossFirstWhicheverThreadRunsFirst) {
    enum class First { kReceive, kSend, kRead, kTick };
    struct Case {
        const char* name;
        First first;
    } cases[] = {
        {"receive", First::kReceive}, {"send", First::kSend}, {"read", First::kRead}, {"tick", First::kTick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Milliseconds added to the stopped peer's stillClock only. The host keeps the real clock.
        std::atomic<std::chrono::milliseconds::rep> ahead{0};
        ServiceOptions o = TestOptions(2, kShortKeepAlive);
        o.stillClock = [&ahead] {
            return std::chrono::steady_clock::now() + std::chrono::milliseconds(ahead);
        };
        Peer host(1, kShortKeepAlive), stopped(o);
        host.HostWithPlayer("h");
        stopped.JoinWithPlayer(TestAddress(1), "s");
        ASSERT_TRUE(host.NextWhere([&](const Received& r) { return r.player == stopped.id(); }));
        while (!stopped.Empty()) ASSERT_TRUE(stopped.Next());
        ASSERT_EQ(host.Send(stopped.id(), "before"), DP_OK);
        while (stopped.Empty()) ASSERT_TRUE(stopped.signal().Wait(kMessageWait));
        stopped.signal().Wait(0ms);  // forgets the Set of "before"

        // The stopped peer's clock jumps a whole keep-alive time ahead, standing for a process
        // stopped that long.
        ahead = kShortKeepAlive.count();
        switch (c.first) {
            // Nothing runs first here except the Next call below.
            case First::kReceive:
                break;
            case First::kSend:
                // Sending first must fail, and it must already report the lost connection.
                EXPECT_EQ(stopped.Send(host.id(), "after"), DPERR_CONNECTIONLOST);
                break;
            case First::kRead:
                // A frame arrives from the host, so the I/O thread's read runs first and queues
                // the loss, which the signal shows.
                ASSERT_EQ(host.Send(stopped.id(), "later"), DP_OK);
                ASSERT_TRUE(stopped.signal().Wait(kMessageWait));  // the I/O thread queued the loss
                break;
            case First::kTick:
                // Nothing arrives, so the I/O thread's own tick is what signals.
                ASSERT_TRUE(stopped.signal().Wait(kMessageWait));
                break;
        }
        auto first = stopped.Next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->from, 0u);
        EXPECT_EQ(first->type, static_cast<uint32_t>(DPSYS_SESSIONLOST));
        EXPECT_TRUE(stopped.Empty());
        EXPECT_EQ(stopped.Send(host.id(), "after"), DPERR_CONNECTIONLOST);
        // The host waits for either data from the stopped peer or its destroy notice. The first of
        // these must be the destroy notice, so nothing the peer had pending reached the host
        // first.
        auto heard = host.NextWhere(
            [&](const Received& r) { return r.from == stopped.id() || IsDestroyOf(r, stopped.id()); }, 10s);
        ASSERT_TRUE(heard);
        EXPECT_TRUE(IsDestroyOf(*heard, stopped.id()));
    }
}

// The host crashes and its heir dies too, having accepted only one of the two
// others back: the one it never told that the host's player is gone hears of
// it on rejoining the next host, and the two go on.
TEST(SessionService, APeerThatMissedNewsWhileTwoHostsDiedHearsItOnRejoining) {
    // A one-second keep-alive for all three peers.
    Peer host(1, 1s), older(2, 1s), middle(3, 1s);
    host.HostWithPlayer("h");
    older.JoinWithPlayer(TestAddress(1), "o");
    middle.JoinWithPlayer(TestAddress(1), "m");
    // The raw heir listens on its own port at address 4, and joins naming that port. The others
    // rejoin there after the host's crash.
    auto heirPort = std::make_unique<RawListener>(TestAddress(4));
    RawClient heir(TestAddress(4), TestAddress(1), host.options().port);
    DPID heirPlayer = heir.JoinWithPlayer("d", heirPort->port());
    ASSERT_NE(heirPlayer, 0u);
    // Both guests must know the raw heir's player, and so its node, before the host is aborted.
    for (Peer* p : {&older, &middle})
        ASSERT_TRUE(p->NextWhere([&](const Received& r) {
            return r.type == DPSYS_CREATEPLAYERORGROUP && r.player == heirPlayer;
        }));
    host.dp()->Abort();

    std::map<std::string, std::unique_ptr<RawClient>> rejoins;  // by the rejoining node's address
    // Two rejoin links are taken, one from each guest, each within 3 s.
    while (rejoins.size() < 2) {
        auto link = heirPort->Accept(3s);
        ASSERT_TRUE(link);
        auto body = link->ReadFrame(FrameType::kRejoin);
        ASSERT_TRUE(body);
        WireReader r(body->data(), body->size());
        // The first byte is read past. The next U32 is the rejoining node's id, which is looked up
        // in the roster the heir got at joining to find its address.
        r.U8();
        rejoins[heir.nodes().at(r.U32()).address] = std::move(link);
    }
    // The roster sent back leaves out the crashed host's node and player.
    NodeMap nodes = heir.nodes();
    PlayerMap players = heir.players();
    nodes.erase(players.at(host.id()).node);
    players.erase(host.id());
    WireWriter accepted(FrameType::kRejoinOk);
    WriteRoster(accepted, nodes, players, TestAddress(4));
    // Only the middle guest is answered: first with the host player's destroy, then with the
    // acceptance. The older guest gets nothing.
    RawClient& middleLink = *rejoins.at(TestAddress(3));
    middleLink.SendBytes(WireWriter(FrameType::kPlayerDestroyed).U32(host.id()).Finish());
    middleLink.SendBytes(accepted.Finish());
    ASSERT_TRUE(middle.NextWhere([&](const Received& r) { return IsDestroyOf(r, host.id()); }));
    // Closing the links and the listener kills the heir, so the older guest must turn to the next
    // in line.
    rejoins.clear();
    heirPort.reset();

    // The middle guest takes the host's role. The older guest learns of the host player's destroy
    // only on rejoining it.
    EXPECT_TRUE(middle.NextSystem(DPSYS_HOST));
    EXPECT_TRUE(older.NextWhere([&](const Received& r) { return IsDestroyOf(r, host.id()); }));
    for (Peer* p : {&older, &middle}) {
        std::set<DPID> ids;
        for (const PlayerEntry& e : p->Players()) ids.insert(e.id);
        // Both end with the same two players.
        EXPECT_EQ(ids, (std::set<DPID>{older.id(), middle.id()}));
    }
    ASSERT_EQ(older.Send(middle.id(), "still here"), DP_OK);
    EXPECT_TRUE(middle.NextWhere([&](const Received& r) { return IsData(r, older.id(), "still here"); }));
}

// Where the successor's port refuses, that node is gone too: the next one
// takes its place at once.
TEST(SessionService, AfterAHostCrashASuccessorWhereNothingListensIsPassedOver) {
    constexpr auto kKeepAlive = 120s;
    Peer host(1, kKeepAlive), older(2, kKeepAlive);
    host.HostWithPlayer("h");
    older.JoinWithPlayer(TestAddress(1), "o");
    // The raw client joins last, so it is next in line. No rejoin of its port is ever answered.
    RawClient latest(TestAddress(3), TestAddress(1), host.options().port);
    DPID unreachable = latest.JoinWithPlayer("l");
    ASSERT_NE(unreachable, 0u);
    ASSERT_TRUE(older.NextWhere(
        [&](const Received& r) { return r.type == DPSYS_CREATEPLAYERORGROUP && r.player == unreachable; }));
    host.dp()->Abort();
    // Well before the keep-alive time: the unreachable node is not waited for.
    EXPECT_TRUE(older.NextSystem(DPSYS_HOST, kKeepAlive / 2));
    // The older guest ends up hosting alone, with only its own player.
    ASSERT_EQ(older.Players().size(), 1u);
    EXPECT_EQ(older.Players()[0].id, older.id());
}

// The host crashes; its heir takes the older guest's rejoin link and stays
// silent, so the older guest waits on it for its successor. Closing then
// returns at once, not when that wait (as long as the keep-alive time) ends.
TEST(SessionService, ClosingWhileTheHostChangesReturnsAtOnce) {
    constexpr auto kKeepAlive = 20s;
    auto options = [&](int n) {
        auto o = TestOptions(n, kKeepAlive);
        // A connect may also wait the whole keep-alive time, so neither wait can hide a Close that
        // blocks on it.
        o.connectTimeout = kKeepAlive;
        return o;
    };
    Peer host(options(1)), older(options(2));
    host.HostWithPlayer("h");
    older.JoinWithPlayer(TestAddress(1), "o");
    RawListener heirPort(TestAddress(3));
    RawClient heir(TestAddress(3), TestAddress(1), host.options().port);
    DPID heirPlayer = heir.JoinWithPlayer("l", heirPort.port());
    ASSERT_NE(heirPlayer, 0u);
    ASSERT_TRUE(older.NextWhere(
        [&](const Received& r) { return r.type == DPSYS_CREATEPLAYERORGROUP && r.player == heirPlayer; }));
    host.dp()->Abort();
    // The rejoin frame is read and never answered, so the older guest keeps waiting on that link.
    auto rejoin = heirPort.Accept(10s);
    ASSERT_TRUE(rejoin);
    ASSERT_TRUE(rejoin->ReadFrame(FrameType::kRejoin));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(older.dp()->Close(), DP_OK);
    // Close must not wait for the 20 s the rejoin wait could last.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kKeepAlive);
}

TEST(SessionService, AfterAHostCrashASuccessorThatNobodyRejoinsLosesTheSession) {
    Peer host(1, kShortKeepAlive);
    host.HostWithPlayer("h");
    RawClient older(TestAddress(2), TestAddress(1), host.options().port);  // never rejoins
    ASSERT_NE(older.JoinWithPlayer("o"), 0u);
    Peer latest(3, kShortKeepAlive);
    latest.JoinWithPlayer(TestAddress(1), "l");
    host.dp()->Abort();
    // The latest guest takes over, then loses the session within five keep-alive times, because
    // the older guest never rejoins.
    EXPECT_TRUE(latest.NextSystem(DPSYS_HOST));
    EXPECT_TRUE(latest.NextSystem(DPSYS_SESSIONLOST, kShortKeepAlive * 5));
}

TEST(SessionService, OnlyTheHostDestroysAnotherNodesPlayerAndItsOwnerGetsSessionLost) {
    struct Case {
        const char* what;
        int by, target;  // 0 the host, 1 and 2 guests (2 joined last)
        HRESULT result;
    } cases[] = {{"a guest, by the host", 0, 2, DP_OK},
                 {"a guest, by another guest", 1, 2, DPERR_ACCESSDENIED},
                 {"the host, by a guest", 1, 0, DPERR_ACCESSDENIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peers[] = {Peer(1), Peer(2), Peer(3)};
        peers[0].HostWithPlayer("p0");
        peers[1].JoinWithPlayer(TestAddress(1), "p1");
        peers[2].JoinWithPlayer(TestAddress(1), "p2");
        ASSERT_TRUE(peers[1].NextSystem(DPSYS_CREATEPLAYERORGROUP));  // guest 1 knows guest 2
        DPID target = peers[c.target].id();
        // DestroyPlayer's result depends only on who asks: the host may destroy a guest's player,
        // while a guest gets DPERR_ACCESSDENIED.
        ASSERT_EQ(peers[c.by].dp()->DestroyPlayer(target), c.result);
        // A refused destroy changes nothing: the target's message to all reaches both others, and
        // each still lists three players.
        if (c.result != DP_OK) {
            // Nobody is gone: a message from the target still reaches everyone.
            ASSERT_EQ(peers[c.target].Send(DPID_ALLPLAYERS, "still here"), DP_OK);
            for (int i = 0; i < 3; ++i) {
                if (i == c.target) continue;
                EXPECT_TRUE(
                    peers[i].NextWhere([&](const Received& r) { return IsData(r, target, "still here"); }));
                EXPECT_EQ(peers[i].Players().size(), 3u);
            }
            continue;
        }
        // The owner of the destroyed player gets the session loss. The other two get the destroy
        // notice and go on with two players.
        EXPECT_TRUE(peers[c.target].NextSystem(DPSYS_SESSIONLOST));
        std::vector<Peer*> rest;
        for (int i = 0; i < 3; ++i)
            if (i != c.target) rest.push_back(&peers[i]);
        for (Peer* p : rest) {
            EXPECT_TRUE(p->NextWhere([&](const Received& r) { return IsDestroyOf(r, target); }));
            EXPECT_EQ(p->Players().size(), 2u);
        }
        ASSERT_EQ(rest[0]->Send(rest[1]->id(), "on"), DP_OK);
        EXPECT_TRUE(rest[1]->NextWhere([&](const Received& r) { return IsData(r, rest[0]->id(), "on"); }));
    }
}

// A bare client that read the ids from its join reply asks the host to destroy
// players of other nodes, the host's own first: the host ignores it.
TEST(SessionService, ABareClientCannotDestroyOtherNodesPlayers) {
    Peer host(1), guest(2);
    host.HostWithPlayer("h");
    guest.JoinWithPlayer(TestAddress(1), "g");
    RawClient bad(TestAddress(3), TestAddress(1), host.options().port);
    DPID own = bad.JoinWithPlayer("bad");
    ASSERT_NE(own, 0u);
    // Destroy requests for the host's player and then the guest's player. The host must neither
    // carry them out nor pass them on.
    for (DPID victim : {host.id(), guest.id()})
        bad.SendBytes(WireWriter(FrameType::kDestroyPlayer).U32(victim).Finish());
    // Its own player it may destroy; that notice comes after the refused requests.
    bad.SendBytes(WireWriter(FrameType::kDestroyPlayer).U32(own).Finish());
    for (Peer* p : {&host, &guest}) {
        // The first destroy notice anyone sees is the bare client's own player's, so both refused
        // requests left no notice.
        auto destroy = p->NextSystem(DPSYS_DESTROYPLAYERORGROUP);
        ASSERT_TRUE(destroy);
        EXPECT_EQ(destroy->player, own);
        // Only the host's and the guest's players remain, and the guest's message still reaches
        // the host.
        EXPECT_EQ(p->Players().size(), 2u);
    }
    ASSERT_EQ(guest.Send(host.id(), "alive"), DP_OK);
    EXPECT_TRUE(host.NextWhere([&](const Received& r) { return IsData(r, guest.id(), "alive"); }));
}

TEST(SessionService, AnOversizedOrMalformedFrameClosesOnlyItsLink) {
    struct Case {
        const char* what;
        bool joined;
        std::vector<uint8_t> bytes;
    };
    // A frame is a 4-byte length in host byte order followed by the body.
    auto frame = [](const std::vector<uint8_t>& body) {
        std::vector<uint8_t> f(4 + body.size());
        const uint32_t n = static_cast<uint32_t>(body.size());
        std::memcpy(f.data(), &n, 4);
        std::copy(body.begin(), body.end(), f.begin() + 4);
        return f;
    };
    // Only a length prefix of 64 KiB + 1, one byte over the maxFrameSize set below, with no body
    // behind it.
    std::vector<uint8_t> oversized(4);
    uint32_t tooBig = 64 * 1024 + 1;
    std::memcpy(oversized.data(), &tooBig, 4);
    // Cases: a length over the maximum, a zero length, an unknown type byte, a data frame too
    // short for its fields, a second join on an already joined link, and a one-byte frame from a
    // link that never joined.
    Case cases[] = {
        {"oversized length", true, oversized},
        {"empty frame", true, {0, 0, 0, 0}},
        {"unknown type", true, frame({0xEE, 1, 2, 3})},
        {"truncated data frame", true, frame({static_cast<uint8_t>(FrameType::kData), 1, 2, 3})},
        {"second join", true, WireWriter(FrameType::kJoin).Guid(kApp).Guid({}).U16(1).Finish()},
        {"garbage before joining", false, {1, 0, 0, 0, 0x7F}},
    };
    auto options = [](int n) {
        auto o = TestOptions(n);
        o.maxFrameSize = 64 * 1024;
        return o;
    };
    Peer host(options(1)), good(options(2));
    host.HostWithPlayer("h");
    good.JoinWithPlayer(TestAddress(1), "g");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a new raw link from address 3, and the host must close it.
        RawClient bad(TestAddress(3), TestAddress(1), host.options().port);
        DPID player = 0;
        if (c.joined) {
            player = bad.JoinWithPlayer("bad");
            ASSERT_NE(player, 0u);
        }
        bad.SendBytes(c.bytes);
        EXPECT_TRUE(bad.ClosedByHost(10s));
        // A joined bad link's player is destroyed. A link that never joined has no player to
        // destroy.
        if (c.joined) {
            EXPECT_TRUE(host.NextWhere([&](const Received& r) { return IsDestroyOf(r, player); }));
        }
        // After each bad link, the host still delivers to the good guest, and the session keeps
        // its two players.
        ASSERT_EQ(host.Send(good.id(), c.what), DP_OK);
        EXPECT_TRUE(good.NextWhere([&](const Received& r) { return IsData(r, host.id(), c.what); }));
        EXPECT_EQ(host.Players().size(), 2u);
    }
}

}  // namespace
}  // namespace kordalt::dplay::test
