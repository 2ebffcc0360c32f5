// The network game's messages, each described once by its fields in order,
// and the updates of the game state that the large ones carry. A received
// update is read into a scratch copy of the state, checked whole, and only
// then committed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/owner_grid.h"
#include "game/turn_report.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/result_signing.h"
#include "platform/checked.h"
#include "platform/short_string.h"

namespace kordalt {

using TNetMessage = std::vector<uint8_t>;

// A reader refuses a message that is short, damaged or of another code, and an
// update that would make the game invalid, with why.

// Sizes of the messages, as their descriptions give them.
extern const size_t kValueMessageSize;
extern const size_t kMapMessageSize;
extern const size_t kFullInfSize;  // without turn-report records
extern const size_t kHalfInfSize;  // without turn-report records
extern const size_t kClientInfSize;
extern const size_t kSurvivorAnswerSize;
constexpr size_t kMessageRecSize = sizeof(TMessageRec);
// The most turn-report records a count holds, and the longest waiting text taken.
constexpr size_t kMaxMessageRecords = 65535;
constexpr size_t kMaxWaitingText = 1u << 20;
// The longest chat line: what the chat inputs take.
constexpr size_t kChatLineLength = 255;
// A chat line and a waiting text of `textLength` characters.
size_t ChatMessageSize(size_t textLength);
size_t InfoForWaitingSize(size_t textLength);

// dx_Connect_Flag, _TurnDelay, _LoadGame, _ServerRight, dx_Game_EndOfTurn, _Exit,
// _CloseAll, _SuccessorCall, _CannotGoOn, _PlayerLeft: the code and one value byte.
TNetMessage MakeValueMessage(uint32_t code, uint8_t value);
TChecked<uint8_t> ReadValueMessage(const TNetMessage& m);

// dx_Connect_Msg: a chat line (cp1251, cut to kChatLineLength) and its colour $00BBGGRR.
TNetMessage MakeChatMessage(std::string_view text, uint32_t colour);
struct TChatLine {
    std::string text;
    uint32_t colour = 0;
};
TChecked<TChatLine> ReadChatMessage(const TNetMessage& m);

// dx_Connect_SendMap and dx_Game_SendMapForWaiting: the map as an owner grid.
TNetMessage MakeMapMessage(uint32_t code, uint8_t gosCount, uint8_t mapSize, const TOwnerGrid& grid);
struct TMapMessage {
    uint8_t gosCount = 0, mapSize = 0;
    TOwnerGrid grid{};
};
// Refuses a message of the wrong size or whose grid is not a map of its size and count.
TChecked<TMapMessage> ReadMapMessage(const TNetMessage& m);

// dx_Game_SendInfoForWaiting: a zero-terminated text.
TNetMessage MakeInfoForWaiting(std::string_view text);
TChecked<std::string> ReadInfoForWaiting(const TNetMessage& m);

// dx_Game_SeatingForWaiting: the player of every living human state, at most MaxGos.
TNetMessage MakeSeatingForWaiting(const std::vector<uint32_t>& players);
// Refuses more than MaxGos players, a player id 0 and bytes beyond the last player.
TChecked<std::vector<uint32_t>> ReadSeatingForWaiting(const TNetMessage& m);
extern const size_t kSeatingForWaitingMaxSize;

// dx_Game_GameServer: the player who serves the game that runs; 0 when the
// lobby's server knows none.
TNetMessage MakeGameServerMessage(uint32_t server);
TChecked<uint32_t> ReadGameServerMessage(const TNetMessage& m);
extern const size_t kGameServerMessageSize;

// The battle chronicle in the two short strings of the full snapshot and the year result:
// characters 1..199, then 200..454; later characters are not sent.
void SplitChronicle(const std::string& chronicle, ShortString<255>& first, ShortString<255>& second);
std::string JoinChronicle(const ShortString<255>& first, const ShortString<255>& second);

// dx_Game_SendFull: the full snapshot of `Game`, `Messages` and `Map`.
TNetMessage MakeFullInf(uint32_t serverId, uint8_t turnMinutes);
struct TFullInf {
    GameState state;  // Game with the snapshot's tables and counters
    std::vector<TMessageRec> messages;
    TOwnerGrid grid{};
    uint8_t turnMinutes = 0;
    uint32_t serverId = 0;
};
// `code` is dx_Game_SendFull, or dx_Game_SurvivorResult for a survivor's result,
// whose bytes are a full snapshot's under that code.
TChecked<TFullInf> ReadFullInf(const TNetMessage& m, uint32_t code = dx_Game_SendFull);
// The server a full snapshot under `code` names.
TChecked<uint32_t> FullInfServer(const TNetMessage& m, uint32_t code);
// A full snapshot made earlier now names `serverId` the server, under `code`.
void NameFullInfServer(TNetMessage& m, uint32_t serverId, uint32_t code = dx_Game_SendFull);
// Game, Map (with a new snapshot of owners when `snapshot`) and Messages take the snapshot.
void CommitFullInf(TFullInf& full, bool snapshot = true);
// A full snapshot the game's server made is signed with its key. The signature
// covers every byte but the code and the server named, which a relay changes,
// so it binds the game, the year and the whole result to the server's key.
void SignFullInf(TNetMessage& m, const TResultKey& key);
// Refused when the full snapshot under `code` carries no valid signature of `key`.
TChecked<> CheckFullInfSignature(const TNetMessage& m, const std::optional<TResultPublicKey>& key,
                                 uint32_t code = dx_Game_SendFull);

// dx_Game_ServerKey: the public key of the game's server, which signs its results.
TNetMessage MakeServerKey(const TResultPublicKey& key);
TChecked<TResultPublicKey> ReadServerKey(const TNetMessage& m);
extern const size_t kServerKeySize;

// dx_Game_SendHalf: the result of a year for the state `recipient`.
TNetMessage MakeHalfInf(uint8_t recipient);
struct THalfInf {
    GameState state;  // Game with the year's result for Game.CurrentGos
    std::vector<TMessageRec> messages;
    TOwnerGrid grid{};
};
TChecked<THalfInf> ReadHalfInf(const TNetMessage& m);
// Game, Map (owners of before the battles kept for highlighting) and Messages.
void CommitHalfInf(THalfInf& half);

// dx_Game_SendClientInf: a client's own state `Game.CurrentGos` after its turn.
TNetMessage MakeClientInf();
// The state a client state message names.
TChecked<uint8_t> ClientInfState(const TNetMessage& m);
// The state the message names gets its record and Kordalts, keeping its player
// and his names; refused (and nothing changed) when the message is damaged, the
// state is outside the game or the result would be invalid. Whose state it is
// the table of messages checks.
TChecked<> ApplyClientInf(const TNetMessage& m);

// dx_Game_SurvivorAnswer: the year of this peer's latest result and, when
// `played`, its turn of that year (the client state MakeClientInf makes).
TNetMessage MakeSurvivorAnswer(uint8_t year, bool played);
struct TSurvivorAnswer {
    uint8_t year = 0;
    bool played = false;
    TNetMessage turn;  // a dx_Game_SendClientInf message when played
};
TChecked<TSurvivorAnswer> ReadSurvivorAnswer(const TNetMessage& m);
// The state whose turn the answer carries; 0 when it carries none.
TChecked<uint8_t> SurvivorAnswerState(const TNetMessage& m);

}  // namespace kordalt
