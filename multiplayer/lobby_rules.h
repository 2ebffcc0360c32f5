// The lobby's rules as every peer of a session applies them: who serves the
// lobby, who serves the game that runs in the session, and what this peer is.
// The lobby's server is the session's host (a newcomer learns it from the
// roster), or whom a leaving lobby server gave the role; when it leaves, its
// successor (LobbySuccessor) takes it. A game starts served by the lobby's
// server; inside the game the year loop passes that role on. After a game the
// lobby's server serves again. A peer outside a running game (it left it, its
// state fell, or it joined during it) waits as a client: it follows the game's
// server for the map and news of waiting players, and the lobby's server once
// the game is over.
//
// No session, no game state: the network game feeds it the facts (the
// successors by their rules) and publishes what it answers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kordalt {

class TLobbyRules {
public:
    enum class TStage : uint8_t {
        Lobby,    // no game runs in the session, as far as this peer knows
        Playing,  // this peer plays the game that runs
        Waiting,  // a game runs in the session without this peer
    };

    // The session opened; `host` is its host.
    void Open(uint32_t self, uint32_t host);
    // The session names `host` as its host, where the roster this peer opened
    // with named none: that player serves the lobby.
    void HostNamed(uint32_t host);
    // A player left the session. `lobbySuccessor`: the lobby's successor by its
    // rule; `gameSuccessor`: the game's, among the states this peer holds (0
    // when none can go on).
    void PlayerLeft(uint32_t id, uint32_t lobbySuccessor, uint32_t gameSuccessor);
    // The lobby's server gave this peer its role (message 5) as it leaves.
    void TakeServerRight();
    // This peer, the lobby's server, gave its role to `to` as it leaves.
    void GaveServerRight(uint32_t to);
    // A game starts on this peer, served by the lobby's server.
    void StartGame();
    // While this peer plays: the year loop's succession passed the game to
    // `server` (0: nobody can serve it).
    void GameServedBy(uint32_t server);
    // The game ended on this peer. `othersPlayOn`: this peer left a game the
    // others play on (it handed it over, left it, or its state fell), then
    // served by `gameServer`. Otherwise the game is over for all.
    void EndGame(bool othersPlayOn, uint32_t gameServer);
    // The game's server left the game the others play on (message 14); `heir`
    // serves it now, or 0 when nobody can. A peer that never played the game
    // and was told no seating knows no heir: it waits until a player is back
    // in the lobby.
    void GameServerLeftTheGame(uint32_t heir);
    // The game's server told this waiting peer the players of its living
    // states, from which the network game finds the game's next server.
    void GameSeating(std::vector<uint32_t> players);
    // The lobby's server left and this peer, outside any game, succeeds it. It
    // may have joined as the server left, untold what runs: it serves once
    // `teller`, the eldest player, has said who serves the game, and meanwhile
    // takes the lobby's word from him alone.
    void SucceedOnWordOf(uint32_t teller);
    // The lobby's server (or the teller of its successor) told this peer who
    // serves the game that runs (0: none it knows): another than the lobby's
    // server, this peer waits outside that server's game.
    void ToldGameServer(uint32_t server);
    // This peer is alone in the session: no game runs without it.
    void Alone();
    // News of a running game for waiting players (messages 16, 17).
    void GameNews();
    // A lobby message of `from`: from the game's server (any player when it
    // is unknown), or a map or start from the lobby's server, it says the game
    // is over.
    void LobbyMessage(uint32_t from);

    TStage Stage() const { return stage_; }
    // Whose lobby messages this peer takes: the lobby's server, or the teller
    // its successor awaits.
    uint32_t LobbyServer() const { return teller_ != 0 ? teller_ : lobbyServer_; }
    // This peer succeeds the lobby's server once its teller has spoken.
    bool AwaitsWord() const { return teller_ != 0; }
    // The lobby's server who gave this peer its role and has not left yet; 0: none.
    uint32_t Giver() const { return giver_; }
    // The game's server: the lobby's before a game starts; while this peer
    // plays, the year loop's succession moves it.
    uint32_t GameServer() const { return stage_ == TStage::Lobby ? lobbyServer_ : gameServer_; }
    // The seating the game's server last told this waiting peer; null when
    // none: a peer that played the game goes by the states it holds.
    const std::vector<uint32_t>* ToldSeating() const { return seating_ ? &*seating_ : nullptr; }
    // This peer shows the server's page and acts as the lobby's server.
    bool ServesLobby() const {
        return stage_ == TStage::Lobby && self_ != 0 && lobbyServer_ == self_ && teller_ == 0;
    }

private:
    uint32_t self_ = 0;
    uint32_t lobbyServer_ = 0;
    uint32_t teller_ = 0;
    uint32_t giver_ = 0;
    uint32_t gameServer_ = 0;
    TStage stage_ = TStage::Lobby;
    // This peer played the game it waits outside: it holds the game's states
    // as it last saw them, from which it finds the game's next server.
    bool playedIt_ = false;
    std::optional<std::vector<uint32_t>> seating_;
};

}  // namespace kordalt
