// The network game of this peer: it owns the session component, the incoming
// queue with its dispatch and the year loop with what it keeps between steps.
// Windows, or the automatic player, observe it through the interfaces below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/lobby_rules.h"
#include "multiplayer/net_dispatch.h"
#include "multiplayer/net_game_loop.h"
#include "multiplayer/net_queue.h"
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
    const TLobbyRules& Rules() const { return rules_; }

    // A game runs from the lobby and this peer returns to it: `playYears`
    // plays the years (PlayYears with the windows of the game). Back in the
    // lobby, the lobby's server serves it when the game is over; a peer that
    // left a game the others play on waits as a client.
    void RunGame(const std::function<void()>& playYears);
    // The year loop of this peer, with `ui` showing it.
    void PlayYears(INetLoopUi& ui);

private:
    // The lobby as the dispatcher reaches it: what the lobby's rules hear of
    // passes through here on its way to the lobby window.
    class TRulesLobby final : public INetLobbyUi {
    public:
        explicit TRulesLobby(TNetworkGame& game) : game_(game) {}
        void ShowChatMessage(const std::string& name, const std::string& text, uint32_t colour) override;
        void SetReadyMark(const std::string& name, bool ready, int rows) override;
        bool AllReady(int rows) override;
        void MarkAllReady(int rows) override;
        void ShowTurnDelay(int minutes) override;
        void LobbyMapReceived() override;
        void BecomeServer() override;
        void ShowMapForWaiting() override;
        void ShowWaitingInfo(const std::string& text) override;
        void GameServerLeftTheGame(uint32_t server) override;
        void SeatingForWaiting(const std::vector<uint32_t>& players) override;
        void GameServerTold(uint32_t server) override;

    private:
        TNetworkGame& game_;
    };

    void Opened();
    void Closed();
    void PlayerJoined(TPeerPlayPlayer& player);
    void PlayerLeft(TPeerPlayPlayer& player);
    void SessionLost();
    uint32_t OwnId() const;
    // The successor of the game's server `gone`: found from the seating its
    // server told this waiting peer, or else from the states it holds.
    uint32_t GameHeir(uint32_t gone);
    // Who serves the game that runs, as the lobby's server tells a newcomer; 0: none it knows.
    uint32_t RunningGameServer() const;
    // The news of the game this newcomer held until it knew who serves it are taken.
    void TakeHeldNews();
    // An event of the lobby's rules, then Publish.
    void Apply(const std::function<void(TLobbyRules&)>& event);
    // Net and PlayMode take what the lobby's rules say; a peer that serves the
    // lobby only now (it did not before: `servedLobby`) shows it.
    void Publish(bool servedLobby);

    std::unique_ptr<TCustomPeerPlay> peer_;
    INetSessionUi& session_;
    INetLobbyUi& lobby_;
    INetSendUi& send_;
    TRulesLobby rulesLobby_{*this};
    TNetQueue queue_;
    TNetYearLoop loop_;
    TLobbyRules rules_;
    // A newcomer holds the news of a game until the lobby's server says who serves it.
    bool newsHeld_ = false;
};

}  // namespace kordalt
