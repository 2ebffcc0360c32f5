// The session component over the real service library, loaded by name from
// the program folder, with every peer on its own loopback address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "controls/classic.h"
#include "peer_test_support.h"
#include "platform/program_path.h"
#include "session/lobby_launch.h"
#include "session/peer_consts.h"
#include "session/peer_play_qt.h"

namespace kordalt::test {
namespace {

// The host listens on this port at address 1, and guests ask that address on the same port.
constexpr uint16_t kPort = 23653;

class PeerPlayNet : public ::testing::Test {
protected:
    // A peer whose service binds to loopback address n; guests ask the host at address 1.
    std::unique_ptr<TPeerPlay> Connect(int n) {
        auto peer = std::make_unique<TPeerPlay>();
        peer->SetGUID(kGameGuid);
        peer->MaxPlayers = 20;
        peer->TCPIPSetting = {true, n == 1 ? "" : TestAddress(1), kPort};
        // Set before SetProviderName, since the bind address is read when the session object is
        // made; each peer therefore binds its own loopback address.
        setenv("KORDALT_DPLAY_BIND", TestAddress(n).c_str(), 1);  // read when the session object is made
        peer->SetProviderName("TCP/IP");
        return peer;
    }
    // Cleared so later tests do not bind to the address of the last peer made here.
    void TearDown() override { unsetenv("KORDALT_DPLAY_BIND"); }

    // Points the program path at the build folder, where the service library is loaded from by
    // name.
    ScopedProgramFileName program{std::string(KORDALT_BIN_DIR) + "/kordalt"};
    ShownErrors shown;
};

TEST_F(PeerPlayNet, PlayersJoinTalkInOrderAndLeave) {
    auto host = Connect(1);
    Recorder atHost(*host);
    host->OpenSession(true, "Net game", "anna");
    ASSERT_TRUE(host->IsHost());

    auto boris = Connect(2), clara = Connect(3);
    Recorder atBoris(*boris), atClara(*clara);
    ASSERT_EQ(boris->Sessions().Count(), 1);
    EXPECT_EQ(boris->Sessions().Name(0), "Net game");
    // The session name differs only in case and still matches.
    boris->OpenSession(false, "net GAME", "boris");
    clara->OpenSession(false, "Net game", "clara");
    EXPECT_FALSE(clara->IsHost());
    // Clara sees all three players at once after opening, while the host and Boris learn of her
    // later, hence the wait.
    EXPECT_EQ(clara->Players().Count(), 3);
    ASSERT_TRUE(WaitFor([&] { return host->Players().Count() == 3 && boris->Players().Count() == 3; }));
    EXPECT_EQ(atHost.events, (std::vector<std::string>{"open", "add anna", "add boris", "add clara"}));
    // Boris gets no add event for Anna, who was already in the session when he joined.
    EXPECT_EQ(atBoris.events, (std::vector<std::string>{"open", "add boris", "add clara"}));

    std::vector<std::string> fromBoris, fromClara;
    for (int i = 0; i < 100; ++i) {
        // Boris's messages grow to 99000 bytes while Clara's stay short. The two streams
        // interleave at the host, but each must keep its own order.
        fromBoris.push_back("b" + std::to_string(i) + "..." +
                            std::string(static_cast<size_t>(i) * 1000, 'b'));
        fromClara.push_back("c" + std::to_string(i) + "...");
        Send(*boris, host->LocalPlayer()->ID, fromBoris.back());
        Send(*clara, host->LocalPlayer()->ID, fromClara.back());
    }
    ASSERT_TRUE(WaitFor([&] { return atHost.messages.size() == 200; }));
    std::vector<std::string> gotBoris, gotClara;
    for (const std::string& m : atHost.messages) (m[0] == 'b' ? gotBoris : gotClara).push_back(m);
    EXPECT_EQ(gotBoris, fromBoris);
    EXPECT_EQ(gotClara, fromClara);

    Send(*host, 0, "to everyone");
    ASSERT_TRUE(WaitFor([&] { return !atBoris.messages.empty() && !atClara.messages.empty(); }));
    EXPECT_EQ(atBoris.events.back(), "msg anna to everyone");
    EXPECT_EQ(atClara.events.back(), "msg anna to everyone");
    // The host's broadcast is not delivered back to the host.
    EXPECT_EQ(atHost.messages.size(), 200u);  // not back to the sender
    EXPECT_TRUE(atHost.onUiThread && atBoris.onUiThread && atClara.onUiThread);

    boris->Close();
    ASSERT_TRUE(WaitFor([&] { return host->Players().Count() == 2 && clara->Players().Count() == 2; }));
    EXPECT_EQ(atHost.events.back(), "delete boris");
    EXPECT_EQ(atClara.events.back(), "delete boris");

    // With Boris gone, Clara is the last joiner and becomes host.
    host->Close();  // the last joiner takes over
    ASSERT_TRUE(WaitFor([&] { return clara->IsHost() && clara->Players().Count() == 1; }));
    EXPECT_TRUE(clara->Opened());
    EXPECT_TRUE(shown.texts.empty());
}

TEST_F(PeerPlayNet, JoiningAnAbsentHostSaysItDoesNotAnswer) {
    auto guest = Connect(2);
    // With nothing listening at address 1, the session list already throws EPeerPlayNoAnswer.
    EXPECT_THROW(guest->Sessions(), EPeerPlayNoAnswer);
    try {
        guest->OpenSession(false, "Net game", "boris");
        ADD_FAILURE() << "joined nothing";
    } catch (const EPeerPlayNoAnswer& e) {
        EXPECT_STREQ(e.what(), "The session host does not answer");
    }
    EXPECT_FALSE(guest->Opened());
}

// A launch that cannot open its session says why, then the wizard is offered.
TEST_F(PeerPlayNet, SessionOptionsThatFailSayWhyBeforeTheWizard) {
    auto host = Connect(1);
    host->OpenSession(true, "Taken", "anna");  // holds the port at address 1
    const std::string port = std::to_string(kPort);
    using TReason = TLaunchFailure::TReason;
    struct Case {
        std::vector<std::string> args;
        std::string launch;
        TLaunchFailure why;
    } cases[] = {
        {{"--session-create", "Second", "--session-player", "boris", "--session-port", port},
         "--session-create Second",
         {TReason::PortInUse, kPort, "Session Second cannot be opened", ""}},
        {{"--session-join", "Nowhere", "--session-player", "boris", "--session-host", TestAddress(1),
          "--session-port", port},
         "--session-join Nowhere",
         {TReason::SessionNotFound, kPort, "Session 'Nowhere' not found", TestAddress(1)}},
    };
    // Both launch attempts bind address 1, so the create case collides with the port the host
    // holds, and the join case asks that host for a session it does not have.
    setenv("KORDALT_DPLAY_BIND", TestAddress(1).c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launch);
        std::vector<std::string> said;
        std::optional<TLaunchFailure> why;
        // Records the launch text and the failure so the test can check the notice comes before
        // the wizard.
        SetLaunchFailureNotice([&](const std::string& launch, const TLaunchFailure& failure) {
            said.push_back(launch);
            why = failure;
        });
        SetPeerPlayWizard([&](TCustomPeerPlay&, TPeerPlayWizardResult&) {
            said.push_back("wizard");
            return false;
        });
        SetLobbyLaunch(ParseLobbyLaunch(c.args));
        TPeerPlay peer;
        peer.SetGUID(kGameGuid);
        // The wizard declines, so Open ends with EAbort after the notice.
        EXPECT_THROW(peer.Open(), EAbort);
        EXPECT_EQ(said, (std::vector<std::string>{c.launch, "wizard"}));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(peer.Opened());
    }
    // These are process-wide settings; resetting them keeps later tests from launching or calling
    // these handlers.
    SetLobbyLaunch({});
    SetPeerPlayWizard(nullptr);
    SetLaunchFailureNotice(nullptr);
    // The failed launches leave the running host open.
    EXPECT_TRUE(host->Opened());
}

}  // namespace
}  // namespace kordalt::test
