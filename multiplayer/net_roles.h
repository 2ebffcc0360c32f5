// This peer's role in a network game and who serves the lobby and the game: the
// only writer of PlayMode.GameMode and of Net.LobbyServerID and Net.GameServerID.
// The network game, the dispatcher, the year loop and the windows report facts
// to it by player id; it applies the lobby's rules to them and publishes what
// they answer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "multiplayer/lobby_rules.h"
#include "session/peer_play.h"

namespace kordalt {

class TNetRoles {
public:
    explicit TNetRoles(TCustomPeerPlay& peer) : peer_(peer) {}
    TNetRoles(const TNetRoles&) = delete;
    TNetRoles& operator=(const TNetRoles&) = delete;

    // This peer came to serve the lobby while it was open: its window shows it.
    std::function<void()> OnServesLobby;
    // The game this peer waited outside is over: its map and news are no more.
    std::function<void()> OnWaitingEnded;
    // The lobby's server told this newcomer who serves the game that runs.
    std::function<void()> OnGameServerTold;

    const TLobbyRules& Rules() const { return rules_; }

    // A fact of the lobby's rules; what their answers change is published, and
    // shown through the handlers above. A fact that changes nothing writes nothing.
    void Apply(const std::function<void(TLobbyRules&)>& fact);
    // The same, all published, where the lobby's window shows the role anyway:
    // the session opened, or this peer is back in the lobby from a game.
    void ApplyQuietly(const std::function<void(TLobbyRules&)>& fact);

    // The game's server `gone` left the game that this peer waits outside.
    void GameServerLeftTheGame(uint32_t gone);
    // The lobby's server told this newcomer who serves the game that runs (0:
    // none it knows); a player not in the session serves nothing.
    void ToldGameServer(uint32_t server);
    // The successor of the game's server `gone`: found from the seating its
    // server told this waiting peer, or else from the states it holds.
    uint32_t GameHeir(uint32_t gone) const;

    // While this peer plays: `server` serves the game now (0: nobody can), as
    // the year loop's succession or hand-over decided; this peer serves it
    // when it is `server`.
    void GameServedBy(uint32_t server);

    // A local game: no network role.
    static void PlayLocally();

private:
    // What the rules answer that Net and PlayMode hold; while this peer plays,
    // the year loop moves the game's server (GameServedBy).
    struct TAnswers {
        uint32_t lobbyServer = 0;
        bool playing = false;
        uint32_t gameServer = 0;
        bool servesLobby = false;
        bool operator==(const TAnswers&) const = default;
    };
    TAnswers Answers() const;
    static void Publish(const TAnswers& answers);

    TCustomPeerPlay& peer_;
    TLobbyRules rules_;
};

}  // namespace kordalt
