// A player who joins a session hosts it only when the session says so: the
// component takes the host from the session, never from how many players it
// happens to see when it opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "peer_test_support.h"
#include "session/com_ptr.h"
#include "session/peer_play_qt.h"

namespace kordalt::test {
namespace {

using namespace dplay;

constexpr DPID kAnna = 0x11, kBoris = 0x12, kClara = 0x13, kDora = 0x20;
const std::vector<PlayerEntry> kOthers = {{kAnna, "anna"}, {kBoris, "boris"}, {kClara, "clara"}};

class PeerJoin : public ::testing::Test {
protected:
    // Dora joins; her first read of the player list lists the first `listed`
    // of the others and the session reports `host` as its host.
    void Join(size_t listed, DPID host) {
        script = new JoinScript(kDora, kOthers, listed, host);
        script->AddRef();  // the component gets its own
        testReference = ComPtr<JoinScript>(script);
        service.nextObject = script;
        peer = std::make_unique<TPeerPlay>(nullptr, service);
        peer->SetGUID(kGameGuid);
        peer->SetProviderName("TCP/IP");
        peer->OpenSession(false, "scripted", "dora");
        ASSERT_TRUE(peer->Opened());
    }

    MemoryService service;
    JoinScript* script = nullptr;
    ComPtr<JoinScript> testReference;
    std::unique_ptr<TPeerPlay> peer;
};

// Every cut of the roster between the first read of the player list and the
// create notices after it, with the host among the others (the session's
// creator, or a later player the host passed to), with no host the session
// names, or with Dora made host before she read the list.
TEST_F(PeerJoin, AJoiningPlayerHostsTheSessionOnlyWhenTheSessionMakesHimItsHost) {
    for (DPID host : {kAnna, kBoris, DPID{0}, kDora}) {
        for (size_t listed = 0; listed <= kOthers.size(); ++listed) {
            SCOPED_TRACE("host " + std::to_string(host) + ", " + std::to_string(listed) + " listed");
            Join(listed, host);
            const bool hostListed =
                host == kDora || (host != 0 && std::any_of(kOthers.begin(), kOthers.begin() + listed,
                                                           [&](const auto& p) { return p.id == host; }));
            EXPECT_EQ(peer->IsHost(), host == kDora);
            EXPECT_EQ(peer->OpeningHostID(), hostListed ? host : 0);
            ASSERT_TRUE(WaitFor([&] { return peer->Players().Count() == 4; }));
            EXPECT_EQ(peer->IsHost(), host == kDora);
            EXPECT_EQ(peer->SessionHostID(), host);
            script->BecomeHost();
            EXPECT_TRUE(WaitFor([&] { return peer->IsHost(); }));
            EXPECT_EQ(peer->SessionHostID(), kDora);
            peer.reset();
        }
    }
}

}  // namespace
}  // namespace kordalt::test
