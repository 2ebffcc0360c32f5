// The network game as one object with no window: the session's events reach
// its observer, a message goes through its own queue and dispatch, and a
// player who leaves hands his states to the computer. Anna's peer is the
// object's; Boris is a bare session component.
#include "multiplayer/network_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/play_mode.h"
#include "game/squares.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_senders.h"
#include "net_test_support.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "silent_lobby.h"

namespace kordalt {
namespace {

class RecordingSession final : public INetSessionUi {
public:
    void SessionOpened() override { roles.push_back(PlayMode.GameMode); }
    void SessionClosed() override { ++closed; }
    void PlayerJoined(const TPeerPlayPlayer&) override {}
    void PlayerLeft(const TPeerPlayPlayer& player) override {
        left.push_back(player.Name);
        secondStateHolder = Game.mGos[2].Player;
    }
    void ShowNetError(const std::string& text) override { errors.push_back(text); }

    std::vector<uint8_t> roles;  // GameMode at each opening
    std::vector<std::string> left, errors;
    uint32_t secondStateHolder = 0;  // when a leaver was reported
    int closed = 0;
};

class ChatOnlyLobby final : public test::SilentLobby {
public:
    void ShowChatMessage(const std::string& name, const std::string& text, uint32_t) override {
        lines.push_back(name + ": " + text);
    }
    void BecomeServer() override { ++becameServer; }
    void ShowMapForWaiting() override { ++mapsForWaiting; }
    void ShowWaitingInfo(const std::string& text) override { news.push_back(text); }

    std::vector<std::string> lines, news;
    int becameServer = 0, mapsForWaiting = 0;
};

class NoSendUi final : public INetSendUi {
public:
    void ShowSendingNotice(bool) override {}
    void ServerNotFound() override {}
};

class NetworkGameObject : public NetGame {
protected:
    NetworkGameObject() { PlayMode.GameMode = kLocalGame; }
    // Anna creates the session, or joins Boris's.
    void Open(bool annaCreates) {
        auto openBoris = [&] {
            boris->SetGUID(test::kGameGuid);
            boris->SetProviderName("TCP/IP");
            boris->OpenSession(!annaCreates, "object", "boris");
        };
        if (!annaCreates) openBoris();
        Anna().SetProviderName("TCP/IP");
        Anna().OpenSession(annaCreates, "object", "anna");
        if (annaCreates) openBoris();
        ASSERT_TRUE(
            test::WaitFor([&] { return Anna().Players().Count() == 2 && boris->Players().Count() == 2; }));
    }
    TCustomPeerPlay& Anna() { return anna->Peer(); }
    uint32_t BorisId() const { return boris->LocalPlayer()->ID; }

    test::MemoryService service;
    RecordingSession session;
    ChatOnlyLobby lobby;
    NoSendUi send;
    std::unique_ptr<TNetworkGame> anna =
        std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), session, lobby, send);
    std::unique_ptr<TPeerPlay> boris = std::make_unique<TPeerPlay>(nullptr, service);
};

TEST_F(NetworkGameObject, OpeningSetsThisPeersRoleBeforeTheLobbyIsTold) {
    struct Case {
        bool annaCreates;
        uint8_t role;
    };
    for (const Case& c : {Case{true, kServer}, Case{false, kNetworkClient}}) {
        SCOPED_TRACE(c.annaCreates ? "creates" : "joins");
        Open(c.annaCreates);
        EXPECT_EQ(session.roles, std::vector<uint8_t>{c.role});
        EXPECT_EQ(Net.ServerLost, 0);
        anna.reset();
        boris->Close();
        session = RecordingSession{};
        PlayMode.GameMode = kLocalGame;
        anna = std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), session, lobby,
                                              send);
    }
}

TEST_F(NetworkGameObject, AChatLineGoesThroughItsQueueToTheLobby) {
    Open(true);
    SendAllMessage(*boris, "hello", clBlack);
    EXPECT_TRUE(test::WaitFor([&] { return lobby.lines == std::vector<std::string>{"boris: hello"}; }));
    EXPECT_EQ(anna->Queue().Count(), 0u);
}

TEST_F(NetworkGameObject, TheFirstDamagedEnvelopeOfASenderIsShown) {
    Open(true);
    // A compressed envelope whose contents are not compressed data.
    const uint32_t damaged[3] = {dx_Compressed, 0xffffffff, 0x01020304};
    boris->SendMessage(0, damaged, sizeof damaged);
    boris->SendMessage(0, damaged, sizeof damaged);
    SendAllMessage(*boris, "after", clBlack);
    ASSERT_TRUE(test::WaitFor([&] { return !lobby.lines.empty(); }));
    EXPECT_EQ(session.errors.size(), 1u);
}

TEST_F(NetworkGameObject, ALeaverIsReportedThenHisStatesGoToTheComputer) {
    Open(true);
    Game.mGos[2].Player = BorisId();
    Game.mGos[3].Player = BorisId();
    const uint32_t borisId = BorisId();
    boris->Close();
    ASSERT_TRUE(test::WaitFor([&] { return !session.left.empty(); }));
    EXPECT_EQ(session.left, std::vector<std::string>{"boris"});
    EXPECT_EQ(session.secondStateHolder, borisId);
    EXPECT_EQ(Game.mGos[2].Player, 0u);
    EXPECT_EQ(Game.mGos[3].Player, 0u);
    EXPECT_EQ(Game.mGos[1].Player, 101u);
}

// Boris serves the lobby Anna joined and dies: Anna, his successor by the
// rule (the only one left), becomes the lobby's server and shows it.
TEST_F(NetworkGameObject, TheLobbysServerThatDiesLeavesItToItsSuccessor) {
    Open(false);
    ASSERT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(Net.LobbyServerID, BorisId());  // learnt with the session's roster
    service.network.CutOff(boris->DirectPlay());
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));
    EXPECT_EQ(PlayMode.GameMode, kServer);
    EXPECT_EQ(Net.LobbyServerID, Anna().LocalPlayer()->ID);
}

// Boris made the lobby's map and dies. Anna holds only what his map message
// brought; as his successor she starts a new game on that map, whose first
// state a client takes.
TEST_F(NetworkGameObject, TheLobbysSuccessorStartsANewGameOnTheMapItTook) {
    Open(false);
    TOwnerGrid sent{};
    MapToGrid(*Map, Game.MapSize, sent);
    SendMap(*boris);
    // Anna's process knew nothing of Boris's game.
    ReplaceMap(nullptr);
    Game = GameState{};
    ASSERT_TRUE(test::WaitFor([&] { return Map != nullptr; }));
    service.network.CutOff(boris->DirectPlay());
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));

    EXPECT_EQ(Game.GosCount, 4);
    TOwnerGrid held{};
    MapToGrid(*Map, Game.MapSize, held);
    EXPECT_TRUE(held == sent);
    ASSERT_TRUE(DealNetStates(Anna()));
    const uint32_t annaId = Anna().LocalPlayer()->ID;
    int annasStates = 0;
    for (int i = 1; i <= Game.GosCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Game.mGos[i].Name.Str().empty());
        EXPECT_EQ(Game.mGos[i].Territory, Map->RegionSize(static_cast<uint8_t>(i)));
        annasStates += Game.mGos[i].Player == annaId ? 1 : 0;
    }
    EXPECT_EQ(annasStates, 1);
    const auto first = ReadFullInf(MakeFullInf(annaId, 0));
    ASSERT_TRUE(first) << first.Why();
    EXPECT_EQ(first->state.Year, 1);
}

// Boris, the lobby's server, leaves it to Anna, who joined last: she serves
// the lobby, and her window is told once.
TEST_F(NetworkGameObject, TheLobbysServerGivesItsRoleToTheLastPlayer) {
    Open(false);
    SendServerRight(*boris);
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));
    EXPECT_EQ(PlayMode.GameMode, kServer);
    EXPECT_EQ(Net.LobbyServerID, Anna().LocalPlayer()->ID);
    EXPECT_TRUE(anna->Rules().ServesLobby());
}

// Anna, the lobby's server, leaves the session from the lobby: she gives her
// role to Boris first, and is no server any more.
TEST_F(NetworkGameObject, TheLobbysServerLeavingGivesItsRoleAway) {
    Open(true);
    ASSERT_TRUE(anna->Rules().ServesLobby());
    std::vector<uint32_t> borisGot;
    boris->OnMessage = [&](TCustomPeerPlay&, TPeerPlayPlayer&, const void* data, int32_t size) {
        borisGot.push_back(NetMessageCode(
            TNetMessage(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)));
    };
    anna->LeaveSession();
    EXPECT_FALSE(Anna().Opened());
    EXPECT_FALSE(anna->Rules().ServesLobby());
    EXPECT_EQ(anna->Rules().LobbyServer(), BorisId());
    EXPECT_EQ(Net.LobbyServerID, BorisId());
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_TRUE(test::WaitFor(
        [&] { return std::count(borisGot.begin(), borisGot.end(), dx_Connect_ServerRight) == 1; }));
}

// Boris's lobby's server dies and Clara, his successor, serves it: Anna, who
// joins then, knows Clara as its server before any message.
TEST_F(NetworkGameObject, ANewcomerLearnsTheLobbysServerAfterItsSuccession) {
    boris->SetGUID(test::kGameGuid);
    boris->SetProviderName("TCP/IP");
    boris->OpenSession(true, "object", "boris");
    TPeerPlay clara(nullptr, service);
    clara.SetGUID(test::kGameGuid);
    clara.SetProviderName("TCP/IP");
    clara.OpenSession(false, "object", "clara");
    service.network.CutOff(boris->DirectPlay());
    ASSERT_TRUE(test::WaitFor([&] { return clara.IsHost(); }));
    Anna().SetProviderName("TCP/IP");
    Anna().OpenSession(false, "object", "anna");
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(Net.LobbyServerID, clara.LocalPlayer()->ID);
}

// Anna joins a session whose roster may reach her after her first read of its
// player list: at every cut, and whoever hosts it, she is a client of its
// host's lobby, never its server, until the session makes her its host.
TEST_F(NetworkGameObject, ANewcomerServesTheLobbyOnlyOnceTheSessionMakesHerItsHost) {
    using dplay::PlayerEntry;
    constexpr uint32_t kHost = 0x11, kLater = 0x12, kSelf = 0x20;
    const std::vector<PlayerEntry> others = {{kHost, "host"}, {kLater, "boris"}};
    for (size_t listed = 0; listed <= others.size(); ++listed) {
        SCOPED_TRACE(std::to_string(listed) + " listed at the first read");
        PlayMode.GameMode = kLocalGame;
        auto* script = new test::JoinScript(kSelf, others, listed, kHost);
        service.nextObject = script;
        anna = std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), session, lobby,
                                              send);
        Anna().SetGUID(test::kGameGuid);
        Anna().SetProviderName("TCP/IP");
        Anna().OpenSession(false, "scripted", "anna");
        EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
        EXPECT_EQ(Net.LobbyServerID, listed > 0 ? kHost : 0);
        ASSERT_TRUE(test::WaitFor([&] { return Anna().Players().Count() == 3; }));
        EXPECT_EQ(Net.LobbyServerID, kHost);
        EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
        // She succeeds the host, and serves once Boris, the eldest, has said that no game runs.
        script->Leaves(kHost);
        script->BecomeHost();
        ASSERT_TRUE(test::WaitFor([&] { return Anna().IsHost(); }));
        EXPECT_EQ(Net.LobbyServerID, kLater);
        EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
        script->Delivers(kLater, MakeGameServerMessage(0));
        ASSERT_TRUE(test::WaitFor([&] { return PlayMode.GameMode == kServer; }));
        EXPECT_EQ(Net.LobbyServerID, kSelf);
    }
}

// Anna joins as the session's host leaves: her roster names no host, and the
// session then makes her its host. She succeeds a lobby's server she never
// knew: she serves only once the eldest player has said who serves the game.
TEST_F(NetworkGameObject, ANewcomerMadeHostBeforeSheKnewTheLobbysServerHearsWhatRunsFromTheEldest) {
    constexpr uint32_t kEldest = 0x11, kGameServer = 0x12, kSelf = 0x20;
    auto* script = new test::JoinScript(kSelf, {{kEldest, "clara"}, {kGameServer, "boris"}}, 2, 0);
    service.nextObject = script;
    anna =
        std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), session, lobby, send);
    Anna().SetGUID(test::kGameGuid);
    Anna().SetProviderName("TCP/IP");
    Anna().OpenSession(false, "scripted", "anna");
    EXPECT_EQ(Net.LobbyServerID, 0u);
    script->BecomeHost();
    ASSERT_TRUE(test::WaitFor([&] { return Anna().IsHost(); }));
    testing::internal::CaptureStderr();
    script->Delivers(kEldest, MakeGameServerMessage(kGameServer));
    ASSERT_TRUE(test::WaitFor([&] { return anna->Rules().Stage() == TLobbyRules::TStage::Waiting; }));
    EXPECT_EQ(Net.GameServerID, kGameServer);
    EXPECT_EQ(Net.LobbyServerID, kSelf);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Boris hosts the session and serves the game Anna plays; Clara, who joined
// last, waits outside it. Boris dies: Anna, who plays a living state, takes
// the game's server, Clara the session's host. Back in the lobby Clara serves
// it for Anna too, as a newcomer learns from the roster.
TEST_F(NetworkGameObject, AfterAGameTheSessionsHostServesTheLobby) {
    Open(false);
    TPeerPlay clara(nullptr, service);
    clara.SetGUID(test::kGameGuid);
    clara.SetProviderName("TCP/IP");
    clara.OpenSession(false, "object", "clara");
    ASSERT_TRUE(test::WaitFor([&] { return Anna().Players().Count() == 3; }));
    const uint32_t annaId = Anna().LocalPlayer()->ID, claraId = clara.LocalPlayer()->ID;
    Game.GosCount = 2;
    Game.mGos[1].Player = annaId;
    Game.mGos[2].Player = BorisId();
    for (int i : {1, 2}) Game.mGos[i].Alive = 1;
    anna->RunGame([&] {
        EXPECT_EQ(Net.GameServerID, BorisId());
        Net.FullStateHeld = 1;  // Anna holds the game, so she can go on serving it
        service.network.CutOff(boris->DirectPlay());
        EXPECT_TRUE(test::WaitFor([&] { return Net.GameServerID == annaId && clara.IsHost(); }));
        EXPECT_EQ(PlayMode.GameMode, kServer);
    });
    EXPECT_EQ(Net.LobbyServerID, claraId);
    EXPECT_EQ(Net.GameServerID, claraId);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
}

// Boris hosts the session and serves the game Clara plays; Anna, who joined
// last, waits outside it: she left it, or joined during it and was told its
// seating with its news, or was not told it yet. Boris dies: Anna is the
// session's host by the rule, but while the game runs she does not serve the
// lobby. Having left the game, she holds its states as she last saw them;
// told the seating, she knows its players; either way she follows its new
// server, Clara, for the map and news of waiting players.
enum class TWait { LeftIt, Told, NotTold };

class WaitingPlayer : public NetworkGameObject {
protected:
    // Boris, Clara, the `others` and Anna join in that order; Boris, the
    // lobby's server, tells Anna that he serves the game unless `told` is false.
    void OpenTheSession(const std::vector<std::pair<TPeerPlay*, const char*>>& others = {},
                        bool told = true) {
        boris->SetGUID(test::kGameGuid);
        boris->SetProviderName("TCP/IP");
        boris->OpenSession(true, "object", "boris");
        std::vector<std::pair<TPeerPlay*, const char*>> joining{{&clara, "clara"}};
        joining.insert(joining.end(), others.begin(), others.end());
        for (auto [peer, name] : joining) {
            peer->SetGUID(test::kGameGuid);
            peer->SetProviderName("TCP/IP");
            peer->OpenSession(false, "object", name);
        }
        Anna().SetProviderName("TCP/IP");
        Anna().OpenSession(false, "object", "anna");
        const int players = 3 + static_cast<int>(others.size());
        ASSERT_TRUE(test::WaitFor([&] {
            return Anna().Players().Count() == players && boris->Players().Count() == players &&
                   clara.Players().Count() == players;
        }));
        annaId = Anna().LocalPlayer()->ID;
        claraId = clara.LocalPlayer()->ID;
        ASSERT_GT(annaId, claraId);
        Game.mGos[1].Player = BorisId();
        Game.mGos[2].Player = claraId;
        Game.mGos[3].Player = Game.mGos[4].Player = 0;
        for (int i : {1, 2}) Game.mGos[i].Alive = 1;
        if (told) BorisTellsAnnaWhoServes(BorisId());
    }

    // As the lobby's server tells a newcomer; a chat line after it shows that Anna took it.
    void BorisTellsAnnaWhoServes(uint32_t server) {
        const TNetMessage word = MakeGameServerMessage(server);
        boris->SendMessage(annaId, word.data(), static_cast<int32_t>(word.size()));
        SendAllMessage(*boris, "told", 0);
        ASSERT_TRUE(
            test::WaitFor([&] { return !lobby.lines.empty() && lobby.lines.back() == "boris: told"; }));
    }

    // Anna waits outside Boris's game as `wait` says.
    void AnnaWaits(TWait wait) {
        if (wait == TWait::LeftIt) anna->RunGame([] {});
        const TNetMessage news = MakeInfoForWaiting(WaitingInfoText());
        if (wait == TWait::NotTold)
            boris->SendMessage(annaId, news.data(), static_cast<int32_t>(news.size()));
        else
            SendInfoForWaiting(*boris);
        ASSERT_TRUE(test::WaitFor([&] { return lobby.news.size() == 1; }));
        if (wait == TWait::Told) {
            ASSERT_TRUE(test::WaitFor([&] { return anna->Rules().ToldSeating() != nullptr; }));
        }
        EXPECT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Waiting);
        // A newcomer's process holds no state of the game.
        if (wait != TWait::LeftIt)
            for (int i = 1; i <= 4; ++i) Game.mGos[i].Player = 0;
    }

    // Anna follows `heir` as the game's server, and does not serve the lobby:
    // she succeeds Boris once Clara, the eldest player, has said who serves the game.
    void BorisDies(uint32_t heir) {
        const uint32_t borisId = BorisId();
        service.network.CutOff(boris->DirectPlay());
        ASSERT_TRUE(test::WaitFor([&] { return Anna().Players().IndexOf(borisId) < 0; }));
        EXPECT_EQ(Net.LobbyServerID, claraId);
        ClaraSaysSheServes();
        ASSERT_TRUE(test::WaitFor([&] { return !anna->Rules().AwaitsWord(); }));
        EXPECT_EQ(Net.LobbyServerID, annaId);
        EXPECT_EQ(Net.GameServerID, heir);
        EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
        EXPECT_EQ(lobby.becameServer, 0);
    }

    // As the eldest player's network game tells the lobby's successor.
    void ClaraSaysSheServes() {
        const TNetMessage word = MakeGameServerMessage(claraId);
        clara.SendMessage(annaId, word.data(), static_cast<int32_t>(word.size()));
    }

    void BorisDiesDuringTheGame(TWait wait = TWait::LeftIt) {
        OpenTheSession();
        AnnaWaits(wait);
        BorisDies(wait == TWait::NotTold ? 0 : claraId);
    }

    // Clara's year: the map for the waiting players, then their news and her
    // game's seating, in which she holds state 2.
    void ClaraSendsHerYear(uint8_t year) {
        Game.Year = year;
        const uint32_t holder = Game.mGos[2].Player;
        Game.mGos[2].Player = claraId;
        Net.GameRunning = 1;  // as Clara sends it
        SendMap(clara);
        Net.GameRunning = 0;
        SendInfoForWaiting(clara);
        Game.mGos[2].Player = holder;
    }

    void FollowsClara();

    TPeerPlay clara{nullptr, service};
    uint32_t annaId = 0, claraId = 0;
};

// Anna takes Clara's year unrefused and shows it, then serves the lobby once
// Clara, back in it, says that no game runs.
void WaitingPlayer::FollowsClara() {
    testing::internal::CaptureStderr();
    ClaraSendsHerYear(9);
    EXPECT_TRUE(test::WaitFor([&] { return lobby.mapsForWaiting == 1 && lobby.news.size() == 2; }));
    EXPECT_EQ(lobby.news.back(), WaitingInfoText());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    SendStartNewGame(clara, false);
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));
    EXPECT_EQ(PlayMode.GameMode, kServer);
    EXPECT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Lobby);
}

TEST_F(WaitingPlayer, FollowsTheGamesServerWhenTheSessionsHostDies) {
    BorisDiesDuringTheGame(TWait::LeftIt);
    FollowsClara();
}

TEST_F(WaitingPlayer, ThatJoinedDuringTheGameFollowsTheHeirOfTheSeatingItWasTold) {
    BorisDiesDuringTheGame(TWait::Told);
    FollowsClara();
}

// Anna left the game of Boris, Clara and David. David left it too: Boris
// tells the players of the states and, as they hold no state, Anna and David
// the seating without him. Boris dies: Anna follows Clara, as the players do,
// though the states she last saw were David's and Clara's.
TEST_F(WaitingPlayer, ThatLeftTheGameFollowsTheHeirOfTheSeatingItWasLastTold) {
    TPeerPlay david(nullptr, service);
    OpenTheSession({{&david, "david"}});
    const uint32_t davidId = david.LocalPlayer()->ID;
    ASSERT_GT(davidId, claraId);
    Game.mGos[3].Player = davidId;
    Game.mGos[3].Alive = 1;
    AnnaWaits(TWait::LeftIt);
    // As Boris holds the game once David left it; Anna never hears of it.
    Game.mGos[3].Player = 0;
    SendSeatingForWaiting(*boris);
    ASSERT_TRUE(test::WaitFor([&] { return anna->Rules().ToldSeating() != nullptr; }));
    Game.mGos[3].Player = davidId;
    BorisDies(claraId);
}

// Anna serves the game Boris plays; Clara joins during it and gets its map
// and news at once, not with its next year.
TEST_F(NetworkGameObject, ANewcomerDuringAGameGetsItsMapAndNewsAtOnce) {
    Open(true);
    Game.mGos[1].Player = Anna().LocalPlayer()->ID;
    Game.mGos[2].Player = BorisId();
    Game.mGos[3].Player = Game.mGos[4].Player = 0;
    for (int i : {1, 2}) Game.mGos[i].Alive = 1;
    std::vector<uint32_t> got;
    TNetQueue claraQueue([&](const NetQueueItem& item) { got.push_back(NetMessageCode(item.Data)); },
                         nullptr);
    claraQueue.SetAcceptedMessages(AllMessageCodes);
    TPeerPlay clara(nullptr, service);
    clara.OnMessage = [&](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
        claraQueue.PeerPlayMessage(from.ID, data, size);
    };
    anna->RunGame([&] {
        clara.SetGUID(test::kGameGuid);
        clara.SetProviderName("TCP/IP");
        clara.OpenSession(false, "object", "clara");
        EXPECT_TRUE(test::WaitFor([&] { return got.size() >= 3; }));
    });
    EXPECT_EQ(got, (std::vector<uint32_t>{dx_Game_GameServer, dx_Game_SendMapForWaiting,
                                          dx_Game_SendInfoForWaiting, dx_Game_SeatingForWaiting}));
}

// Anna joins while Clara serves the game of the session Boris hosts (he
// handed it over, or his state fell). Clara's word that she serves is no word;
// her news, come before Boris's, wait for it. Once Boris says that Clara
// serves, Anna takes her map, news and seating unrefused.
TEST_F(WaitingPlayer, ThatJoinedLearnsTheGamesServerFromTheLobbysServer) {
    OpenTheSession({}, false);
    Game.mGos[1].Player = 0;  // Boris left the game
    const TNetMessage claraServes = MakeGameServerMessage(claraId);
    testing::internal::CaptureStderr();
    clara.SendMessage(annaId, claraServes.data(), static_cast<int32_t>(claraServes.size()));
    ClaraSendsHerYear(9);
    ASSERT_TRUE(test::WaitFor([&] { return anna->Queue().Holds(dx_Game_SeatingForWaiting, claraId); }));
    EXPECT_EQ(lobby.mapsForWaiting, 0);
    BorisTellsAnnaWhoServes(claraId);
    EXPECT_EQ(lobby.mapsForWaiting, 1);
    EXPECT_EQ(lobby.news, std::vector<std::string>{WaitingInfoText()});
    EXPECT_EQ(*anna->Rules().ToldSeating(), std::vector<uint32_t>{claraId});
    EXPECT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Waiting);
    EXPECT_EQ(Net.GameServerID, claraId);
    EXPECT_EQ(Net.LobbyServerID, BorisId());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(
        log.find("message 25 (the game's server) from clara refused: the sender is not the lobby's server"),
        std::string::npos)
        << log;
}

// The lobby's server naming the newcomer himself the game's server is
// refused with one note: Anna serves nothing, and follows the server Boris
// names next.
TEST_F(WaitingPlayer, ThatJoinedIsNeverToldHeServesTheGame) {
    OpenTheSession({}, false);
    testing::internal::CaptureStderr();
    BorisTellsAnnaWhoServes(annaId);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "kordalt: message 25 (the game's server) from boris refused: names this peer\n");
    EXPECT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Lobby);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    lobby.lines.clear();
    BorisTellsAnnaWhoServes(claraId);
    EXPECT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Waiting);
    EXPECT_EQ(Net.GameServerID, claraId);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
}

// Anna hosts the session and left the game she served; Boris serves it now.
// Clara, who joins, is told by Anna that Boris serves it.
TEST_F(NetworkGameObject, TheLobbysServerTellsANewcomerWhoServesTheGame) {
    Open(true);
    Game.mGos[1].Player = Anna().LocalPlayer()->ID;
    Game.mGos[2].Player = BorisId();
    Game.mGos[3].Player = Game.mGos[4].Player = 0;
    for (int i : {1, 2}) Game.mGos[i].Alive = 1;
    anna->RunGame([] {});
    ASSERT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Waiting);
    std::vector<uint32_t> told;
    TNetQueue claraQueue(
        [&](const NetQueueItem& item) {
            if (auto server = ReadGameServerMessage(item.Data)) told.push_back(*server);
        },
        nullptr);
    claraQueue.SetAcceptedMessages(AllMessageCodes);
    TPeerPlay clara(nullptr, service);
    clara.OnMessage = [&](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
        claraQueue.PeerPlayMessage(from.ID, data, size);
    };
    clara.SetGUID(test::kGameGuid);
    clara.SetProviderName("TCP/IP");
    clara.OpenSession(false, "object", "clara");
    ASSERT_TRUE(test::WaitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<uint32_t>{BorisId()});
}

// Anna joins as Boris, who hosts the session and serves the game Clara plays,
// dies: he told her what runs (his word, map, news and seating), or he died
// first. Dora joined just before her, untold too. Anna, the latest to join,
// succeeds Boris as the lobby's server, but serves it only once Clara, the
// eldest player, has said who serves the game; Clara's news, before or after
// her word, are taken from Clara, the game's server now, and never refused.
// Then Anna tells everyone who serves.
TEST_F(WaitingPlayer, ThatSucceedsTheLobbysServerAsSheJoinsHearsWhatRunsFromTheEldestPlayer) {
    // T: Boris tells Anna; D: Boris dies; N: Clara's year; W: Clara's word.
    for (const std::string order : {"DNW", "DWN", "TDNW", "TDWN"}) {
        SCOPED_TRACE(order);
        TPeerPlay dora(nullptr, service);
        OpenTheSession({{&dora, "dora"}}, false);
        std::vector<uint32_t> toldClara;
        clara.OnMessage = [&](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
            const TNetMessage m(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            if (from.ID == annaId && NetMessageCode(m) == dx_Game_GameServer)
                toldClara.push_back(*ReadGameServerMessage(m));
        };
        testing::internal::CaptureStderr();
        for (char step : order) {
            if (step == 'T') {
                BorisTellsAnnaWhoServes(BorisId());
                SendInfoForWaiting(*boris);
            } else if (step == 'D') {
                const uint32_t borisId = BorisId();
                service.network.CutOff(boris->DirectPlay());
                ASSERT_TRUE(test::WaitFor([&] { return Anna().Players().IndexOf(borisId) < 0; }));
                EXPECT_NE(PlayMode.GameMode, kServer);
            } else if (step == 'N') {
                ClaraSendsHerYear(9);
            } else {
                ClaraSaysSheServes();
            }
        }
        EXPECT_TRUE(
            test::WaitFor([&] { return !lobby.news.empty() && lobby.news.back() == WaitingInfoText(); }));
        EXPECT_TRUE(test::WaitFor([&] { return !toldClara.empty(); }));
        EXPECT_EQ(toldClara, std::vector<uint32_t>{claraId});
        EXPECT_EQ(anna->Rules().Stage(), TLobbyRules::TStage::Waiting);
        EXPECT_EQ(Net.GameServerID, claraId);
        EXPECT_EQ(Net.LobbyServerID, annaId);
        EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
        EXPECT_EQ(lobby.becameServer, 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("refused"), std::string::npos) << log;
        anna.reset();
        clara.Close();
        dora.Close();
        boris = std::make_unique<TPeerPlay>(nullptr, service);
        lobby = ChatOnlyLobby{};
        PlayMode.GameMode = kLocalGame;
        anna = std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), session, lobby,
                                              send);
    }
}

// Boris, who hosts the session, dies as David joins; Anna, the eldest player
// left, tells David, Boris's successor, who serves the game she plays.
TEST_F(NetworkGameObject, TheEldestPlayerTellsTheLobbysSuccessorWhoServesTheGame) {
    Open(false);
    TPeerPlay david(nullptr, service);
    std::vector<uint32_t> told;
    david.OnMessage = [&](TCustomPeerPlay&, TPeerPlayPlayer&, const void* data, int32_t size) {
        const TNetMessage m(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        if (NetMessageCode(m) == dx_Game_GameServer) told.push_back(*ReadGameServerMessage(m));
    };
    david.SetGUID(test::kGameGuid);
    david.SetProviderName("TCP/IP");
    david.OpenSession(false, "object", "david");
    ASSERT_TRUE(test::WaitFor([&] { return Anna().Players().Count() == 3; }));
    const uint32_t annaId = Anna().LocalPlayer()->ID;
    Game.mGos[1].Player = annaId;
    Game.mGos[2].Player = BorisId();
    Game.mGos[3].Player = Game.mGos[4].Player = 0;
    for (int i : {1, 2}) Game.mGos[i].Alive = 1;
    anna->RunGame([&] {
        Net.FullStateHeld = 1;  // Anna holds the game, so she can go on serving it
        service.network.CutOff(boris->DirectPlay());
        EXPECT_TRUE(test::WaitFor([&] { return !told.empty(); }));
    });
    EXPECT_EQ(told, std::vector<uint32_t>{annaId});
}

// Having joined during the game and not been told its seating yet, Anna
// knows nobody to follow; she waits until a player is back in the lobby, then
// serves it.
TEST_F(WaitingPlayer, ThatJoinedDuringTheGameWaitsUntilAPlayerIsBackInTheLobby) {
    BorisDiesDuringTheGame(TWait::NotTold);
    SendStartNewGame(clara, false);
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));
    EXPECT_EQ(PlayMode.GameMode, kServer);
}

// ... or until the game's players have left the session.
TEST_F(WaitingPlayer, ThatJoinedDuringTheGameServesTheLobbyLeftToHer) {
    BorisDiesDuringTheGame(TWait::NotTold);
    clara.Close();
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));
    EXPECT_EQ(PlayMode.GameMode, kServer);
}

// Clara, the last player of the game, leaves it: nobody plays on, and Anna
// serves the lobby.
TEST_F(WaitingPlayer, ServesTheLobbyWhenTheGamesLastPlayerLeavesIt) {
    BorisDiesDuringTheGame();
    SendExit(clara);
    ASSERT_TRUE(test::WaitFor([&] { return lobby.becameServer == 1; }));
    EXPECT_EQ(PlayMode.GameMode, kServer);
    EXPECT_EQ(Net.GameServerID, annaId);
}

TEST_F(NetworkGameObject, DestroyingItLeavesTheSessionWithoutTellingTheLobby) {
    Open(true);
    anna.reset();
    EXPECT_TRUE(test::WaitFor([&] { return boris->Players().Count() == 1; }));
    EXPECT_EQ(session.closed, 0);
}

}  // namespace
}  // namespace kordalt
