// The senders of the network message set, each through the session component.
#pragma once

#include <cstdint>
#include <string>

#include "multiplayer/net_messages.h"
#include "session/peer_play.h"

namespace kordalt {

// What the senders show.
class INetSendUi {
public:
    // The sending notice, shown while a large message is built and sent.
    virtual void ShowSendingNotice(bool visible) = 0;
    // Says "Error. Server not found." and closes the waiting window.
    virtual void ServerNotFound() = 0;
    // The year's result is about to go to one more player; tests stop a server here.
    virtual void SendingResult() {}

protected:
    ~INetSendUi() = default;
};

void SendAllMessage(TCustomPeerPlay& peer, const std::string& text, uint32_t colour);
void SendStartNewGame(TCustomPeerPlay& peer, bool ready);
// The turn duration to all others, or to `to` alone.
void SendTurnDelay(TCustomPeerPlay& peer, int minutes, uint32_t to = 0);
// The map to all others: code 16 while a game runs, else 3.
void SendMap(TCustomPeerPlay& peer);
void SendAllLoadGame(TCustomPeerPlay& peer);
// The lobby's server's role to the latest remote player to join; his id.
uint32_t SendServerRight(TCustomPeerPlay& peer);
// The full snapshot `full` (signed, naming this peer the server) to every other living state's player.
void SendFull(TCustomPeerPlay& peer, INetSendUi& ui, const TNetMessage& full);
void SendHalf(TCustomPeerPlay& peer, INetSendUi& ui);
// The year's result: the full snapshot `full` (signed, naming this peer the
// server) to the player of every state held by a player, alive or not, then
// the map and the news, so that every peer holds the whole state.
void SendYearResult(TCustomPeerPlay& peer, INetSendUi& ui, const TNetMessage& full);
// The public key that signs this server's results, to the same players.
void SendServerKey(TCustomPeerPlay& peer, const TResultPublicKey& key);
// A full snapshot made earlier, naming `serverId` the server, to `to` only,
// after the key of the server that signed it.
void SendKeptFull(TCustomPeerPlay& peer, uint32_t to, TNetMessage full, uint32_t serverId,
                  const TResultPublicKey& signer);
// The year's news, then the seating, to every other player of the session who
// holds no living state.
void SendInfoForWaiting(TCustomPeerPlay& peer);
// The players of the living states, from which a waiting player finds the
// game's next server, to the same players.
void SendSeatingForWaiting(TCustomPeerPlay& peer);
// The lobby's server tells the newcomer `to` who serves the game that runs (0: none it knows).
void SendGameServer(TCustomPeerPlay& peer, uint32_t to, uint32_t server);
// The succession step (multiplayer/succession.h): the successor's call with
// its year, a survivor's answer (its year and, when played, its turn), and a
// survivor's result made earlier (`full`), all to one player.
void SendSuccessorCall(TCustomPeerPlay& peer, uint32_t to, uint8_t year);
void SendSurvivorAnswer(TCustomPeerPlay& peer, uint32_t to, uint8_t year, bool played);
void SendSurvivorResult(TCustomPeerPlay& peer, uint32_t to, TNetMessage full);
// The successor holds no state to go on from: the game ends for the survivor `to`.
void SendCannotGoOn(TCustomPeerPlay& peer, uint32_t to);
// The game's server: the player of state `gos` left the game; to every other
// player of a living state.
void SendPlayerLeft(TCustomPeerPlay& peer, uint8_t gos);
void SendClientInf(TCustomPeerPlay& peer, INetSendUi& ui);
// The end-of-turn mark carries the year of the turn.
void SendEndOfTurn(TCustomPeerPlay& peer);
// The end-of-turn mark again, to the server only.
void SendEndOfTurnTo(TCustomPeerPlay& peer, uint32_t serverId);
void SendExit(TCustomPeerPlay& peer);
void SendCloseGame(TCustomPeerPlay& peer);

// The text of message 17: the year and, when there were battles, the chronicle.
std::string WaitingInfoText();

}  // namespace kordalt
