/*
 * Tracks, for one peer, who serves the lobby, who serves the game and which stage the peer is in,
 * driven by session events. Open resets every field. The event methods then move lobbyServer_,
 * gameServer_ and stage_, and clear teller_ and giver_ when those players leave. The told seating
 * is kept only while waiting, and is dropped whenever a game starts or a new wait begins.
 */
#include "multiplayer/lobby_rules.h"

#include <utility>

namespace kordalt {

void TLobbyRules::Open(uint32_t self, uint32_t host) {
    self_ = self;
    lobbyServer_ = host;
    teller_ = giver_ = 0;
    gameServer_ = 0;
    stage_ = TStage::Lobby;
    playedIt_ = false;
    seating_.reset();
}

void TLobbyRules::HostNamed(uint32_t host) {
    if (lobbyServer_ == 0) lobbyServer_ = host;
}

void TLobbyRules::PlayerLeft(uint32_t id, uint32_t lobbySuccessor, uint32_t gameSuccessor) {
    if (id == teller_) teller_ = 0;
    if (id == giver_) giver_ = 0;
    if (id == lobbyServer_) lobbyServer_ = lobbySuccessor;
    // Only a waiting peer reacts here to the game's server leaving. While playing, the server
    // moves through GameServedBy.
    if (stage_ == TStage::Waiting && id == gameServer_) GameServerLeftTheGame(gameSuccessor);
}

void TLobbyRules::TakeServerRight() {
    // The previous server is remembered as giver unless this peer already held the role. The
    // teller is dropped because this peer now serves without awaiting word.
    if (lobbyServer_ != self_) giver_ = lobbyServer_;
    lobbyServer_ = self_;
    teller_ = 0;
}

void TLobbyRules::SucceedOnWordOf(uint32_t teller) {
    lobbyServer_ = self_;
    teller_ = teller;
}

void TLobbyRules::GaveServerRight(uint32_t to) {
    if (lobbyServer_ == self_) lobbyServer_ = to;
}

void TLobbyRules::GameServedBy(uint32_t server) { gameServer_ = server; }

void TLobbyRules::StartGame() {
    gameServer_ = lobbyServer_;
    stage_ = TStage::Playing;
    playedIt_ = true;
    seating_.reset();
}

void TLobbyRules::EndGame(bool othersPlayOn, uint32_t gameServer) {
    gameServer_ = othersPlayOn ? gameServer : 0;
    stage_ = othersPlayOn && gameServer != 0 ? TStage::Waiting : TStage::Lobby;
}

void TLobbyRules::GameServerLeftTheGame(uint32_t heir) {
    if (stage_ != TStage::Waiting) return;
    // A peer that neither played nor was told the seating knows no heir. It forgets the server and
    // stays Waiting until a lobby message from anyone ends the wait.
    if (!playedIt_ && !seating_) {
        gameServer_ = 0;
        return;
    }
    gameServer_ = heir;
    if (heir == 0) stage_ = TStage::Lobby;
}

void TLobbyRules::ToldGameServer(uint32_t server) {
    teller_ = 0;
    // Ignored outside the lobby. It is also ignored when the server is 0 or is the lobby's server,
    // since GameServer() already answers the lobby's server in the lobby.
    if (stage_ != TStage::Lobby || server == 0 || server == lobbyServer_) return;
    gameServer_ = server;
    stage_ = TStage::Waiting;
    playedIt_ = false;
    seating_.reset();
}

void TLobbyRules::Alone() {
    if (stage_ == TStage::Waiting) stage_ = TStage::Lobby;
}

void TLobbyRules::GameNews() {
    if (stage_ != TStage::Lobby) return;
    gameServer_ = lobbyServer_;
    stage_ = TStage::Waiting;
    playedIt_ = false;
    seating_.reset();
}

void TLobbyRules::GameSeating(std::vector<uint32_t> players) {
    if (stage_ == TStage::Waiting) seating_ = std::move(players);
}

void TLobbyRules::LobbyMessage(uint32_t from) {
    if (stage_ != TStage::Waiting) return;
    // With no known game server, any lobby message ends the wait. Otherwise only one from the
    // game's or the lobby's server does.
    if (gameServer_ == 0 || from == gameServer_ || from == lobbyServer_) stage_ = TStage::Lobby;
}

}  // namespace kordalt
