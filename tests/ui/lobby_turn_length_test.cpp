// The lobby's client page shows the turn duration of the game that runs, to a
// player back from it and to one who joined while it ran.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <vector>

#include "multiplayer/net_codes.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/net_queue.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "support/net_game_reset.h"
#include "ui/connect.h"
#include "ui/connect_controls.h"
#include "ui/ui_support.h"

namespace kordalt {
namespace {

class LobbyTurnLength : public ::testing::Test {
protected:
    // Anna creates the session and serves its lobby.
    void OpenTheLobby() {
        anna->Session->SetProviderName("TCP/IP");
        anna->Session->OpenSession(true, "lobby", "anna");
        anna->ReadyWatch->Stop();
    }

    FreshNetworkGame fresh;
    test::MemoryService service;
    ScopedMessageBoxHook boxes{[](TMsgType, const QString&) { return TMsgButton::Ok; }};
    std::unique_ptr<TConnect> anna = std::make_unique<TConnect>(nullptr, service);
};

TEST_F(LobbyTurnLength, APlayerBackFromAGameSeesItsTurnDuration) {
    OpenTheLobby();
    anna->RunLoop = [](TConnect&) {
        PlayMode.TurnMinutes = 7;  // the game's, as its results carried it
        Net.ExitGame = TExitGame::AbortedHere;
    };
    anna->RunGame();
    EXPECT_EQ(anna->ClientTurnLength->text(), "7");
}

TEST_F(LobbyTurnLength, APlayerWhoJoinsDuringAGameIsToldItsTurnDuration) {
    OpenTheLobby();
    TPeerPlay boris(nullptr, service);
    std::vector<int> told;  // the turn durations boris was sent
    boris.OnMessage = [&](TCustomPeerPlay&, TPeerPlayPlayer&, const void* data, int32_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        const TNetMessage m(bytes, bytes + size);
        if (NetMessageCode(m) != dx_Connect_TurnDelay) return;
        if (auto minutes = ReadValueMessage(m)) told.push_back(*minutes);
    };
    anna->RunLoop = [&](TConnect&) {
        PlayMode.TurnMinutes = 7;
        boris.SetGUID(anna->Session->GetGUID());
        boris.SetProviderName("TCP/IP");
        boris.OpenSession(false, "lobby", "boris");
        EXPECT_TRUE(test::WaitFor([&] { return !told.empty(); }));
        Net.ExitGame = TExitGame::ClosedByServer;
    };
    anna->RunGame();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), 7);
    boris.Close();
}

// The server joins its own session as it opens: it tells itself nothing, so
// it refuses nothing. A chat line to itself comes after what the opening sent.
TEST_F(LobbyTurnLength, TheServerOpeningItsLobbyRefusesNothing) {
    testing::internal::CaptureStderr();
    OpenTheLobby();
    anna->SendAllMessage("after the opening", clBlack);
    EXPECT_TRUE(test::WaitFor([&] { return anna->ChatPane->toPlainText().contains("after the opening"); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace kordalt
