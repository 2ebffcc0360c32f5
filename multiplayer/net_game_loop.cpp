#include "multiplayer/net_game_loop.h"

#include "game/battle.h"
#include "game/computer_player.h"
#include "game/economy.h"
#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/player_actions.h"
#include "game/rules_data.h"
#include "game/seats.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/net_queue.h"
#include "multiplayer/net_roles.h"
#include "multiplayer/net_senders.h"
#include "platform/ansi_text.h"
#include "platform/arith.h"
#include "platform/cp1251.h"

namespace kordalt {

namespace {

uint32_t OwnId(const TCustomPeerPlay& peer) { return peer.LocalPlayer() ? peer.LocalPlayer()->ID : 0; }

bool IsHuman(const TGosRec& g) { return g.Player != 0 && g.Alive != 0; }

// The first human state other than `except`; 0 when none.
uint8_t FirstHumanState(uint8_t except) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (i != except && IsHuman(Game.mGos[i])) return static_cast<uint8_t>(i);
    return 0;
}

// The first state held by `player`; 0 when none.
uint8_t FirstStateOf(uint32_t player) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player == player) return static_cast<uint8_t>(i);
    return 0;
}

// The server's computation of the year, as in the local game.
void ComputeNetYear() {
    ComputeYearSteps();
    CheckGameState(Cp("Проверка в конце после зар. платы и графиков:"));
    BeginNextYear();
}

std::vector<std::string> HumanNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player != 0 && Game.mGos[i].Alive == 1)
            names.push_back(Game.mGos[i].PlayerName.Str());
    return names;
}

// The others who play a living state in the session, but `gone` and this peer.
std::set<uint32_t> Survivors(TCustomPeerPlay& peer, uint32_t gone) {
    const uint32_t own = OwnId(peer);
    std::set<uint32_t> survivors;
    for (int i = 1; i <= Game.GosCount; ++i) {
        const uint32_t id = Game.mGos[i].Player;
        if (IsHuman(Game.mGos[i]) && id != own && id != gone && peer.Players().IndexOf(id) >= 0)
            survivors.insert(id);
    }
    return survivors;
}

}  // namespace

int CountHumanStates() {
    int n = 0;
    for (int i = 1; i <= Game.GosCount; ++i) n += IsHuman(Game.mGos[i]) ? 1 : 0;
    return n;
}

bool DealNetStates(TCustomPeerPlay& peer) {
    std::vector<TSeatedPlayer> players;
    for (int k = 0; k < peer.Players().Count(); ++k)
        players.push_back({peer.Players().GetItem(k).ID, peer.Players().GetItem(k).Name});
    return DealStatesAtRandom(players);
}

int SeatSessionPlayers(TCustomPeerPlay& peer) {
    UnseatPlayers();
    int seated = 0;
    for (int p = 0; p < peer.Players().Count(); ++p) {
        const TPeerPlayPlayer& player = peer.Players().GetItem(p);
        for (int i = 1; i <= Game.GosCount; ++i)
            if (AnsiSameText(Game.mGos[i].PlayerName.Str(), player.Name) &&
                SeatPlayer(static_cast<uint8_t>(i), player.ID)) {
                ++seated;
                break;
            }
    }
    return seated;
}

void EnterNetLobby(TNetQueue& queue) {
    Net.GameRunning = 0;
    queue.SetAcceptedMessages(LobbyMessages);
}

uint32_t LobbySuccessor(TCustomPeerPlay& peer, uint32_t gone) {
    uint32_t successor = 0;
    for (int i = 0; i < peer.Players().Count(); ++i) {
        const uint32_t id = peer.Players().GetItem(i).ID;
        if (id != gone && id > successor) successor = id;
    }
    return successor;
}

std::vector<uint32_t> SeatedPlayers() {
    std::vector<uint32_t> seated;
    for (int i = 1; i <= Game.GosCount; ++i)
        if (IsHuman(Game.mGos[i])) seated.push_back(Game.mGos[i].Player);
    return seated;
}

uint32_t HeirAmong(const std::vector<uint32_t>& seated, TCustomPeerPlay& peer, uint32_t gone) {
    uint32_t heir = 0;
    for (uint32_t id : seated)
        if (id != gone && id > heir && peer.Players().IndexOf(id) >= 0) heir = id;
    return heir;
}

uint32_t HeirOfServer(TCustomPeerPlay& peer, uint32_t gone) { return HeirAmong(SeatedPlayers(), peer, gone); }

bool YearArrived() { return Net.AcceptHalfInf == 1 || Net.AcceptFullInf == 1; }

std::vector<std::string> FinishedPlayerNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= Game.GosCount; ++i) {
        const TGosRec& g = Game.mGos[i];
        if (IsHuman(g) && g.CapturedThisTurn == kEndOfTurnMark) names.push_back(g.PlayerName.Str());
    }
    return names;
}

bool AllHumansFinished() {
    for (int i = 1; i <= Game.GosCount; ++i) {
        const TGosRec& g = Game.mGos[i];
        if (IsHuman(g) && g.CapturedThisTurn != kEndOfTurnMark) return false;
    }
    return true;
}

void GiveAbsentPlayersStatesToComputer(TCustomPeerPlay& peer) {
    for (int i = 1; i <= Game.GosCount; ++i) {
        const uint32_t id = Game.mGos[i].Player;
        if (id != 0 && peer.Players().IndexOf(id) < 0) GiveStatesToComputer(id);
    }
}

TNetYearLoop::TNetYearLoop(TCustomPeerPlay& peer, TNetQueue& queue, INetSendUi& sendUi, TNetRoles& roles)
    : peer_(peer), queue_(queue), sendUi_(sendUi), roles_(roles) {}

void TNetYearLoop::StartRun() {
    Net.AcceptFullInf = 0;
    Net.AcceptHalfInf = 0;
    Net.FullStateHeld = 0;
    Net.TurnsPlayed = 0;
    turnEnded_ = false;
    keptResult_ = {};
    keptYear_ = 0;
    sharedResult_ = {};
    sharedYear_ = 0;
    turnsHeld_.clear();
    exitsHeard_.clear();
    // A run's server signs with a new key; its clients learn it with the run's start.
    ownKey_.reset();
    if (PlayMode.GameMode == kServer) ownKey_.emplace();
    keyAnnounced_ = false;
    serverKey_.reset();
    takenResult_ = {};
    succession_.Start(Net.GameServerID);
    Net.GameRunning = 1;
    queue_.SetAcceptedMessages(AllMessageCodes);
}

bool TNetYearLoop::NoResultCanCome() const {
    if (!Net.GameRunning || Net.ExitGame != TExitGame::None || PlayMode.GameMode != kNetworkClient ||
        YearArrived())
        return false;
    if (succession_.Step() == TSuccession::TStep::AwaitingCall)
        return std::chrono::steady_clock::now() - awaitingSince_ >= kSuccessionBound;
    if (Net.GameServerID == 0) return peer_.Players().Count() <= 1;
    return peer_.Players().IndexOf(Net.GameServerID) < 0 && !queue_.Holds(dx_Game_SendFull, Net.GameServerID);
}

TWaitEnd TNetYearLoop::EndOfTheGameHere() const {
    if (Net.ExitGame == TExitGame::None) return TWaitEnd::None;
    return Net.ExitGame == TExitGame::AbortedHere ? TWaitEnd::Quit : TWaitEnd::GameOver;
}

TWaitEnd TNetYearLoop::YearWaitEnd() {
    // A successor without a state of its own waits here for the survivors' answers.
    Carry(succession_.Tick(std::chrono::steady_clock::now(), HeldYear()));
    if (NoResultCanCome()) Net.ExitGame = TExitGame::ServerGone;
    if (const TWaitEnd end = EndOfTheGameHere(); end != TWaitEnd::None) return end;
    if (YearArrived()) return TWaitEnd::Arrived;
    if (PlayMode.GameMode == kServer && Net.FullStateHeld) return TWaitEnd::TookRole;
    return TWaitEnd::None;
}

TWaitEnd TNetYearLoop::OthersWaitEnd() {
    Carry(succession_.Tick(std::chrono::steady_clock::now(), HeldYear()));
    if (const TWaitEnd end = EndOfTheGameHere(); end != TWaitEnd::None) return end;
    // Taken as the server left (its last result), or by its successor from a survivor.
    if (YearArrived()) return TWaitEnd::LaterYear;
    const bool nextYearQueued = PlayMode.GameMode == kNetworkClient && queue_.Holds(dx_Game_SendFull);
    if ((AllHumansFinished() && !ReportsAwaited()) || nextYearQueued) return TWaitEnd::Arrived;
    return TWaitEnd::None;
}

TWaitEnd TNetYearLoop::Await(TWaitEnd (TNetYearLoop::*endNow)(),
                             const std::function<void(const TWaitCheck&)>& wait) {
    waitEnd_ = TWaitEnd::None;
    const TWaitCheck check = [this, endNow] {
        if (waitEnd_ == TWaitEnd::None) waitEnd_ = (this->*endNow)();
        return waitEnd_;
    };
    wait(check);
    // A window closed by other means asks once more.
    return check();
}

// False when the game is over for this peer: the player quit (he is let go),
// or the game cannot go on, which it says once. A peer holding a result in which
// the game is over ends with it, as every other peer does, whatever the session
// did after.
bool TNetYearLoop::GameGoesOn(INetLoopUi& ui) {
    if (Net.ExitGame == TExitGame::None) return true;
    if (Net.ExitGame == TExitGame::AbortedHere) {
        Leave(ui, false);
        return false;
    }
    const bool lost = Net.ExitGame == TExitGame::ServerGone || Net.ExitGame == TExitGame::SessionLost;
    if (lost && YearArrived() && GameEnded()) {
        Net.ExitGame = TExitGame::None;
        return true;
    }
    if (lost) {
        Net.ServerLost = 1;
        OfferTheLastSharedYear(ui);
    }
    return false;
}

// A server stopped while it computed or sent a year learns here, before it
// shows that year, that the others dropped it (the session sent nothing).
bool TNetYearLoop::DroppedWhileServing(INetLoopUi& ui) {
    if (PlayMode.GameMode != kServer || peer_.SessionLive()) return false;
    Net.ExitGame = TExitGame::SessionLost;
    GameGoesOn(ui);
    return true;
}

// This player leaves the game. A server whose game other humans play hands it
// over (they take the year it computed, if it did, and go on with its
// successor) or closes it for all; on the Internet they always go on.
void TNetYearLoop::Leave(INetLoopUi& ui, bool yearComputed) {
    if (PlayMode.GameMode != kServer || CountHumanStates() <= 1) {
        SendExit(peer_);
        return;
    }
    if (Game.GameOnInternet || ui.AskOthersContinue()) {
        if (yearComputed) SendYearResult(peer_, sendUi_, SignedResult().full);
        HandOver();
        return;
    }
    SendCloseGame(peer_);
    Net.ExitGame = TExitGame::ClosedByServer;
}

// This server leaves a game the others go on with: its successor serves it.
void TNetYearLoop::HandOver() {
    roles_.GameServedBy(HeirOfServer(peer_, OwnId(peer_)));
    SendExit(peer_);
}

// A year that no other player is known to have played is no year of the game:
// a peer cut off (frozen past the keep-alive, say) goes back to the last one
// shared. A result taken from a server that reached this peer only is not.
void TNetYearLoop::OfferTheLastSharedYear(INetLoopUi& ui) {
    if (!sharedResult_.full.empty() && !YearArrived() && Game.Year != sharedYear_)
        if (auto shared = ReadFullInf(sharedResult_.full)) {
            CommitFullInf(*shared);
            keptResult_ = sharedResult_;
        }
    ui.GameLost(Net.FullStateHeld != 0 || PlayMode.GameMode == kServer);
}

void TNetYearLoop::KeepYearResult(TSignedResult result) {
    keptResult_ = std::move(result);
    keptYear_ = static_cast<uint8_t>(Game.Year);
}

void TNetYearLoop::ResultTaken(TNetMessage full) {
    NameFullInfServer(full, Net.GameServerID);
    takenResult_ = {std::move(full), serverKey_.value_or(TResultPublicKey{})};
}

// The players learn this server's key before its first result. A successor
// checks the survivors' results with the gone server's key until it has them all.
void TNetYearLoop::AnnounceKey() {
    if (!ownKey_) ownKey_.emplace();
    if (!succession_.Gathering()) serverKey_ = ownKey_->Public();
    if (keyAnnounced_) return;
    SendServerKey(peer_, ownKey_->Public());
    keyAnnounced_ = true;
}

// The year's result as this server sends it: signed with its key, told first.
TSignedResult TNetYearLoop::SignedResult() {
    AnnounceKey();
    TNetMessage result = MakeFullInf(OwnId(peer_), static_cast<uint8_t>(PlayMode.TurnMinutes));
    SignFullInf(result, *ownKey_);
    return {std::move(result), ownKey_->Public()};
}

void TNetYearLoop::ShareKeptResult() {
    sharedResult_ = keptResult_;
    sharedYear_ = static_cast<uint8_t>(Game.Year);
}

// The latest result this peer holds: one taken and not yet played, or the one kept.
const TSignedResult& TNetYearLoop::HeldResult() const {
    if (YearArrived()) return takenResult_;
    return keptResult_;
}

// The year of the latest result this peer holds: the final one once the game
// ended here; 0 before its first full state.
uint8_t TNetYearLoop::HeldYear() const {
    if (succession_.Ended()) return succession_.EndedYear();
    return Net.FullStateHeld ? static_cast<uint8_t>(Game.Year) : 0;
}

// The game is over here with the result this peer holds: it keeps it for a
// successor of a server that died sending it.
void TNetYearLoop::EndWithTheFinalResult() {
    turnEnded_ = false;
    succession_.End(static_cast<uint8_t>(Game.Year), PlayMode.GameMode == kServer);
}

bool TNetYearLoop::EndSettled() const { return succession_.EndSettled(OwnId(peer_)); }

// Entering a year clears the marks; the turns of it this peer holds keep theirs.
void TNetYearLoop::RestoreHeldTurns() {
    for (const auto& [gos, year] : turnsHeld_)
        if (year == Game.Year && gos <= Game.GosCount && IsHuman(Game.mGos[gos])) {
            MarkEndOfTurn(gos);
            if (Game.mGos[gos].Player != OwnId(peer_)) ShareKeptResult();
        }
}

void TNetYearLoop::TurnEnded(uint32_t senderId) {
    for (int i = 1; i <= Game.GosCount; ++i) {
        if (Game.mGos[i].Player == senderId) {
            MarkEndOfTurn(static_cast<uint8_t>(i));
            turnsHeld_[static_cast<uint8_t>(i)] = Game.Year;
            // Another player played the year this peer holds.
            if (senderId != OwnId(peer_) && keptYear_ == Game.Year && sharedYear_ != Game.Year)
                ShareKeptResult();
            return;
        }
    }
}

void TNetYearLoop::TurnEndedAhead(uint32_t senderId) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player == senderId) {
            turnsHeld_[static_cast<uint8_t>(i)] = static_cast<uint8_t>(Game.Year + 1);
            return;
        }
}

// After the own turn: wait for the others; the server computes the year.
// False when the game is over for this peer.
bool TNetYearLoop::FinishYear(INetLoopUi& ui, TTurnResult result) {
    const std::vector<std::string> names = HumanNames();
    const TWaitEnd end =
        Await(&TNetYearLoop::OthersWaitEnd, [&](const TWaitCheck& ended) { ui.WaitForOthers(names, ended); });
    // The heir of a dead server goes on from the later year, and so does a
    // client that took it as its server left (this year's end would clear that
    // year's report), unless it chose to quit.
    if (end == TWaitEnd::LaterYear && (PlayMode.GameMode == kServer || result != TTurnResult::Quit))
        return true;
    SnapshotMapOwners();
    if (PlayMode.GameMode == kNetworkClient) ClearCaptureCounts();
    if (!GameGoesOn(ui)) return false;
    ClearYearReport();
    if (PlayMode.GameMode == kServer) {
        ComputeNetYear();
        // The year's end shows the last year or the server's fall at once.
        if (DroppedWhileServing(ui)) return false;
        if (Game.mGos[Game.CurrentGos].Alive == 0) {
            // The others take the year, then go on with the server's successor.
            SendYearResult(peer_, sendUi_, SignedResult().full);
            if (DroppedWhileServing(ui)) return false;
            if (Game.Year < YearCount && FirstHumanState(0) != 0) HandOver();
            ui.ShowDefeat(Game.CurrentGos);
            return false;
        }
    }
    if (result == TTurnResult::Quit) {
        Leave(ui, PlayMode.GameMode == kServer);
        return false;
    }
    if (!GameOver()) return true;
    // The others see the end from the final result, which the server keeps for a successor's call.
    if (PlayMode.GameMode == kServer) {
        TSignedResult result = SignedResult();
        SendYearResult(peer_, sendUi_, result.full);
        KeepYearResult(std::move(result));
    }
    EndWithTheFinalResult();
    return false;
}

void TNetYearLoop::GameServerLeft(uint32_t playerId) {
    // A peer whose game is over, or whom the others dropped, takes no part; but
    // one that ended the game with its final result passes that on.
    if ((!Net.GameRunning && !succession_.Ended()) || Net.ExitGame != TExitGame::None || !peer_.Opened())
        return;
    if (PlayMode.GameMode == kNetworkClient && playerId == succession_.Server())
        ServerGone(playerId);
    else
        Carry(succession_.Left(playerId, HeldYear()));
}

// The server, or the successor this peer awaited or followed, is gone. Its
// last result, when queued, is taken first.
void TNetYearLoop::ServerGone(uint32_t server) {
    // With the key that signs it, which came before it.
    const bool resultQueued = queue_.Holds(dx_Game_SendFull, server);
    if (resultQueued || queue_.Holds(dx_Game_ServerKey, server))
        queue_.PumpNetQueue(TNetCodeSet{}.set(dx_Game_SendFull).set(dx_Game_ServerKey));
    // The result gave the server its states back.
    if (resultQueued) GiveStatesToComputer(server);
    const uint32_t heir = HeirOfServer(peer_, server);
    if (succession_.Ended()) {
        Carry(succession_.ServerGone(OwnId(peer_), heir, Survivors(peer_, server), HeldYear(),
                                     std::chrono::steady_clock::now()));
        return;
    }
    if (heir == 0) {
        Net.ExitGame = TExitGame::ServerGone;
        return;
    }
    roles_.GameServedBy(heir);
    const uint32_t own = OwnId(peer_);
    if (heir == own) {
        // A client's marks of the others came without their turns: the answers bring both.
        // It signs with a key of its own, told once the survivors have what the gone server sent.
        ownKey_.emplace();
        keyAnnounced_ = false;
        ClearEndOfTurnMarks(Game.CurrentGos);
        std::erase_if(turnsHeld_, [](const auto& held) { return held.first != Game.CurrentGos; });
        if (OnTookOver) OnTookOver();
    }
    awaitingSince_ = std::chrono::steady_clock::now();
    Carry(succession_.ServerGone(own, heir, Survivors(peer_, server), HeldYear(), awaitingSince_));
}

bool TNetYearLoop::CallsAsSuccessor(uint32_t id) const {
    return succession_.CallerIsSuccessor(id, HeirOfServer(peer_, succession_.Server()), OwnId(peer_));
}

// The word of a player who holds no state changes nothing.
void TNetYearLoop::PlayerExited(uint32_t id) {
    if (FirstStateOf(id) == 0) return;
    exitsHeard_.insert(id);
    if (PlayMode.GameMode == kServer && !ReportsAwaited()) ConfirmExits();
}

void TNetYearLoop::ConfirmExits() {
    bool seatingChanged = false;
    for (uint32_t id : exitsHeard_) {
        if (const uint8_t gos = FirstStateOf(id); gos != 0) {
            GiveStatesToComputer(id);
            SendPlayerLeft(peer_, gos);
            seatingChanged = true;
        }
    }
    exitsHeard_.clear();
    if (seatingChanged) SendSeatingForWaiting(peer_);
}

void TNetYearLoop::SuccessorCalled(uint32_t from, uint8_t year) {
    Carry(succession_.Called(from, year, HeldYear()));
}

void TNetYearLoop::SurvivorAnswered(uint32_t from, uint8_t year) {
    Carry(succession_.Answered(from, year, HeldYear()));
}

// Sends what the succession step says.
void TNetYearLoop::Carry(const TSuccessionActions& a) {
    if (a.call)
        for (uint32_t id : succession_.Awaited()) SendSuccessorCall(peer_, id, HeldYear());
    if (a.answerTo != 0) {
        if (a.answerWithResult) SendSurvivorResult(peer_, a.answerTo, HeldResult().full);
        SendSurvivorAnswer(peer_, a.answerTo, HeldYear(), turnEnded_ && !YearArrived());
    }
    if (!a.tookOver) return;
    if (!Net.FullStateHeld) {
        CannotGoOn();
        return;
    }
    if (PlayMode.GameMode == kServer) ConfirmExits();
    if (!a.behind.empty()) {
        // Passed on as its server signed it, with the key that checks it.
        const TSignedResult& result = HeldResult();
        for (uint32_t id : a.behind) SendKeptFull(peer_, id, result.full, OwnId(peer_), result.key);
        // They learn this server's own key after it.
        keyAnnounced_ = false;
    }
    if (PlayMode.GameMode == kServer) AnnounceKey();
}

// Neither this successor nor any survivor holds a state of the game: they are
// all told together that it cannot go on.
void TNetYearLoop::CannotGoOn() {
    for (uint32_t id : Survivors(peer_, 0)) SendCannotGoOn(peer_, id);
    roles_.GameServedBy(0);
    Net.ExitGame = TExitGame::ServerGone;
}

void TNetYearLoop::Play(INetLoopUi& ui) {
    Net.ExitGame = TExitGame::None;
    turnEnded_ = false;
    ClearEndOfTurnMarks(0);
    if (PlayMode.GameMode != kServer && PlayMode.GameMode != kNetworkClient) return;
    ui.BeginNetGame();
    const uint32_t ownId = OwnId(peer_);
    for (;;) {
        queue_.SetAcceptedMessages(TurnTopMessages);
        if (PlayMode.GameMode == kNetworkClient) {
            const TWaitEnd end =
                Await(&TNetYearLoop::YearWaitEnd, [&](const TWaitCheck& ended) { ui.WaitForYear(ended); });
            if (!GameGoesOn(ui)) return;
            if (end == TWaitEnd::TookRole) {
                // The server fell after this peer's turn: it finishes the year as its successor.
                queue_.SetAcceptedMessages(LocalTurnMessages);
                TurnEnded(ownId);
                if (!FinishYear(ui, TTurnResult::Next)) return;
                continue;
            }
            if (!YearArrived()) return;
        }
        SelectPlayersState(ownId);
        if (Game.CurrentGos < 1 || Game.CurrentGos > Game.GosCount) return;
        if (PlayMode.GameMode == kServer) {
            TSignedResult result = SignedResult();
            if (Net.TurnsPlayed == 0)
                SendFull(peer_, sendUi_, result.full);
            else
                SendYearResult(peer_, sendUi_, result.full);
            KeepYearResult(std::move(result));
        } else {
            KeepYearResult(takenResult_);
        }
        if (DroppedWhileServing(ui)) return;
        Net.AcceptFullInf = 0;
        Net.AcceptHalfInf = 0;
        turnEnded_ = false;
        // The battles' counts of the other humans would read as end-of-turn
        // marks; the marks themselves are still held back by the gate.
        ClearEndOfTurnMarks(Game.CurrentGos);
        RestoreHeldTurns();
        const TGosRec& own = Game.mGos[Game.CurrentGos];
        if (own.Alive == 0) {
            ui.ShowDefeat(Game.CurrentGos);
            GameOver();
            return;
        }
        if (GameOver()) {
            EndWithTheFinalResult();
            return;
        }
        MergeTroopTypes(Game.CurrentGos);
        queue_.SetAcceptedMessages(LocalTurnMessages);
        PlayMode.TurnShown = 1;
        const TTurnResult result = ui.PlayTurn();
        PlayMode.TurnShown = 0;
        ++Net.TurnsPlayed;
        ApplyTurnResult(Game.CurrentGos, result);
        if (PlayMode.GameMode == kNetworkClient) {
            SendClientInf(peer_, sendUi_);
            if (Net.ServerLost) return;
        }
        SendEndOfTurn(peer_);
        turnEnded_ = true;
        turnsHeld_[Game.CurrentGos] = Game.Year;
        if (!FinishYear(ui, result)) return;
    }
}

}  // namespace kordalt
