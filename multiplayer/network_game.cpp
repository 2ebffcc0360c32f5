#include "multiplayer/network_game.h"

#include "game/play_mode.h"
#include "game/seats.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_game.h"

namespace kordalt {

TNetworkGame::TNetworkGame(std::unique_ptr<TCustomPeerPlay> peer, INetSessionUi& session, INetLobbyUi& lobby,
                           INetSendUi& send)
    : peer_(std::move(peer)),
      session_(session),
      lobby_(lobby),
      send_(send),
      queue_([this](const NetQueueItem& item) { DispatchNetMessage(item, loop_, lobby_); },
             [this](const std::string& text) { session_.ShowNetError(text); }),
      loop_(*peer_, queue_, send_) {
    loop_.OnTookOver = [this] { session_.TookOverServer(); };
    peer_->SetGUID(kGameSessionGuid);
    peer_->MaxPlayers = kGameMaxPlayers;
    peer_->OnOpen = [this](TCustomPeerPlay&) { Opened(); };
    peer_->OnClose = [this](TCustomPeerPlay&) { Closed(); };
    peer_->OnAddPlayer = [this](TCustomPeerPlay&, TPeerPlayPlayer& p) { session_.PlayerJoined(p); };
    peer_->OnDeletePlayer = [this](TCustomPeerPlay&, TPeerPlayPlayer& p) { PlayerLeft(p); };
    peer_->OnSessionLost = [this](TCustomPeerPlay&) { SessionLost(); };
    peer_->OnMessage = [this](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
        queue_.PeerPlayMessage(from.ID, data, size);
    };
}

TNetworkGame::~TNetworkGame() {
    peer_->OnOpen = nullptr;
    peer_->OnClose = nullptr;
    peer_->OnAddPlayer = nullptr;
    peer_->OnDeletePlayer = nullptr;
    peer_->OnSessionLost = nullptr;
    peer_->OnMessage = nullptr;
    peer_->Close();
}

void TNetworkGame::Opened() {
    queue_.ClearNetQueue();
    EnterNetLobby(queue_);
    Net.ServerLost = 0;
    const bool alone = peer_->Players().Count() == 1;
    PlayMode.GameMode = alone ? kServer : kNetworkClient;
    // The lobby's server is the session's host: a newcomer learns it with the roster.
    sessionHost_ = peer_->OpeningHostID();
    Net.ServerID = sessionHost_;
    session_.SessionOpened();
}

void TNetworkGame::Closed() {
    queue_.ClearNetQueue();
    session_.SessionClosed();
}

void TNetworkGame::PlayerLeft(TPeerPlayPlayer& player) {
    session_.PlayerLeft(player);
    GiveStatesToComputer(player.ID);
    if (Net.GameRunning || loop_.HoldsAFinishedGame()) loop_.GameServerLeft(player.ID);
    if (player.ID == sessionHost_) sessionHost_ = LobbySuccessor(*peer_, player.ID);
    if (!Net.GameRunning && player.ID == Net.ServerID) LobbyServerLeft(player.ID);
}

// Every lobby computes the same successor; he shows the server's page.
void TNetworkGame::LobbyServerLeft(uint32_t server) {
    Net.ServerID = LobbySuccessor(*peer_, server);
    if (!peer_->LocalPlayer() || Net.ServerID != peer_->LocalPlayer()->ID) return;
    PlayMode.GameMode = kServer;
    lobby_.BecomeServer();
}

void TNetworkGame::SessionLost() {
    session_.SessionLost();
    Net.ExitGame = TExitGame::SessionLost;
}

void TNetworkGame::RunGame(const std::function<void()>& playYears) {
    loop_.StartRun();
    playYears();
    EnterNetLobby(queue_);
    // The game's server may have passed to a player who is not the session's
    // host; the lobby's server is the host again, as a newcomer learns it.
    Net.ServerID = sessionHost_;
    if (const TPeerPlayPlayer* own = peer_->LocalPlayer())
        PlayMode.GameMode = own->ID == sessionHost_ ? kServer : kNetworkClient;
}

void TNetworkGame::PlayYears(INetLoopUi& ui) { loop_.Play(ui); }

}  // namespace kordalt
