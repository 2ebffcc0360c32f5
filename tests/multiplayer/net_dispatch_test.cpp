// The dispatcher and the senders between three peers over the in-memory
// session service. The peers share the process's one game state, so each test
// sets it up as the receiving peer would hold it before the messages are taken.
#include "multiplayer/net_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include "game/game_loop.h"
#include "game/language_file.h"
#include "game/seats.h"
#include "multiplayer/net_game_loop.h"
#include "multiplayer/net_roles.h"
#include "multiplayer/net_senders.h"
#include "multiplayer/network_game.h"
#include "net_test_support.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "silent_lobby.h"

namespace kordalt {
namespace {

class FakeLobby final : public INetLobbyUi {
public:
    void ShowChatMessage(const std::string& name, const std::string& text, uint32_t colour) override {
        calls.push_back("chat " + name + " " + text + " " + std::to_string(colour));
    }
    void SetReadyMark(const std::string& name, bool ready, int rows) override {
        calls.push_back("ready " + name + " " + std::to_string(ready) + " " + std::to_string(rows));
    }
    bool AllReady(int) override { return allReady; }
    void MarkAllReady(int rows) override { calls.push_back("all ready " + std::to_string(rows)); }
    void ShowTurnDelay(int minutes) override { calls.push_back("delay " + std::to_string(minutes)); }
    void LobbyMapReceived() override { calls.push_back("lobby map"); }
    void BecomeServer() override { calls.push_back("server"); }
    void ShowMapForWaiting() override { calls.push_back("waiting map"); }
    void ShowWaitingInfo(const std::string& text) override { calls.push_back("info " + text); }

    std::vector<std::string> calls;
    bool allReady = false;
};

// The windows of a peer that holds the final result: its loop ends at once,
// and never as a lost game.
class FinalResultUi final : public INetLoopUi {
    void BeginNetGame() override {}
    void WaitForYear(const TWaitCheck&) override {}
    TTurnResult PlayTurn() override { return TTurnResult::Next; }
    void WaitForOthers(const std::vector<std::string>&, const TWaitCheck&) override {}
    void ShowDefeat(uint8_t) override {}
    bool AskOthersContinue() override { return true; }
    void GameLost(bool) override { ADD_FAILURE() << "lost"; }
};

class FakeSendUi final : public INetSendUi {
public:
    void ShowSendingNotice(bool visible) override { calls.push_back(visible ? "notice on" : "notice off"); }
    void ServerNotFound() override { calls.push_back("server not found"); }
    std::vector<std::string> calls;
};

// One peer: its session component, its incoming queue and its lobby.
struct NetPeer {
    NetPeer(test::MemoryService& service, const std::string& name, bool create)
        : peer(std::make_unique<TPeerPlay>(nullptr, service)),
          roles(*peer),
          queue([this](const NetQueueItem& item) { DispatchNetMessage(item, loop, lobby); }, nullptr),
          loop(*peer, queue, sendUi, roles) {
        roles.OnServesLobby = [this] { lobby.BecomeServer(); };
        peer->SetGUID(test::kGameGuid);
        peer->SetProviderName("TCP/IP");
        peer->OpenSession(create, "net", name);
        peer->OnMessage = [this](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
            queue.PeerPlayMessage(from.ID, data, size);
        };
        queue.SetAcceptedMessages(AllMessageCodes);
    }
    uint32_t Id() const { return peer->LocalPlayer()->ID; }

    std::unique_ptr<TPeerPlay> peer;
    FakeLobby lobby;
    FakeSendUi sendUi;
    TNetRoles roles;
    TNetQueue queue;
    TNetYearLoop loop;

    // The seating the game's server last told this waiting peer, as "seating id id ...".
    std::string ToldSeating() const {
        const std::vector<uint32_t>* told = roles.Rules().ToldSeating();
        if (!told) return "none";
        std::string text = "seating";
        for (uint32_t id : *told) text += " " + std::to_string(id);
        return text;
    }
};

// Anna's peer is the server and holds state 1, Boris holds state 2, Clara
// holds none; states 3 and 4 are the computer's.
class NetDispatch : public NetGame {
protected:
    NetDispatch() {
        for (int i = 1; i <= 4; ++i) {
            Game.mGos[i].Player = 0;
            Game.mGos[i].Alive = 1;
        }
        Game.mGos[1].Player = anna.Id();
        Game.mGos[2].Player = boris.Id();
        Game.mGos[2].PlayerName.Assign("boris");
        Game.CurrentGos = 1;
        EXPECT_TRUE(test::WaitFor([&] {
            return anna.peer->Players().Count() == 3 && boris.peer->Players().Count() == 3 &&
                   clara.peer->Players().Count() == 3;
        }));
    }
    NetQueueItem Item(uint32_t from, TNetMessage m) { return {from, std::move(m)}; }

    test::MemoryService service;
    NetPeer anna{service, "anna", true}, boris{service, "boris", false}, clara{service, "clara", false};
    FakeSendUi sendUi;
};

// Anna's peer as a client of Boris's game, in the lobby or while it runs.
TEST_F(NetDispatch, SmallMessagesAtAClient) {
    PlayMode.GameMode = kNetworkClient;
    Net.LobbyServerID = Net.GameServerID = boris.Id();
    const std::string left = LangText(kPlayerLeftGame), closed = LangText(kServerClosedGame);
    constexpr uint8_t kYear = 7;
    Game.Year = kYear;
    struct Case {
        const char* what;
        bool running;
        uint32_t from;  // 1 boris, 2 clara, 0 nobody of the session
        TNetMessage message;
        std::vector<std::string> calls;
    } cases[] = {
        {"chat", false, 1, MakeChatMessage("hi", 0xFF), {"chat boris hi 255"}},
        {"chat during the game", true, 2, MakeChatMessage("hi", 0xFF), {"chat clara hi 255"}},
        {"chat from outside the session", true, 0, MakeChatMessage("hi", 0xFF), {}},
        {"code 6", false, 1, MakeValueMessage(6, 1), {}},
        {"code 99", true, 1, MakeValueMessage(99, 1), {}},
        {"turn delay", false, 1, MakeValueMessage(dx_Connect_TurnDelay, 7), {"delay 7"}},
        {"end of turn of a player without a state", true, 2, MakeValueMessage(dx_Game_EndOfTurn, kYear), {}},
        {"end of turn of another year", true, 1, MakeValueMessage(dx_Game_EndOfTurn, kYear - 1), {}},
        {"end of turn", true, 1, MakeValueMessage(dx_Game_EndOfTurn, kYear), {}},
        {"exit", true, 1, MakeValueMessage(dx_Game_Exit, 1), {"chat boris " + left + " 255"}},
        {"close all", true, 1, MakeValueMessage(dx_Game_CloseAll, 1), {"chat boris " + closed + " 255"}},
    };
    const uint32_t ids[] = {424242, boris.Id(), clara.Id()};
    for (const Case& c : cases) {
        const std::string before = Tables();
        anna.lobby.calls.clear();
        Net.GameRunning = c.running ? 1 : 0;
        DispatchNetMessage(Item(ids[c.from], c.message), anna.loop, anna.lobby);
        EXPECT_EQ(anna.lobby.calls, c.calls) << c.what;
        if (c.calls.empty() && std::string(c.what) != "end of turn") {
            EXPECT_TRUE(Tables() == before) << c.what;
        }
    }
    EXPECT_EQ(PlayMode.TurnMinutes, 7);
    EXPECT_EQ(Game.mGos[2].CapturedThisTurn, 39);
    EXPECT_EQ(Game.mGos[1].CapturedThisTurn, 0);
    EXPECT_EQ(Game.mGos[2].Player, 0u);  // the computer plays it now
    EXPECT_EQ(Game.mGos[2].PlayerName.Str(), "");
    EXPECT_EQ(Net.ExitGame, TExitGame::ClosedByServer);
}

// The full snapshot goes to every other player of a living state, naming its
// sender the server; the receiver's server stays the one it knew.
TEST_F(NetDispatch, FullSnapshotGoesToEveryOtherPlayerOfAState) {
    PlayMode.TurnMinutes = 4;
    SendSignedFull(*anna.peer, sendUi);
    EXPECT_EQ(sendUi.calls, (std::vector<std::string>{"notice on", "notice off"}));
    const std::string sent = Tables();
    RunningGameIsAnother();
    // As Boris sees it: a client of Anna's running game.
    PlayMode.GameMode = kNetworkClient;
    Net.GameRunning = 1;
    Net.GameServerID = anna.Id();
    PlayMode.TurnMinutes = 0;
    ASSERT_TRUE(test::WaitFor([&] { return Net.AcceptFullInf == 1; }));
    EXPECT_TRUE(Tables() == sent);
    EXPECT_EQ(Net.GameServerID, anna.Id());
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(PlayMode.TurnMinutes, 4);
    test::Pump();
    EXPECT_EQ(clara.queue.Count(), 0u);  // nothing went to Clara
}

// Of a player who has left the session, only the last full state of the game's
// server is taken, naming him; his other messages and another's full state are dropped.
TEST_F(NetDispatch, OnlyTheLastResultOfAServerThatLeftIsTaken) {
    constexpr uint32_t kGone = 424242, kOther = 434343;
    const TNetMessage full = Signed(MakeFullInf(kGone, 4)), other = Signed(MakeFullInf(kOther, 4));
    RunningGameIsAnother();
    PlayMode.GameMode = kNetworkClient;
    Net.GameRunning = 1;
    Net.GameServerID = kGone;
    anna.loop.ServerKeyTaken(TestKey().Public());
    const std::string running = Tables();
    for (const auto& [from, message] : {std::pair{kGone, MakeValueMessage(dx_Game_CloseAll, 1)},
                                        std::pair{kOther, other}, std::pair{kGone, other}}) {
        DispatchNetMessage(Item(from, message), anna.loop, anna.lobby);
        EXPECT_EQ(Net.AcceptFullInf, 0);
        EXPECT_EQ(Net.ExitGame, TExitGame::None);
        EXPECT_TRUE(Tables() == running);
    }
    DispatchNetMessage(Item(kGone, full), anna.loop, anna.lobby);
    EXPECT_EQ(Net.AcceptFullInf, 1);
    EXPECT_EQ(Game.Year, 5);
}

TEST_F(NetDispatch, YearResultGoesToEachPlayerAndNewsAndSeatingToThoseWithoutAState) {
    Game.mGos[2].Money = 2222;
    const TGosRec borisState = Game.mGos[2];
    const std::string news = WaitingInfoText();
    Net.GameRunning = 1;
    // Boris, in the game, takes his result; Clara, waiting in the lobby, takes hers after.
    boris.queue.SetAcceptedMessages(TNetCodeSet{}.set(dx_Game_SendHalf));
    clara.queue.SetAcceptedMessages(TNetCodeSet{});
    SendHalf(*anna.peer, sendUi);
    RunningGameIsAnother();
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    Game.CurrentGos = 2;
    ASSERT_TRUE(test::WaitFor([&] { return Net.AcceptHalfInf == 1; }));
    EXPECT_EQ(Game.mGos[2].Money, 2222);
    EXPECT_EQ(RecordBytes(Game.mGos[2]), RecordBytes(borisState));
    EXPECT_EQ(Net.GameServerID, anna.Id());
    Net.GameRunning = 0;
    ASSERT_TRUE(test::WaitFor([&] { return clara.queue.Count() == 3; }));
    clara.queue.SetAcceptedMessages(LobbyMessages);
    const std::string seating = "seating " + std::to_string(anna.Id()) + " " + std::to_string(boris.Id());
    EXPECT_EQ(clara.lobby.calls, (std::vector<std::string>{"waiting map", "info " + news}));
    EXPECT_EQ(clara.ToldSeating(), seating);
    EXPECT_TRUE(boris.lobby.calls.empty());
}

TEST_F(NetDispatch, LobbyMapReachesEveryOtherPeer) {
    TOwnerGrid sent{};
    MapToGrid(*Map, Game.MapSize, sent);
    SendMap(*anna.peer);                 // no game runs: the lobby map
    PlayMode.GameMode = kNetworkClient;  // as Boris and Clara see it
    Net.LobbyServerID = anna.Id();       // ... learnt with the session's roster
    ReplaceMap(nullptr);
    Game.GosCount = 2;
    Game.MapSize = 60;
    ASSERT_TRUE(test::WaitFor([&] { return !boris.lobby.calls.empty() && !clara.lobby.calls.empty(); }));
    test::Pump();
    EXPECT_EQ(boris.lobby.calls, std::vector<std::string>{"lobby map"});
    EXPECT_EQ(clara.lobby.calls, std::vector<std::string>{"lobby map"});
    EXPECT_TRUE(anna.lobby.calls.empty());
    EXPECT_EQ(Game.GosCount, 4);
    EXPECT_EQ(Game.MapSize, 50);
    ASSERT_NE(Map, nullptr);
    TOwnerGrid got{};
    MapToGrid(*Map, Game.MapSize, got);
    EXPECT_TRUE(got == sent);
}

TEST_F(NetDispatch, ServerRightGoesToTheLastRemotePlayer) {
    for (NetPeer* p : {&boris, &clara})
        p->roles.ApplyQuietly([&](TLobbyRules& r) { r.Open(p->Id(), anna.Id()); });
    SendServerRight(*anna.peer);
    ASSERT_TRUE(test::WaitFor([&] { return !clara.lobby.calls.empty(); }));
    // The dispatcher reports it; Clara's roles set the role and her window shows it.
    EXPECT_EQ(clara.lobby.calls, std::vector<std::string>{"server"});
    EXPECT_EQ(PlayMode.GameMode, kServer);
    EXPECT_EQ(Net.LobbyServerID, clara.Id());
    EXPECT_TRUE(clara.roles.Rules().ServesLobby());
    EXPECT_TRUE(boris.lobby.calls.empty());
}

TEST_F(NetDispatch, ReadyEverywhereMakesTheServerLoadTheGame) {
    anna.lobby.allReady = true;
    SendStartNewGame(*boris.peer, true);
    EXPECT_EQ(boris.lobby.calls, std::vector<std::string>{"ready boris 1 3"});  // its own comes back at once
    boris.queue.SetAcceptedMessages(TNetCodeSet{});
    ASSERT_TRUE(test::WaitFor([&] { return boris.queue.Holds(dx_Connect_LoadGame); }));
    EXPECT_EQ(anna.lobby.calls, std::vector<std::string>{"ready boris 1 3"});
    PlayMode.GameMode = kNetworkClient;  // as Boris sees it
    Net.LobbyServerID = anna.Id();
    boris.queue.SetAcceptedMessages(LobbyMessages);
    EXPECT_EQ(boris.lobby.calls.back(), "all ready 3");
}

TEST_F(NetDispatch, ClientStateWithoutAServerSaysSo) {
    Net.GameServerID = 0;
    SendClientInf(*boris.peer, sendUi);
    EXPECT_EQ(Net.ServerLost, 1);
    EXPECT_EQ(sendUi.calls, std::vector<std::string>{"server not found"});
}

// Updates that would break the server's game are refused, each noted once in
// its log, and the game stays as it was.
TEST_F(NetDispatch, RefusedUpdatesLeaveTheGameAndAreNotedOnce) {
    Game.CurrentGos = 2;
    TNetMessage badTotal = MakeClientInf();
    ++badTotal[256 + offsetof(TGosRec, Soldiers)];
    // A grain price no research makes: selling grain at it overflows the money.
    TNetMessage badPrice = MakeClientInf();
    Poke(badPrice,
         256 + offsetof(TGosRec, Research) + FinancialLevel * sizeof(TResearchRec) +
             offsetof(TResearchRec, Effect),
         -2.25e38f);
    TOwnerGrid grid{};
    MapToGrid(*Map, Game.MapSize, grid);
    Game.CurrentGos = 1;
    Net.GameRunning = 1;
    const struct {
        const char* what;
        TNetMessage message;
        const char* noted;
    } cases[] = {
        {"client state whose army does not add up", badTotal,
         "message 12 (client state) from boris refused: mGos[2].Soldiers="},
        {"client state with a grain price the rules cannot make", badPrice,
         "message 12 (client state) from boris refused: mGos[2].Research[3].Effect="},
        {"lobby map while a game runs", MakeMapMessage(dx_Connect_SendMap, 2, 60, grid),
         "message 3 (lobby map) from boris refused: not taken while a game runs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Tables();
        anna.queue.Refusals.Flush();  // each case's refusal is a first one
        testing::internal::CaptureStderr();
        DispatchNetMessage(Item(boris.Id(), c.message), anna.loop, anna.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Tables() == before);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.noted), std::string::npos) << log;
    }
    EXPECT_TRUE(anna.lobby.calls.empty());
}

// A client that floods the server with a refused update: one line at once, the
// rest counted and written with the last when the session ends.
TEST_F(NetDispatch, AFloodOfRefusedUpdatesIsCountedNotWrittenEachTime) {
    Game.CurrentGos = 2;
    TNetMessage badTotal = MakeClientInf();
    ++badTotal[256 + offsetof(TGosRec, Soldiers)];
    Game.CurrentGos = 1;
    Net.GameRunning = 1;
    constexpr int kFlood = 3200;
    testing::internal::CaptureStderr();
    for (int i = 0; i < kFlood; ++i) DispatchNetMessage(Item(boris.Id(), badTotal), anna.loop, anna.lobby);
    anna.queue.ClearNetQueue();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    const auto second = log.find('\n') + 1;
    EXPECT_EQ(log.rfind("kordalt: message 12 (client state) from boris refused: mGos[2].Soldiers=", 0), 0u)
        << log;
    EXPECT_EQ(log.find("kordalt: message 12 (client state) from boris refused: mGos[2].Soldiers=", second),
              second);
    EXPECT_NE(log.find("(" + std::to_string(kFlood - 1) + " like it since the last line)"), std::string::npos)
        << log;
}

}  // namespace
}  // namespace kordalt

namespace kordalt {
namespace {

// Messages a peer may not send, or not now: each is refused and noted once,
// and the receiver's game, role and lobby stay as they were. Anna serves the
// game; Boris and Clara are clients that know her as their server.
TEST_F(NetDispatch, HostileMessagesAreRefused) {
    // Boris's record for Anna's state, rich and his.
    Game.CurrentGos = 1;
    const TGosRec annas = Game.mGos[1];
    Game.mGos[1].Money = 1000000000;
    Game.mGos[1].Player = boris.Id();
    const TNetMessage annasStateAsBoris = MakeClientInf();
    Game.mGos[1] = annas;
    // Clara's record for Boris's state, given to the computer and emptied.
    Game.CurrentGos = 2;
    Game.mGos[2].Money = 500;
    const TGosRec boriss = Game.mGos[2];
    Game.mGos[2].Player = 0;
    Game.mGos[2].Money = 0;
    const TNetMessage borissStateToComputer = MakeClientInf();
    Game.mGos[2] = boriss;
    Game.CurrentGos = 1;
    const TNetMessage borisServes = MakeFullInf(boris.Id(), 3);
    const TNetMessage claraServes = MakeFullInf(clara.Id(), 3);
    Game.Year = 6;
    const TNetMessage borisResult = MakeHalfInf(3);
    Game.Year = 5;
    // Anna's map with states 1 and 2 swapped.
    TOwnerGrid owners{};
    MapToGrid(*Map, Game.MapSize, owners);
    for (uint8_t& owner : owners) owner = owner == 1 ? 2 : owner == 2 ? 1 : owner;
    const TNetMessage borissMap = MakeMapMessage(dx_Game_SendMapForWaiting, 4, 50, owners);
    TNetMessage survivorResult = MakeFullInf(boris.Id(), 3);
    NameFullInfServer(survivorResult, anna.Id(), dx_Game_SurvivorResult);

    enum Role { kAtServer, kAtClient };
    const struct {
        const char* what;
        Role at;
        bool running;
        uint32_t from;  // 1 boris, 2 clara
        TNetMessage message;
        const char* noted;
    } cases[] = {
        {"a client's record for the server's state", kAtServer, true, 1, annasStateAsBoris,
         "message 12 (client state) from boris refused: state 1 of another player"},
        {"a client's record for another client's state", kAtServer, true, 2, borissStateToComputer,
         "message 12 (client state) from clara refused: state 2 of another player"},
        {"a client's record at a client", kAtClient, true, 1, annasStateAsBoris,
         "refused: this peer is not the server"},
        {"a client's full state naming itself, at the server", kAtServer, true, 1, borisServes,
         "message 10 (full state) from boris refused: this peer is the server"},
        {"a client's full state naming itself, at a client", kAtClient, true, 1, borisServes,
         "message 10 (full state) from boris refused: the sender is not the game's server"},
        {"a client's full state naming the receiver while the server plays on", kAtClient, true, 1,
         claraServes, "message 10 (full state) from boris refused: the sender is not the game's server"},
        {"a client's year result", kAtClient, true, 1, borisResult,
         "message 11 (year result) from boris refused: the sender is not the game's server"},
        {"a client's close all, at a client", kAtClient, true, 2, MakeValueMessage(dx_Game_CloseAll, 1),
         "message 15 (game closed) from clara refused: the sender is not the game's server"},
        {"a client's close all, at the server", kAtServer, true, 2, MakeValueMessage(dx_Game_CloseAll, 1),
         "refused: this peer is the server"},
        {"the server role during a game", kAtClient, true, 1, MakeValueMessage(dx_Connect_ServerRight, 1),
         "message 5 (server role) from boris refused: not taken while a game runs"},
        {"the server role from a client in the lobby", kAtClient, false, 1,
         MakeValueMessage(dx_Connect_ServerRight, 1),
         "message 5 (server role) from boris refused: the sender is not the lobby's server"},
        {"the server role at the server", kAtServer, false, 1, MakeValueMessage(dx_Connect_ServerRight, 1),
         "refused: this peer is the server"},
        {"everyone ready during a game", kAtClient, true, 2, MakeValueMessage(dx_Connect_LoadGame, 1),
         "message 4 (everyone ready) from clara refused: not taken while a game runs"},
        {"everyone ready from a client in the lobby", kAtClient, false, 2,
         MakeValueMessage(dx_Connect_LoadGame, 1),
         "message 4 (everyone ready) from clara refused: the sender is not the lobby's server"},
        {"an end of turn in the lobby", kAtClient, false, 1, MakeValueMessage(dx_Game_EndOfTurn, 1),
         "message 13 (end of turn) from boris refused: not taken in the lobby"},
        {"a client's map for waiting players, at a waiting client", kAtClient, false, 1, borissMap,
         "message 16 (map for a waiting player) from boris refused: the sender is not the game's server"},
        {"a client's map for waiting players, at the server", kAtServer, false, 2, borissMap,
         "message 16 (map for a waiting player) from clara refused: this peer is the server"},
        {"a client's news for waiting players, at a waiting client", kAtClient, false, 1,
         MakeInfoForWaiting("news"),
         "message 17 (news for a waiting player) from boris refused: the sender is not the game's server"},
        {"a client's news for waiting players, in the game", kAtClient, true, 2, MakeInfoForWaiting("news"),
         "message 17 (news for a waiting player) from clara refused: the sender is not the game's server"},
        {"a client's seating for waiting players, at a waiting client", kAtClient, false, 1,
         MakeSeatingForWaiting({boris.Id()}),
         "message 23 (seating for waiting players) from boris refused: the sender is not the game's server"},
        {"a client's word that the game cannot go on", kAtClient, true, 1,
         MakeValueMessage(dx_Game_CannotGoOn, 1),
         "message 21 (the game cannot go on) from boris refused: the sender is not the game's server"},
        {"a successor's call from a player of no state", kAtClient, true, 2,
         MakeValueMessage(dx_Game_SuccessorCall, 5),
         "message 18 (successor's call) from clara refused: the sender is not the successor by the rule"},
        {"a client's word that a player left", kAtClient, true, 1, MakeValueMessage(dx_Game_PlayerLeft, 1),
         "message 22 (a player left the game) from boris refused: the sender is not the game's server"},
        {"a survivor's answer to a server that awaits none", kAtServer, true, 1, MakeSurvivorAnswer(5, false),
         "message 19 (survivor's answer) from boris refused: this peer awaits no answer of the sender"},
        {"a survivor's answer at a client", kAtClient, true, 1, MakeSurvivorAnswer(5, false),
         "message 19 (survivor's answer) from boris refused: this peer is not the server"},
        {"a survivor's result to a server that awaits none", kAtServer, true, 1, survivorResult,
         "message 20 (survivor's result) from boris refused: this peer awaits no answer of the sender"},
    };
    const uint32_t ids[] = {0, boris.Id(), clara.Id()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayMode.GameMode = c.at == kAtServer ? kServer : kNetworkClient;
        Net = TNetGame{};
        Net.GameRunning = c.running ? 1 : 0;
        Net.LobbyServerID = Net.GameServerID = c.at == kAtServer ? 0 : anna.Id();
        const std::string before = Tables();
        NetPeer& receiver = c.at == kAtServer ? anna : clara;
        receiver.queue.Refusals.Flush();  // each case's refusal is a first one
        testing::internal::CaptureStderr();
        DispatchNetMessage(Item(ids[c.from], c.message), receiver.loop, anna.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Tables() == before);
        EXPECT_EQ(PlayMode.GameMode, c.at == kAtServer ? kServer : kNetworkClient);
        EXPECT_EQ(Net.LobbyServerID, c.at == kAtServer ? 0 : anna.Id());
        EXPECT_EQ(Net.GameServerID, c.at == kAtServer ? 0 : anna.Id());
        EXPECT_EQ(Net.ExitGame, TExitGame::None);
        EXPECT_EQ(Net.AcceptFullInf + Net.AcceptHalfInf, 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.noted), std::string::npos) << log;
    }
    EXPECT_TRUE(anna.lobby.calls.empty());
}

}  // namespace
}  // namespace kordalt

namespace kordalt {
namespace {

// The races of the server's role: a client that speaks as the server at the
// start of a run, or while the server's successor gathers, is refused and
// noted once, and nobody's server changes.
class ServerRaces : public NetDispatch {
protected:
    ServerRaces() {
        Game.mGos[3].Player = clara.Id();
        Game.mGos[3].PlayerName.Assign("clara");
        Game.CurrentGos = 2;
        borisServes = MakeFullInf(boris.Id(), 3);
        Game.CurrentGos = 3;
    }
    // Runs `dispatch` and expects one note holding `noted`.
    template <class F>
    void ExpectRefused(F&& dispatch, const char* noted) {
        const std::string before = Tables();
        testing::internal::CaptureStderr();
        dispatch();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Tables() == before);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(noted), std::string::npos) << log;
        EXPECT_EQ(Net.AcceptFullInf, 0);
    }

    TNetMessage borisServes;
};

// Clara's lobby holds the year's traffic for the run; Anna serves the lobby,
// so she serves the run, and Boris's state naming himself is refused when the
// run takes it.
TEST_F(ServerRaces, AClientsFullStateAtTheStartOfARun) {
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    EnterNetLobby(clara.queue);
    boris.peer->SendMessage(clara.Id(), borisServes.data(), static_cast<int32_t>(borisServes.size()));
    ASSERT_TRUE(test::WaitFor([&] { return clara.queue.Holds(dx_Game_SendFull); }));
    ExpectRefused([&] { clara.loop.StartRun(); },
                  "message 10 (full state) from boris refused: the sender is not the game's server");
    EXPECT_EQ(Net.GameServerID, anna.Id());
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
}

// Anna hands the game over; Clara, the successor by the rule (the highest id),
// gathers the survivors' answers; Boris's result naming himself is refused.
TEST_F(ServerRaces, AClientsResultAtAHandOver) {
    ASSERT_GT(clara.Id(), boris.Id());
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    clara.loop.StartRun();
    Net.FullStateHeld = 1;
    DispatchNetMessage(Item(anna.Id(), MakeValueMessage(dx_Game_Exit, 1)), clara.loop, clara.lobby);
    ASSERT_EQ(PlayMode.GameMode, kServer);
    ASSERT_TRUE(clara.loop.ReportsAwaited());
    ExpectRefused([&] { DispatchNetMessage(Item(boris.Id(), borisServes), clara.loop, clara.lobby); },
                  "message 10 (full state) from boris refused: this peer is the server");
    EXPECT_EQ(Net.GameServerID, clara.Id());
    EXPECT_TRUE(clara.loop.ReportsAwaited());
    // Boris answers the call: Clara goes on as the server.
    DispatchNetMessage(Item(boris.Id(), MakeSurvivorAnswer(Game.Year, false)), clara.loop, clara.lobby);
    EXPECT_FALSE(clara.loop.ReportsAwaited());
}

// Anna served and died before her first state reached anyone. Clara, her
// successor, holds none: she calls Boris, and goes on from his state when he
// holds one, else tells him that the game cannot go on, so that both end alike.
// A result that Anna did not sign, for year 100, is refused with one note.
TEST_F(ServerRaces, ASuccessorWithoutAStateGoesOnFromASurvivorsOrTellsThemAll) {
    TNetMessage borissState = Signed(MakeFullInf(boris.Id(), 3));
    NameFullInfServer(borissState, clara.Id(), dx_Game_SurvivorResult);
    Game.Year = 100;
    TNetMessage year100 = Signed(MakeFullInf(boris.Id(), 3), TestKey(1));
    NameFullInfServer(year100, clara.Id(), dx_Game_SurvivorResult);
    Game.Year = 5;
    const struct {
        const char* what;
        const TNetMessage* sent;
        bool taken;
    } cases[] = {
        {"Boris holds a state", &borissState, true},
        {"Boris forged one of year 100", &year100, false},
        {"nobody holds one", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayMode.GameMode = kNetworkClient;
        Net = TNetGame{};
        Net.GameServerID = anna.Id();
        clara.loop.StartRun();
        clara.loop.ServerKeyTaken(TestKey().Public());  // with the run's start
        clara.queue.Refusals.Flush();
        boris.queue.SetAcceptedMessages(TNetCodeSet{});
        DispatchNetMessage(Item(anna.Id(), MakeValueMessage(dx_Game_Exit, 1)), clara.loop, clara.lobby);
        ASSERT_TRUE(clara.loop.ReportsAwaited());
        ASSERT_TRUE(test::WaitFor([&] { return boris.queue.Holds(dx_Game_SuccessorCall); }));
        testing::internal::CaptureStderr();
        if (c.sent) DispatchNetMessage(Item(boris.Id(), *c.sent), clara.loop, clara.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.empty(), c.taken || !c.sent) << log;
        if (!log.empty()) {
            EXPECT_EQ(log,
                      "kordalt: message 20 (survivor's result) from boris refused: its signature does not "
                      "verify\n");
        }
        DispatchNetMessage(Item(boris.Id(), MakeSurvivorAnswer(c.sent ? Game.Year : 0, false)), clara.loop,
                           clara.lobby);
        EXPECT_FALSE(clara.loop.ReportsAwaited());
        EXPECT_EQ(Net.ExitGame, c.taken ? TExitGame::None : TExitGame::ServerGone);
        EXPECT_EQ(PlayMode.GameMode, c.taken ? kServer : kNetworkClient);
        EXPECT_EQ(Net.FullStateHeld, c.taken ? 1 : 0);
        EXPECT_EQ(Game.Year, 5);  // never the forged year 100
        if (!c.taken) {
            EXPECT_TRUE(test::WaitFor([&] { return boris.queue.Holds(dx_Game_CannotGoOn); }));
        }
        boris.queue.ClearNetQueue();
    }
}

// Clara took the last year's result and ended her game; Anna, the server,
// died sending it. Clara, her successor by the rule, calls Boris from her
// lobby and sends the end to him, who is behind.
TEST_F(ServerRaces, ASuccessorWhoseGameEndedSendsTheEndToThoseBehind) {
    FinalResultUi ui;
    PlayMode.GameMode = kNetworkClient;
    Net = TNetGame{};
    Net.GameServerID = anna.Id();
    clara.loop.StartRun();
    Game.Year = YearCount;  // the final result, taken
    clara.loop.ServerKeyTaken(TestKey().Public());
    clara.loop.ResultTaken(Signed(MakeFullInf(anna.Id(), 3)));
    Net.AcceptFullInf = Net.FullStateHeld = 1;
    clara.loop.Play(ui);
    ASSERT_TRUE(clara.loop.HoldsAFinishedGame());
    EnterNetLobby(clara.queue);
    boris.queue.SetAcceptedMessages(TNetCodeSet{});
    GiveStatesToComputer(anna.Id());
    clara.loop.GameServerLeft(anna.Id());
    ASSERT_TRUE(test::WaitFor([&] { return boris.queue.Holds(dx_Game_SuccessorCall, clara.Id()); }));
    const TNetMessage behind = MakeSurvivorAnswer(static_cast<uint8_t>(YearCount - 1), false);
    testing::internal::CaptureStderr();
    DispatchNetMessage(Item(boris.Id(), behind), clara.loop, clara.lobby);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(test::WaitFor([&] { return boris.queue.Holds(dx_Game_SendFull, clara.Id()); }));
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(Net.ExitGame, TExitGame::None);
}

// Dave joins the lobby Anna serves. He knows her as its server from the
// session's roster before any message comes; Boris's lobby-server messages,
// sent to him before hers, are refused and noted once each, and Boris's server
// right does not make Dave a second server.
TEST_F(ServerRaces, AClientsLobbyServerMessagesToANewcomer) {
    Net = TNetGame{};
    PlayMode.GameMode = kLocalGame;
    class : public INetSessionUi {
        void SessionOpened() override {}
        void PlayerJoined(const TPeerPlayPlayer&) override {}
        void PlayerLeft(const TPeerPlayPlayer&) override {}
        void ShowNetError(const std::string&) override {}
    } session;
    class : public test::SilentLobby {
    public:
        void ShowChatMessage(const std::string&, const std::string&, uint32_t) override { ++lines; }
        int lines = 0;
    } lobby;
    TNetworkGame dave(std::make_unique<TPeerPlay>(nullptr, service), session, lobby, sendUi);
    dave.Peer().SetProviderName("TCP/IP");
    dave.Peer().OpenSession(false, "net", "dave");
    ASSERT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(Net.LobbyServerID, anna.Id());
    ASSERT_TRUE(test::WaitFor([&] { return boris.peer->Players().Count() == 4; }));

    TOwnerGrid owners{};
    MapToGrid(*Map, Game.MapSize, owners);
    const struct {
        TNetMessage message;
        const char* noted;
    } cases[] = {
        {MakeValueMessage(dx_Connect_TurnDelay, 3), "message 2 (turn duration) from boris refused"},
        {MakeMapMessage(dx_Connect_SendMap, 4, 50, owners), "message 3 (lobby map) from boris refused"},
        {MakeValueMessage(dx_Connect_LoadGame, 1), "message 4 (everyone ready) from boris refused"},
        {MakeValueMessage(dx_Connect_ServerRight, 1), "message 5 (server role) from boris refused"},
    };
    const uint32_t daveId = dave.Peer().LocalPlayer()->ID;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noted);
        ExpectRefused(
            [&] {
                // A chat line after it tells when it was taken.
                const int lines = lobby.lines;
                const TNetMessage chat = MakeChatMessage("after", 0);
                boris.peer->SendMessage(daveId, c.message.data(), static_cast<int32_t>(c.message.size()));
                boris.peer->SendMessage(daveId, chat.data(), static_cast<int32_t>(chat.size()));
                ASSERT_TRUE(test::WaitFor([&] { return lobby.lines > lines; }));
            },
            c.noted);
        EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
        EXPECT_EQ(Net.LobbyServerID, anna.Id());
    }
}

}  // namespace
}  // namespace kordalt

namespace kordalt {
namespace {

// `m` with the signature `from` carries, as a survivor would copy it onto a result he changed.
TNetMessage WithSignatureOf(TNetMessage m, const TNetMessage& from) {
    const size_t at = kMessageRecSize, size = sizeof(TResultSignature);
    std::copy(from.end() - at, from.end() - at + size, m.end() - at);
    return m;
}

// Clara takes a full state from Anna, the game's server, only with the
// signature of the key Anna told; any other is refused with one note.
TEST_F(NetDispatch, TheServersFullStateIsTakenOnlyWithItsKeysSignature) {
    const TNetMessage good = Signed(MakeFullInf(anna.Id(), 4));
    Game.mGos[2].Money = 999999;
    const TNetMessage changed = WithSignatureOf(MakeFullInf(anna.Id(), 4), good);
    const TNetMessage unsigned_ = MakeFullInf(anna.Id(), 4);
    const TNetMessage otherKey = Signed(MakeFullInf(anna.Id(), 4), TestKey(1));
    RunningGameIsAnother();
    PlayMode.GameMode = kNetworkClient;
    Net.GameRunning = 1;
    Net.GameServerID = anna.Id();
    const std::string does = "message 10 (full state) from anna refused: its signature does not verify";
    const std::string none =
        "message 10 (full state) from anna refused: no key of the server that computed it";
    const struct {
        const char* what;
        bool keyTold;
        const TNetMessage& message;
        const std::string& noted;
    } cases[] = {
        {"changed after signing", true, changed, does},
        {"unsigned", true, unsigned_, does},
        {"signed with another key", true, otherKey, does},
        {"before the server told its key", false, good, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clara.loop.StartRun();
        if (c.keyTold) clara.loop.ServerKeyTaken(TestKey().Public());
        clara.queue.Refusals.Flush();
        const std::string before = Tables();
        testing::internal::CaptureStderr();
        DispatchNetMessage(Item(anna.Id(), c.message), clara.loop, clara.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.noted), std::string::npos) << log;
        EXPECT_TRUE(Tables() == before);
        EXPECT_EQ(Net.AcceptFullInf, 0);
    }
    DispatchNetMessage(Item(anna.Id(), MakeServerKey(TestKey().Public())), clara.loop, clara.lobby);
    DispatchNetMessage(Item(anna.Id(), good), clara.loop, clara.lobby);
    EXPECT_EQ(Net.AcceptFullInf, 1);
    EXPECT_EQ(Game.Year, 5);
    EXPECT_NE(Game.mGos[2].Money, 999999);
}

// Clara, the successor by the rule (the highest id), gathers after Anna handed
// the game over; Boris, the survivor she awaits, sends results newer than hers.
class SurvivorResults : public ServerRaces {
protected:
    SurvivorResults() {
        EXPECT_GT(clara.Id(), boris.Id());
        PlayMode.GameMode = kNetworkClient;
        PlayMode.TurnMinutes = 3;
        Net.GameServerID = anna.Id();
        clara.loop.StartRun();
        clara.loop.ServerKeyTaken(TestKey().Public());  // Anna's, with the run's start
        Net.FullStateHeld = 1;
        // Boris took the year Anna computed before she left.
        honest = Forge([] { Game.Year = 6; });
        DispatchNetMessage(Item(anna.Id(), MakeValueMessage(dx_Game_Exit, 1)), clara.loop, clara.lobby);
        EXPECT_TRUE(clara.loop.ReportsAwaited());
        EXPECT_EQ(Game.Year, 5);
    }
    // Boris's result to Clara: this game as `change` makes it, signed with
    // `key` (Anna's unless told; none when null).
    template <class F>
    TNetMessage Forge(F&& change, uint8_t minutes = 3, uint32_t named = 0,
                      const TResultKey* key = &TestKey()) {
        const auto saved = std::make_unique<GameState>(Game);
        change();
        TNetMessage m = MakeFullInf(boris.Id(), minutes);
        if (key) SignFullInf(m, *key);
        NameFullInfServer(m, named ? named : clara.Id(), dx_Game_SurvivorResult);
        Game = *saved;
        return m;
    }

    TNetMessage honest;
};

// Each result the dead server did not sign as it stands, or could not have
// sent, is refused with one note; Clara's game stays as it was and she still
// gathers. The honest one is taken.
TEST_F(SurvivorResults, ForgedOnesAreRefusedTheHonestOneTaken) {
    // Year 6 as `change` makes it, with the honest result's signature.
    const auto tampered = [&](auto&& change) {
        return WithSignatureOf(Forge([&] {
                                   Game.Year = 6;
                                   change();
                               }),
                               honest);
    };
    TNetMessage flipped = honest, movedSquare = honest;
    flipped[flipped.size() - kMessageRecSize] ^= 1;
    uint8_t& owner = movedSquare[80248 + OwnerGridIndex(3, 3)];
    owner = static_cast<uint8_t>(owner % 4 + 1);
    const std::string notSigned = "its signature does not verify";
    const auto swapNames = [] {
        Game.Year = 6;
        std::swap(Game.mGos[2].PlayerName, Game.mGos[3].PlayerName);
    };
    const struct {
        const char* what;
        TNetMessage message;
        std::string noted;
    } cases[] = {
        {"sixty years on", Forge([] { Game.Year = 65; }), "year 65, not the one after the successor's"},
        {"the last year", Forge([] { Game.Year = YearCount; }),
         "year " + std::to_string(YearCount) + ", not the one after"},
        {"her own year", Forge([] {}), "year 5, not the one after the successor's"},
        {"a year back", Forge([] { Game.Year = 4; }), "year 4, not the one after the successor's"},
        {"her state handed to the sender", Forge([&] {
             Game.Year = 6;
             Game.mGos[3].Player = boris.Id();
         }),
         "state 3 held by another player"},
        {"a computer's state handed to the sender", Forge([&] {
             Game.Year = 6;
             Game.mGos[4].Player = boris.Id();
         }),
         "state 4 held by another player"},
        {"the sender's state to the computer", Forge([] {
             Game.Year = 6;
             Game.mGos[2].Player = 0;
         }),
         "state 2 held by another player"},
        {"turn length 0", Forge([] { Game.Year = 6; }, 0), "turn length 0 minutes"},
        {"turn length 255", Forge([] { Game.Year = 6; }, 255), "turn length 255 minutes"},
        {"another game's id", Forge([] {
             Game.Year = 6;
             ++Game.GameGuid.D1;
         }),
         "another game"},
        {"names swapped", Forge(swapNames), "state 2 renamed"},
        {"naming the sender the server", Forge([] { Game.Year = 6; }, 3, boris.Id()),
         "a full state naming another server"},
        // What Anna did not sign as it stands, whatever it changes.
        {"the sender's money set to 999,999", tampered([] { Game.mGos[2].Money = 999999; }), notSigned},
        {"another state's peasants cut to 1", tampered([] { Game.mGos[4].Peasants = 1; }), notSigned},
        {"the successor's own state fallen", tampered([] { Game.mGos[3].Alive = 0; }), notSigned},
        {"a computer's state fallen", tampered([] { Game.mGos[4].Alive = 0; }), notSigned},
        {"a later year", tampered([] { Game.Year = 7; }), notSigned},
        {"a chronicle written in", tampered([] { Game.BattleChronicle = "boris won"; }), notSigned},
        {"a square of the map to another state", movedSquare, notSigned},
        {"a year's statistics", tampered([] { Game.YearStats[2][4].Harvest = 1; }), notSigned},
        {"no signature", Forge([] { Game.Year = 6; }, 3, 0, nullptr), notSigned},
        {"a bad signature", flipped, notSigned},
        {"signed with the sender's own key", Forge([] { Game.Year = 6; }, 3, 0, &TestKey(1)), notSigned},
    };
    const std::string refused = "message 20 (survivor's result) from boris refused: ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clara.queue.Refusals.Flush();
        const std::string noted = refused + c.noted;
        ExpectRefused([&] { DispatchNetMessage(Item(boris.Id(), c.message), clara.loop, clara.lobby); },
                      noted.c_str());
        EXPECT_TRUE(clara.loop.ReportsAwaited());
        EXPECT_EQ(Net.ExitGame, TExitGame::None);
    }
    testing::internal::CaptureStderr();
    DispatchNetMessage(Item(boris.Id(), honest), clara.loop, clara.lobby);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Game.Year, 6);
    EXPECT_EQ(Net.AcceptFullInf, 1);
    // Anna, who handed the game over, keeps no state in it.
    EXPECT_EQ(Game.mGos[1].Player, 0u);
    EXPECT_EQ(Game.mGos[2].Player, boris.Id());
    EXPECT_EQ(Game.mGos[3].Player, clara.Id());
}

// Boris's answer may carry his own turn only; the gathering goes on.
TEST_F(SurvivorResults, AnAnswerWithAnotherPlayersTurnIsRefused) {
    for (uint8_t gos : {3, 4}) {
        SCOPED_TRACE(gos);
        Game.CurrentGos = gos;
        const TNetMessage answer = MakeSurvivorAnswer(Game.Year, true);
        Game.CurrentGos = 3;
        clara.queue.Refusals.Flush();
        const std::string noted = "message 19 (survivor's answer) from boris refused: state " +
                                  std::to_string(gos) + " of another player";
        ExpectRefused([&] { DispatchNetMessage(Item(boris.Id(), answer), clara.loop, clara.lobby); },
                      noted.c_str());
        EXPECT_TRUE(clara.loop.AwaitsAnswerOf(boris.Id()));
    }
}

// The role is never given by a message: the server's full state naming
// another player the server is refused.
TEST_F(ServerRaces, TheServersFullStateNamingAnotherIsRefused) {
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    clara.loop.StartRun();
    ExpectRefused([&] { DispatchNetMessage(Item(anna.Id(), borisServes), clara.loop, clara.lobby); },
                  "message 10 (full state) from anna refused: a full state naming another server");
    EXPECT_EQ(Net.GameServerID, anna.Id());
}

// Anna serves Boris, Clara and Dave (the highest id, the successor by the rule).
class FourPeers : public ServerRaces {
protected:
    FourPeers() {
        EXPECT_TRUE(test::WaitFor([&] {
            return anna.peer->Players().Count() == 4 && boris.peer->Players().Count() == 4 &&
                   clara.peer->Players().Count() == 4 && dave.peer->Players().Count() == 4;
        }));
        EXPECT_GT(dave.Id(), clara.Id());
        Game.mGos[4].Player = dave.Id();
        Game.mGos[4].PlayerName.Assign("dave");
        PlayMode.GameMode = kNetworkClient;
        PlayMode.TurnMinutes = 3;
        Net.GameServerID = anna.Id();
    }
    // Dave gathers once Anna handed the game over, holding a state of the game
    // unless told; what reaches Boris and Clara waits.
    void DaveGathers(bool holdsAState = true) {
        dave.loop.StartRun();
        dave.loop.ServerKeyTaken(TestKey().Public());  // Anna's, with the run's start
        Net.FullStateHeld = holdsAState ? 1 : 0;
        boris.queue.SetAcceptedMessages(TNetCodeSet{});
        clara.queue.SetAcceptedMessages(TNetCodeSet{});
        DispatchNetMessage(Item(anna.Id(), MakeValueMessage(dx_Game_Exit, 1)), dave.loop, dave.lobby);
        ASSERT_TRUE(dave.loop.ReportsAwaited());
    }

    NetPeer dave{service, "dave", false};
};

// Boris and Clara both hold the year Anna computed, but their results differ:
// Dave cannot tell which one she sent, and closes the game for everyone.
TEST_F(FourPeers, TwoSurvivorResultsThatDifferCloseTheGame) {
    DaveGathers();
    Game.Year = 6;
    TNetMessage boriss = Signed(MakeFullInf(boris.Id(), 3)), clarass = boriss;
    NameFullInfServer(boriss, dave.Id(), dx_Game_SurvivorResult);
    Game.mGos[1].Money += 1000;
    clarass = Signed(MakeFullInf(clara.Id(), 3));
    NameFullInfServer(clarass, dave.Id(), dx_Game_SurvivorResult);
    Game.mGos[1].Money -= 1000;
    Game.Year = 5;
    DispatchNetMessage(Item(boris.Id(), boriss), dave.loop, dave.lobby);
    ASSERT_EQ(Game.Year, 6);
    // The same result again from Clara changes nothing.
    testing::internal::CaptureStderr();
    DispatchNetMessage(Item(clara.Id(), boriss), dave.loop, dave.lobby);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Net.ExitGame, TExitGame::None);
    testing::internal::CaptureStderr();
    DispatchNetMessage(Item(clara.Id(), clarass), dave.loop, dave.lobby);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("message 20 (survivor's result) from clara refused: unlike another survivor's result"),
              std::string::npos)
        << log;
    EXPECT_EQ(Net.ExitGame, TExitGame::ClosedByServer);
    EXPECT_TRUE(test::WaitFor([&] {
        return boris.queue.Holds(dx_Game_CloseAll, dave.Id()) &&
               clara.queue.Holds(dx_Game_CloseAll, dave.Id());
    }));
}

// Boris and Clara hold the year Anna computed. A result she did not sign, sent
// by both together or by one beside the other's honest result, is refused
// with one note each; the game is neither closed nor rewritten, and Dave goes
// on from the honest result when one came.
TEST_F(FourPeers, ForgedResultsOfColludersOrOfOneLiarAreRefused) {
    const auto start = std::make_unique<GameState>(Game);
    Game.Year = 6;
    TNetMessage honest = Signed(MakeFullInf(boris.Id(), 3));
    Game.mGos[2].Money = Game.mGos[3].Money = 999999;
    TNetMessage forged = WithSignatureOf(MakeFullInf(boris.Id(), 3), honest);
    for (TNetMessage* m : {&honest, &forged}) NameFullInfServer(*m, dave.Id(), dx_Game_SurvivorResult);
    const struct {
        const char* what;
        std::vector<std::pair<NetPeer*, const TNetMessage*>> sent;
        bool honestCame;
    } cases[] = {
        {"two colluders", {{&boris, &forged}, {&clara, &forged}}, false},
        {"a liar after the honest one", {{&boris, &honest}, {&clara, &forged}}, true},
        {"a liar before the honest one", {{&clara, &forged}, {&boris, &honest}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game = *start;
        Net = TNetGame{};
        Net.GameServerID = anna.Id();
        PlayMode.GameMode = kNetworkClient;
        DaveGathers();
        const std::string before = Tables();
        dave.queue.Refusals.Flush();
        testing::internal::CaptureStderr();
        for (const auto& [sender, m] : c.sent)
            DispatchNetMessage(Item(sender->Id(), *m), dave.loop, dave.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.honestCame ? 1 : 2) << log;
        EXPECT_NE(log.find("refused: its signature does not verify"), std::string::npos) << log;
        EXPECT_EQ(Net.ExitGame, TExitGame::None);
        EXPECT_EQ(Game.Year, c.honestCame ? 6 : 5);
        EXPECT_NE(Game.mGos[2].Money, 999999);
        EXPECT_NE(Game.mGos[3].Money, 999999);
        if (!c.honestCame) {
            EXPECT_TRUE(Tables() == before);
        }
        EXPECT_TRUE(dave.loop.ReportsAwaited());
    }
}

// A call from anyone but the successor by the rule is refused with a note and
// never answered; the successor's calls, however many, bring one answer, also
// from a peer whose game ended (the whole final state).
TEST_F(FourPeers, OnlyTheSuccessorsCallIsAnsweredAndOnce) {
    FinalResultUi ui;
    const auto call = MakeValueMessage(dx_Game_SuccessorCall, static_cast<uint8_t>(YearCount - 1));
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "Boris's game ended" : "Boris plays");
        Net = TNetGame{};
        Net.GameServerID = anna.Id();
        PlayMode.GameMode = kNetworkClient;
        boris.loop.StartRun();
        boris.queue.Refusals.Flush();
        clara.queue.SetAcceptedMessages(TNetCodeSet{});
        dave.queue.SetAcceptedMessages(TNetCodeSet{});
        if (ended) {
            Game.Year = YearCount;  // the final result, taken
            boris.loop.ServerKeyTaken(TestKey().Public());
            boris.loop.ResultTaken(Signed(MakeFullInf(anna.Id(), 3)));
            Net.AcceptFullInf = Net.FullStateHeld = 1;
            boris.loop.Play(ui);
            ASSERT_TRUE(boris.loop.HoldsAFinishedGame());
        }
        ExpectRefused(
            [&] { DispatchNetMessage(Item(clara.Id(), call), boris.loop, boris.lobby); },
            "message 18 (successor's call) from clara refused: the sender is not the successor by the rule");
        ExpectRefused(
            [&] { DispatchNetMessage(Item(anna.Id(), call), boris.loop, boris.lobby); },
            "message 18 (successor's call) from anna refused: the sender is not the successor by the rule");
        if (!ended)
            DispatchNetMessage(Item(anna.Id(), MakeValueMessage(dx_Game_Exit, 1)), boris.loop, boris.lobby);
        for (int i = 0; i < 20; ++i) DispatchNetMessage(Item(dave.Id(), call), boris.loop, boris.lobby);
        const size_t answers = ended ? 2 : 1;  // the final result first
        ASSERT_TRUE(test::WaitFor([&] { return dave.queue.Count() >= answers; }));
        test::Pump();
        EXPECT_EQ(dave.queue.Count(), answers);
        EXPECT_TRUE(dave.queue.Holds(dx_Game_SurvivorAnswer, boris.Id()));
        EXPECT_FALSE(clara.queue.Holds(dx_Game_SurvivorAnswer, boris.Id()));
        dave.queue.ClearNetQueue();
        Game.Year = 5;
    }
}

// The successor's word that nobody holds a state ends the game of a survivor
// that holds none; one that holds a state refuses it and goes on with the
// next successor once that one leaves.
TEST_F(ServerRaces, NobodyHoldsAStateEndsOnlyASurvivorWithout) {
    for (bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "Boris holds a state" : "Boris holds none");
        PlayMode.GameMode = kNetworkClient;
        Net = TNetGame{};
        Net.GameRunning = 1;
        Net.GameServerID = clara.Id();
        Net.FullStateHeld = holds ? 1 : 0;
        boris.queue.Refusals.Flush();
        testing::internal::CaptureStderr();
        DispatchNetMessage(Item(clara.Id(), MakeValueMessage(dx_Game_CannotGoOn, 1)), boris.loop,
                           boris.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Net.ExitGame, holds ? TExitGame::None : TExitGame::ServerGone);
        EXPECT_EQ(
            log.find("message 21 (the game cannot go on) from clara refused: this peer holds a state") !=
                std::string::npos,
            holds)
            << log;
    }
}

// Clara's word that she leaves reaches Boris only, and she plays on. Boris
// keeps her state hers: when Anna hands the game over, he computes the same
// successor as everyone else, Clara, and answers her call.
TEST_F(ServerRaces, AnExitToOnePeerChangesNobodysSuccessor) {
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    boris.loop.StartRun();
    Net.FullStateHeld = 1;
    clara.queue.SetAcceptedMessages(TNetCodeSet{});
    DispatchNetMessage(Item(clara.Id(), MakeValueMessage(dx_Game_Exit, 1)), boris.loop, boris.lobby);
    EXPECT_EQ(Game.mGos[3].Player, clara.Id());
    DispatchNetMessage(Item(anna.Id(), MakeValueMessage(dx_Game_Exit, 1)), boris.loop, boris.lobby);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    EXPECT_EQ(Net.GameServerID, clara.Id());
    testing::internal::CaptureStderr();
    DispatchNetMessage(Item(clara.Id(), MakeValueMessage(dx_Game_SuccessorCall, 5)), boris.loop, boris.lobby);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(test::WaitFor([&] { return clara.queue.Holds(dx_Game_SurvivorAnswer, boris.Id()); }));
}

// The game's server takes a client's leaving and tells every other player of
// a state, who give his states to the computer alike.
TEST_F(ServerRaces, TheServerTellsEveryPlayerThatAClientLeft) {
    PlayMode.GameMode = kServer;
    anna.loop.StartRun();
    boris.queue.SetAcceptedMessages(TNetCodeSet{});
    clara.queue.SetAcceptedMessages(TNetCodeSet{});
    DispatchNetMessage(Item(clara.Id(), MakeValueMessage(dx_Game_Exit, 1)), anna.loop, anna.lobby);
    EXPECT_EQ(Game.mGos[3].Player, 0u);
    EXPECT_EQ(anna.lobby.calls, std::vector<std::string>{"chat clara " + LangText(kPlayerLeftGame) + " 255"});
    ASSERT_TRUE(test::WaitFor([&] { return boris.queue.Holds(dx_Game_PlayerLeft, anna.Id()); }));
    EXPECT_FALSE(clara.queue.Holds(dx_Game_PlayerLeft));
    // Clara waits now: she is told whom the game seats without her, Boris is not.
    ASSERT_TRUE(test::WaitFor([&] { return clara.queue.Holds(dx_Game_SeatingForWaiting, anna.Id()); }));
    EXPECT_FALSE(boris.queue.Holds(dx_Game_SeatingForWaiting));
    while (clara.queue.PeekNetMessageCode() != dx_Game_SeatingForWaiting) clara.queue.PopNetMessage();
    EXPECT_EQ(*ReadSeatingForWaiting(clara.queue.PopNetMessage()->Data),
              (std::vector<uint32_t>{anna.Id(), boris.Id()}));
    // As Boris holds the game: Clara's state is hers until Anna's word.
    Game.mGos[3].Player = clara.Id();
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    boris.queue.SetAcceptedMessages(AllMessageCodes);
    EXPECT_EQ(Game.mGos[3].Player, 0u);
    EXPECT_EQ(Game.mGos[2].Player, boris.Id());
}

// Clara, who holds no state, says again and again that she leaves Anna's
// game: nothing changes and nobody is told anything.
TEST_F(NetDispatch, AnExitFromAPlayerWithoutAStateChangesNothing) {
    PlayMode.GameMode = kServer;
    anna.loop.StartRun();
    for (NetPeer* p : {&boris, &clara}) p->queue.SetAcceptedMessages(TNetCodeSet{});
    const std::string before = Tables();
    for (int i = 0; i < 50; ++i)
        DispatchNetMessage(Item(clara.Id(), MakeValueMessage(dx_Game_Exit, 1)), anna.loop, anna.lobby);
    EXPECT_TRUE(Tables() == before);
    // A chat line after the Exits: what they made Anna send came before it.
    SendAllMessage(*anna.peer, "after", 0);
    for (NetPeer* p : {&boris, &clara}) {
        ASSERT_TRUE(test::WaitFor([&] { return p->queue.Holds(dx_Connect_Msg, anna.Id()); }));
        EXPECT_EQ(p->queue.Count(), 1u);
    }
}

// Clara waits outside Anna's game: she takes the seating of the game's server
// alone, once it fits the game's states, and drops it while she plays.
TEST_F(NetDispatch, AWaitingPlayerTakesTheSeatingOfTheGamesServerThatFitsTheGame) {
    const std::string seated = "seating " + std::to_string(anna.Id()) + " " + std::to_string(boris.Id());
    TNetMessage cut = MakeSeatingForWaiting({anna.Id(), boris.Id()});
    cut.pop_back();
    const struct {
        const char* what;
        bool running;
        TNetMessage message;
        std::string told;   // the seating Clara holds after
        std::string noted;  // empty: no note
    } cases[] = {
        {"the seating", false, MakeSeatingForWaiting({anna.Id(), boris.Id()}), seated, ""},
        {"while a game runs here", true, MakeSeatingForWaiting({anna.Id()}), "none", ""},
        {"more players than the game's states", false, MakeSeatingForWaiting({1, 2, 3, 4, 5}), "none",
         "message 23 (seating for waiting players) from anna refused: 5 players seated in 4 states"},
        {"nobody", false, MakeSeatingForWaiting({}), "none", "refused: nobody of the session seated"},
        {"the waiting player himself", false, MakeSeatingForWaiting({anna.Id(), clara.Id()}), "none",
         "refused: this peer seated"},
        {"one player twice", false, MakeSeatingForWaiting({boris.Id(), boris.Id()}), "none",
         "refused: player " + std::to_string(boris.Id()) + " seated twice"},
        {"players not in the session", false, MakeSeatingForWaiting({998, 999}), "none",
         "refused: nobody of the session seated"},
        // As the server sent it before a player left.
        {"a player who left the session", false, MakeSeatingForWaiting({anna.Id(), 999}),
         "seating " + std::to_string(anna.Id()) + " 999", ""},
        {"a seat without its player", false, MakeSeatingForWaiting({anna.Id(), 0}), "none",
         "message 23 (seating for waiting players) from anna refused: a seat without its player"},
        {"cut short", false, cut, "none",
         "message 23 (seating for waiting players) from anna refused: seating of 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clara waits outside the game of Anna, the lobby's server, and was told no seating.
        clara.roles.ApplyQuietly([&](TLobbyRules& r) {
            r.Open(clara.Id(), anna.Id());
            r.GameNews();
        });
        clara.queue.Refusals.Flush();
        Net.GameRunning = c.running ? 1 : 0;
        testing::internal::CaptureStderr();
        DispatchNetMessage(Item(anna.Id(), c.message), clara.loop, clara.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(clara.ToldSeating(), c.told);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.noted.empty() ? 0 : 1) << log;
        EXPECT_NE(log.find(c.noted), std::string::npos) << log;
    }
}

// Dave, the successor, heard Boris say he leaves while Anna served and never
// told the others; once Dave serves, he tells them.
TEST_F(FourPeers, TheSuccessorTellsThePlayersWhoLeftItHeard) {
    DaveGathers();
    DispatchNetMessage(Item(boris.Id(), MakeValueMessage(dx_Game_Exit, 1)), dave.loop, dave.lobby);
    EXPECT_EQ(Game.mGos[2].Player, boris.Id());
    for (const NetPeer* survivor : {&boris, &clara})
        DispatchNetMessage(Item(survivor->Id(), MakeSurvivorAnswer(Game.Year, false)), dave.loop, dave.lobby);
    EXPECT_FALSE(dave.loop.ReportsAwaited());
    EXPECT_EQ(Game.mGos[2].Player, 0u);
    EXPECT_TRUE(test::WaitFor([&] { return clara.queue.Holds(dx_Game_PlayerLeft, dave.Id()); }));
}

// Anna served and died after her year 5 was taken; Dave, her successor, holds
// no state (her first one never reached him). Whatever order her genuine
// results come in, older ones replayed or from a survivor behind among them,
// he goes on from the newest without a note, and sends it to those behind;
// only two of one year that differ close the game.
TEST_F(FourPeers, ASuccessorWithoutAStateGoesOnFromTheNewestResultOfTheDeadServer) {
    const auto start = std::make_unique<GameState>(Game);
    // Anna's signed result of `year`, as a survivor sends it to Dave.
    const auto result = [&](uint16_t year, int32_t money = 0) {
        Game.Year = year;
        Game.mGos[1].Money += money;
        TNetMessage m = Signed(MakeFullInf(anna.Id(), 3));
        NameFullInfServer(m, dave.Id(), dx_Game_SurvivorResult);
        Game = *start;
        return m;
    };
    const TNetMessage y4 = result(4), y5 = result(5), y6 = result(6), otherY5 = result(5, 1000);
    anna.queue.SetAcceptedMessages(TNetCodeSet{});  // she handed the game over
    struct Offer {
        NetPeer* from;
        const TNetMessage* result;
    };
    const struct {
        const char* what;
        std::vector<Offer> offers;
        int borisYear, claraYear;  // in their answers
        int year;                  // Dave goes on from; 0: the game is closed
    } cases[] = {
        {"Boris replays year 4, then Clara's year 5", {{&boris, &y4}, {&clara, &y5}}, 5, 5, 5},
        {"Clara's year 5, then Boris's replay of year 4", {{&clara, &y5}, {&boris, &y4}}, 5, 5, 5},
        {"a replay of year 4 between the two years 5",
         {{&boris, &y5}, {&clara, &y4}, {&clara, &y5}},
         5,
         5,
         5},
        {"a replay, then year 5, then year 6 Clara took",
         {{&boris, &y4}, {&boris, &y5}, {&clara, &y6}},
         5,
         6,
         6},
        {"year 6 Clara took, then Boris's year 5 and a replay",
         {{&clara, &y6}, {&boris, &y5}, {&boris, &y4}},
         5,
         6,
         6},
        {"a replay, then two years 5 that differ",
         {{&boris, &y4}, {&clara, &y5}, {&boris, &otherY5}},
         5,
         5,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game = *start;
        Net = TNetGame{};
        Net.GameServerID = anna.Id();
        PlayMode.GameMode = kNetworkClient;
        for (NetPeer* p : {&anna, &boris, &clara}) p->queue.ClearNetQueue();
        dave.queue.Refusals.Flush();
        DaveGathers(false);
        testing::internal::CaptureStderr();
        for (const Offer& o : c.offers)
            DispatchNetMessage(Item(o.from->Id(), *o.result), dave.loop, dave.lobby);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.year == 0) {
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find("refused: unlike another survivor's result of the year"), std::string::npos)
                << log;
            EXPECT_EQ(Net.ExitGame, TExitGame::ClosedByServer);
            continue;
        }
        EXPECT_EQ(log, "");
        EXPECT_EQ(Net.ExitGame, TExitGame::None);
        EXPECT_EQ(Game.Year, c.year);
        DispatchNetMessage(Item(boris.Id(), MakeSurvivorAnswer(static_cast<uint8_t>(c.borisYear), false)),
                           dave.loop, dave.lobby);
        DispatchNetMessage(Item(clara.Id(), MakeSurvivorAnswer(static_cast<uint8_t>(c.claraYear), false)),
                           dave.loop, dave.lobby);
        EXPECT_FALSE(dave.loop.ReportsAwaited());
        EXPECT_EQ(PlayMode.GameMode, kServer);
        EXPECT_EQ(Net.ExitGame, TExitGame::None);
        EXPECT_EQ(Game.Year, c.year);
        // Whoever answered with an older year gets the newest.
        SendAllMessage(*dave.peer, "after", 0);
        for (auto [p, year] : {std::pair{&boris, c.borisYear}, std::pair{&clara, c.claraYear}}) {
            ASSERT_TRUE(test::WaitFor([&] { return p->queue.Holds(dx_Connect_Msg, dave.Id()); }));
            EXPECT_EQ(p->queue.Holds(dx_Game_SendFull, dave.Id()), year < c.year) << p->Id();
        }
    }
}

// The windows of a successor that serves while it still gathers: its turn
// runs `duringTurn`, and then it leaves the game.
class LeavingTurnUi final : public INetLoopUi {
public:
    void BeginNetGame() override {}
    void WaitForYear(const TWaitCheck&) override {}
    TTurnResult PlayTurn() override {
        duringTurn();
        Net.ExitGame = TExitGame::AbortedHere;
        return TTurnResult::Next;
    }
    void WaitForOthers(const std::vector<std::string>&, const TWaitCheck&) override {}
    void ShowDefeat(uint8_t) override {}
    bool AskOthersContinue() override { return true; }
    void GameLost(bool) override {}
    std::function<void()> duringTurn;
};

// Boris and Clara took the year Anna computed before she died. Dave, her
// successor, takes Boris's and serves it at once, signed with his own key,
// while he still awaits Clara: her result, the same, is no forgery and
// changes nothing.
TEST_F(FourPeers, ASurvivorsResultLikeTheOneTakenIsNoForgeryOnceTheSuccessorSigns) {
    DaveGathers();
    Game.Year = 6;
    TNetMessage boriss = Signed(MakeFullInf(anna.Id(), 3)), clarass = boriss;
    NameFullInfServer(boriss, dave.Id(), dx_Game_SurvivorResult);
    NameFullInfServer(clarass, dave.Id(), dx_Game_SurvivorResult);
    Game.Year = 5;
    DispatchNetMessage(Item(boris.Id(), boriss), dave.loop, dave.lobby);
    ASSERT_EQ(Game.Year, 6);
    LeavingTurnUi ui;
    std::string log = "not run";
    ui.duringTurn = [&] {
        ASSERT_TRUE(dave.loop.AwaitsAnswerOf(clara.Id()));
        testing::internal::CaptureStderr();
        DispatchNetMessage(Item(clara.Id(), clarass), dave.loop, dave.lobby);
        log = testing::internal::GetCapturedStderr();
    };
    dave.loop.Play(ui);
    EXPECT_EQ(log, "");
    EXPECT_EQ(Game.Year, 6);
}

// A ready switch that comes while a game runs here is a player's, back in the
// lobby before the game's close reached this peer: Clara takes his mark and
// notes nothing. Anna, the game's server, takes one too, but starts no game
// while hers runs, however many marks are set.
TEST_F(NetDispatch, AReadySwitchCrossingTheGamesCloseIsTakenUnnoted) {
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = anna.Id();
    clara.loop.StartRun();
    clara.queue.Refusals.Flush();
    for (NetPeer* p : {&anna, &boris}) p->queue.SetAcceptedMessages(TNetCodeSet{});
    testing::internal::CaptureStderr();
    // Boris took Anna's close first; her word follows her close.
    SendStartNewGame(*boris.peer, false);
    SendCloseGame(*anna.peer);
    SendStartNewGame(*anna.peer, false);
    SendAllMessage(*anna.peer, "after", 0);
    ASSERT_TRUE(test::WaitFor([&] {
        return !clara.lobby.calls.empty() && clara.lobby.calls.back().starts_with("chat anna after");
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Net.ExitGame, TExitGame::ClosedByServer);
    std::vector<std::string> marks;
    std::copy_if(clara.lobby.calls.begin(), clara.lobby.calls.end(), std::back_inserter(marks),
                 [](const std::string& call) { return call.starts_with("ready"); });
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<std::string>{"ready anna 0 3", "ready boris 0 3"}));

    PlayMode.GameMode = kServer;
    anna.loop.StartRun();
    anna.lobby.allReady = true;
    for (NetPeer* p : {&boris, &clara}) {
        p->queue.SetAcceptedMessages(TNetCodeSet{});
        p->queue.ClearNetQueue();
    }
    DispatchNetMessage(Item(boris.Id(), MakeValueMessage(dx_Connect_Flag, 1)), anna.loop, anna.lobby);
    EXPECT_EQ(anna.lobby.calls.back(), "ready boris 1 3");
    SendAllMessage(*anna.peer, "after", 0);
    for (NetPeer* p : {&boris, &clara}) {
        ASSERT_TRUE(test::WaitFor([&] { return p->queue.Holds(dx_Connect_Msg, anna.Id()); }));
        EXPECT_FALSE(p->queue.Holds(dx_Connect_LoadGame));
    }
}

}  // namespace
}  // namespace kordalt
