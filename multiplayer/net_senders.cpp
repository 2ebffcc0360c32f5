/*
 * Builds each network message and sends it through the session component, picking recipients from
 * the game's states. Recipient id 0 addresses every other player. Snapshots, half messages and
 * maps go compressed, and a full snapshot is compressed once, with the same envelope sent to each
 * recipient. Helpers derive recipient sets from Game.mGos, indexed 1 to GosCount: players of
 * living states, every state's player once, or session players holding no living state. Long sends
 * run under SendingNotice, so the notice shows only while they last.
 */
#include "multiplayer/net_senders.h"

#include <set>

#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/squares.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_envelope.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_game_loop.h"
#include "multiplayer/net_messages.h"

namespace kordalt {
namespace {

void SendTo(TCustomPeerPlay& peer, uint32_t to, const TNetMessage& m) {
    // The message size is narrowed to the session's 32-bit length.
    peer.SendMessage(to, m.data(), static_cast<int32_t>(m.size()));
}

// Gives 0 when there is no local player.
uint32_t OwnId(const TCustomPeerPlay& peer) { return peer.LocalPlayer() ? peer.LocalPlayer()->ID : 0; }

// To all others, then to the own player.
void SendToAllAndSelf(TCustomPeerPlay& peer, const TNetMessage& m) {
    SendTo(peer, 0, m);
    SendTo(peer, OwnId(peer), m);
}

TNetMessage Compressed(const TNetMessage& m) { return CompressMessage(m.data(), m.size()); }

TNetMessage EndOfTurnMessage() {
    // The year is cut to one byte, so year 300 travels as 44.
    return MakeValueMessage(dx_Game_EndOfTurn, static_cast<uint8_t>(Game.Year));
}

// Both an owner and life are required, so a fallen state's player counts as not holding it.
bool HeldByLivingPlayer(int gos) { return Game.mGos[gos].Player != 0 && Game.mGos[gos].Alive != 0; }

// Every other player of the session who holds no living state.
std::vector<uint32_t> WaitingPlayers(TCustomPeerPlay& peer) {
    std::vector<uint32_t> waiting;
    for (int p = 0; p < peer.Players().Count(); ++p) {
        const uint32_t id = peer.Players().GetItem(p).ID;
        // A server whose own state fell sends, and takes nothing from itself.
        if (id == OwnId(peer)) continue;
        bool holdsState = false;
        // A player whose every state fell still counts as waiting, while one living state is
        // enough to leave him out.
        for (int i = 1; i <= Game.GosCount; ++i)
            holdsState = holdsState || (Game.mGos[i].Player == id && Game.mGos[i].Alive);
        if (!holdsState) waiting.push_back(id);
    }
    return waiting;
}

// The player of every state held by a player, alive or not, but this peer, once each.
std::vector<uint32_t> ResultRecipients(TCustomPeerPlay& peer) {
    std::vector<uint32_t> recipients;
    // Seeding the set with the own id keeps this peer out, and the set sends each player once even
    // when he holds several states.
    std::set<uint32_t> sent{OwnId(peer)};
    // Skipping CurrentGos skips only that state, so its player still gets the result through
    // another state he holds.
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player != 0 && i != Game.CurrentGos && sent.insert(Game.mGos[i].Player).second)
            recipients.push_back(Game.mGos[i].Player);
    return recipients;
}

class SendingNotice {
public:
    // The destructor hides the notice on every way out of the scope, exceptions included.
    explicit SendingNotice(INetSendUi& ui) : ui_(ui) { ui_.ShowSendingNotice(true); }
    ~SendingNotice() { ui_.ShowSendingNotice(false); }

private:
    INetSendUi& ui_;
};

}  // namespace

void SendAllMessage(TCustomPeerPlay& peer, const std::string& text, uint32_t colour) {
    SendToAllAndSelf(peer, MakeChatMessage(text, colour));
}

void SendStartNewGame(TCustomPeerPlay& peer, bool ready) {
    SendToAllAndSelf(peer, MakeValueMessage(dx_Connect_Flag, ready ? 1 : 0));
}

void SendTurnDelay(TCustomPeerPlay& peer, int minutes, uint32_t to) {
    SendTo(peer, to, MakeValueMessage(dx_Connect_TurnDelay, static_cast<uint8_t>(minutes)));
}

void SendMap(TCustomPeerPlay& peer) {
    // The grid is zero-initialised, so without a Map an empty grid is still sent.
    TOwnerGrid grid{};
    if (Map) MapToGrid(*Map, Game.MapSize, grid);
    const uint32_t code = Net.GameRunning ? dx_Game_SendMapForWaiting : dx_Connect_SendMap;
    SendTo(peer, 0, Compressed(MakeMapMessage(code, Game.GosCount, Game.MapSize, grid)));
}

void SendAllLoadGame(TCustomPeerPlay& peer) {
    const TNetMessage m = MakeValueMessage(dx_Connect_LoadGame, 1);
    // The message goes once per living state, so a player holding two gets two copies.
    for (int i = 1; i <= Game.GosCount; ++i)
        if (HeldByLivingPlayer(i) && Game.mGos[i].Player != OwnId(peer)) SendTo(peer, Game.mGos[i].Player, m);
}

uint32_t SendServerRight(TCustomPeerPlay& peer) {
    uint32_t last = 0;
    // Keeps the last remote player in list order. With none, last stays 0, which addresses every
    // other player.
    for (int i = 0; i < peer.Players().Count(); ++i)
        if (peer.Players().GetItem(i).Remote) last = peer.Players().GetItem(i).ID;
    SendTo(peer, last, MakeValueMessage(dx_Connect_ServerRight, 1));
    return last;
}

void SendFull(TCustomPeerPlay& peer, INetSendUi& ui, const TNetMessage& full) {
    SendingNotice notice(ui);
    const TNetMessage m = Compressed(full);
    for (int i = 1; i <= Game.GosCount; ++i)
        if (HeldByLivingPlayer(i) && i != Game.CurrentGos) SendTo(peer, Game.mGos[i].Player, m);
}

void SendHalf(TCustomPeerPlay& peer, INetSendUi& ui) {
    {
        SendingNotice notice(ui);
        // Each state gets its own half message, built and compressed per state, and its player
        // receives it even if the state fell.
        for (int i = 1; i <= Game.GosCount; ++i)
            if (Game.mGos[i].Player != 0 && i != Game.CurrentGos)
                SendTo(peer, Game.mGos[i].Player, Compressed(MakeHalfInf(static_cast<uint8_t>(i))));
    }
    // The map and the news go after the notice's scope closes, so they are sent without it.
    SendMap(peer);
    SendInfoForWaiting(peer);
}

void SendYearResult(TCustomPeerPlay& peer, INetSendUi& ui, const TNetMessage& full) {
    {
        SendingNotice notice(ui);
        const TNetMessage m = Compressed(full);
        for (uint32_t id : ResultRecipients(peer)) {
            // The hook runs once per recipient, before each send.
            ui.SendingResult();
            SendTo(peer, id, m);
        }
    }
    SendMap(peer);
    SendInfoForWaiting(peer);
}

void SendServerKey(TCustomPeerPlay& peer, const TResultPublicKey& key) {
    const TNetMessage m = MakeServerKey(key);
    // Uses the same recipients as the year's result, with this peer excluded.
    for (uint32_t id : ResultRecipients(peer)) SendTo(peer, id, m);
}

void SendKeptFull(TCustomPeerPlay& peer, uint32_t to, TNetMessage full, uint32_t serverId,
                  const TResultPublicKey& signer) {
    // The key goes first, so the recipient holds it before the snapshot it signs. full is a copy,
    // so renaming its server leaves the caller's message untouched.
    SendTo(peer, to, MakeServerKey(signer));
    NameFullInfServer(full, serverId);
    SendTo(peer, to, Compressed(full));
}

void SendSuccessorCall(TCustomPeerPlay& peer, uint32_t to, uint8_t year) {
    SendTo(peer, to, MakeValueMessage(dx_Game_SuccessorCall, year));
}

void SendCannotGoOn(TCustomPeerPlay& peer, uint32_t to) {
    SendTo(peer, to, MakeValueMessage(dx_Game_CannotGoOn, 1));
}

void SendPlayerLeft(TCustomPeerPlay& peer, uint8_t gos) {
    const TNetMessage m = MakeValueMessage(dx_Game_PlayerLeft, gos);
    std::set<uint32_t> sent{OwnId(peer)};
    for (int i = 1; i <= Game.GosCount; ++i)
        if (HeldByLivingPlayer(i) && sent.insert(Game.mGos[i].Player).second)
            SendTo(peer, Game.mGos[i].Player, m);
}

void SendSurvivorAnswer(TCustomPeerPlay& peer, uint32_t to, uint8_t year, bool played) {
    SendTo(peer, to, MakeSurvivorAnswer(year, played));
}

void SendSurvivorResult(TCustomPeerPlay& peer, uint32_t to, TNetMessage full) {
    // Names the recipient as the server, under the survivor result's code.
    NameFullInfServer(full, to, dx_Game_SurvivorResult);
    SendTo(peer, to, Compressed(full));
}

std::string WaitingInfoText() {
    // Example: year 12 with no battles gives only the news-year text, " : 12" and a line break.
    std::string text = LangText(kNewsYear) + " : " + std::to_string(Game.Year) + "\r\n";
    if (!Game.BattleChronicle.empty()) text += LangText(kInfoBattles) + "\r\n" + Game.BattleChronicle;
    return text;
}

void SendInfoForWaiting(TCustomPeerPlay& peer) {
    const TNetMessage m = MakeInfoForWaiting(WaitingInfoText());
    for (uint32_t id : WaitingPlayers(peer)) SendTo(peer, id, m);
    // The seating follows the news to the same waiting players, recomputed from the states.
    SendSeatingForWaiting(peer);
}

void SendSeatingForWaiting(TCustomPeerPlay& peer) {
    const TNetMessage m = MakeSeatingForWaiting(SeatedPlayers());
    for (uint32_t id : WaitingPlayers(peer)) SendTo(peer, id, m);
}

void SendGameServer(TCustomPeerPlay& peer, uint32_t to, uint32_t server) {
    SendTo(peer, to, MakeGameServerMessage(server));
}

void SendClientInf(TCustomPeerPlay& peer, INetSendUi& ui) {
    if (Net.GameServerID == 0) {
        // With no known game's server, this peer marks the server lost and tells the window.
        Net.ServerLost = 1;
        ui.ServerNotFound();
    }
    SendTo(peer, Net.GameServerID, MakeClientInf());
}

// The end of turn goes to all others and to this peer, while Exit and CloseAll below go to all
// others only.
void SendEndOfTurn(TCustomPeerPlay& peer) { SendToAllAndSelf(peer, EndOfTurnMessage()); }
void SendEndOfTurnTo(TCustomPeerPlay& peer, uint32_t serverId) { SendTo(peer, serverId, EndOfTurnMessage()); }
void SendExit(TCustomPeerPlay& peer) { SendTo(peer, 0, MakeValueMessage(dx_Game_Exit, 1)); }
void SendCloseGame(TCustomPeerPlay& peer) { SendTo(peer, 0, MakeValueMessage(dx_Game_CloseAll, 1)); }

}  // namespace kordalt
