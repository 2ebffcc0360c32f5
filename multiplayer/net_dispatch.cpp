#include "multiplayer/net_dispatch.h"

#include <set>
#include <utility>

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
#include "multiplayer/net_roles.h"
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
    TNetRoles& roles;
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

void ShowLeftGame(const TPeerPlayPlayer& sender, INetLobbyUi& ui) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player == sender.ID)
            ui.ShowChatMessage(sender.Name, LangText(kPlayerLeftGame), clRed);
}

void PlayerLeft(const TPeerPlayPlayer& sender, INetLobbyUi& ui) {
    ShowLeftGame(sender, ui);
    GiveStatesToComputer(sender.ID);
}

// ---- the handlers, one per code ----

TChecked<> TakeChat(TNetDelivery& d) {
    if (auto line = ReadChatMessage(d.item.Data))
        d.ui.ShowChatMessage(d.sender.Name, line->text, line->colour);
    return {};
}

// A player's switch is his mark in the lobby's list. One may come while a game
// runs here: he is back in the lobby, and the game's close or start is still
// on its way to this peer. Only the lobby's server in the lobby starts a game.
TChecked<> TakeReadyFlag(TNetDelivery& d) {
    if (auto value = ReadValueMessage(d.item.Data)) {
        d.ui.SetReadyMark(d.sender.Name, *value != 0, d.rows);
        d.roles.Apply([&](TLobbyRules& r) { r.LobbyMessage(d.sender.ID); });
        if (PlayMode.GameMode == kServer && !Net.GameRunning && d.ui.AllReady(d.rows))
            SendAllLoadGame(d.peer);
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
    d.roles.Apply([&](TLobbyRules& r) { r.LobbyMessage(d.sender.ID); });
    d.ui.LobbyMapReceived();
    return {};
}

TChecked<> TakeLoadGame(TNetDelivery& d) {
    DropLeftoverYearTraffic(d);
    d.roles.Apply([&](TLobbyRules& r) { r.LobbyMessage(d.sender.ID); });
    d.ui.MarkAllReady(d.rows);
    return {};
}

TChecked<> TakeServerRight(TNetDelivery& d) {
    d.roles.Apply([](TLobbyRules& r) { r.TakeServerRight(); });
    return {};
}

TChecked<> TakeFull(TNetDelivery& d) {
    auto full = ReadFullInf(d.item.Data);
    if (!full) return full.Refusal();
    // Signed by the server that computed it: the game's own, or the one gone
    // whose result its successor passes on.
    if (auto signature = CheckFullInfSignature(d.item.Data, d.loop.ServerKey()); !signature) return signature;
    if (StaleYear(full->state.Year)) return {};
    TakeFullInf(*full, d.peer);
    d.loop.ResultTaken(d.item.Data);
    return {};
}

TChecked<> TakeServerKey(TNetDelivery& d) {
    auto key = ReadServerKey(d.item.Data);
    if (!key) return key.Refusal();
    d.loop.ServerKeyTaken(*key);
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
    auto year = ReadValueMessage(d.item.Data);
    if (!year) return {};
    // A player may end his turn of the next year before its result, held in
    // this client's queue, is taken; a mark of any other year is left over from
    // before a server fell.
    if (*year == Game.Year)
        d.loop.TurnEnded(d.sender.ID);
    else if (*year == Game.Year + 1 && PlayMode.GameMode == kNetworkClient)
        d.loop.TurnEndedAhead(d.sender.ID);
    return {};
}

// A player leaves the game; when he served it, the others go on with his
// successor, and a peer waiting outside the game follows that successor. A
// client's word may reach some peers only: the game's server alone gives his
// states to the computer and tells every player so, for the successor is
// computed from the seating every peer holds alike.
TChecked<> TakeExit(TNetDelivery& d) {
    if (Net.GameRunning && d.sender.ID != Net.GameServerID) {
        ShowLeftGame(d.sender, d.ui);
        d.loop.PlayerExited(d.sender.ID);
        return {};
    }
    PlayerLeft(d.sender, d.ui);
    if (d.sender.ID != Net.GameServerID) return {};
    if (Net.GameRunning)
        d.loop.GameServerLeft(d.sender.ID);
    else
        d.roles.GameServerLeftTheGame(d.sender.ID);
    return {};
}

// The game's server says that the player of a state left the game.
TChecked<> TakePlayerLeft(TNetDelivery& d) {
    auto gos = ReadValueMessage(d.item.Data);
    if (!gos) return gos.Refusal();
    if (*gos < 1 || *gos > Game.GosCount)
        return TRefused{"state " + std::to_string(*gos) + " outside the game"};
    const uint32_t player = Game.mGos[*gos].Player;
    if (player == OwnId(d.peer) || player == d.sender.ID)
        return TRefused{"state " + std::to_string(*gos) + " of this peer or of the server"};
    if (player != 0) GiveStatesToComputer(player);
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

// What the server sent every player alike in a result: its year, the game,
// the map's owners and every state's life and counts.
uint64_t SharedDigest(const TFullInf& full) {
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](const auto& v) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
        for (size_t i = 0; i < sizeof v; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    const GameState& s = full.state;
    add(s.Year), add(s.GameGuid), add(s.GosCount), add(s.MapSize), add(full.grid);
    for (int i = 1; i <= s.GosCount; ++i) {
        const TGosRec& g = s.mGos[i];
        add(g.Alive), add(g.Money), add(g.Grain), add(g.Peasants), add(g.Scientists), add(g.Soldiers);
    }
    return h;
}

// A survivor's result may differ from this successor's game only in what the
// dead server computed: the same game, turn length and names, and the same
// seating but for the states of players who left it (`left` gets them).
TChecked<> SurvivorResultFits(const TFullInf& full, std::set<uint32_t>& left) {
    // A successor without a state of its own has nothing to hold it to.
    if (!Net.FullStateHeld) return {};
    if (full.turnMinutes != PlayMode.TurnMinutes)
        return TRefused{"turn length " + std::to_string(full.turnMinutes) + " minutes"};
    const GameState& s = full.state;
    if (s.GameGuid != Game.GameGuid || s.GosCount != Game.GosCount || s.MapSize != Game.MapSize)
        return TRefused{"another game"};
    for (int i = 1; i <= Game.GosCount; ++i) {
        const TGosRec &theirs = s.mGos[i], &own = Game.mGos[i];
        const std::string state = "state " + std::to_string(i);
        if (theirs.StartPlayerName.Str() != own.StartPlayerName.Str()) return TRefused{state + " renamed"};
        if (theirs.Player == own.Player) {
            if (theirs.PlayerName.Str() != own.PlayerName.Str()) return TRefused{state + " renamed"};
            continue;
        }
        // The player of a state given to the computer here has left the game.
        if (own.Player != 0 || PlaysALivingState(theirs.Player))
            return TRefused{state + " held by another player"};
        left.insert(theirs.Player);
    }
    return {};
}

// A survivor's result newer than this successor's own, or than every one
// offered to a successor that holds none: it goes on from there. Two of one
// year that differ leave it nothing it can trust: the game closes for everyone.
TChecked<> TakeSurvivorResult(TNetDelivery& d) {
    auto full = ReadFullInf(d.item.Data, dx_Game_SurvivorResult);
    if (!full) return full.Refusal();
    // Only the server that is gone could have computed it: it carries that server's signature.
    if (auto signature = CheckFullInfSignature(d.item.Data, d.loop.ServerKey(), dx_Game_SurvivorResult);
        !signature)
        return signature;
    std::set<uint32_t> left;
    if (auto fits = SurvivorResultFits(*full, left); !fits) return fits;
    const uint8_t year = full->state.Year;
    switch (d.loop.OfferedResult(year, SharedDigest(*full))) {
        case TSuccession::TOffer::Take:
            TakeFullInf(*full, d.peer);
            d.loop.ResultTaken(d.item.Data);
            for (uint32_t id : left) GiveStatesToComputer(id);
            return {};
        case TSuccession::TOffer::TakenAlready:
        case TSuccession::TOffer::Older:
            return {};
        case TSuccession::TOffer::OutsideTheYear:
            return TRefused{"year " + std::to_string(year) + ", not the one after the successor's"};
        case TSuccession::TOffer::UnlikeTheOneTaken:
            break;
    }
    SendCloseGame(d.peer);
    Net.ExitGame = TExitGame::ClosedByServer;
    return TRefused{"unlike another survivor's result of the year"};
}

// The successor found nothing to go on from: every survivor without a state
// ends alike. One that holds a state knows better; once that successor leaves,
// the survivors go on with the next one.
TChecked<> TakeCannotGoOn(TNetDelivery&) {
    if (Net.FullStateHeld) return TRefused{"this peer holds a state of the game"};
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
    d.roles.Apply([](TLobbyRules& r) { r.GameNews(); });
    d.ui.ShowMapForWaiting();
    SnapshotMapOwners();
    return {};
}

TChecked<> TakeWaitingInfo(TNetDelivery& d) {
    if (auto text = ReadInfoForWaiting(d.item.Data)) {
        d.roles.Apply([](TLobbyRules& r) { r.GameNews(); });
        d.ui.ShowWaitingInfo(*text);
    }
    return {};
}

// A seating fits when it seats a player of the session, each player once and
// at most one per state, and never the waiting player who is told it. A
// player who left the session since the server sent it may be in it.
TChecked<> SeatingFits(const std::vector<uint32_t>& seating, TNetDelivery& d) {
    if (std::cmp_greater(seating.size(), Game.GosCount))
        return TRefused{std::to_string(seating.size()) + " players seated in " +
                        std::to_string(Game.GosCount) + " states"};
    std::set<uint32_t> seen;
    bool inTheSession = false;
    for (uint32_t id : seating) {
        if (id == OwnId(d.peer)) return TRefused{"this peer seated"};
        if (!seen.insert(id).second) return TRefused{"player " + std::to_string(id) + " seated twice"};
        inTheSession = inTheSession || d.peer.Players().IndexOf(id) >= 0;
    }
    if (!inTheSession) return TRefused{"nobody of the session seated"};
    return {};
}

// The game's server tells the waiting players whom it seats.
TChecked<> TakeSeatingForWaiting(TNetDelivery& d) {
    auto seating = ReadSeatingForWaiting(d.item.Data);
    if (!seating) return seating.Refusal();
    if (auto fits = SeatingFits(*seating, d); !fits) return fits;
    d.roles.Apply([&](TLobbyRules& r) { r.GameSeating(*seating); });
    return {};
}

// The lobby's server knows who serves the game that runs; a newcomer learns it from it alone.
TChecked<> TakeGameServer(TNetDelivery& d) {
    auto server = ReadGameServerMessage(d.item.Data);
    if (!server) return server.Refusal();
    if (*server == OwnId(d.peer)) return TRefused{"names this peer"};
    d.roles.ToldGameServer(*server);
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
    {dx_Connect_Flag, "ready switch", AnyToAll, AnyPlayer, Both, ValueSize, TakeReadyFlag},
    {dx_Connect_TurnDelay, "turn duration", ServerToClients, LobbyServer, Lobby, ValueSize, TakeTurnDelay},
    {dx_Connect_SendMap, "lobby map", ServerToClients, LobbyServer, Lobby, MapSize, TakeLobbyMap},
    {dx_Connect_LoadGame, "everyone ready", ServerToClients, LobbyServer, Lobby, ValueSize, TakeLoadGame},
    {dx_Connect_ServerRight, "server role", ServerToClients, LobbyServer, Lobby, ValueSize, TakeServerRight},
    // Also the last result of a server that left the session after sending it.
    {.code = dx_Game_SendFull,
     .what = "full state",
     .direction = ServerToClients,
     .sender = GameServer,
     .steps = YearResult,
     .largest = FullSize,
     .handle = TakeFull,
     .namedServer = [](const TNetMessage& m) { return FullInfServer(m, dx_Game_SendFull); },
     .afterLeaving = true},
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
    {.code = dx_Game_SurvivorResult,
     .what = "survivor's result",
     .direction = ClientToServer,
     .sender = Survivor,
     .steps = Year,
     .largest = FullSize,
     .handle = TakeSurvivorResult,
     .namedServer = [](const TNetMessage& m) { return FullInfServer(m, dx_Game_SurvivorResult); }},
    {dx_Game_CannotGoOn, "the game cannot go on", ServerToClients, GameServer, Year, ValueSize,
     TakeCannotGoOn},
    {dx_Game_PlayerLeft, "a player left the game", ServerToClients, GameServer, Year, ValueSize,
     TakePlayerLeft},
    {dx_Game_SeatingForWaiting, "seating for waiting players", ServerToClients, GameServer, Waiting,
     [] { return kSeatingForWaitingMaxSize; }, TakeSeatingForWaiting},
    // Comes before the server's first result, which a successor may pass on after it left.
    {.code = dx_Game_ServerKey,
     .what = "server's key",
     .direction = ServerToClients,
     .sender = GameServer,
     .steps = YearResult,
     .largest = [] { return kServerKeySize; },
     .handle = TakeServerKey,
     .afterLeaving = true},
    {dx_Game_GameServer, "the game's server", ServerToClients, LobbyServer, Waiting,
     [] { return kGameServerMessageSize; }, TakeGameServer},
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
            if (!d.loop.CallsAsSuccessor(from))
                return TRefused{"the sender is not the successor by the rule"};
            break;
        case Survivor:
            if (!d.loop.AwaitsAnswerOf(from)) return TRefused{"this peer awaits no answer of the sender"};
            break;
        case AnyPlayer:
            break;
    }
    if (kind.namedServer) {
        auto server = kind.namedServer(d.item.Data);
        if (!server) return server.Refusal();
        // The role is never given by a message: it names the server it comes from or goes to.
        if (*server != (kind.direction == ServerToClients ? from : OwnId(d.peer)))
            return TRefused{"a full state naming another server"};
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

namespace {

// A message the dispatcher looks at: its row, and its sender as the session
// lists him, or by his id when he has left it.
struct TAddressed {
    const TNetMessageKind* kind;
    TPeerPlayPlayer sender;
};

// Nothing for a code no row names, for a waiting player's message while a game
// runs, and for what a player who has left the session sent past what its row allows.
std::optional<TAddressed> Addressed(uint32_t senderId, uint32_t code, TCustomPeerPlay& peer) {
    const TNetMessageKind* kind = FindNetMessageKind(code);
    if (!kind || (kind->steps == Waiting && Net.GameRunning)) return std::nullopt;
    const int index = peer.Players().IndexOf(senderId);
    if (index >= 0) return TAddressed{kind, peer.Players().GetItem(index)};
    if (!kind->afterLeaving) return std::nullopt;
    TPeerPlayPlayer departed;
    departed.ID = senderId;
    departed.Name = "#" + std::to_string(senderId);
    return TAddressed{kind, departed};
}

}  // namespace

void DispatchNetMessage(const NetQueueItem& item, TNetYearLoop& loop, INetLobbyUi& ui) {
    TCustomPeerPlay& peer = loop.Peer();
    const auto message = Addressed(item.SenderID, NetMessageCode(item.Data), peer);
    if (!message) return;
    const TNetMessageKind& kind = *message->kind;
    TNetDelivery d{item, message->sender, loop, peer, ui, loop.Roles(), peer.Players().Count()};
    TChecked<> taken = MayTake(kind, d);
    if (taken) taken = kind.handle(d);
    if (!taken) NoteRefused(loop.Queue().Refusals, d.sender, kind, taken.Why());
}

std::optional<size_t> AdmitNetMessage(uint32_t senderId, uint32_t code, TNetYearLoop& loop, INetLobbyUi& ui) {
    TCustomPeerPlay& peer = loop.Peer();
    const auto message = Addressed(senderId, code, peer);
    if (!message) return std::nullopt;
    // The row but what only the message's body tells: the server or state it names.
    TNetMessageKind byItsCode = *message->kind;
    byItsCode.namedServer = nullptr;
    byItsCode.namedState = nullptr;
    const NetQueueItem unread{senderId, {}};
    TNetDelivery d{unread, message->sender, loop, peer, ui, loop.Roles(), peer.Players().Count()};
    if (TChecked<> taken = MayTake(byItsCode, d); !taken) {
        NoteRefused(loop.Queue().Refusals, d.sender, byItsCode, taken.Why());
        return std::nullopt;
    }
    return byItsCode.largest();
}

}  // namespace kordalt
