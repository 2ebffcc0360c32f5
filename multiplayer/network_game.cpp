#include "multiplayer/network_game.h"

#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/play_mode.h"
#include "game/seats.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_senders.h"
#include "platform/ansi_text.h"

namespace kordalt {

namespace {

// What a newcomer holds until it knows who serves the game: the word of that
// server's leaving and its news.
const TNetCodeSet kNewsOfTheGame = TNetCodeSet{}
                                       .set(dx_Game_Exit)
                                       .set(dx_Game_SendMapForWaiting)
                                       .set(dx_Game_SendInfoForWaiting)
                                       .set(dx_Game_SeatingForWaiting);

// This peer's game ended while another human plays on: it left, handed the
// game over, or its state fell. A server that closed the game ended it for all.
bool OthersPlayOn(uint32_t own) {
    const bool left = Net.ExitGame == TExitGame::None ||
                      (Net.ExitGame == TExitGame::AbortedHere && PlayMode.GameMode == kNetworkClient);
    if (!left || GameEnded()) return false;
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player != 0 && Game.mGos[i].Player != own && Game.mGos[i].Alive != 0) return true;
    return false;
}

// Who tells the successor of the lobby's server `gone` what runs: the first of
// the others to join (the lowest id). A player of a running game joined before
// any newcomer to it, so he knows it; 0 when nobody else is left.
uint32_t Eldest(TCustomPeerPlay& peer, uint32_t gone, uint32_t successor) {
    uint32_t eldest = 0;
    for (int i = 0; i < peer.Players().Count(); ++i) {
        const uint32_t id = peer.Players().GetItem(i).ID;
        if (id != gone && id != successor && (eldest == 0 || id < eldest)) eldest = id;
    }
    return eldest;
}

}  // namespace

TNetworkGame::TNetworkGame(std::unique_ptr<TCustomPeerPlay> peer, INetSessionUi& session, INetLobbyUi& lobby,
                           INetSendUi& send)
    : peer_(std::move(peer)),
      session_(session),
      lobby_(lobby),
      send_(send),
      roles_(*peer_),
      queue_([this](const NetQueueItem& item) { DispatchNetMessage(item, loop_, lobby_); },
             [this](const std::string& text) { session_.ShowNetError(text); },
             [this](uint32_t sender, uint32_t code) { return AdmitNetMessage(sender, code, loop_, lobby_); }),
      loop_(*peer_, queue_, send_, roles_) {
    loop_.OnTookOver = [this] { session_.TookOverServer(); };
    roles_.OnServesLobby = [this] { lobby_.BecomeServer(); };
    roles_.OnWaitingEnded = [this] { lobby_.WaitingEnded(); };
    roles_.OnGameServerTold = [this] {
        TakeHeldNews();
        if (succeeding_) TookLobby();
    };
    peer_->SetGUID(kGameSessionGuid);
    peer_->MaxPlayers = kGameMaxPlayers;
    peer_->OnOpen = [this](TCustomPeerPlay&) { Opened(); };
    peer_->OnClose = [this](TCustomPeerPlay&) { Closed(); };
    peer_->OnAddPlayer = [this](TCustomPeerPlay&, TPeerPlayPlayer& p) { PlayerJoined(p); };
    peer_->OnDeletePlayer = [this](TCustomPeerPlay&, TPeerPlayPlayer& p) { PlayerLeft(p); };
    peer_->OnSessionLost = [this](TCustomPeerPlay&) { SessionLost(); };
    peer_->OnMessage = [this](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
        LearnLobbyServer();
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

uint32_t TNetworkGame::OwnId() const { return peer_->LocalPlayer() ? peer_->LocalPlayer()->ID : 0; }

void TNetworkGame::Opened() {
    queue_.ClearNetQueue();
    EnterNetLobby(queue_);
    Net.ServerLost = 0;
    // The lobby's server is the session's host: a newcomer learns it with the roster.
    const uint32_t host = peer_->OpeningHostID();
    roles_.ApplyQuietly([&](TLobbyRules& r) { r.Open(OwnId(), host); });
    succeeding_ = false;
    newsHeld_ = !peer_->IsHost();
    if (newsHeld_) queue_.SetAcceptedMessages(LobbyMessages & ~kNewsOfTheGame);
    session_.SessionOpened();
}

void TNetworkGame::Closed() {
    queue_.ClearNetQueue();
    session_.SessionClosed();
}

// A newcomer learns from the lobby's server who serves the game that runs, and
// waits outside it: its server sends him the game's map and news at once, so
// that he knows a game runs before its next year.
void TNetworkGame::PlayerJoined(TPeerPlayPlayer& player) {
    LearnLobbyServer();
    if (Rules().LobbyServer() == OwnId() && player.ID != OwnId())
        SendGameServer(*peer_, player.ID, RunningGameServer());
    session_.PlayerJoined(player);
    if (!Net.GameRunning || PlayMode.GameMode != kServer) return;
    SendMap(*peer_);
    SendInfoForWaiting(*peer_);
}

void TNetworkGame::PlayerLeft(TPeerPlayPlayer& player) {
    session_.PlayerLeft(player);
    GiveStatesToComputer(player.ID);
    if (Net.GameRunning || loop_.HoldsAFinishedGame()) loop_.GameServerLeft(player.ID);
    // He gave this peer his role before he left (message 5), or it succeeds him by the rule.
    const bool gaveItsRole = player.ID == Rules().Giver();
    const uint32_t lobbySuccessor = gaveItsRole ? OwnId() : LobbySuccessor(*peer_, player.ID);
    const uint32_t gameSuccessor = roles_.GameHeir(player.ID);
    // The leaver is still in the list.
    const bool alone = peer_->Players().Count() <= 2;
    const bool tellerLeft = Rules().AwaitsWord() && player.ID == Rules().LobbyServer();
    const bool lobbyServerLeft = !Rules().AwaitsWord() && (player.ID == Rules().LobbyServer() || gaveItsRole);
    // The lobby's server may have left before it told a newcomer what runs, and
    // that newcomer may be its successor: the eldest player tells the
    // successor, who tells everyone once it serves.
    const uint32_t teller = lobbyServerLeft ? Eldest(*peer_, player.ID, lobbySuccessor) : 0;
    const bool succeeds = lobbyServerLeft && lobbySuccessor == OwnId();
    const bool awaitsWord = succeeds && teller != 0 && !Net.GameRunning;
    roles_.Apply([&](TLobbyRules& r) {
        r.PlayerLeft(player.ID, lobbySuccessor, gameSuccessor);
        if (awaitsWord) r.SucceedOnWordOf(teller);
        if (alone) r.Alone();
    });
    if (lobbyServerLeft && teller == OwnId()) SendGameServer(*peer_, lobbySuccessor, RunningGameServer());
    if (awaitsWord) succeeding_ = true;
    // Nobody is left to say what runs: this peer serves with what it knows.
    if ((succeeds && !awaitsWord) || tellerLeft) {
        TakeHeldNews();
        TookLobby();
    }
}

void TNetworkGame::TookLobby() {
    succeeding_ = false;
    SendGameServer(*peer_, 0, RunningGameServer());  // to every other player
}

// The roster this peer opened with named no host: the session names it later.
// When it names this peer, the lobby's server left before this peer knew him,
// and the eldest player tells it what runs, as after any lobby's server.
void TNetworkGame::LearnLobbyServer() {
    if (Rules().LobbyServer() != 0) return;
    const uint32_t host = peer_->SessionHostID();
    if (host == 0) return;
    const uint32_t teller = host == OwnId() ? Eldest(*peer_, 0, host) : 0;
    const bool awaitsWord = teller != 0 && !Net.GameRunning;
    roles_.Apply([&](TLobbyRules& r) {
        r.HostNamed(host);
        if (awaitsWord) r.SucceedOnWordOf(teller);
    });
    if (awaitsWord) succeeding_ = true;
    if (host == OwnId() && !awaitsWord) {
        TakeHeldNews();
        TookLobby();
    }
}

uint32_t TNetworkGame::RunningGameServer() const {
    if (Net.GameRunning) return Net.GameServerID;
    return Rules().Stage() == TLobbyRules::TStage::Waiting ? Rules().GameServer() : 0;
}

void TNetworkGame::TakeHeldNews() {
    if (!newsHeld_) return;
    newsHeld_ = false;
    if (!Net.GameRunning) queue_.SetAcceptedMessages(LobbyMessages);
}

void TNetworkGame::SessionLost() {
    session_.SessionLost();
    Net.ExitGame = TExitGame::SessionLost;
}

void TNetworkGame::RunGame(const std::function<void()>& playYears) {
    newsHeld_ = false;
    roles_.ApplyQuietly([](TLobbyRules& r) { r.StartGame(); });
    roles_.GameServedBy(Rules().GameServer());
    loop_.StartRun();
    playYears();
    EnterNetLobby(queue_);
    const uint32_t own = OwnId();
    const bool othersPlayOn = OthersPlayOn(own);
    uint32_t gameServer = Net.GameServerID;
    if (othersPlayOn) {
        // As the others hold it: a leaver's states are the computer's, and the
        // game's server that handed it over has a successor.
        GiveStatesToComputer(own);
        if (gameServer == own) gameServer = HeirOfServer(*peer_, own);
    }
    // Back in the lobby the window shows the role; it is not told again.
    roles_.ApplyQuietly([&](TLobbyRules& r) { r.EndGame(othersPlayOn, gameServer); });
    // A game over for all: this peer is ready for no game yet and says so
    // once. From the game's server, that tells a waiting player that no game
    // runs, whether or not its ready switch was ever on.
    if (Rules().Stage() == TLobbyRules::TStage::Lobby && peer_->Opened()) SendStartNewGame(*peer_, false);
}

void TNetworkGame::PlayYears(INetLoopUi& ui) { loop_.Play(ui); }

void TNetworkGame::LeaveSession() {
    if (Rules().ServesLobby() && peer_->Players().Count() > 1) {
        const uint32_t to = SendServerRight(*peer_);
        roles_.ApplyQuietly([to](TLobbyRules& r) { r.GaveServerRight(to); });
    }
    peer_->Close();
}

}  // namespace kordalt
