/*
 * Encodes and decodes the network game's messages. Each wire struct lists its fields in order in
 * one static Describe template. Running that template through BodyWriter, BodyReader or BodySizer
 * writes, reads or measures the message from that single layout. Readers fill a wire struct and
 * refuse a body that is short, damaged or under another code. The large updates are applied to a
 * scratch copy of Game and validated whole, and only the Commit functions pass the result on to
 * CommitGame or CommitTables. Full snapshots are signed over a copy with code dx_Game_SendFull,
 * server 0 and an empty signature, so a relay can change the code and the server named without
 * breaking the signature.
 */
#include "multiplayer/net_messages.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "game/squares.h"
#include "game/state_commit.h"
#include "game/validate.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_queue.h"
#include "platform/record_body.h"

namespace kordalt {
namespace {

// Kordalt slots held per state in Game.mKordalt; StateKordaltIndex spreads them across the array.
constexpr int kKordaltsPerState = 10;
// JoinChronicle cuts the first half to this length again, so a longer first string from a peer
// cannot push characters into the second half's place.
constexpr size_t kChronicleFirstHalf = 199;
// The turn-report records end with one unused record.
constexpr size_t kUnusedRecord = sizeof(TMessageRec);

// ---- the messages' fields in order ----

struct TChronicleHalves {
    ShortString<255> first, second;
};

using TStateKordalts = std::array<TKordaltRec, kKordaltsPerState>;

// The value byte is followed by three pad bytes, so every value message has one fixed size
// whatever its code.
struct TValueWire {
    uint32_t code = 0;
    uint8_t value = 0;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.value);
        v.Pad(3);
    }
};

// The code defaults to dx_Connect_Msg, so ReadCode refuses a body that carries another code. The
// text runs for `length` characters read through Sequence.
struct TChatWire {
    uint32_t code = dx_Connect_Msg;
    uint32_t colour = 0;
    uint16_t length = 0;
    std::string text;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.colour);
        v.Field(m.length);
        v.Sequence(m.text, m.length);
        v.Tail(2);
    }
};

// The code stays 0 because two codes share this layout. ReadMapMessage uses Read, not ReadCode, so
// a body under either code passes.
struct TMapWire {
    uint32_t code = 0;
    uint8_t gosCount = 0, mapSize = 0;
    TOwnerGrid grid{};

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.gosCount);
        v.Field(m.mapSize);
        v.Field(m.grid);
        v.Pad(2);
    }
};

// The text is written with CString, so its length is not a field. InfoForWaitingSize adds the
// text's length to the size of the empty message.
struct TWaitingInfoWire {
    uint32_t code = dx_Game_SendInfoForWaiting;
    std::string text;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.CString(m.text);
    }
};

// The three pad bytes after the count put the player ids at a four-byte offset.
struct TSeatingWire {
    uint32_t code = dx_Game_SeatingForWaiting;
    uint8_t count = 0;
    std::vector<uint32_t> players;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.count);
        v.Pad(3);
        v.Sequence(m.players, m.count);
    }
};

// ReadGameServerMessage reads this with Read, so the code it carries is not compared.
struct TGameServerWire {
    uint32_t code = dx_Game_GameServer;
    uint32_t server = 0;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.server);
    }
};

// The tables and counters travel in `state` itself (const when written).
template <class State>
struct TFullWire {
    explicit TFullWire(State& s) : state(s) {}

    State& state;
    uint32_t code = dx_Game_SendFull;
    TOwnerGrid grid{};
    TChronicleHalves chronicle{};
    uint8_t turnMinutes = 0;
    uint32_t serverId = 0;
    uint16_t count = 0;
    std::vector<TMessageRec> records;
    TResultSignature signature{};  // in the unused record that ends the block

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        State& s = m.state;
        v.Field(m.code);
        v.Field(s.YearStats);
        v.Field(s.mKordalt);
        v.Field(s.GameGuid);
        v.Field(s.GameOnInternet);
        v.Pad(2);
        v.Field(s.mGos);
        v.Field(m.grid);
        v.Field(s.ResearchCostStep);
        v.Field(s.Year);
        v.Field(s.GosCount);
        v.Field(s.AliveGosCount);
        v.Field(s.MapSize);
        v.Field(m.chronicle);
        v.Field(m.turnMinutes);
        v.Pad(3);
        v.Field(m.serverId);
        v.Field(m.count);
        v.Pad(2);
        v.Sequence(m.records, m.count);
        v.Field(m.signature);
        // The signature and this tail together fill exactly one record's bytes. The block
        // therefore ends with the unused record the turn report expects, and SignFullInf finds the
        // signature at m.end() - kUnusedRecord.
        v.Tail(kUnusedRecord - sizeof m.signature);
    }
};

struct TServerKeyWire {
    uint32_t code = dx_Game_ServerKey;
    TResultPublicKey key{};

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.key);
    }
};

// What a year result tells of every state.
struct TSummary {
    uint8_t alive = 0;
    int32_t peasants = 0, scientists = 0, soldiers = 0;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.alive);
        v.Pad(3);
        v.Field(m.peasants);
        v.Field(m.scientists);
        v.Field(m.soldiers);
    }
};

// yearStats and summaries cover every state, while kordalts, gos and the records belong only to
// the recipient.
struct THalfWire {
    uint32_t code = dx_Game_SendHalf;
    OneBased<TYearStatRec, MaxGos> yearStats{};  // of the year before
    TStateKordalts kordalts{};
    TOwnerGrid grid{};
    OneBased<TSummary, MaxGos> summaries{};
    TGosRec gos{};
    uint8_t year = 0;
    TChronicleHalves chronicle{};
    uint16_t count = 0;
    std::vector<TMessageRec> records;

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.yearStats);
        v.Field(m.kordalts);
        v.Field(m.grid);
        v.Pad(2);
        // Each summary goes through its own Describe so that its three pad bytes appear on the
        // wire, rather than the struct's in-memory layout.
        for (auto& summary : m.summaries.Items) TSummary::Describe(v, summary);
        v.Pad(4);
        v.Field(m.gos);
        v.Field(m.year);
        v.Field(m.chronicle);
        v.Pad(1);
        v.Field(m.count);
        v.Sequence(m.records, m.count);
        v.Tail(kUnusedRecord + 4);
    }
};

struct TClientWire {
    uint32_t code = dx_Game_SendClientInf;
    uint8_t state = 0;
    TStateKordalts kordalts{};
    TGosRec gos{};

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.state);
        v.Field(m.kordalts);
        v.Pad(1);
        v.Field(m.gos);
    }
};

// A survivor's answer to the server's successor: its year, and its turn of
// that year as a client state when it played it.
struct TAnswerWire {
    uint32_t code = dx_Game_SurvivorAnswer;
    uint8_t year = 0, played = 0;
    TClientWire turn{};

    template <class V, class Self>
    static void Describe(V& v, Self& m) {
        v.Field(m.code);
        v.Field(m.year);
        v.Field(m.played);
        v.Pad(2);
        TClientWire::Describe(v, m.turn);
    }
};

// ---- writing, reading and sizes from the descriptions ----

template <class Wire>
TNetMessage Write(const Wire& wire) {
    BodyWriter w;
    Wire::Describe(w, wire);
    const std::string& bytes = w.Bytes();
    return TNetMessage(bytes.begin(), bytes.end());
}

// Counts bytes without writing any. With empty sequences and strings this gives the size without
// the variable parts, which is how the size constants below are computed.
template <class Wire>
size_t SizeOf(const Wire& wire) {
    BodySizer s;
    Wire::Describe(s, wire);
    return s.Size();
}

// Reads `m` into `wire`; refused when it is short or damaged.
template <class Wire>
TChecked<> Read(const TNetMessage& m, Wire& wire, const char* what) {
    try {
        BodyReader r(std::string_view(reinterpret_cast<const char*>(m.data()), m.size()));
        Wire::Describe(r, wire);
        return {};
    } catch (const EBodyError& e) {
        return TRefused{std::string(what) + " of " + std::to_string(m.size()) + " bytes: " + e.what()};
    }
}

// Reads `m` into `wire` when it carries the code `wire` starts with.
template <class Wire>
TChecked<> ReadCode(const TNetMessage& m, Wire& wire, const char* what) {
    const uint32_t code = wire.code;
    if (auto read = Read(m, wire, what); !read) return read;
    if (wire.code == code) return {};
    return TRefused{std::string(what) + " with code " + std::to_string(wire.code)};
}

// Slot-major layout: slot 1 of state 3 is index 3, and slot 2 of the same state is index MaxGos +
// 3.
int StateKordaltIndex(int slot, int gos) { return (slot - 1) * MaxGos + gos; }

TStateKordalts GetStateKordalts(const GameState& s, int gos) {
    TStateKordalts kordalts{};
    for (int slot = 1; slot <= kKordaltsPerState; ++slot)
        kordalts[slot - 1] = s.mKordalt[StateKordaltIndex(slot, gos)];
    return kordalts;
}

void SetStateKordalts(GameState& s, int gos, const TStateKordalts& kordalts) {
    for (int slot = 1; slot <= kKordaltsPerState; ++slot)
        s.mKordalt[StateKordaltIndex(slot, gos)] = kordalts[slot - 1];
}

// Without a Map the grid stays all zero.
TOwnerGrid CurrentGrid() {
    TOwnerGrid grid{};
    if (Map) MapToGrid(*Map, Game.MapSize, grid);
    return grid;
}

TChronicleHalves CurrentChronicle() {
    TChronicleHalves halves{};
    SplitChronicle(Game.BattleChronicle, halves.first, halves.second);
    return halves;
}

std::string JoinChronicle(const TChronicleHalves& halves) {
    return JoinChronicle(halves.first, halves.second);
}

// The turn report's records that `wanted` picks, as many as a count holds.
std::vector<TMessageRec> Records(const std::function<bool(const TMessageRec&)>& wanted) {
    std::vector<TMessageRec> records;
    for (int i = 0; i < Messages.Count() && records.size() < kMaxMessageRecords; ++i)
        if (wanted(*Messages[i])) records.push_back(*Messages[i]);
    return records;
}

// Refuses records that name a state outside the game.
TChecked<> CheckRecords(const GameState& s, const std::vector<TMessageRec>& messages) {
    for (const TMessageRec& r : messages)
        if (r.Gos > s.GosCount) return TRefused{"message of state " + std::to_string(r.Gos)};
    return {};
}

// The year result of `wire` over a copy of `Game`, for the own state `own`.
void ApplyHalf(THalfWire& wire, int own, THalfInf& h) {
    GameState& s = h.state;
    s = Game;
    s.Year = wire.year;
    s.mGos[own] = wire.gos;
    for (int j = 1; j <= s.GosCount; ++j) {
        s.YearStats[j][wire.year - 1] = wire.yearStats[j];
        const TSummary& summary = wire.summaries[j];
        TGosRec& g = s.mGos[j];
        g.Alive = summary.alive;
        g.Peasants = summary.peasants;
        g.Scientists = summary.scientists;
        g.Soldiers = summary.soldiers;
    }
    s.BattleChronicle = JoinChronicle(wire.chronicle);
    SetStateKordalts(s, own, wire.kordalts);
    h.grid = wire.grid;
    h.messages = std::move(wire.records);
}

// GameState is allocated on the heap for this. With no records the size excludes the turn report.
size_t FullInfSize() {
    auto empty = std::make_unique<GameState>();
    return SizeOf(TFullWire{*empty});
}

}  // namespace

// These sizes depend only on the descriptions and not on the contents of Game.
const size_t kValueMessageSize = SizeOf(TValueWire{});
const size_t kMapMessageSize = SizeOf(TMapWire{});
const size_t kFullInfSize = FullInfSize();
const size_t kHalfInfSize = SizeOf(THalfWire{});
const size_t kClientInfSize = SizeOf(TClientWire{});
const size_t kSurvivorAnswerSize = SizeOf(TAnswerWire{});
const size_t kServerKeySize = SizeOf(TServerKeyWire{});
// The seating message is largest when all MaxGos player ids are present.
const size_t kSeatingForWaitingMaxSize = SizeOf(TSeatingWire{}) + MaxGos * sizeof(uint32_t);
const size_t kGameServerMessageSize = SizeOf(TGameServerWire{});

size_t ChatMessageSize(size_t textLength) { return SizeOf(TChatWire{}) + textLength; }

size_t InfoForWaitingSize(size_t textLength) { return SizeOf(TWaitingInfoWire{}) + textLength; }

TNetMessage MakeValueMessage(uint32_t code, uint8_t value) { return Write(TValueWire{code, value}); }

// Uses Read, so any code passes; one reader serves every value message.
TChecked<uint8_t> ReadValueMessage(const TNetMessage& m) {
    TValueWire wire;
    if (auto read = Read(m, wire, "value message"); !read) return read.Refusal();
    return wire.value;
}

// The cut is by bytes, and kChatLineLength keeps the length within its uint16 field.
TNetMessage MakeChatMessage(std::string_view text, uint32_t colour) {
    TChatWire wire;
    wire.colour = colour;
    wire.text = text.substr(0, kChatLineLength);
    wire.length = static_cast<uint16_t>(wire.text.size());
    return Write(wire);
}

TChecked<TChatLine> ReadChatMessage(const TNetMessage& m) {
    TChatWire wire;
    if (auto read = ReadCode(m, wire, "chat line"); !read) return read.Refusal();
    return TChatLine{std::move(wire.text), wire.colour};
}

TNetMessage MakeMapMessage(uint32_t code, uint8_t gosCount, uint8_t mapSize, const TOwnerGrid& grid) {
    return Write(TMapWire{code, gosCount, mapSize, grid});
}

// The grid is checked against the size and state count that the message itself carries.
TChecked<TMapMessage> ReadMapMessage(const TNetMessage& m) {
    TMapWire wire;
    if (auto read = Read(m, wire, "map message"); !read) return read.Refusal();
    if (auto grid = CheckOwnerGrid(wire.grid, wire.mapSize, wire.gosCount); !grid) return grid.Refusal();
    return TMapMessage{wire.gosCount, wire.mapSize, wire.grid};
}

TNetMessage MakeInfoForWaiting(std::string_view text) {
    return Write(TWaitingInfoWire{dx_Game_SendInfoForWaiting, std::string(text)});
}

TChecked<std::string> ReadInfoForWaiting(const TNetMessage& m) {
    TWaitingInfoWire wire;
    if (auto read = ReadCode(m, wire, "waiting text"); !read) return read.Refusal();
    return std::move(wire.text);
}

TNetMessage MakeGameServerMessage(uint32_t server) {
    return Write(TGameServerWire{dx_Game_GameServer, server});
}

TChecked<uint32_t> ReadGameServerMessage(const TNetMessage& m) {
    TGameServerWire wire;
    if (auto read = Read(m, wire, "game's server"); !read) return read.Refusal();
    return wire.server;
}

// Players beyond MaxGos are dropped, so the count fits and the reader's limit holds.
TNetMessage MakeSeatingForWaiting(const std::vector<uint32_t>& players) {
    TSeatingWire wire;
    wire.players.assign(players.begin(), players.begin() + std::min<size_t>(players.size(), MaxGos));
    wire.count = static_cast<uint8_t>(wire.players.size());
    return Write(wire);
}

// The size comparison refuses trailing bytes. With a count of 2, only a body of the empty size
// plus two ids passes.
TChecked<std::vector<uint32_t>> ReadSeatingForWaiting(const TNetMessage& m) {
    TSeatingWire wire;
    if (auto read = ReadCode(m, wire, "seating"); !read) return read.Refusal();
    if (wire.count > MaxGos) return TRefused{std::to_string(wire.count) + " players seated"};
    if (m.size() != SizeOf(wire)) return TRefused{"seating of " + std::to_string(m.size()) + " bytes"};
    if (std::ranges::find(wire.players, 0u) != wire.players.end())
        return TRefused{"a seat without its player"};
    return std::move(wire.players);
}

// std::min keeps the second substr from starting past the end of a short chronicle. A
// 300-character chronicle splits into 199 and 101 characters; a 500-character one splits into 199
// and 255, and its last 46 characters are lost.
void SplitChronicle(const std::string& chronicle, ShortString<255>& first, ShortString<255>& second) {
    const std::string_view text(chronicle);
    first.Assign(text.substr(0, kChronicleFirstHalf));
    second.Assign(text.substr(std::min(text.size(), kChronicleFirstHalf), 255));
}

std::string JoinChronicle(const ShortString<255>& first, const ShortString<255>& second) {
    return first.Str().substr(0, kChronicleFirstHalf) + second.Str();
}

// The signature field stays empty here; SignFullInf fills it into the finished bytes.
TNetMessage MakeFullInf(uint32_t serverId, uint8_t turnMinutes) {
    TFullWire wire{Game};
    wire.grid = CurrentGrid();
    wire.chronicle = CurrentChronicle();
    wire.turnMinutes = turnMinutes;
    wire.serverId = serverId;
    wire.records = Records([](const TMessageRec&) { return true; });
    wire.count = static_cast<uint16_t>(wire.records.size());
    return Write(wire);
}

// f.state starts as a copy of Game, so any fields the wire does not carry keep their current
// values. Game itself is untouched until CommitFullInf is called.
TChecked<TFullInf> ReadFullInf(const TNetMessage& m, uint32_t code) {
    TFullInf f;
    f.state = Game;
    TFullWire wire{f.state};
    wire.code = code;
    if (auto read = ReadCode(m, wire, "full snapshot"); !read) return read.Refusal();
    f.state.BattleChronicle = JoinChronicle(wire.chronicle);
    f.grid = wire.grid;
    f.messages = std::move(wire.records);
    f.turnMinutes = wire.turnMinutes;
    f.serverId = wire.serverId;
    // The whole state is validated under the GameOver year limit before the records are checked
    // against its state count.
    if (auto valid = ValidateGame(f.state, f.grid, TYearLimit::GameOver); !valid) return valid.Refusal();
    if (auto records = CheckRecords(f.state, f.messages); !records) return records.Refusal();
    return f;
}

// Reads the whole body into a throwaway state only to get at serverId.
TChecked<uint32_t> FullInfServer(const TNetMessage& m, uint32_t code) {
    auto state = std::make_unique<GameState>();
    TFullWire wire{*state};
    wire.code = code;
    if (auto read = ReadCode(m, wire, "full snapshot"); !read) return read.Refusal();
    return wire.serverId;
}

// The body is read under dx_Game_SendFull unless it carries dx_Game_SurvivorResult. An unreadable
// body leaves m unchanged. Rewriting keeps wire.signature, so the signature stays valid because
// the signed part excludes the code and the server.
void NameFullInfServer(TNetMessage& m, uint32_t serverId, uint32_t code) {
    auto state = std::make_unique<GameState>();
    TFullWire wire{*state};
    // A survivor's result goes on as a full snapshot.
    if (m.size() >= sizeof wire.code && NetMessageCode(m) == dx_Game_SurvivorResult)
        wire.code = dx_Game_SurvivorResult;
    if (!ReadCode(m, wire, "full snapshot")) return;
    wire.serverId = serverId;
    wire.code = code;
    m = Write(wire);
}

namespace {

// What a full snapshot's signature covers: its bytes under dx_Game_SendFull,
// naming no server and without the signature. Those two fields a relay changes.
TChecked<std::pair<TNetMessage, TResultSignature>> SignedPart(const TNetMessage& m, uint32_t code) {
    auto state = std::make_unique<GameState>();
    TFullWire wire{*state};
    wire.code = code;
    if (auto read = ReadCode(m, wire, "full snapshot"); !read) return read.Refusal();
    const TResultSignature signature = wire.signature;
    wire.code = dx_Game_SendFull;
    wire.serverId = 0;
    wire.signature = {};
    return std::pair{Write(wire), signature};
}

}  // namespace

// Accepts only a body under dx_Game_SendFull and does nothing when that body cannot be read. The
// signature is copied over the first bytes of the final record, where TFullWire::Describe places
// it.
void SignFullInf(TNetMessage& m, const TResultKey& key) {
    auto part = SignedPart(m, dx_Game_SendFull);
    if (!part) return;
    const TResultSignature signature = key.Sign(part->first);
    std::copy(signature.begin(), signature.end(), m.end() - kUnusedRecord);
}

// The code is passed to SignedPart, so a survivor's result is checked against the same normalised
// bytes the server signed.
TChecked<> CheckFullInfSignature(const TNetMessage& m, const std::optional<TResultPublicKey>& key,
                                 uint32_t code) {
    if (!key) return TRefused{"no key of the server that computed it"};
    auto part = SignedPart(m, code);
    if (!part) return part.Refusal();
    if (!SignedBy(*key, part->second, part->first)) return TRefused{"its signature does not verify"};
    return {};
}

TNetMessage MakeServerKey(const TResultPublicKey& key) {
    return Write(TServerKeyWire{dx_Game_ServerKey, key});
}

// The exact size is required, so trailing bytes after the key are refused.
TChecked<TResultPublicKey> ReadServerKey(const TNetMessage& m) {
    TServerKeyWire wire;
    if (auto read = ReadCode(m, wire, "server's key"); !read) return read.Refusal();
    if (m.size() != kServerKeySize) return TRefused{"server's key of " + std::to_string(m.size()) + " bytes"};
    return wire.key;
}

void CommitFullInf(TFullInf& full, bool snapshot) {
    CommitGame(std::move(full.state), full.grid, full.messages, snapshot);
}

// The wire is allocated on the heap. Year stats are filled only from year 2 on and stay zero
// otherwise, matching ReadHalfInf's refusal of years below 2.
TNetMessage MakeHalfInf(uint8_t recipient) {
    auto wire = std::make_unique<THalfWire>();
    for (int j = 1; j <= Game.GosCount; ++j) {
        if (Game.Year >= 2) wire->yearStats[j] = Game.YearStats[j][Game.Year - 1];
        const TGosRec& g = Game.mGos[j];
        wire->summaries[j] = {g.Alive, g.Peasants, g.Scientists, g.Soldiers};
    }
    wire->kordalts = GetStateKordalts(Game, recipient);
    wire->grid = CurrentGrid();
    wire->gos = Game.mGos[recipient];
    wire->year = Game.Year;
    wire->chronicle = CurrentChronicle();
    wire->records = Records([recipient](const TMessageRec& r) { return r.Gos == recipient; });
    wire->count = static_cast<uint16_t>(wire->records.size());
    return Write(*wire);
}

// The result is applied to the own state Game.CurrentGos, so a peer with no valid own state
// refuses it.
TChecked<THalfInf> ReadHalfInf(const TNetMessage& m) {
    auto wire = std::make_unique<THalfWire>();
    if (auto read = ReadCode(m, *wire, "year result"); !read) return read.Refusal();
    const int own = Game.CurrentGos;
    if (own < 1 || own > Game.GosCount) return TRefused{"no own state to take a year result"};
    if (wire->year < 2 || wire->year > YearCount)
        return TRefused{"year result for year " + std::to_string(wire->year)};
    THalfInf h;
    ApplyHalf(*wire, own, h);
    // The other states come as summaries: only the own record is whole.
    if (auto valid = ValidateStateRecord(h.state, own, TYearLimit::GameOver); !valid) return valid.Refusal();
    if (auto grid = CheckOwnerGrid(h.grid, h.state.MapSize, h.state.GosCount); !grid) return grid.Refusal();
    if (auto records = CheckRecords(h.state, h.messages); !records) return records.Refusal();
    return h;
}

void CommitHalfInf(THalfInf& half) { CommitGame(std::move(half.state), half.grid, half.messages, false); }

namespace {

// A state outside 1..MaxGos is still sent, but with zero Kordalts and an empty record.
TClientWire OwnTurn() {
    TClientWire wire;
    wire.state = Game.CurrentGos;
    if (wire.state >= 1 && wire.state <= MaxGos) {
        wire.kordalts = GetStateKordalts(Game, wire.state);
        wire.gos = Game.mGos[wire.state];
    }
    return wire;
}

}  // namespace

TNetMessage MakeClientInf() { return Write(OwnTurn()); }

// When `played` is false, the embedded turn keeps its defaults, with state 0.
TNetMessage MakeSurvivorAnswer(uint8_t year, bool played) {
    TAnswerWire wire;
    wire.year = year;
    wire.played = played ? 1 : 0;
    if (played) wire.turn = OwnTurn();
    return Write(wire);
}

// The embedded turn is written out as a message of its own, so ClientInfState and ApplyClientInf
// can read it later. Those functions check its inner code, which this reader does not.
TChecked<TSurvivorAnswer> ReadSurvivorAnswer(const TNetMessage& m) {
    TAnswerWire wire;
    if (auto read = ReadCode(m, wire, "survivor's answer"); !read) return read.Refusal();
    TSurvivorAnswer answer{wire.year, wire.played != 0, {}};
    if (answer.played) answer.turn = Write(wire.turn);
    return answer;
}

TChecked<uint8_t> SurvivorAnswerState(const TNetMessage& m) {
    auto answer = ReadSurvivorAnswer(m);
    if (!answer) return answer.Refusal();
    if (!answer->played) return uint8_t{0};
    return ClientInfState(answer->turn);
}

TChecked<uint8_t> ClientInfState(const TNetMessage& m) {
    TClientWire wire;
    if (auto read = ReadCode(m, wire, "client state"); !read) return read.Refusal();
    return wire.state;
}

// Works on a heap copy of Game, so a refusal at any step leaves Game untouched. Only a record that
// passes ValidateStateRecord reaches CommitTables.
TChecked<> ApplyClientInf(const TNetMessage& m) {
    TClientWire wire;
    if (auto read = ReadCode(m, wire, "client state"); !read) return read;
    const int g = wire.state;
    if (g < 1 || g > Game.GosCount) return TRefused{"client state " + std::to_string(g)};
    auto s = std::make_unique<GameState>(Game);
    TGosRec& gos = s->mGos[g];
    gos = wire.gos;
    // Who plays the state is the server's to say.
    gos.Player = Game.mGos[g].Player;
    gos.PlayerName = Game.mGos[g].PlayerName;
    gos.StartPlayerName = Game.mGos[g].StartPlayerName;
    SetStateKordalts(*s, g, wire.kordalts);
    if (auto valid = ValidateStateRecord(*s, g); !valid) return valid;
    CommitTables(std::move(*s));
    return {};
}

}  // namespace kordalt
