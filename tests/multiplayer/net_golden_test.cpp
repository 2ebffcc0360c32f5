// Every kind of network message, built from a small seeded game, compared byte
// for byte with the files under golden/: peers of other builds read these
// bytes, so any changed byte is a fault. Reading a file back gives the state it
// was made from. KORDALT_WRITE_GOLDEN=1 rewrites the files from this build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "game/rules_data.h"
#include "game/state_commit.h"
#include "multiplayer/net_codes.h"
#include "net_test_support.h"
#include "support/golden_game.h"

namespace kordalt {
namespace {

using golden::kSide;
using golden::kStates;
using golden::QuarterGrid;
// Number of Kordalt slots Forget empties for one state, counted from slot 1.
constexpr int kKordaltsPerState = 10;

// Slots are 1-based and laid out slot by slot, each slot a run of MaxGos entries indexed by state:
// slot 1 of state 3 is mKordalt[3], and slot 2 of state 3 is mKordalt[MaxGos + 3].
TKordaltRec& StateKordalt(GameState& s, int slot, int gos) { return s.mKordalt[(slot - 1) * MaxGos + gos]; }

// Each test starts from the seeded game that golden::BuildGame puts in the global Game. The
// destructor undoes every global the tests touch (the map, the turn messages, Game and the troop
// type count), so no test sees another's game.
class GoldenGame : public ::testing::Test {
protected:
    GoldenGame() {
        golden::BuildGame();
        // Comparing Why() with an empty string makes a failure print the validator's reason
        // instead of just false.
        EXPECT_EQ(ValidateGameState(Game).Why(), "");
        // Taken before any test changes Game; a restore is judged by Tables() matching this again.
        sent_ = Tables();
    }
    ~GoldenGame() override {
        ReplaceMap(nullptr);
        Messages.Clear();
        Game = GameState{};
        Rules.TroopTypeCount = troopTypes_;
    }

    // State `gos`'s record and Kordalts emptied, as a peer that has not yet got them.
    static void Forget(int gos) {
        Game.mGos[gos] = TGosRec{};
        // Only this state's slots are emptied; every other state's Kordalts stay as built.
        for (int slot = 1; slot <= kKordaltsPerState; ++slot) StateKordalt(Game, slot, gos) = TKordaltRec{};
    }

    // Initialized before the constructor body runs BuildGame, so it holds the count from before
    // the test and the destructor can put it back.
    uint8_t troopTypes_ = Rules.TroopTypeCount;
    std::string sent_;  // Tables() of the game the messages come from
};

// KORDALT_SOURCE_DIR is a string literal joined at compile time, so the files live in the source
// tree: "chat" maps to the source dir's tests/multiplayer/golden/chat.bin.
std::string GoldenPath(const std::string& name) {
    return KORDALT_SOURCE_DIR "/tests/multiplayer/golden/" + name + ".bin";
}

// A missing or unreadable file yields no bytes and a non-fatal failure, so the run goes on and the
// comparison fails as well; an empty golden file is reported as missing too.
TNetMessage ReadGolden(const std::string& name) {
    std::ifstream in(GoldenPath(name), std::ios::binary);
    TNetMessage bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) ADD_FAILURE() << "missing " << GoldenPath(name);
    return bytes;
}

void WriteGolden(const std::string& name, const TNetMessage& m) {
    // Truncates any existing file and writes the message's bytes unchanged.
    std::ofstream out(GoldenPath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(m.size()));
}

// The offset of the first byte that differs, or the shorter size.
size_t FirstDifference(const TNetMessage& a, const TNetMessage& b) {
    // For {1,2,3} against {1,2,4} the loop stops at 2; for {1,2} against {1,2,3} it also stops at
    // 2, the shorter size.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

TEST_F(GoldenGame, EveryMessageKindKeepsItsBytes) {
    // Each case names a golden file and builds its message from the fixture's game; the values
    // here are the ones the read-back tests further down expect.
    const struct Case {
        const char* name;
        std::function<TNetMessage()> make;
    } cases[] = {
        {"value_turn_delay", [] { return MakeValueMessage(dx_Connect_TurnDelay, 10); }},
        {"value_end_of_turn", [] { return MakeValueMessage(dx_Game_EndOfTurn, 1); }},
        {"value_player_left", [] { return MakeValueMessage(dx_Game_PlayerLeft, 3); }},
        {"chat", [] { return MakeChatMessage("\xCF\xF0\xE8\xE2\xE5\xF2, 5", 0x00C08040); }},
        {"map", [] { return MakeMapMessage(dx_Connect_SendMap, kStates, kSide, QuarterGrid()); }},
        {"info_for_waiting", [] { return MakeInfoForWaiting("Year : 7"); }},
        {"seating_for_waiting",
         [] {
             return MakeSeatingForWaiting({0x101, 0x12345678});
         }},
        {"game_server", [] { return MakeGameServerMessage(0x12345678); }},
        {"full", [] { return MakeFullInf(0x12345678, 3); }},
        {"full_signed", [] { return Signed(MakeFullInf(0x12345678, 3)); }},
        {"survivor_result",
         [] {
             // Signed first and then renamed, so the file carries a signature made before its
             // server and code were changed.
             TNetMessage m = Signed(MakeFullInf(0x12345678, 3));
             NameFullInfServer(m, 0x101, dx_Game_SurvivorResult);
             return m;
         }},
        {"server_key", [] { return MakeServerKey(TestKey().Public()); }},
        {"half_to_2", [] { return MakeHalfInf(2); }},
        {"half_to_4", [] { return MakeHalfInf(4); }},  // no records
        {"client", [] { return MakeClientInf(); }},
    };
    // Only the variable's presence counts: any value, even 0, turns writing on.
    const bool write = std::getenv("KORDALT_WRITE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        const TNetMessage made = c.make();
        // When writing, each file is made from this build and read straight back, so every case
        // passes by construction.
        if (write) WriteGolden(c.name, made);
        const TNetMessage golden = ReadGolden(c.name);
        // The size is checked on its own so a length change reads plainly; EXPECT rather than
        // ASSERT lets every case be reported in one run.
        EXPECT_EQ(made.size(), golden.size()) << c.name;
        EXPECT_TRUE(made == golden) << c.name << ": first difference at byte "
                                    << FirstDifference(made, golden);
    }
}

// A signed file verifies with the key of the key file, whichever server it
// names and under either code; the unsigned file and another key do not.
TEST_F(GoldenGame, SignedFilesVerifyWithTheKeyFileOnly) {
    auto key = ReadServerKey(ReadGolden("server_key"));
    // ASSERT because the key is dereferenced below.
    ASSERT_TRUE(key) << key.Why();
    EXPECT_EQ(CheckFullInfSignature(ReadGolden("full_signed"), *key).Why(), "");
    EXPECT_EQ(CheckFullInfSignature(ReadGolden("survivor_result"), *key, dx_Game_SurvivorResult).Why(), "");
    // The unsigned snapshot must fail the check even with the right key.
    EXPECT_FALSE(CheckFullInfSignature(ReadGolden("full"), *key));
    EXPECT_FALSE(CheckFullInfSignature(ReadGolden("full_signed"), TestKey(1).Public()));
}

TEST_F(GoldenGame, FullSnapshotFileRebuildsTheGameOnAnEmptyPeer) {
    // Undoes the fixture's game as its destructor would, leaving a peer with no map, no turn
    // messages and a default GameState; only its own state is set, to 2.
    ReplaceMap(nullptr);
    Messages.Clear();
    Game = GameState{};
    Game.CurrentGos = 2;
    auto full = ReadFullInf(ReadGolden("full"));
    ASSERT_TRUE(full) << full.Why();
    // The values given to MakeFullInf when the file was made.
    EXPECT_EQ(full->serverId, 0x12345678u);
    EXPECT_EQ(full->turnMinutes, 3);
    CommitFullInf(*full);
    // Equality with sent_ shows that the file alone rebuilt every table Tables() covers.
    EXPECT_TRUE(Tables() == sent_);
}

TEST_F(GoldenGame, YearResultAndClientStateFilesRestoreWhatTheyCarry) {
    // forget takes the game back to what a peer has before the message arrives; apply reads and
    // commits the message and reports any refusal.
    const struct Case {
        const char* name;
        std::function<void()> forget;
        std::function<TChecked<>(const TNetMessage&)> apply;
    } cases[] = {
        {"half_to_2",
         [] {
             Forget(2);
             // Rewinds to year 6 and empties what the year result carries: every state's stats for
             // year 6, its peasants, scientists and Alive, state 3's soldiers, the chronicle, the
             // turn messages, and the map, redrawn from QuarterGrid(false).
             Game.Year = 6;
             for (int j = 1; j <= kStates; ++j) {
                 Game.YearStats[j][6] = TYearStatRec{};
                 Game.mGos[j].Peasants = Game.mGos[j].Scientists = 0;
                 Game.mGos[j].Alive = 0;
             }
             Game.mGos[3].Soldiers = 0;
             Game.BattleChronicle.clear();
             Messages.Clear();
             CommitMap(QuarterGrid(false), kSide, kStates, false);
         },
         [](const TNetMessage& m) -> TChecked<> {
             auto half = ReadHalfInf(m);
             // A refused read returns before CommitHalfInf, so nothing is committed.
             if (!half) return half.Refusal();
             CommitHalfInf(*half);
             return {};
         }},
        {"client",
         [] {
             // The server knows who plays the state.
             const TGosRec player = Game.mGos[2];
             Forget(2);
             Game.mGos[2].Player = player.Player;
             Game.mGos[2].PlayerName = player.PlayerName;
             Game.mGos[2].StartPlayerName = player.StartPlayerName;
             // Acting as state 4 makes state 2's record another player's, as a server receiving a
             // client's turn sees it.
             Game.CurrentGos = 4;
         },
         [](const TNetMessage& m) {
             auto applied = ApplyClientInf(m);
             // Put back to 2 before Tables() is compared with sent_.
             Game.CurrentGos = 2;
             return applied;
         }},
    };
    for (const Case& c : cases) {
        c.forget();
        // Checks that forget changed something; otherwise the final equality would prove nothing.
        ASSERT_FALSE(Tables() == sent_) << c.name;
        const auto applied = c.apply(ReadGolden(c.name));
        EXPECT_TRUE(applied) << c.name << ": " << applied.Why();
        EXPECT_TRUE(Tables() == sent_) << c.name;
    }
}

TEST_F(GoldenGame, SmallMessageFilesReadBackTheirValues) {
    // The values read back are the ones the byte test built these files from.
    const auto map = ReadMapMessage(ReadGolden("map"));
    ASSERT_TRUE(map) << map.Why();
    EXPECT_EQ(map->gosCount, kStates);
    EXPECT_EQ(map->mapSize, kSide);
    EXPECT_TRUE(map->grid == QuarterGrid());
    const auto chat = ReadChatMessage(ReadGolden("chat"));
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->text, "\xCF\xF0\xE8\xE2\xE5\xF2, 5");
    EXPECT_EQ(chat->colour, 0x00C08040u);
    EXPECT_EQ(*ReadInfoForWaiting(ReadGolden("info_for_waiting")), "Year : 7");
    EXPECT_EQ(*ReadValueMessage(ReadGolden("value_turn_delay")), 10);
}

}  // namespace
}  // namespace kordalt
