// The network year loop of one peer against a scripted second player over the
// in-memory session service. The loop's windows are a fake whose turns end at
// once and whose waits run the user-interface thread's events.
#include "multiplayer/net_game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/game_loop.h"
#include "game/saved_game.h"
#include "game/seats.h"
#include "multiplayer/net_dispatch.h"
#include "multiplayer/net_roles.h"
#include "multiplayer/net_senders.h"
#include "net_test_support.h"
#include "platform/fatal.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "silent_lobby.h"

namespace kordalt {
namespace {

class NoSendUi final : public INetSendUi {
public:
    void ShowSendingNotice(bool) override {}
    void ServerNotFound() override { serverNotFound = true; }
    void SendingResult() override {
        if (sendingResult) sendingResult();
    }
    bool serverNotFound = false;
    std::function<void()> sendingResult;  // as the year's result goes to one more player
};

// Turns end with the scripted results; waits pump events with a bound.
class FakeLoopUi final : public INetLoopUi {
public:
    void BeginNetGame() override { began = true; }
    void WaitForYear(const TWaitCheck& ended) override {
        if (leaveInWait) Net.ExitGame = TExitGame::AbortedHere;
        waits.push_back(test::WaitFor([&] { return ended() != TWaitEnd::None; }));
        ends.push_back(ended());
    }
    TTurnResult PlayTurn() override {
        if (duringTurn) duringTurn();
        turnGos.push_back(Game.CurrentGos);
        turnYears.push_back(Game.Year);
        return results.at(turnGos.size() - 1);
    }
    void WaitForOthers(const std::vector<std::string>& names, const TWaitCheck& ended) override {
        waitedFor.push_back(names);
        if (leaveInWait) Net.ExitGame = TExitGame::AbortedHere;
        waits.push_back(test::WaitFor([&] { return ended() != TWaitEnd::None; }));
        ends.push_back(ended());
        if (afterOthers) afterOthers();
    }
    void ShowDefeat(uint8_t gos) override { defeated = gos; }
    bool AskOthersContinue() override {
        asked = true;
        return othersContinue;
    }
    void GameLost(bool canSave) override {
        lost.push_back(canSave);
        offeredYears.push_back(Game.Year);
    }

    std::vector<TTurnResult> results;
    std::vector<bool> lost;         // canSave of each GameLost
    std::vector<int> offeredYears;  // the year held at each GameLost
    std::function<void()> duringTurn;
    std::function<void()> afterOthers;  // the wait for the others ended
    std::vector<uint8_t> turnGos;
    std::vector<int> turnYears;
    std::vector<std::vector<std::string>> waitedFor;
    std::vector<bool> waits;
    std::vector<TWaitEnd> ends;  // what ended each wait
    bool began = false, asked = false, othersContinue = true;
    bool leaveInWait = false;  // each wait ends as the waiting window's "Да" ends it
    uint8_t defeated = 0;
};

struct Received {
    uint32_t code, sender, serverId;  // serverId of a full snapshot
};

// The loop runs on Anna's peer; Boris is the test's script. Anna holds state 1,
// Boris state 2; states 3 and 4 are the computer's.
class NetLoop : public NetGame {
protected:
    NetLoop() {
        annaPeer->SetGUID(test::kGameGuid);
        annaPeer->SetProviderName("TCP/IP");
        annaPeer->OpenSession(true, "loop", "anna");
        annaPeer->OnMessage = [this](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data,
                                     int32_t size) { annaQueue.PeerPlayMessage(from.ID, data, size); };
        boris->SetGUID(test::kGameGuid);
        boris->SetProviderName("TCP/IP");
        boris->OpenSession(false, "loop", "boris");
        boris->OnMessage = [this](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
            borisQueue.PeerPlayMessage(from.ID, data, size);
        };
        borisQueue.SetAcceptedMessages(AllMessageCodes);
        // The lobby's part when a player leaves the session.
        annaPeer->OnDeletePlayer = [this](TCustomPeerPlay&, TPeerPlayPlayer& p) {
            GiveStatesToComputer(p.ID);
            annaLoop.GameServerLeft(p.ID);
        };
        EXPECT_TRUE(
            test::WaitFor([&] { return annaPeer->Players().Count() == 2 && boris->Players().Count() == 2; }));
        for (int i = 1; i <= 4; ++i) {
            Game.mGos[i].Player = 0;
            Game.mGos[i].Alive = 1;
            Game.mGos[i].CapturedThisTurn = 0;
        }
        Game.mGos[1].Player = annaPeer->LocalPlayer()->ID;
        Game.mGos[1].PlayerName.Assign("anna");
        Game.mGos[2].Player = BorisId();
        Game.mGos[2].PlayerName.Assign("boris");
        Game.CurrentGos = 1;
        Net.TurnsPlayed = 0;
    }
    ~NetLoop() override { Net.TurnsPlayed = 0; }

    uint32_t AnnaId() const { return annaPeer->LocalPlayer()->ID; }
    uint32_t BorisId() const { return boris->LocalPlayer()->ID; }
    // The codes Boris received from Anna, chat, maps and news left out.
    std::vector<uint32_t> BorisCodes() const {
        std::vector<uint32_t> codes;
        for (const Received& r : received)
            if (r.code >= dx_Game_SendFull && r.code <= dx_Game_CloseAll) codes.push_back(r.code);
        return codes;
    }
    bool BorisGot(uint32_t code) {
        return test::WaitFor([&] {
            for (const Received& r : received)
                if (r.code == code) return true;
            return false;
        });
    }
    // Sends with state `gos` current, as its player would.
    template <class F>
    void AsState(uint8_t gos, F&& send) {
        const uint8_t current = Game.CurrentGos;
        Game.CurrentGos = gos;
        send();
        Game.CurrentGos = current;
    }
    template <class F>
    void AsBoris(F&& send) {
        AsState(2, send);
    }
    // A run with Anna as a client that passes, then quits, served by Clara, a
    // third player of state 3 who has sent the year's snapshot; Boris, of the
    // higher id, succeeds her.
    void BeginRunServedByClara(TPeerPlay& clara) {
        clara.SetGUID(test::kGameGuid);
        clara.SetProviderName("TCP/IP");
        clara.OpenSession(false, "loop", "clara");
        ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 3; }));
        ASSERT_GT(BorisId(), AnnaId()) << "Boris, of the higher id, succeeds Clara";
        Game.mGos[3].Player = clara.LocalPlayer()->ID;
        Game.mGos[3].PlayerName.Assign("clara");
        PlayMode.GameMode = kNetworkClient;
        Net.GameServerID = clara.LocalPlayer()->ID;
        annaLoop.StartRun();
        ResetUi();
        ui.results = {TTurnResult::Pass, TTurnResult::Quit};
        AsState(3, [&] { SendSignedFull(clara, sendUi); });
    }
    void RunLoop() { annaLoop.Play(ui); }
    // Windows of a new run.
    void ResetUi() { ui = FakeLoopUi{}; }
    // Anna serves from `year`, her turns ending with `results`, and can be cut
    // off from the session; Boris ends his turn of that year as it comes.
    void BeginServedRunThatCanBeCutOff(int year, std::vector<TTurnResult> results) {
        PlayMode.GameMode = kServer;
        Net.GameRunning = 1;
        Game.Year = static_cast<uint16_t>(year);
        annaPeer->OnSessionLost = [](TCustomPeerPlay&) { Net.ExitGame = TExitGame::SessionLost; };
        ui.results = std::move(results);
        borisScript = [this, year](const NetQueueItem& item) {
            if (NetMessageCode(item.Data) == dx_Game_SendFull && Game.Year == year) SendEndOfTurn(*boris);
        };
    }
    // A new run with Anna as a client whose turns end with `results`; Boris,
    // the server, has sent the year's snapshot.
    void BeginClientRun(std::vector<TTurnResult> results) {
        PlayMode.GameMode = kNetworkClient;
        Net.GameServerID = BorisId();  // the lobby's server serves the run
        annaLoop.StartRun();
        ResetUi();
        ui.results = std::move(results);
        AsBoris([&] { SendSignedFull(*boris, sendUi); });
    }

    test::MemoryService service;
    std::unique_ptr<TPeerPlay> annaPeer = std::make_unique<TPeerPlay>(nullptr, service);
    test::SilentLobby lobby;
    NoSendUi sendUi;
    FakeLoopUi ui;
    TNetQueue annaQueue{[this](const NetQueueItem& item) {
                            if (item.SenderID == AnnaId()) annaOwnCodes.push_back(NetMessageCode(item.Data));
                            DispatchNetMessage(item, annaLoop, lobby);
                        },
                        nullptr};
    std::vector<uint32_t> annaOwnCodes;  // of the messages Anna sent herself
    TNetRoles annaRoles{*annaPeer};
    TNetYearLoop annaLoop{*annaPeer, annaQueue, sendUi, annaRoles};
    std::unique_ptr<TPeerPlay> boris = std::make_unique<TPeerPlay>(nullptr, service);
    std::function<void(const NetQueueItem&)> borisScript;
    std::vector<Received> received;
    TNetQueue borisQueue{[this](const NetQueueItem& item) {
                             if (item.SenderID == BorisId()) return;
                             const uint32_t code = NetMessageCode(item.Data);
                             uint32_t serverId = 0;
                             if (code == dx_Game_SendFull)
                                 if (auto full = ReadFullInf(item.Data)) serverId = full->serverId;
                             received.push_back({code, item.SenderID, serverId});
                             if (borisScript) borisScript(item);
                         },
                         nullptr};
};

TEST_F(NetLoop, ServerPlaysYearsAndHandsOverWhenItLeaves) {
    PlayMode.GameMode = kServer;
    Net.GameRunning = 1;
    Game.Year = 1;
    ui.results = {TTurnResult::Next, TTurnResult::Pass, TTurnResult::Quit};
    // Boris ends his turn as soon as the year's data arrived.
    borisScript = [this](const NetQueueItem& item) {
        const uint32_t code = NetMessageCode(item.Data);
        if (code == dx_Game_SendFull || code == dx_Game_SendHalf) SendEndOfTurn(*boris);
    };
    RunLoop();
    EXPECT_TRUE(ui.began);
    EXPECT_EQ(ui.turnYears, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ui.turnGos, (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(ui.waits, std::vector<bool>(3, true));
    EXPECT_EQ(ui.waitedFor.at(0), (std::vector<std::string>{"anna", "boris"}));
    EXPECT_EQ(Game.Year, 4);  // the leaving server still computed its last year
    EXPECT_EQ(Net.TurnsPlayed, 3);
    EXPECT_EQ(Game.mGos[1].Passed, 1);
    EXPECT_TRUE(ui.asked);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
    ASSERT_TRUE(BorisGot(dx_Game_Exit));
    // Every year's result is a full snapshot, so that every peer holds the whole
    // game; the hand-over is the last year's result, then the Exit.
    EXPECT_EQ(BorisCodes(),
              (std::vector<uint32_t>{dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_SendFull, dx_Game_EndOfTurn,
                                     dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_SendFull, dx_Game_Exit}));
    std::vector<uint32_t> servers;
    for (const Received& r : received)
        if (r.code == dx_Game_SendFull) servers.push_back(r.serverId);
    // No result names another server: the role is never given by a message.
    EXPECT_EQ(servers, std::vector<uint32_t>(4, AnnaId()));
}

TEST_F(NetLoop, ServerLeavingWhenTheOthersDoNotGoOnClosesTheGame) {
    PlayMode.GameMode = kServer;
    Net.GameRunning = 1;
    Game.Year = 1;
    ui.results = {TTurnResult::Quit};
    ui.othersContinue = false;
    borisScript = [this](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) == dx_Game_SendFull) SendEndOfTurn(*boris);
    };
    RunLoop();
    EXPECT_EQ(ui.waits, std::vector<bool>{true});
    EXPECT_EQ(Net.ExitGame, TExitGame::ClosedByServer);
    EXPECT_EQ(PlayMode.GameMode, 1);
    ASSERT_TRUE(BorisGot(dx_Game_CloseAll));
    EXPECT_EQ(BorisCodes(), (std::vector<uint32_t>{dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_CloseAll}));
}

// A player leaves from the waiting window: the loop tells the others. A server
// asks whether they go on without it (on the Internet they always do) and hands
// the year it has not computed to its successor, or closes the game.
TEST_F(NetLoop, APlayerWhoLeavesDuringAWaitIsLetGoByTheLoop) {
    const struct {
        const char* what;
        bool server, internet, othersContinue;
        bool asked;
        uint8_t modeAfter;
        TExitGame exitGame;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"the server hands the game over",
         true,
         false,
         true,
         true,
         kNetworkClient,
         TExitGame::AbortedHere,
         {dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_Exit}},
        {"the server closes the game",
         true,
         false,
         false,
         true,
         kServer,
         TExitGame::ClosedByServer,
         {dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_CloseAll}},
        {"the server of an Internet game",
         true,
         true,
         false,
         false,
         kNetworkClient,
         TExitGame::AbortedHere,
         {dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_Exit}},
        {"a client", false, false, true, false, kNetworkClient, TExitGame::AbortedHere, {dx_Game_Exit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        Game.Year = 1;
        Game.GameOnInternet = c.internet ? 1 : 0;
        if (c.server) {
            PlayMode.GameMode = kServer;
            Net.GameServerID = AnnaId();
            annaLoop.StartRun();
            ResetUi();
            ui.results = {TTurnResult::Next};
        } else {
            BeginClientRun({});
        }
        ui.leaveInWait = true;
        ui.othersContinue = c.othersContinue;
        RunLoop();
        EXPECT_EQ(ui.asked, c.asked);
        EXPECT_EQ(PlayMode.GameMode, c.modeAfter);
        if (c.modeAfter == kNetworkClient) {
            EXPECT_EQ(Net.GameServerID, BorisId());
        }
        EXPECT_EQ(Net.ExitGame, c.exitGame);
        ASSERT_TRUE(BorisGot(c.codes.back()));
        EXPECT_EQ(BorisCodes(), c.codes);
    }
    Game.GameOnInternet = 0;
}

TEST_F(NetLoop, ClientWaitsForTheSnapshotPlaysSendsAndWaitsForTheYearResult) {
    Game.Year = 5;
    Game.CurrentGos = 3;  // found again by the own identifier
    BeginClientRun({TTurnResult::Next, TTurnResult::Quit});
    int clientInfs = 0;
    // Boris, the server, ends his turn and sends the year's result once Anna's turn is in.
    borisScript = [&](const NetQueueItem& item) {
        const uint32_t code = NetMessageCode(item.Data);
        if (code == dx_Game_SendClientInf) ++clientInfs;
        if (code != dx_Game_EndOfTurn) return;
        AsBoris([&] {
            SendEndOfTurn(*boris);
            ++Game.Year;  // Boris computed the year, in his own copy
            SendHalf(*boris, sendUi);
            --Game.Year;
        });
    };
    RunLoop();
    EXPECT_EQ(ui.turnGos, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(ui.waits, std::vector<bool>(4, true));  // year, others, year, others
    EXPECT_EQ(Net.GameServerID, BorisId());
    EXPECT_FALSE(sendUi.serverNotFound);
    ASSERT_TRUE(BorisGot(dx_Game_Exit));
    EXPECT_EQ(BorisCodes(), (std::vector<uint32_t>{dx_Game_SendClientInf, dx_Game_EndOfTurn,
                                                   dx_Game_SendClientInf, dx_Game_EndOfTurn, dx_Game_Exit}));
    EXPECT_EQ(clientInfs, 2);
    EXPECT_EQ(PlayMode.GameMode, kNetworkClient);
}

// Boris serves, and ends his turn of the next year right after its result:
// the mark reaches Anna in the same batch while she still waits in the year
// before, whose result her queue holds. She shows him done in the new year.
TEST_F(NetLoop, AClientShowsAMarkOfTheNextYearThatCameBeforeItsResult) {
    Game.Year = 5;
    BeginClientRun({TTurnResult::Next, TTurnResult::Quit});
    std::vector<bool> borisDone;  // at the start of each of Anna's turns
    ui.duringTurn = [&] {
        borisDone.push_back(Game.mGos[2].CapturedThisTurn == kEndOfTurnMark);
        if (borisDone.size() > 1) return;
        AsBoris([&] {
            SendEndOfTurn(*boris);
            ++Game.Year;  // Boris computed the year, in his own copy
            SendHalf(*boris, sendUi);
            SendEndOfTurn(*boris);
            --Game.Year;
        });
    };
    RunLoop();
    EXPECT_EQ(ui.turnYears, (std::vector<int>{5, 6}));
    EXPECT_EQ(borisDone, (std::vector<bool>{false, true}));
}

// The last year computed, the server sends its result before it leaves the
// loop: the others see the end of the game and wait no more.
TEST_F(NetLoop, ServerSendsTheResultOfTheLastYear) {
    PlayMode.GameMode = kServer;
    Net.GameRunning = 1;
    Game.Year = YearCount - 1;
    Net.TurnsPlayed = 1;
    ui.results = {TTurnResult::Pass};
    borisScript = [this](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) == dx_Game_SendFull) SendEndOfTurn(*boris);
    };
    RunLoop();
    EXPECT_EQ(Game.Year, YearCount);
    ASSERT_TRUE(test::WaitFor([&] { return BorisCodes().size() >= 3; }));
    EXPECT_EQ(BorisCodes(), (std::vector<uint32_t>{dx_Game_SendFull, dx_Game_EndOfTurn, dx_Game_SendFull}));
    uint32_t lastServer = 0;
    for (const Received& r : received)
        if (r.code == dx_Game_SendFull) lastServer = r.serverId;
    EXPECT_EQ(lastServer, AnnaId());  // Boris's gate took the result
}

// The server's own state falls in the year's computation: everybody gets the
// result and, before the last year, the server leaves the game to its successor.
TEST_F(NetLoop, ServerWhoseStateFallsHandsOverBeforeTheLastYear) {
    struct Case {
        int year;
        std::vector<uint32_t> lastCodes;
        bool handOver;
    } cases[] = {{1, {dx_Game_SendFull, dx_Game_Exit}, true},
                 {YearCount - 1, {dx_Game_EndOfTurn, dx_Game_SendFull}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        PlayMode.GameMode = kServer;
        Net.GameRunning = 1;
        Game.Year = static_cast<uint16_t>(c.year);
        Net.TurnsPlayed = c.year == 1 ? 0 : 1;
        Game.mGos[1].Alive = 1;
        received.clear();
        ResetUi();
        ui.results = {TTurnResult::Next};
        // State 3 takes all of Anna's land while she plays.
        ui.duringTurn = [] {
            Map->TransferSquares(1, 3, Map->RegionSize(1));
            Game.mGos[1].Alive = 0;
        };
        borisScript = [this](const NetQueueItem& item) {
            const uint32_t code = NetMessageCode(item.Data);
            const auto isResult = [](const Received& r) {
                return r.code == dx_Game_SendFull || r.code == dx_Game_SendHalf;
            };
            if (isResult({code, 0, 0}) && std::ranges::count_if(received, isResult) == 1)
                SendEndOfTurn(*boris);
        };
        ScopedFatalExitThrows fatal;
        RunLoop();
        EXPECT_EQ(ui.waits, std::vector<bool>{true});
        EXPECT_EQ(ui.defeated, 1);
        EXPECT_EQ(PlayMode.GameMode, c.handOver ? kNetworkClient : 1);
        ASSERT_TRUE(test::WaitFor([&] { return BorisCodes().size() >= 3; }));
        const std::vector<uint32_t> codes = BorisCodes();
        EXPECT_EQ(std::vector<uint32_t>(codes.end() - 2, codes.end()), c.lastCodes);
        uint32_t lastServer = 0;
        for (const Received& r : received)
            if (r.code == dx_Game_SendFull) lastServer = r.serverId;
        EXPECT_EQ(lastServer, AnnaId());
        // Without a state of her own she waits like an onlooker, but the news is never hers to take.
        annaQueue.PumpNetQueue(AllMessageCodes);
        EXPECT_EQ(std::count(annaOwnCodes.begin(), annaOwnCodes.end(), dx_Game_SendInfoForWaiting), 0);
        annaOwnCodes.clear();
        // A new game on the same map for the next case.
        Map->TransferSquares(3, 1, Map->RegionSize(3) / 2);
    }
}

// Boris, the server, dies (leaves without handing the game over) after Anna's
// turn of year 5: Anna becomes the server from the state she holds, finishes
// the year without Boris and plays on.
TEST_F(NetLoop, ClientBecomesServerWhenTheServerDies) {
    struct Case {
        const char* name;
        bool afterHisTurn;  // Boris dies once he ended his turn too (Anna waits for the year)
    } cases[] = {{"while Anna waits for the others", false}, {"while Anna waits for the year", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginClientRun({TTurnResult::Pass, TTurnResult::Quit});
        borisScript = [&](const NetQueueItem& item) {
            if (NetMessageCode(item.Data) != dx_Game_EndOfTurn) return;
            if (c.afterHisTurn) AsBoris([&] { SendEndOfTurn(*boris); });
            boris->Close();
        };
        const int year = Game.Year;
        RunLoop();
        EXPECT_EQ(ui.turnYears, (std::vector<int>{year, year + 1}));
        EXPECT_EQ(PlayMode.GameMode, 1);
        EXPECT_EQ(Net.GameServerID, AnnaId());
        EXPECT_EQ(Game.mGos[2].Player, 0u);  // Boris's state is the computer's
        EXPECT_TRUE(ui.lost.empty());
        // Boris joins again for the next case.
        boris->SetProviderName("TCP/IP");
        boris->OpenSession(false, "loop", "boris");
        ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 2; }));
        Game.mGos[2].Player = BorisId();
        Game.mGos[2].PlayerName.Assign("boris");
        received.clear();
    }
}

// Clara, the server, sends Anna the next year's result and dies while Anna
// waits for the others: Anna takes it as Clara leaves. Boris, Clara's
// successor, goes on from it; Anna plays that year with its report and its
// capture counts, which the end of her own year does not clear.
TEST_F(NetLoop, AClientKeepsTheReportOfAResultTakenAsItsServerLeft) {
    TPeerPlay clara(nullptr, service);
    ASSERT_NO_FATAL_FAILURE(BeginRunServedByClara(clara));
    const auto asClara = [&](auto&& send) { AsState(3, send); };
    const int year = Game.Year;
    int endsOfTurn = 0;
    borisScript = [&](const NetQueueItem& item) {
        const uint32_t code = NetMessageCode(item.Data);
        if (code == dx_Game_EndOfTurn && ++endsOfTurn == 1) {
            const GameState before = Game;
            ++Game.Year;
            Game.mGos[1].CapturedThisTurn = 6;
            Messages.Clear();
            AddMessage(kEventMessage, 1, clGreen, "the harvest of anna");
            asClara([&] { SendSignedFull(clara, sendUi); });
            Game = before;
            Messages.Clear();
            clara.Close();
            SendSuccessorCall(*boris, AnnaId(), static_cast<uint8_t>(year));
        } else if (code == dx_Game_EndOfTurn) {
            AsBoris([&] { SendEndOfTurn(*boris); });
        } else if (code == dx_Game_SurvivorAnswer) {
            // Boris serves the year he took from her.
            AsBoris([&] { SendSignedYearResult(*boris, sendUi); });
        }
    };
    std::vector<std::string> reports;
    std::vector<int> capturedCounts;
    ui.duringTurn = [&] {
        std::string report;
        for (int i = 0; i < Messages.Count(); ++i) report += Messages[i]->Text.Str();
        reports.push_back(report);
        capturedCounts.push_back(Game.mGos[1].CapturedThisTurn);
    };
    RunLoop();
    borisScript = nullptr;
    EXPECT_EQ(ui.turnYears, (std::vector<int>{year, year + 1}));
    EXPECT_EQ(Net.GameServerID, BorisId());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "the harvest of anna");
    EXPECT_EQ(capturedCounts[1], 6);
    EXPECT_TRUE(ui.lost.empty());
}

// Clara, the server, hands the game over while Anna waits for the others: the
// next year's result and Clara's Exit reach Anna in one batch, behind the
// result Boris, her successor, sent as soon as he took over. Anna takes
// Clara's result as Clara leaves (Boris's is not yet her server's): that later
// year ends her wait, and she plays it.
TEST_F(NetLoop, AClientWaitingForTheOthersPlaysOnWhenAResultAndTheHandOverComeTogether) {
    TPeerPlay clara(nullptr, service);
    ASSERT_NO_FATAL_FAILURE(BeginRunServedByClara(clara));
    const auto asClara = [&](auto&& send) { AsState(3, send); };
    const int year = Game.Year;
    // Sent while Anna plays her first turn: she takes them all at her wait's first pass.
    ui.duringTurn = [&] {
        if (!ui.turnYears.empty()) return;
        const GameState before = Game;
        ++Game.Year;  // the year Clara computed, in her copy
        AsBoris([&] { SendSignedFull(*boris, sendUi); });
        asClara([&] {
            SendSignedYearResult(clara, sendUi);
            SendExit(clara);
        });
        Game = before;
        SendSuccessorCall(*boris, AnnaId(), static_cast<uint8_t>(year + 1));
    };
    borisScript = [&](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) == dx_Game_EndOfTurn && item.SenderID == AnnaId())
            AsBoris([&] { SendEndOfTurn(*boris); });
    };
    RunLoop();
    borisScript = nullptr;
    EXPECT_EQ(ui.turnYears, (std::vector<int>{year, year + 1}));
    EXPECT_EQ(ui.waits, std::vector<bool>(4, true));  // the year, the others, the year, the others
    EXPECT_EQ(ui.ends, (std::vector<TWaitEnd>{TWaitEnd::Arrived, TWaitEnd::LaterYear, TWaitEnd::Arrived,
                                              TWaitEnd::Arrived}));
    EXPECT_EQ(Net.GameServerID, BorisId());
    EXPECT_TRUE(ui.lost.empty());
    Game.mGos[3].Player = 0;
}

// Anna serves; Boris played her first year, then she computes the next and is
// cut off from the session as she plays it (frozen past the keep-alive, say):
// nobody played that year. She offers to save the year Boris played, as it was.
TEST_F(NetLoop, APeerCutOffOffersTheLastYearItShared) {
    BeginServedRunThatCanBeCutOff(1, {TTurnResult::Pass, TTurnResult::Pass});
    std::vector<int64_t> checksums;  // at the top of each turn
    ui.duringTurn = [&] {
        checksums.push_back(SharedGameChecksum());
        if (checksums.size() == 2) service.network.CutOff(annaPeer->DirectPlay());
    };
    RunLoop();
    EXPECT_EQ(ui.turnYears, (std::vector<int>{1, 2}));
    EXPECT_EQ(ui.lost, std::vector<bool>{true});
    EXPECT_EQ(ui.offeredYears, std::vector<int>{1});
    ASSERT_EQ(checksums.size(), 2u);
    EXPECT_EQ(SharedGameChecksum(), checksums[0]);
}

// Anna plays Boris's first year, which he plays too. His next year reaches
// her only: she is cut off as she plays it, before anyone else did. She
// offers to save the year Boris played, not the one she took last.
TEST_F(NetLoop, AClientCutOffOffersTheLastYearAnotherPlayerPlayed) {
    annaPeer->OnSessionLost = [](TCustomPeerPlay&) { Net.ExitGame = TExitGame::SessionLost; };
    Game.Year = 1;
    BeginClientRun({TTurnResult::Pass, TTurnResult::Pass});
    std::vector<int64_t> checksums;  // at the top of each turn
    ui.duringTurn = [&] {
        checksums.push_back(SharedGameChecksum());
        if (checksums.size() == 1)
            AsBoris([&] { SendEndOfTurn(*boris); });
        else
            service.network.CutOff(annaPeer->DirectPlay());
    };
    ui.afterOthers = [&] {
        if (ui.turnYears.size() != 1) return;
        ++Game.Year;
        AsBoris([&] { SendSignedFull(*boris, sendUi); });
        --Game.Year;
    };
    RunLoop();
    EXPECT_EQ(ui.turnYears, (std::vector<int>{1, 2}));
    EXPECT_EQ(ui.offeredYears, std::vector<int>{1});
    ASSERT_EQ(checksums.size(), 2u);
    EXPECT_EQ(SharedGameChecksum(), checksums[0]);
}

// Anna serves and is cut off from the session (stopped past the keep-alive,
// say) while she computes the year after the one Boris played: she learns it
// before she shows or sends that year, and offers to save the one Boris played.
TEST_F(NetLoop, AServerCutOffWhileComputingNeitherShowsNorSendsTheYear) {
    BeginServedRunThatCanBeCutOff(1, {TTurnResult::Pass, TTurnResult::Pass});
    int64_t sharedChecksum = 0;
    ui.duringTurn = [&] { sharedChecksum = SharedGameChecksum(); };
    ui.afterOthers = [&] {
        if (ui.turnYears.size() == 1) service.network.CutOff(annaPeer->DirectPlay());
    };
    RunLoop();
    EXPECT_EQ(ui.turnYears, std::vector<int>{1});
    EXPECT_EQ(ui.lost, std::vector<bool>{true});
    EXPECT_EQ(ui.offeredYears, std::vector<int>{1});
    EXPECT_EQ(SharedGameChecksum(), sharedChecksum);
    // Boris sees Anna go after all she sent: the first year and her turn of it.
    ASSERT_TRUE(test::WaitFor([&] { return boris->Players().Count() == 1; }));
    EXPECT_EQ(BorisCodes(), (std::vector<uint32_t>{dx_Game_SendFull, dx_Game_EndOfTurn}));
}

// Anna is cut off from the session as she sends the year she computed, before
// the session told her: she plays no turn of it and offers the year Boris played.
TEST_F(NetLoop, AServerCutOffWhileSendingTheYearPlaysNoTurnOfIt) {
    BeginServedRunThatCanBeCutOff(1, {TTurnResult::Pass, TTurnResult::Pass});
    int64_t sharedChecksum = 0;
    ui.duringTurn = [&] { sharedChecksum = SharedGameChecksum(); };
    ui.afterOthers = [&] { sendUi.sendingResult = [&] { service.network.CutOff(annaPeer->DirectPlay()); }; };
    RunLoop();
    sendUi.sendingResult = nullptr;
    EXPECT_EQ(ui.turnYears, std::vector<int>{1});
    EXPECT_EQ(ui.lost, std::vector<bool>{true});
    EXPECT_EQ(ui.offeredYears, std::vector<int>{1});
    EXPECT_EQ(SharedGameChecksum(), sharedChecksum);
}

// Anna's state falls in the year she computes; she is cut off from the
// session as she sends it, before the session told her: she shows no defeat
// and offers to save the year Boris played.
TEST_F(NetLoop, AServerCutOffWhileSendingTheYearHerStateLostShowsNoDefeat) {
    BeginServedRunThatCanBeCutOff(1, {TTurnResult::Next});
    int64_t sharedChecksum = 0;
    ui.duringTurn = [&] {
        sharedChecksum = SharedGameChecksum();
        Map->TransferSquares(1, 3, Map->RegionSize(1));
        Game.mGos[1].Alive = 0;
    };
    sendUi.sendingResult = [&] { service.network.CutOff(annaPeer->DirectPlay()); };
    RunLoop();
    sendUi.sendingResult = nullptr;
    EXPECT_EQ(ui.defeated, 0);
    EXPECT_EQ(ui.lost, std::vector<bool>{true});
    EXPECT_EQ(ui.offeredYears, std::vector<int>{1});
    EXPECT_EQ(SharedGameChecksum(), sharedChecksum);
}

// The same when the year she computes ends the game, or when her own state
// falls in it: she shows neither the game's end nor her defeat.
struct CutOffYear {
    const char* name;
    bool lastYear;
    bool falls;  // Anna's state falls in her turn
};

void PrintTo(const CutOffYear& c, std::ostream* os) { *os << c.name; }

class NetLoopCutOff : public NetLoop, public ::testing::WithParamInterface<CutOffYear> {};

TEST_P(NetLoopCutOff, AServerCutOffWhileComputingShowsNoEndOfTheGame) {
    const int year = GetParam().lastYear ? YearCount - 1 : 1;
    BeginServedRunThatCanBeCutOff(year, {TTurnResult::Next});
    int64_t sharedChecksum = 0;
    ui.duringTurn = [&] {
        sharedChecksum = SharedGameChecksum();
        if (!GetParam().falls) return;
        Map->TransferSquares(1, 3, Map->RegionSize(1));
        Game.mGos[1].Alive = 0;
    };
    ui.afterOthers = [&] { service.network.CutOff(annaPeer->DirectPlay()); };
    ScopedFatalExitThrows fatal;
    RunLoop();
    EXPECT_EQ(ui.defeated, 0);
    EXPECT_EQ(ui.lost, std::vector<bool>{true});
    EXPECT_EQ(ui.offeredYears, std::vector<int>{year});
    EXPECT_EQ(SharedGameChecksum(), sharedChecksum);
    EXPECT_EQ(Game.mGos[1].Alive, 1);
    ASSERT_TRUE(test::WaitFor([&] { return boris->Players().Count() == 1; }));
    EXPECT_EQ(BorisCodes(), (std::vector<uint32_t>{dx_Game_SendFull, dx_Game_EndOfTurn}));
}

INSTANTIATE_TEST_SUITE_P(Years, NetLoopCutOff,
                         ::testing::Values(CutOffYear{"LastYear", true, false},
                                           CutOffYear{"OwnStateFalls", false, true},
                                           CutOffYear{"LastYearOwnStateFalls", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each network game keeps its own year loop: the heir of a dead server awaits
// the survivors' word in his game only, and another game's wait is not held.
TEST_F(NetLoop, TheHeirAwaitsTheSurvivorsInHisOwnGameOnly) {
    constexpr uint32_t kDeadServer = 999;
    TNetRoles borisRoles{*boris};
    TNetYearLoop borisLoop{*boris, borisQueue, sendUi, borisRoles};
    const bool annaIsHeir = AnnaId() > BorisId();  // the living state with the highest player id
    TNetYearLoop& heir = annaIsHeir ? annaLoop : borisLoop;
    TNetYearLoop& other = annaIsHeir ? borisLoop : annaLoop;
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = kDeadServer;
    heir.StartRun();
    other.StartRun();
    Net.FullStateHeld = 1;
    Game.CurrentGos = annaIsHeir ? 1 : 2;
    heir.GameServerLeft(kDeadServer);
    ASSERT_EQ(PlayMode.GameMode, kServer);
    EXPECT_TRUE(heir.ReportsAwaited());
    EXPECT_FALSE(other.ReportsAwaited());
    Game.mGos[1].CapturedThisTurn = Game.mGos[2].CapturedThisTurn = kEndOfTurnMark;
    EXPECT_EQ(heir.OthersWaitEnd(), TWaitEnd::None);
    EXPECT_EQ(other.OthersWaitEnd(), TWaitEnd::Arrived);
}

// Boris, the server, sends the result of the last year and leaves the session
// before Anna's gate took it: she ends the game with his result, neither as a
// lost game nor by computing the year again as his heir.
TEST_F(NetLoop, ClientEndsWithTheLastResultOfAServerThatLeft) {
    Game.Year = YearCount - 1;
    BeginClientRun({TTurnResult::Pass});
    int32_t sentPeasants = 0;
    borisScript = [&](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) != dx_Game_EndOfTurn) return;
        AsBoris([&] {
            const GameState before = Game;
            ++Game.Year;  // Boris computed the last year, in his own copy
            sentPeasants = Game.mGos[3].Peasants += 777;
            SendSignedFull(*boris, sendUi);
            Game = before;
        });
        boris->Close();
    };
    RunLoop();
    EXPECT_TRUE(ui.lost.empty());
    EXPECT_EQ(Net.ExitGame, TExitGame::None);
    EXPECT_EQ(Game.Year, YearCount);
    EXPECT_EQ(Game.mGos[3].Peasants, sentPeasants);
    boris->SetProviderName("TCP/IP");
    boris->OpenSession(false, "loop", "boris");
    ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 2; }));
}

// Anna took the last year's result and her game ended; she is back in the
// lobby. The server, Carl, died while sending that result, and his successor
// Boris, who did not get it, calls her: she still answers, with the final
// result, so that the successor ends the game as she did.
TEST_F(NetLoop, AClientWhoseGameEndedGivesTheFinalResultToASuccessor) {
    TPeerPlay carl(nullptr, service);
    carl.SetGUID(test::kGameGuid);
    carl.SetProviderName("TCP/IP");
    carl.OpenSession(false, "loop", "carl");
    ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 3; }));
    Game.mGos[4].Player = carl.LocalPlayer()->ID;
    Game.Year = YearCount - 1;
    PlayMode.GameMode = kNetworkClient;
    Net.GameServerID = carl.LocalPlayer()->ID;
    annaLoop.StartRun();
    ResetUi();
    ui.results = {TTurnResult::Pass};
    Game.CurrentGos = 4;
    SendSignedFull(carl, sendUi);
    Game.CurrentGos = 1;
    borisScript = [&](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) != dx_Game_EndOfTurn || item.SenderID != AnnaId()) return;
        const GameState before = Game;
        ++Game.Year;  // the last year, as the server computed it
        Game.mGos[3].Peasants += 777;
        Game.CurrentGos = 4;
        SendSignedFull(carl, sendUi);
        Game = before;
    };
    RunLoop();
    ASSERT_EQ(Game.Year, YearCount);
    EnterNetLobby(annaQueue);
    std::vector<uint32_t> answer;
    TNetMessage finalResult;
    borisScript = [&](const NetQueueItem& item) {
        answer.push_back(NetMessageCode(item.Data));
        if (answer.back() == dx_Game_SurvivorResult) finalResult = item.Data;
        if (answer.back() == dx_Game_SurvivorAnswer) answer.push_back(ReadSurvivorAnswer(item.Data)->year);
    };
    SendSuccessorCall(*boris, AnnaId(), static_cast<uint8_t>(YearCount - 1));
    ASSERT_TRUE(test::WaitFor([&] { return answer.size() >= 3; }));
    EXPECT_EQ(answer, (std::vector<uint32_t>{dx_Game_SurvivorResult, dx_Game_SurvivorAnswer,
                                             static_cast<uint32_t>(YearCount)}));
    auto full = ReadFullInf(finalResult, dx_Game_SurvivorResult);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->state.Year, YearCount);
    EXPECT_EQ(full->state.mGos[3].Peasants, Game.mGos[3].Peasants);
    borisScript = nullptr;
}

// The server's first state can reach a client before its lobby has seen that
// everyone is ready (another player's ready switch comes on another link): the
// lobby holds it and the client plays that year. A year's traffic held before
// the server prepared the game (its everyone-ready here) is a leftover of an
// earlier game and is dropped.
TEST_F(NetLoop, AClientsLobbyHoldsTheFirstStateForTheGameAboutToStart) {
    for (bool leftover : {true, false}) {
        SCOPED_TRACE(leftover ? "a leftover" : "the first state");
        PlayMode.GameMode = kNetworkClient;
        Net.LobbyServerID = Net.GameServerID = BorisId();  // the lobby's server serves the run
        EnterNetLobby(annaQueue);
        const auto prepare = [&] { AsBoris([&] { SendAllLoadGame(*boris); }); };
        if (!leftover) prepare();
        AsBoris([&] { SendSignedFull(*boris, sendUi); });
        ASSERT_TRUE(test::WaitFor([&] { return annaQueue.Holds(dx_Game_SendFull); }));
        if (leftover) {
            prepare();
            EXPECT_TRUE(test::WaitFor([&] { return !annaQueue.Holds(dx_Game_SendFull); }));
            continue;
        }
        ui.results = {TTurnResult::Quit};
        borisScript = [&](const NetQueueItem& item) {
            if (NetMessageCode(item.Data) == dx_Game_EndOfTurn) AsBoris([&] { SendEndOfTurn(*boris); });
        };
        annaLoop.StartRun();
        RunLoop();
        EXPECT_EQ(ui.turnYears, std::vector<int>{Game.Year});
        EXPECT_EQ(ui.waits, (std::vector<bool>{true, true}));  // the year, the others
        EXPECT_EQ(Net.GameServerID, BorisId());
    }
}

// The server hands the game over after the others' turns: it sends the year's
// result, then its Exit. Anna, waiting for the others, holds the result past the
// Exit, and the server may leave the session too before she takes it. Either
// way she takes the result first, succeeds the server, and the server's state
// stays the computer's.
TEST_F(NetLoop, ClientTakesAHandOverHeldPastTheServersExit) {
    const auto start = std::make_unique<GameState>(Game);
    for (bool serverLeaves : {false, true}) {
        SCOPED_TRACE(serverLeaves ? "the server leaves the session" : "the server stays in the session");
        BeginClientRun({TTurnResult::Pass, TTurnResult::Quit});
        bool handedOver = false;  // once: Anna's own ends of turn as the server come to Boris too
        borisScript = [&](const NetQueueItem& item) {
            if (NetMessageCode(item.Data) != dx_Game_EndOfTurn || std::exchange(handedOver, true)) return;
            AsBoris([&] {
                ++Game.Year;  // Boris computed the year, in his own copy
                SendSignedYearResult(*boris, sendUi);
                --Game.Year;
                SendExit(*boris);
            });
            if (serverLeaves) boris->Close();
        };
        const int year = Game.Year;
        RunLoop();
        EXPECT_EQ(ui.turnYears, (std::vector<int>{year, year + 1}));
        EXPECT_EQ(ui.waits, std::vector<bool>(3, true));  // the year, the others, the others
        EXPECT_EQ(Net.GameServerID, AnnaId());
        EXPECT_EQ(Game.mGos[2].Player, 0u);  // Boris's state is the computer's
        Game = *start;
        // Boris takes all Anna sent, up to her Exit, before the next case's script.
        if (!serverLeaves) {
            ASSERT_TRUE(BorisGot(dx_Game_Exit));
        }
        borisScript = nullptr;
    }
}

// Boris, the server, leaves the game with the hand-over; Clara, his successor,
// dies before she sent anything, before or after Anna took Boris's Exit. Anna
// is the next successor: she finishes the year and plays on, with no wait for
// a grace or a bound.
class HeirOfAHandOver : public NetLoop, public ::testing::WithParamInterface<bool> {};

TEST_P(HeirOfAHandOver, DiesAndTheNextSuccessorGoesOn) {
    const bool heirDiesFirst = GetParam();
    auto clara = std::make_unique<TPeerPlay>(nullptr, service);
    clara->SetGUID(test::kGameGuid);
    clara->SetProviderName("TCP/IP");
    clara->OpenSession(false, "loop", "clara");
    ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 3; }));
    ASSERT_GT(clara->LocalPlayer()->ID, AnnaId());  // the heir
    Game.mGos[3].Player = clara->LocalPlayer()->ID;
    Game.mGos[3].PlayerName.Assign("clara");
    BeginClientRun({TTurnResult::Pass, TTurnResult::Quit});
    borisScript = [&](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) != dx_Game_EndOfTurn || item.SenderID != AnnaId()) return;
        if (heirDiesFirst) clara->Close();
        AsBoris([&] { SendExit(*boris); });
        if (!heirDiesFirst) clara->Close();
    };
    const int year = Game.Year;
    const auto start = std::chrono::steady_clock::now();
    RunLoop();
    EXPECT_EQ(ui.turnYears, (std::vector<int>{year, year + 1}));
    EXPECT_EQ(Net.ExitGame, TExitGame::None);
    EXPECT_TRUE(ui.lost.empty());
    EXPECT_EQ(Net.GameServerID, AnnaId());
    EXPECT_EQ(ui.waits, std::vector<bool>(3, true));  // the year, the others, the others
    EXPECT_LT(std::chrono::steady_clock::now() - start, kSuccessionBound);
}

INSTANTIATE_TEST_SUITE_P(NetLoop, HeirOfAHandOver, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BeforeTheExit" : "AfterTheExit";
                         });

// A client's first wait that ends without the game's data leaves the loop
// before reading any state: the server closed the game, or it died before
// anybody held the game, or it left the lobby as the game began and nobody
// else is in the session (then one message, with nothing to save).
TEST_F(NetLoop, ClientWithoutTheGameLeavesAfterItsFirstWait) {
    enum Death { kLives, kDiesInTheGame, kLeftTheLobby };
    struct Case {
        const char* name;
        Death death;
        TExitGame exitGame;
    } cases[] = {{"closed", kLives, TExitGame::ClosedByServer},
                 {"server died", kDiesInTheGame, TExitGame::ServerGone},
                 {"server left the lobby", kLeftTheLobby, TExitGame::ServerGone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayMode.GameMode = kNetworkClient;
        Net.GameServerID = BorisId();  // the lobby's server serves the run
        if (c.death == kLeftTheLobby) {
            EnterNetLobby(annaQueue);
            boris->Close();
            ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 1; }));
        }
        annaLoop.StartRun();
        Game.CurrentGos = 0;
        ResetUi();
        if (c.death == kDiesInTheGame)
            boris->Close();
        else if (c.death == kLives)
            SendCloseGame(*boris);
        RunLoop();
        EXPECT_TRUE(ui.turnGos.empty());
        EXPECT_EQ(Net.ExitGame, c.exitGame);
        EXPECT_EQ(ui.lost, c.death != kLives ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(ui.waits, std::vector<bool>{true});
        EXPECT_EQ(Net.ServerLost, c.death != kLives ? 1 : 0);
        Net.ServerLost = 0;
        if (c.death != kLives) {
            boris->SetProviderName("TCP/IP");
            boris->OpenSession(false, "loop", "boris");
            ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 2; }));
        }
    }
}

// Clara served and died before her first state reached Anna. Anna holds no
// state, yet she does not give up alone: she answers Boris, Clara's successor,
// with year 0, and takes his word. Either he goes on from the state he holds
// and Anna plays it, or he holds none either and tells her that the game
// cannot go on, which she says once.
TEST_F(NetLoop, ASurvivorWithoutAStateTakesItsSuccessorsWord) {
    for (bool borisHoldsIt : {true, false}) {
        SCOPED_TRACE(borisHoldsIt ? "Boris holds a state" : "nobody holds one");
        TPeerPlay clara(nullptr, service);
        clara.SetGUID(test::kGameGuid);
        clara.SetProviderName("TCP/IP");
        clara.OpenSession(false, "loop", "clara");
        ASSERT_TRUE(test::WaitFor([&] { return annaPeer->Players().Count() == 3; }));
        Game.mGos[3].Player = clara.LocalPlayer()->ID;
        Game.mGos[3].PlayerName.Assign("clara");
        PlayMode.GameMode = kNetworkClient;
        Net.GameServerID = clara.LocalPlayer()->ID;  // the lobby's server serves the run
        annaLoop.StartRun();
        ResetUi();
        ui.results = {TTurnResult::Quit};
        std::vector<int> answeredYears;
        borisScript = [&](const NetQueueItem& item) {
            if (NetMessageCode(item.Data) == dx_Game_EndOfTurn) AsBoris([&] { SendEndOfTurn(*boris); });
            if (NetMessageCode(item.Data) != dx_Game_SurvivorAnswer) return;
            answeredYears.push_back(ReadSurvivorAnswer(item.Data)->year);
            if (borisHoldsIt)
                AsBoris([&] {
                    SendKeptFull(*boris, AnnaId(), Signed(MakeFullInf(BorisId(), 3)), BorisId(),
                                 TestKey().Public());
                });
            else
                SendCannotGoOn(*boris, AnnaId());
        };
        clara.Close();
        SendSuccessorCall(*boris, AnnaId(), 0);
        RunLoop();
        EXPECT_EQ(answeredYears, std::vector<int>{0});
        EXPECT_EQ(Net.GameServerID, BorisId());
        EXPECT_EQ(ui.turnGos, borisHoldsIt ? std::vector<uint8_t>{1} : std::vector<uint8_t>{});
        EXPECT_EQ(ui.lost, borisHoldsIt ? std::vector<bool>{} : std::vector<bool>{false});
        Game.mGos[3].Player = 0;
        borisScript = nullptr;
        received.clear();
    }
}

TEST_F(NetLoop, EndsAtOnceOutsideANetworkGame) {
    PlayMode.GameMode = kLocalGame;
    RunLoop();
    EXPECT_FALSE(ui.began);
    EXPECT_TRUE(ui.turnGos.empty());
}

}  // namespace
}  // namespace kordalt
