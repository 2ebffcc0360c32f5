// A sequence of messages, each a sender and its bytes, reaches one peer of a
// network game through its incoming queue and the real dispatcher. Five peers
// share a session of the in-memory service, each a network game as the
// program makes it: Anna hosts and serves a saved game loaded for the session,
// Boris, Clara and Dave play a state each (Dave has the highest id), Eve holds
// none. The first byte chooses whose view (TView: its low 7 bits modulo
// kViews) and, by its top bit, whether a server who quits hands the game
// over. The running views play the real year loop, whose waits and turn take
// the messages as the windows do.
// Every message taken while a game runs leaves one that passes the self-test.
//
// The rest of the input is frames: a sender (the five peers, then a player
// outside the session), a kind, a length and that many bytes. Kind 255 ends
// the wait or turn under way; a kind below 128 picks a message as the peers
// make it from the game as it stands (kMessages), patched by the bytes
// (ApplyPatches); any other kind sends the bytes as they are. Each peer has a
// key of its own: a full state is signed with its sender's, a survivor's
// result with Anna's, before the patches, or after them when the kind has
// kSignsPatched.
#include <QCoreApplication>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "fuzz/game_fuzz_common.h"
#include "game/play_mode.h"
#include "game/player_actions.h"
#include "multiplayer/net_game.h"
#include "multiplayer/network_game.h"
#include "multiplayer/result_signing.h"
#include "platform/colors.h"
#include "session/peer_play_qt.h"
#include "tests/multiplayer/silent_lobby.h"
#include "tests/session/peer_test_support.h"

using namespace kordalt;

namespace {

enum TPeer : size_t { kAnna, kBoris, kClara, kDave, kEve, kPeers };
const char* const kNames[kPeers] = {"anna", "boris", "clara", "dave", "eve"};
// A sender id no player of the session has.
constexpr uint32_t kOutsider = 0x7fff0001;
// Far above what the in-memory session takes to settle: only a hang passes it.
constexpr std::chrono::seconds kHangLimit{30};

enum class TView : uint8_t {
    Server,     // Anna serves a running year
    Client,     // Boris plays it as her client
    Successor,  // Dave gathers the survivors' answers once Anna handed the game over
    Survivor,   // Boris awaits Dave's call then
    Leaver,     // Clara waits outside the game she left in her first turn
    Newcomer,   // Eve waits outside a game she never played
};
constexpr uint8_t kViews = 6;

class TSilentSession final : public INetSessionUi {
    void SessionOpened() override {}
    void PlayerJoined(const TPeerPlayPlayer&) override {}
    void PlayerLeft(const TPeerPlayPlayer&) override {}
    void ShowNetError(const std::string&) override {}
};

class TSilentSend final : public INetSendUi {
    void ShowSendingNotice(bool) override {}
    void ServerNotFound() override {}
};

// Runs the user-interface thread's events until `done` holds.
void PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kHangLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "the session did not settle\n");
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The five peers in one session, joined in their order; `receiver` alone takes
// what it is sent, as the program set it up on joining.
struct TSession {
    explicit TSession(size_t receiver) {
        for (size_t i = 0; i < kPeers; ++i) {
            games[i] = std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), silent,
                                                      lobbies[i], send);
            games[i]->Peer().SetProviderName("TCP/IP");
            games[i]->Peer().OpenSession(i == kAnna, "net", kNames[i]);
        }
        PumpUntil([this] {
            for (const auto& game : games)
                if (game->Peer().Players().Count() != kPeers) return false;
            return true;
        });
        for (size_t i = 0; i < kPeers; ++i)
            if (i != receiver) games[i]->Queue().SetAcceptedMessages(TNetCodeSet{});
    }
    uint32_t Id(size_t peer) const { return games[peer]->Peer().LocalPlayer()->ID; }
    // The key of a peer, or of the outsider (kPeers): the same for every input.
    const TResultKey& Key(size_t peer) const { return *keys[peer]; }

    test::MemoryService service;
    TSilentSession silent;
    TSilentSend send;
    std::array<test::SilentLobby, kPeers> lobbies;
    std::array<std::unique_ptr<TNetworkGame>, kPeers> games;
    std::array<std::unique_ptr<TResultKey>, kPeers + 1> keys = MakeKeys();

private:
    static std::array<std::unique_ptr<TResultKey>, kPeers + 1> MakeKeys() {
        std::array<std::unique_ptr<TResultKey>, kPeers + 1> made;
        for (size_t i = 0; i < made.size(); ++i) {
            std::array<uint8_t, 32> seed{};
            seed[0] = static_cast<uint8_t>(i + 1);
            made[i] = std::make_unique<TResultKey>(seed);
        }
        return made;
    }
};

// The state `player` holds; 0 when none.
uint8_t StateOf(uint32_t player) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player == player) return static_cast<uint8_t>(i);
    return 0;
}

// The state `player` holds, else the current one: a state of the game that
// the program's message makers take.
uint8_t StateFor(uint32_t player) {
    if (const uint8_t own = StateOf(player)) return own;
    return Game.CurrentGos >= 1 && Game.CurrentGos <= Game.GosCount ? Game.CurrentGos : 1;
}

// A message of the sender's, made by the program's own functions.
struct TMaking {
    uint32_t sender, receiver;
    const TResultKey& senderKey;
};

// What `make` makes with the state of `player` the current one.
template <class F>
TNetMessage AsPlayerOf(uint32_t player, F&& make) {
    const uint8_t current = Game.CurrentGos;
    Game.CurrentGos = StateFor(player);
    TNetMessage m = make();
    Game.CurrentGos = current;
    return m;
}

TNetMessage MapMessage(uint32_t code) {
    TOwnerGrid grid{};
    if (Map) MapToGrid(*Map, Game.MapSize, grid);
    return MakeMapMessage(code, Game.GosCount, Game.MapSize, grid);
}

uint8_t Year() { return static_cast<uint8_t>(Game.Year); }

// A result one year on from the game here, as its server sent it to a
// survivor; the survivor sends it on as his result (Relay).
TNetMessage NextYearsResult(const TMaking& k) {
    const auto held = std::make_unique<GameState>(Game);
    ++Game.Year;
    TNetMessage m = MakeFullInf(k.sender, static_cast<uint8_t>(PlayMode.TurnMinutes));
    Game = *held;
    return m;
}

using TMake = TNetMessage (*)(const TMaking&);
// Whose key signs a made message: none, its sender's, or Anna's, whose
// results the survivors hold.
enum class TSigner : uint8_t { None, Sender, Anna };
struct TMessageMaker {
    uint32_t code;
    TMake make;
    TSigner signer = TSigner::None;
};
const TMessageMaker kMessages[] = {
    {dx_Connect_Msg, [](const TMaking&) { return MakeChatMessage("hi", clRed); }},
    {dx_Connect_Flag, [](const TMaking&) { return MakeValueMessage(dx_Connect_Flag, 1); }},
    {dx_Connect_TurnDelay, [](const TMaking&) { return MakeValueMessage(dx_Connect_TurnDelay, 3); }},
    {dx_Connect_SendMap, [](const TMaking&) { return MapMessage(dx_Connect_SendMap); }},
    {dx_Connect_LoadGame, [](const TMaking&) { return MakeValueMessage(dx_Connect_LoadGame, 1); }},
    {dx_Connect_ServerRight, [](const TMaking&) { return MakeValueMessage(dx_Connect_ServerRight, 1); }},
    {dx_Game_SendFull,
     [](const TMaking& k) { return MakeFullInf(k.sender, static_cast<uint8_t>(PlayMode.TurnMinutes)); },
     TSigner::Sender},
    {dx_Game_SendHalf, [](const TMaking& k) { return MakeHalfInf(StateFor(k.receiver)); }},
    {dx_Game_SendClientInf,
     [](const TMaking& k) { return AsPlayerOf(k.sender, [] { return MakeClientInf(); }); }},
    {dx_Game_EndOfTurn, [](const TMaking&) { return MakeValueMessage(dx_Game_EndOfTurn, Year()); }},
    {dx_Game_Exit, [](const TMaking&) { return MakeValueMessage(dx_Game_Exit, 1); }},
    {dx_Game_CloseAll, [](const TMaking&) { return MakeValueMessage(dx_Game_CloseAll, 1); }},
    {dx_Game_SendMapForWaiting, [](const TMaking&) { return MapMessage(dx_Game_SendMapForWaiting); }},
    {dx_Game_SendInfoForWaiting, [](const TMaking&) { return MakeInfoForWaiting(WaitingInfoText()); }},
    {dx_Game_SuccessorCall, [](const TMaking&) { return MakeValueMessage(dx_Game_SuccessorCall, Year()); }},
    {dx_Game_SurvivorAnswer,
     [](const TMaking& k) { return AsPlayerOf(k.sender, [] { return MakeSurvivorAnswer(Year(), true); }); }},
    {dx_Game_SurvivorResult, NextYearsResult, TSigner::Anna},
    {dx_Game_CannotGoOn, [](const TMaking&) { return MakeValueMessage(dx_Game_CannotGoOn, 1); }},
    {dx_Game_PlayerLeft,
     [](const TMaking& k) { return MakeValueMessage(dx_Game_PlayerLeft, StateOf(k.sender)); }},
    {dx_Game_SeatingForWaiting, [](const TMaking&) { return MakeSeatingForWaiting(SeatedPlayers()); }},
    {dx_Game_ServerKey, [](const TMaking& k) { return MakeServerKey(k.senderKey.Public()); }},
    {dx_Game_GameServer, [](const TMaking& k) { return MakeGameServerMessage(k.sender); }},
};

// The kind of the frame that makes a message of `code`.
uint8_t KindOf(uint32_t code) {
    for (uint8_t k = 0; k < std::size(kMessages); ++k)
        if (kMessages[k].code == code) return k;
    std::abort();
}

constexpr uint8_t kEndsTheWait = 255;
// A made message's kind with this bit is signed after its patches.
constexpr uint8_t kSignsPatched = 64;

struct TFrame {
    uint32_t sender = 0;
    bool endsTheWait = false;
    TNetMessage message;
};

// The frames of an input, read one by one, each made against the game as it
// stands when it comes.
class TFrames {
public:
    TFrames(const TSession& session, size_t receiver, const uint8_t* data, size_t size)
        : session_(session), receiver_(receiver), data_(data), size_(size) {}

    std::optional<TFrame> Next() {
        if (at_ + 3 > size_) return std::nullopt;
        const uint8_t who = data_[at_] % (kPeers + 1), kind = data_[at_ + 1];
        const size_t length = std::min<size_t>(data_[at_ + 2], size_ - at_ - 3);
        const uint8_t* bytes = data_ + at_ + 3;
        at_ += 3 + length;
        TFrame frame;
        frame.sender = who == kPeers ? kOutsider : session_.Id(who);
        frame.endsTheWait = kind == kEndsTheWait;
        if (kind < 128) {
            const TMessageMaker& maker = kMessages[kind % kSignsPatched % std::size(kMessages)];
            const TResultKey& senderKey = session_.Key(who);
            frame.message = maker.make({frame.sender, session_.Id(receiver_), senderKey});
            const TResultKey* signer = maker.signer == TSigner::Sender ? &senderKey
                                       : maker.signer == TSigner::Anna ? &session_.Key(kAnna)
                                                                       : nullptr;
            const auto sign = [&] {
                if (signer) SignFullInf(frame.message, *signer);
                if (maker.code == dx_Game_SurvivorResult)
                    NameFullInfServer(frame.message, session_.Id(receiver_), dx_Game_SurvivorResult);
            };
            if (kind & kSignsPatched) {
                fuzz::ApplyPatches(frame.message, bytes, length);
                sign();
            } else {
                sign();
                fuzz::ApplyPatches(frame.message, bytes, length);
            }
        } else {
            frame.message.assign(bytes, bytes + length);
        }
        return frame;
    }

private:
    const TSession& session_;
    size_t receiver_;
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The peer in view takes a message as its session component hands it over.
void Take(TNetworkGame& game, const TFrame& frame) {
    game.Queue().PeerPlayMessage(frame.sender, frame.message.data(),
                                 static_cast<int32_t>(frame.message.size()));
    if (Net.GameRunning) CheckGameState(Cp("fuzz: message taken"));
}

// The windows of the year loop: each wait and the turn take the frames until
// one ends them or the wait's check does. Out of frames, the player quits.
class TFramedLoopUi final : public INetLoopUi {
public:
    TFramedLoopUi(TNetworkGame& game, std::vector<TFrames*> sources, bool handOver)
        : game_(game), sources_(std::move(sources)), handOver_(handOver) {}

    void BeginNetGame() override {}
    void WaitForYear(const TWaitCheck& ended) override { TakeFrames(ended); }
    TTurnResult PlayTurn() override { return TakeFrames(nullptr) ? TTurnResult::Next : TTurnResult::Quit; }
    void WaitForOthers(const std::vector<std::string>&, const TWaitCheck& ended) override {
        TakeFrames(ended);
    }
    void ShowDefeat(uint8_t) override {}
    bool AskOthersContinue() override { return handOver_; }
    void GameLost(bool) override {}

private:
    // False when the frames ran out.
    bool TakeFrames(const TWaitCheck& ended) {
        while (std::optional<TFrame> frame = NextFrame()) {
            if (frame->endsTheWait) return true;
            Take(game_, *frame);
            if (ended && ended() != TWaitEnd::None) return true;
        }
        return false;
    }
    std::optional<TFrame> NextFrame() {
        for (; !sources_.empty(); sources_.erase(sources_.begin()))
            if (std::optional<TFrame> frame = sources_.front()->Next()) return frame;
        return std::nullopt;
    }

    TNetworkGame& game_;
    std::vector<TFrames*> sources_;
    bool handOver_;
};

size_t Receiver(TView view) {
    switch (view) {
        case TView::Server:
            return kAnna;
        case TView::Client:
        case TView::Survivor:
            return kBoris;
        case TView::Successor:
            return kDave;
        case TView::Leaver:
            return kClara;
        case TView::Newcomer:
            break;
    }
    return kEve;
}

// Anna's frames before the input's: her key to her players, her first full
// state and, for a succession, her leaving with the hand-over.
std::vector<uint8_t> Prologue(TView view) {
    std::vector<uint8_t> frames;
    if (view != TView::Server && view != TView::Newcomer)
        frames.insert(frames.end(), {kAnna, KindOf(dx_Game_ServerKey), 0});
    if (view == TView::Successor || view == TView::Survivor || view == TView::Leaver)
        frames.insert(frames.end(), {kAnna, KindOf(dx_Game_SendFull), 0});
    if (view == TView::Successor || view == TView::Survivor)
        frames.insert(frames.end(), {kAnna, KindOf(dx_Game_Exit), 0});
    return frames;
}

// The saved game in progress, loaded for the session: its first four living
// states are saved under the names of Anna, Boris, Clara and Dave.
void LoadGameForSession(fuzz::TGameInProgress& start, TSession& session) {
    start.Restore();
    Net = TNetGame{};
    size_t named = 0;
    for (int i = 1; i <= Game.GosCount; ++i) {
        const char* name = Game.mGos[i].Alive && named < kEve ? kNames[named++] : "";
        Game.mGos[i].PlayerName.Assign(name);
        Game.mGos[i].StartPlayerName.Assign(name);
    }
    if (SeatSessionPlayers(session.games[kAnna]->Peer()) != kEve) {
        std::fprintf(stderr, "the saved game seats fewer than four players\n");
        std::abort();
    }
    PlayMode.TurnMinutes = 3;
}

fuzz::TGameInProgress& Start() {
    static fuzz::TGameInProgress start;
    return start;
}

void Run(TView view, bool handOver, const uint8_t* data, size_t size) {
    const size_t receiver = Receiver(view);
    TSession session(receiver);
    LoadGameForSession(Start(), session);
    // The computer's moves of the years computed.
    ScopedSeed seed(11);
    TNetworkGame& game = *session.games[receiver];
    // What the session's roster told the peer in view: Anna serves the lobby.
    game.YearLoop().Roles().ApplyQuietly([](TLobbyRules&) {});
    TFrames input(session, receiver, data, size);
    if (view != TView::Newcomer) {
        const std::vector<uint8_t> prologue = Prologue(view);
        TFrames before(session, receiver, prologue.data(), prologue.size());
        std::vector<TFrames*> sources{&before};
        // The leaver quits once her prologue is over and waits in the lobby.
        if (view != TView::Leaver) sources.push_back(&input);
        TFramedLoopUi ui(game, sources, handOver);
        game.RunGame([&] { game.PlayYears(ui); });
        if (view != TView::Leaver) return;
    }
    while (std::optional<TFrame> frame = input.Next())
        if (!frame->endsTheWait) Take(game, *frame);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Run(static_cast<TView>((data[0] & 0x7f) % kViews), (data[0] & 0x80) != 0, data + 1, size - 1);
    // What the closed sessions left for the user-interface thread.
    QCoreApplication::processEvents();
    return 0;
}
