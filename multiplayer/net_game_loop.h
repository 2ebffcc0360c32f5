// The year loop of a network game, run by every peer from the lobby: the
// server computes each year and sends the result, clients play and wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/game_windows.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/result_signing.h"
#include "multiplayer/succession.h"
#include "session/peer_play.h"

namespace kordalt {

class INetSendUi;
class TNetQueue;
class TNetRoles;

// States 1..GosCount with Player <> 0 and Alive <> 0.
int CountHumanStates();
// The server of a new game deals the states out at random to the session's
// players; false (nothing dealt) when there are fewer free states than players.
bool DealNetStates(TCustomPeerPlay& peer);
// A saved game loaded for the session: each session player, in list order,
// holds the first living state saved under his name (ignoring case); every
// other state is the computer's. The number of players seated.
int SeatSessionPlayers(TCustomPeerPlay& peer);
// The lobby, on opening a session or after a game: no game runs, and a year's
// traffic is held for the game about to start; the lobby's server's map or
// its everyone-ready drops what was held before it.
void EnterNetLobby(TNetQueue& queue);
// The player of every living human state, in the order of the states: the
// seating the game's server's successor is found from.
std::vector<uint32_t> SeatedPlayers();
// The successor of the game's server `gone` among `seated`: the one with the
// highest id among the session's players but `gone`; 0 when none.
uint32_t HeirAmong(const std::vector<uint32_t>& seated, TCustomPeerPlay& peer, uint32_t gone);
// The successor of the game's server `gone` among the states this peer holds.
// Every peer in the game holds the same states and finds the same one.
uint32_t HeirOfServer(TCustomPeerPlay& peer, uint32_t gone);
// A year result or a full snapshot was taken.
bool YearArrived();
// How long the server's successor waits for the survivors' answers, and a
// survivor for the successor's call: the session's keep-alive (15 s), which
// removes a silent player, and a few seconds.
constexpr std::chrono::seconds kSuccessionBound{20};
// The successor of the lobby's server `gone`: the latest of the others to join
// (the one with the highest id, whom the session makes its host); 0 when none.
uint32_t LobbySuccessor(TCustomPeerPlay& peer, uint32_t gone);
// PlayerName of every living human state that carries the end-of-turn mark.
std::vector<std::string> FinishedPlayerNames();
// Every living human state carries the end-of-turn mark.
bool AllHumansFinished();

// What ended a wait of the year loop.
enum class TWaitEnd : uint8_t {
    None,       // nothing yet: the wait goes on
    Arrived,    // what it awaited came: the year's result, or every human's turn
    LaterYear,  // a later year was taken while it waited
    TookRole,   // this peer took the game server's role, holding the game
    GameOver,   // the game was closed, or cannot go on, here
    Quit,       // this player left the game
};

// Asked by a wait as it runs: what ended it, None while it goes on.
using TWaitCheck = std::function<TWaitEnd()>;

// The windows the loop shows; each wait and the turn are modal and dispatch
// the network messages that the gate lets through meanwhile.
class INetLoopUi {
public:
    // Before the first year: the main screen's first page, the charts' filter reset.
    virtual void BeginNetGame() = 0;
    // Client: waits for the year's result until `ended` answers.
    virtual void WaitForYear(const TWaitCheck& ended) = 0;
    // The own turn of CurrentGos on the main game screen.
    virtual TTurnResult PlayTurn() = 0;
    // The humans' names are set; waits for their turns until `ended` answers.
    virtual void WaitForOthers(const std::vector<std::string>& humanNames, const TWaitCheck& ended) = 0;
    // The defeat screen of `gos`, then the charts.
    virtual void ShowDefeat(uint8_t gos) = 0;
    // The server of a game that other humans play leaves it (never asked on the
    // Internet, where they always go on): true when they go on without it.
    virtual bool AskOthersContinue() = 0;
    // The game cannot go on (Net.ExitGame says why): one message, and with
    // `canSave` an offer to save the state this peer holds.
    virtual void GameLost(bool canSave) = 0;

protected:
    ~INetLoopUi() = default;
};

// A full snapshot as its server signed it, and the key that checks it.
struct TSignedResult {
    TNetMessage full;
    TResultPublicKey key{};
};

// The states of every player who is no longer in the session are played by
// the computer from now on (GiveStatesToComputer).
void GiveAbsentPlayersStatesToComputer(TCustomPeerPlay& peer);

// The year loop of one network game over its session and queue, and what it
// keeps from one step to the next. The network game (TNetworkGame) holds one;
// it tells `roles` who serves the game as its succession and hand-over decide.
class TNetYearLoop {
public:
    TNetYearLoop(TCustomPeerPlay& peer, TNetQueue& queue, INetSendUi& sendUi, TNetRoles& roles);
    TNetYearLoop(const TNetYearLoop&) = delete;
    TNetYearLoop& operator=(const TNetYearLoop&) = delete;

    TCustomPeerPlay& Peer() const { return peer_; }
    TNetQueue& Queue() const { return queue_; }
    TNetRoles& Roles() const { return roles_; }
    // This peer took the game server's role from one that is gone.
    std::function<void()> OnTookOver;

    // A game runs from the lobby, served by the lobby's server: nothing taken
    // yet and no turn played, then the year traffic that came while the lobby
    // was starting is taken.
    void StartRun();
    // The year loop; returns when the game is over for this peer.
    void Play(INetLoopUi& ui);

    // What ends a client's wait for the year now: the year arrived; this peer
    // took the role of a server that is gone, holding the game; the game is
    // over (a client awaiting a result that nobody can send loses it, see
    // NoResultCanCome); the player quit. The succession's bound passes here too.
    TWaitEnd YearWaitEnd();
    // What ends the wait for the others now: every human ended his turn and no
    // survivor's answer is awaited (one silent past kSuccessionBound has
    // left), or the next year's result is queued; a later year was taken
    // meanwhile (as a server left); the game is over; the player quit.
    TWaitEnd OthersWaitEnd();
    // A client awaits a result that nobody can send: the server it awaits is not
    // in the session and left nothing queued; or it knows none and is alone in
    // the session; or it awaited its successor's call longer than kSuccessionBound.
    bool NoResultCanCome() const;
    // The server's successor still awaits survivors' answers.
    bool ReportsAwaited() const { return succession_.Gathering(); }
    bool AwaitsAnswerOf(uint32_t id) const { return succession_.Awaited().contains(id); }
    // `id` calls as the server's successor by the rule (TSuccession::CallerIsSuccessor).
    bool CallsAsSuccessor(uint32_t id) const;
    // A survivor's result offered to this successor (TSuccession::OfferedResult).
    TSuccession::TOffer OfferedResult(uint8_t year, uint64_t shared) {
        return succession_.OfferedResult(year, shared);
    }
    // The public key of the game's server, whose signature a result must carry;
    // during a succession, the key of the server that is gone. None before the
    // server told it.
    const std::optional<TResultPublicKey>& ServerKey() const { return serverKey_; }
    // The game's server told its key.
    void ServerKeyTaken(const TResultPublicKey& key) { serverKey_ = key; }
    // A signed full snapshot was taken as this peer's year: kept unchanged, for
    // a successor of its server.
    void ResultTaken(TNetMessage full);
    // A client said it leaves the game. The game's server gives its states to
    // the computer and tells every player of a state; a client keeps its word
    // for when it serves.
    void PlayerExited(uint32_t id);
    // The game ended here with its final result, which a successor's call still gets.
    bool HoldsAFinishedGame() const { return succession_.Ended(); }
    // ... and no successor can need it any more: this peer served the end, or
    // the server has gone and its successor got the end, or gave it.
    bool EndSettled() const;

    // A player left the game or the session (his states are the computer's
    // already). When the game's server is gone (it died, or left with the
    // hand-over), the succession step begins (succession.h): every peer computes
    // the same successor, HeirOfServer. With nobody to succeed, Net.ExitGame :=
    // TExitGame::ServerGone. A successor that ends the step holding no full state
    // (nor did any survivor) tells every survivor that the game cannot go on.
    void GameServerLeft(uint32_t playerId);
    // The player of `senderId`'s state ended his turn of this year; a server holds it.
    void TurnEnded(uint32_t senderId);
    // The player of `senderId`'s state ended his turn of the next year: its mark
    // shows once this peer enters that year.
    void TurnEndedAhead(uint32_t senderId);
    // The succession step's messages.
    void SuccessorCalled(uint32_t from, uint8_t year);
    void SurvivorAnswered(uint32_t from, uint8_t year);

private:
    // Runs a wait through `wait`, which shows it until `endNow` answers; what ended it.
    TWaitEnd Await(TWaitEnd (TNetYearLoop::*endNow)(), const std::function<void(const TWaitCheck&)>& wait);
    TWaitEnd EndOfTheGameHere() const;
    bool GameGoesOn(INetLoopUi& ui);
    bool DroppedWhileServing(INetLoopUi& ui);
    void Leave(INetLoopUi& ui, bool yearComputed);
    void HandOver();
    void OfferTheLastSharedYear(INetLoopUi& ui);
    void ServerGone(uint32_t server);
    void Carry(const TSuccessionActions& a);
    void CannotGoOn();
    void ConfirmExits();
    const TSignedResult& HeldResult() const;
    TSignedResult SignedResult();
    void AnnounceKey();
    void RestoreHeldTurns();
    uint8_t HeldYear() const;
    void EndWithTheFinalResult();
    void KeepYearResult(TSignedResult result);
    void ShareKeptResult();
    bool FinishYear(INetLoopUi& ui, TTurnResult result);

    TCustomPeerPlay& peer_;
    TNetQueue& queue_;
    INetSendUi& sendUi_;
    TNetRoles& roles_;
    // This peer ended its turn of the year and has not begun the next one.
    bool turnEnded_ = false;
    // What ended the wait under way; its first answer holds.
    TWaitEnd waitEnd_ = TWaitEnd::None;
    // The latest year result this peer took or sent, as the full snapshot it was.
    TSignedResult keptResult_;
    uint8_t keptYear_ = 0;
    // The latest result this peer knows the game shared: one another player
    // played (his end of turn of its year came).
    TSignedResult sharedResult_;
    uint8_t sharedYear_ = 0;
    TSuccession succession_{kSuccessionBound};
    std::chrono::steady_clock::time_point awaitingSince_;
    // The states whose turn this peer holds, with its year.
    std::map<uint8_t, uint8_t> turnsHeld_;
    // Clients that said they leave the game, which this peer did not confirm as its server.
    std::set<uint32_t> exitsHeard_;
    // The key this peer signs with while it serves, made when it starts or takes
    // over a run, and whether the players have been told it.
    std::optional<TResultKey> ownKey_;
    bool keyAnnounced_ = false;
    std::optional<TResultPublicKey> serverKey_;
    // The latest signed full snapshot taken from another peer, as it came.
    TSignedResult takenResult_;
};

}  // namespace kordalt
