// The network game of this peer: it owns the session component, the incoming
// queue with its dispatch and the year loop with what it keeps between steps.
// Windows, or the automatic player, observe it through the interfaces below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/net_dispatch.h"
#include "multiplayer/net_game_loop.h"
#include "multiplayer/net_queue.h"
#include "multiplayer/net_roles.h"
#include "multiplayer/net_senders.h"
#include "session/peer_play.h"

namespace kordalt {

// The session's events as the lobby shows them.
class INetSessionUi {
public:
    // The session opened: the lobby is entered and this peer's role is set.
    virtual void SessionOpened() = 0;
    // The session closed; the queue is empty.
    virtual void SessionClosed() {}
    virtual void PlayerJoined(const TPeerPlayPlayer& player) = 0;
    // A player left; then his states go to the computer and, when he was the
    // server, his successor takes the role.
    virtual void PlayerLeft(const TPeerPlayPlayer& player) = 0;
    // This peer went on as the server of a game whose server left.
    virtual void TookOverServer() {}
    // The session was lost; then Net.ExitGame := TExitGame::SessionLost.
    virtual void SessionLost() {}
    // A damaged envelope, the first of its sender.
    virtual void ShowNetError(const std::string& text) = 0;

protected:
    ~INetSessionUi() = default;
};

class TNetworkGame {
public:
    TNetworkGame(std::unique_ptr<TCustomPeerPlay> peer, INetSessionUi& session, INetLobbyUi& lobby,
                 INetSendUi& send);
    // The session closes without telling anyone.
    ~TNetworkGame();
    TNetworkGame(const TNetworkGame&) = delete;
    TNetworkGame& operator=(const TNetworkGame&) = delete;

    TCustomPeerPlay& Peer() { return *peer_; }
    TNetQueue& Queue() { return queue_; }
    TNetYearLoop& YearLoop() { return loop_; }
    const TLobbyRules& Rules() const { return roles_.Rules(); }

    // A game runs from the lobby and this peer returns to it: `playYears`
    // plays the years (PlayYears with the windows of the game). Back in the
    // lobby, the lobby's server serves it when the game is over; a peer that
    // left a game the others play on waits as a client.
    void RunGame(const std::function<void()>& playYears);
    // The year loop of this peer, with `ui` showing it.
    void PlayYears(INetLoopUi& ui);
    // This peer leaves the session from the lobby; as the lobby's server it
    // first gives its role to another player.
    void LeaveSession();

private:
    void Opened();
    void Closed();
    void PlayerJoined(TPeerPlayPlayer& player);
    void PlayerLeft(TPeerPlayPlayer& player);
    void SessionLost();
    uint32_t OwnId() const;
    // Takes the lobby's server from the session when the roster named none.
    void LearnLobbyServer();
    // Who serves the game that runs, as the lobby's server tells a newcomer; 0: none it knows.
    uint32_t RunningGameServer() const;
    // The news of the game this newcomer held until it knew who serves it are taken.
    void TakeHeldNews();
    // This peer succeeded the lobby's server that left: it tells every player
    // who serves the game that runs, which a newcomer may not have heard.
    void TookLobby();

    std::unique_ptr<TCustomPeerPlay> peer_;
    INetSessionUi& session_;
    INetLobbyUi& lobby_;
    INetSendUi& send_;
    TNetRoles roles_;
    TNetQueue queue_;
    TNetYearLoop loop_;
    // A newcomer holds the news of a game until the lobby's server says who serves it.
    bool newsHeld_ = false;
    // This peer succeeds the lobby's server once its teller says who serves the game.
    bool succeeding_ = false;
};

}  // namespace kordalt
