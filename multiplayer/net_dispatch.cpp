#include "multiplayer/net_dispatch.h"

#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/player_actions.h"
#include "game/seats.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "game/state_commit.h"
#include "game/turn_report.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_game_loop.h"
#include "multiplayer/net_message_table.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/net_senders.h"
#include "platform/cp1251.h"

namespace kordalt {

// One message on its way to its handler.
struct TNetDelivery {
    const NetQueueItem& item;
    const TPeerPlayPlayer& sender;
    TNetYearLoop& loop;
    TCustomPeerPlay& peer;
    INetLobbyUi& ui;
    int rows;  // the session's players: the lobby list's rows
};

namespace {

// A refused update changes nothing; each one is noted in the queue's refusal
// log, which writes the first of each sender and kind and counts the others.
void NoteRefused(TRefusalLog& log, const TPeerPlayPlayer& sender, const TNetMessageKind& kind,
                 const std::string& why) {
    const std::string message = "message " + std::to_string(kind.code) + " (" + kind.what + ")";
    const std::string name = Cp1251ToUtf8(sender.Name);
    log.Note(std::to_string(sender.ID), message,
             "kordalt: " + message + " from " + name + " refused: " + why);
}

uint32_t OwnId(const TCustomPeerPlay& peer) { return peer.LocalPlayer() ? peer.LocalPlayer()->ID : 0; }

bool PlaysALivingState(uint32_t playerId) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player == playerId && Game.mGos[i].Alive != 0) return true;
    return false;
}

// Sets the lobby map from a map message.
TChecked<> TakeMap(const TNetMessage& m, bool snapshotNewMap) {
    auto map = ReadMapMessage(m);
    if (!map) return map.Refusal();
    CommitLobbyMap(map->grid, map->mapSize, map->gosCount, snapshotNewMap && Map == nullptr);
    return {};
}

// A year this peer has played already comes again (from a server that fell
// while sending it, or its heir): no peer goes back a year.
bool StaleYear(uint8_t year) { return Net.GameRunning && Net.TurnsPlayed > 0 && year <= Game.Year; }

// A full snapshot: the states of every player no longer in the session go to
// the computer again.
void TakeFullInf(TFullInf& full, TCustomPeerPlay& peer) {
    // A year result keeps the owners of before the battles for highlighting.
    CommitFullInf(full, !(Net.GameRunning && Net.FullStateHeld));
    PlayMode.TurnMinutes = full.turnMinutes;
    Net.AcceptFullInf = 1;
    Net.FullStateHeld = 1;
    GiveAbsentPlayersStatesToComputer(peer);
}

// Of a player who has left, only a full snapshot is taken: a hand-over, or the
// last result of a server that left after sending it. The rest is dropped.
void TakeFullOfDepartedPlayer(const NetQueueItem& item, TCustomPeerPlay& peer) {
    if (!Net.GameRunning || NetMessageCode(item.Data) != dx_Game_SendFull ||
        item.SenderID != Net.GameServerID)
        return;
    auto full = ReadFullInf(item.Data);
    if (full && !StaleYear(full->state.Year)) TakeFullInf(*full, peer);
}

void PlayerLeft(const TPeerPlayPlayer& sender, INetLobbyUi& ui) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player == sender.ID)
            ui.ShowChatMessage(sender.Name, LangText(kPlayerLeftGame), clRed);
    GiveStatesToComputer(sender.ID);
}

// ---- the handlers, one per code ----

TChecked<> TakeChat(TNetDelivery& d) {
    if (auto line = ReadChatMessage(d.item.Data))
        d.ui.ShowChatMessage(d.sender.Name, line->text, line->colour);
    return {};
}

TChecked<> TakeReadyFlag(TNetDelivery& d) {
    if (auto value = ReadValueMessage(d.item.Data)) {
        d.ui.SetReadyMark(d.sender.Name, *value != 0, d.rows);
        if (PlayMode.GameMode == kServer && d.ui.AllReady(d.rows)) SendAllLoadGame(d.peer);
    }
    return {};
}

TChecked<> TakeTurnDelay(TNetDelivery& d) {
    if (auto value = ReadValueMessage(d.item.Data)) {
        d.ui.ShowTurnDelay(*value);
        PlayMode.TurnMinutes = *value;
    }
    return {};
}

// Year traffic held before the lobby's server prepares a game belongs to no
// game about to start: what that game's server sends comes after, on the same link.
void DropLeftoverYearTraffic(TNetDelivery& d) { d.loop.Queue().DropMessages(YearMessages); }

TChecked<> TakeLobbyMap(TNetDelivery& d) {
    if (auto map = TakeMap(d.item.Data, false); !map) return map;
    DropLeftoverYearTraffic(d);
    // A successor of the lobby's server starts the game on it.
    NetworkGameOnLobbyMap();
    SnapshotMapOwners();
    d.ui.LobbyMapReceived();
    return {};
}

TChecked<> TakeLoadGame(TNetDelivery& d) {
    DropLeftoverYearTraffic(d);
    d.ui.MarkAllReady(d.rows);
    return {};
}

TChecked<> TakeServerRight(TNetDelivery& d) {
    PlayMode.GameMode = kServer;
    Net.LobbyServerID = OwnId(d.peer);
    d.ui.BecomeServer();
    return {};
}

// A full snapshot names its sender, the server, as the server: the role is
// never given by a message.
TChecked<> TakeFull(TNetDelivery& d) {
    auto full = ReadFullInf(d.item.Data);
    if (!full) return full.Refusal();
    if (full->serverId != d.sender.ID) return TRefused{"a full state naming another server"};
    if (!StaleYear(full->state.Year)) TakeFullInf(*full, d.peer);
    return {};
}

TChecked<> TakeHalf(TNetDelivery& d) {
    auto half = ReadHalfInf(d.item.Data);
    if (!half) return half.Refusal();
    if (StaleYear(half->state.Year)) return {};
    CommitHalfInf(*half);
    Net.AcceptHalfInf = 1;
    return {};
}

TChecked<> TakeClientInf(TNetDelivery& d) { return ApplyClientInf(d.item.Data); }

TChecked<> TakeEndOfTurn(TNetDelivery& d) {
    // A mark of another year is left over from before a server fell.
    if (auto year = ReadValueMessage(d.item.Data); year && *year == Game.Year) d.loop.TurnEnded(d.sender.ID);
    return {};
}

// A player leaves the game; when he served it, the others go on with his
// successor, and a peer waiting outside the game follows that successor.
TChecked<> TakeExit(TNetDelivery& d) {
    PlayerLeft(d.sender, d.ui);
    if (d.sender.ID != Net.GameServerID) return {};
    if (Net.GameRunning)
        d.loop.GameServerLeft(d.sender.ID);
    else
        d.ui.GameServerLeftTheGame(d.sender.ID);
    return {};
}

TChecked<> TakeSuccessorCall(TNetDelivery& d) {
    auto year = ReadValueMessage(d.item.Data);
    if (!year) return year.Refusal();
    d.loop.SuccessorCalled(d.sender.ID, *year);
    return {};
}

TChecked<> TakeSurvivorAnswer(TNetDelivery& d) {
    auto answer = ReadSurvivorAnswer(d.item.Data);
    if (!answer) return answer.Refusal();
    if (answer->played && answer->year == Game.Year) {
        if (auto turn = ApplyClientInf(answer->turn); !turn) return turn;
        d.loop.TurnEnded(d.sender.ID);
    }
    d.loop.SurvivorAnswered(d.sender.ID, answer->year);
    return {};
}

// A survivor's result newer than this successor's own, or the first it holds:
// it goes on from there.
TChecked<> TakeSurvivorResult(TNetDelivery& d) {
    auto full = ReadFullInf(d.item.Data, dx_Game_SurvivorResult);
    if (!full) return full.Refusal();
    if (!Net.FullStateHeld || full->state.Year > Game.Year) TakeFullInf(*full, d.peer);
    return {};
}

// The successor found nothing to go on from: every survivor ends alike.
TChecked<> TakeCannotGoOn(TNetDelivery&) {
    Net.ExitGame = TExitGame::ServerGone;
    return {};
}

TChecked<> TakeCloseAll(TNetDelivery& d) {
    Net.ExitGame = TExitGame::ClosedByServer;
    d.ui.ShowChatMessage(d.sender.Name, LangText(kServerClosedGame), clRed);
    return {};
}

// Sent to all by the game's server, which a peer waiting outside the game
// follows; the players in the game get theirs with the year's result.
TChecked<> TakeMapForWaiting(TNetDelivery& d) {
    if (auto map = TakeMap(d.item.Data, true); !map) return map;
    d.ui.ShowMapForWaiting();
    SnapshotMapOwners();
    return {};
}

TChecked<> TakeWaitingInfo(TNetDelivery& d) {
    if (auto text = ReadInfoForWaiting(d.item.Data)) d.ui.ShowWaitingInfo(*text);
    return {};
}

size_t ValueSize() { return kValueMessageSize; }
size_t MapSize() { return kMapMessageSize; }
size_t FullSize() { return kFullInfSize + kMaxMessageRecords * kMessageRecSize; }

using enum TNetDirection;
using enum TNetSender;
using enum TNetSteps;

constexpr TNetMessageKind kMessages[] = {
    {dx_Connect_Msg, "chat line", AnyToAll, AnyPlayer, Both, [] { return ChatMessageSize(kChatLineLength); },
     TakeChat},
    {dx_Connect_Flag, "ready switch", AnyToAll, AnyPlayer, Lobby, ValueSize, TakeReadyFlag},
    {dx_Connect_TurnDelay, "turn duration", ServerToClients, LobbyServer, Lobby, ValueSize, TakeTurnDelay},
    {dx_Connect_SendMap, "lobby map", ServerToClients, LobbyServer, Lobby, MapSize, TakeLobbyMap},
    {dx_Connect_LoadGame, "everyone ready", ServerToClients, LobbyServer, Lobby, ValueSize, TakeLoadGame},
    {dx_Connect_ServerRight, "server role", ServerToClients, LobbyServer, Lobby, ValueSize, TakeServerRight},
    {dx_Game_SendFull, "full state", ServerToClients, GameServer, YearResult, FullSize, TakeFull},
    {dx_Game_SendHalf, "year result", ServerToClients, GameServer, YearResult,
     [] { return kHalfInfSize + kMaxMessageRecords * kMessageRecSize; }, TakeHalf},
    {dx_Game_SendClientInf, "client state", ClientToServer, AnyPlayer, TurnEnd, [] { return kClientInfSize; },
     TakeClientInf, ClientInfState},
    {dx_Game_EndOfTurn, "end of turn", AnyToAll, AnyPlayer, TurnEnd, ValueSize, TakeEndOfTurn},
    {dx_Game_Exit, "leaving the game", AnyToAll, AnyPlayer, Both, ValueSize, TakeExit},
    {dx_Game_CloseAll, "game closed", ServerToClients, GameServer, Year, ValueSize, TakeCloseAll},
    {dx_Game_SendMapForWaiting, "map for a waiting player", ServerToClients, GameServer, Waiting, MapSize,
     TakeMapForWaiting},
    {dx_Game_SendInfoForWaiting, "news for a waiting player", ServerToClients, GameServer, Both,
     [] { return InfoForWaitingSize(kMaxWaitingText); }, TakeWaitingInfo},
    {dx_Game_SuccessorCall, "successor's call", ServerToClients, Successor, YearOrItsEnd, ValueSize,
     TakeSuccessorCall},
    {dx_Game_SurvivorAnswer, "survivor's answer", ClientToServer, Survivor, YearOrItsEnd,
     [] { return kSurvivorAnswerSize; }, TakeSurvivorAnswer, SurvivorAnswerState},
    {dx_Game_SurvivorResult, "survivor's result", ClientToServer, Survivor, Year, FullSize,
     TakeSurvivorResult},
    {dx_Game_CannotGoOn, "the game cannot go on", ServerToClients, GameServer, Year, ValueSize,
     TakeCannotGoOn},
};

TNetCodeSet CodesWhere(bool (*wanted)(TNetSteps)) {
    TNetCodeSet set;
    for (const TNetMessageKind& kind : kMessages)
        if (wanted(kind.steps)) set.set(kind.code);
    return set;
}

bool TakenInThisStep(TNetSteps steps, const TNetYearLoop& loop) {
    if (steps == Both) return true;
    if (steps == Waiting) return Net.GameRunning == 0;
    if (steps == YearOrItsEnd) return Net.GameRunning != 0 || loop.HoldsAFinishedGame();
    return (steps == Lobby) == (Net.GameRunning == 0);
}

// Whether the sender may send `kind`, by the table's row.
TChecked<> FromItsSender(const TNetMessageKind& kind, TNetDelivery& d) {
    const uint32_t from = d.sender.ID;
    switch (kind.sender) {
        case GameServer:
            if (from != Net.GameServerID) return TRefused{"the sender is not the game's server"};
            break;
        case LobbyServer:
            if (from != Net.LobbyServerID) return TRefused{"the sender is not the lobby's server"};
            break;
        case Successor:
            if (!PlaysALivingState(from)) return TRefused{"the sender plays no living state"};
            break;
        case Survivor:
            if (!d.loop.AwaitsAnswerOf(from)) return TRefused{"this peer awaits no answer of the sender"};
            break;
        case AnyPlayer:
            break;
    }
    if (!kind.namedState) return {};
    auto state = kind.namedState(d.item.Data);
    if (!state) return state.Refusal();
    if (*state != 0 && (*state > Game.GosCount || Game.mGos[*state].Player != from))
        return TRefused{"state " + std::to_string(*state) + " of another player"};
    return {};
}

// Whether this peer takes `kind` from the sender now.
TChecked<> MayTake(const TNetMessageKind& kind, TNetDelivery& d) {
    if (!TakenInThisStep(kind.steps, d.loop))
        return TRefused{Net.GameRunning ? "not taken while a game runs" : "not taken in the lobby"};
    const bool serving = PlayMode.GameMode == kServer;
    if (kind.direction == ServerToClients && serving) return TRefused{"this peer is the server"};
    // A successor that awaits a survivor's answer may have ended the game already.
    if (kind.direction == ClientToServer && !serving &&
        !(kind.sender == Survivor && d.loop.AwaitsAnswerOf(d.sender.ID)))
        return TRefused{"this peer is not the server"};
    return FromItsSender(kind, d);
}

}  // namespace

const TNetCodeSet AllMessageCodes = CodesWhere([](TNetSteps) { return true; });
const TNetCodeSet YearMessages = CodesWhere([](TNetSteps s) { return s == YearResult || s == TurnEnd; });
const TNetCodeSet LobbyMessages = AllMessageCodes & ~YearMessages;
const TNetCodeSet TurnTopMessages = AllMessageCodes & ~CodesWhere([](TNetSteps s) { return s == TurnEnd; });
const TNetCodeSet LocalTurnMessages =
    AllMessageCodes & ~CodesWhere([](TNetSteps s) { return s == YearResult; });

const TNetMessageKind* FindNetMessageKind(uint32_t code) {
    for (const TNetMessageKind& kind : kMessages)
        if (kind.code == code) return &kind;
    return nullptr;
}

void DispatchNetMessage(const NetQueueItem& item, TNetYearLoop& loop, INetLobbyUi& ui) {
    TCustomPeerPlay& peer = loop.Peer();
    const int index = peer.Players().IndexOf(item.SenderID);
    if (index < 0) {
        TakeFullOfDepartedPlayer(item, peer);
        return;
    }
    const TNetMessageKind* kind = FindNetMessageKind(NetMessageCode(item.Data));
    if (!kind || (kind->steps == Waiting && Net.GameRunning)) return;
    TNetDelivery d{item, peer.Players().GetItem(index), loop, peer, ui, peer.Players().Count()};
    TChecked<> taken = MayTake(*kind, d);
    if (taken) taken = kind->handle(d);
    if (!taken) NoteRefused(loop.Queue().Refusals, d.sender, *kind, taken.Why());
}

}  // namespace kordalt
