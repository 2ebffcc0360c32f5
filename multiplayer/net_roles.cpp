/*
 * Keeps the lobby's rules and copies their answers into Net.LobbyServerID, Net.GameServerID and
 * PlayMode.GameMode. Apply compares the answers before and after a fact, publishes only a change
 * and fires handlers on changes of role or stage. ApplyQuietly publishes without comparing and
 * fires nothing. While this peer plays, GameServedBy writes the game's server directly.
 */
#include "multiplayer/net_roles.h"

#include "game/play_mode.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_game_loop.h"

namespace kordalt {

namespace {

uint32_t OwnId(const TCustomPeerPlay& peer) { return peer.LocalPlayer() ? peer.LocalPlayer()->ID : 0; }

}  // namespace

void TNetRoles::Apply(const std::function<void(TLobbyRules&)>& fact) {
    // The stage is read before the fact so that a move from Waiting to Lobby can be seen
    // afterwards.
    const TAnswers before = Answers();
    const bool waited = rules_.Stage() == TLobbyRules::TStage::Waiting;
    fact(rules_);
    const TAnswers after = Answers();
    if (after != before) Publish(after);
    // Fires only on the change from not serving to serving.
    if (after.servesLobby && !before.servesLobby && OnServesLobby) OnServesLobby();
    if (waited && rules_.Stage() == TLobbyRules::TStage::Lobby && OnWaitingEnded) OnWaitingEnded();
}

void TNetRoles::ApplyQuietly(const std::function<void(TLobbyRules&)>& fact) {
    fact(rules_);
    Publish(Answers());
}

TNetRoles::TAnswers TNetRoles::Answers() const {
    const bool playing = rules_.Stage() == TLobbyRules::TStage::Playing;
    // While playing, gameServer is left 0 and Publish stops after the lobby server, which leaves
    // the game's server and the mode to GameServedBy.
    return {rules_.LobbyServer(), playing, playing ? 0 : rules_.GameServer(), rules_.ServesLobby()};
}

void TNetRoles::Publish(const TAnswers& answers) {
    Net.LobbyServerID = answers.lobbyServer;
    if (answers.playing) return;
    Net.GameServerID = answers.gameServer;
    PlayMode.GameMode = answers.servesLobby ? kServer : kNetworkClient;
}

void TNetRoles::GameServerLeftTheGame(uint32_t gone) {
    const uint32_t heir = GameHeir(gone);
    Apply([heir](TLobbyRules& r) { r.GameServerLeftTheGame(heir); });
}

void TNetRoles::ToldGameServer(uint32_t server) {
    // An id not in the session's player list becomes 0.
    const uint32_t known = peer_.Players().IndexOf(server) >= 0 ? server : 0;
    Apply([known](TLobbyRules& r) { r.ToldGameServer(known); });
    if (OnGameServerTold) OnGameServerTold();
}

uint32_t TNetRoles::GameHeir(uint32_t gone) const {
    const std::vector<uint32_t>* told = rules_.ToldSeating();
    return told ? HeirAmong(*told, peer_, gone) : HeirOfServer(peer_, gone);
}

void TNetRoles::GameServedBy(uint32_t server) {
    rules_.GameServedBy(server);
    Net.GameServerID = server;
    // OwnId gives 0 without a local player and server 0 is excluded, so that case always ends as a
    // client.
    PlayMode.GameMode = server != 0 && server == OwnId(peer_) ? kServer : kNetworkClient;
}

void TNetRoles::PlayLocally() { PlayMode.GameMode = kLocalGame; }

}  // namespace kordalt
