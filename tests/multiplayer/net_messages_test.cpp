// Layouts of the network messages, the compressed envelope, and updates that
// are refused whole when anything in them is damaged.
#include "multiplayer/net_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/player_actions.h"
#include "game/rules_data.h"
#include "game/squares.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_envelope.h"
#include "net_test_support.h"

namespace kordalt {
namespace {

TEST_F(NetGame, MessageSizesAndFixedFields) {
    TOwnerGrid grid{};
    // The fixture's map as an owner grid, used by the map cases here and in the next test.
    MapToGrid(*Map, Game.MapSize, grid);
    struct Case {
        TNetMessage m;
        uint32_t code;
        size_t size;
    } cases[] = {
        {MakeValueMessage(dx_Connect_Flag, 1), 1, 8},
        {MakeValueMessage(dx_Game_EndOfTurn, 1), 13, 8},
        {MakeChatMessage("hello", 0x00FF00), 0, 17},
        {MakeChatMessage("", 0), 0, 12},
        {MakeMapMessage(dx_Game_SendMapForWaiting, 4, 50, grid), 16, 10412},
        {MakeInfoForWaiting("Year : 5"), 17, 4 + 8 + 1},
        {MakeFullInf(7, 3), 10, 91448 + 264 * 3},
        {MakeHalfInf(2), 11, 13128 + 264 * 2},
        {MakeHalfInf(1), 11, 13128},
        {MakeClientInf(), 12, 1136},
        {MakeSeatingForWaiting({7, 9}), 23, 8 + 4 * 2},
    };
    for (const Case& c : cases) {
        // ASSERT stops before four bytes are read from a message too short to hold them.
        ASSERT_EQ(c.m.size(), c.size) << c.code;
        uint32_t code;
        std::memcpy(&code, c.m.data(), 4);
        EXPECT_EQ(code, c.code);
    }
    TNetMessage chat = MakeChatMessage("hello", 0x00FF00);
    chat[15] = chat[16] = 0xEE;  // the two unused bytes
    // From the cut case in the next test, the five text bytes end at byte 14, so bytes 15 and 16
    // trail the text; reading must ignore them.
    auto line = ReadChatMessage(chat);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "hello");
    EXPECT_EQ(line->colour, 0x00FF00u);
    EXPECT_EQ(*ReadValueMessage(MakeValueMessage(dx_Connect_TurnDelay, 10)), 10);
    EXPECT_EQ(*ReadInfoForWaiting(MakeInfoForWaiting("Year : 5")), "Year : 5");
    EXPECT_EQ(*ReadSeatingForWaiting(MakeSeatingForWaiting({7, 9})), (std::vector<uint32_t>{7, 9}));

    // Fixed fields of the snapshot: the turn minutes at byte 91172, the server id as four bytes at
    // 91176, GosCount at 90657 and MapSize at 90659, here the fixture's 4 states and side of 50.
    TNetMessage full = MakeFullInf(7, 3);
    EXPECT_EQ(full[91172], 3);
    uint32_t server;
    std::memcpy(&server, full.data() + 91176, 4);
    EXPECT_EQ(server, 7u);
    EXPECT_EQ(full[90657], 4);   // GosCount
    EXPECT_EQ(full[90659], 50);  // MapSize
}

TEST_F(NetGame, DamagedSmallMessagesAreRefused) {
    TNetMessage chat = MakeChatMessage("hello", 0);
    chat.resize(14);  // n = 5 but only 4 text bytes
    EXPECT_FALSE(ReadChatMessage(chat));
    TNetMessage info = MakeInfoForWaiting("text");
    info.back() = 'x';  // no terminator
    EXPECT_FALSE(ReadInfoForWaiting(info));
    TOwnerGrid grid{};
    MapToGrid(*Map, Game.MapSize, grid);
    // Code 3 with 4 states and side 50 matches the fixture's map and is read. A count of 3 leaves
    // a grid owner above it, and a side of 51 is refused as well.
    EXPECT_TRUE(ReadMapMessage(MakeMapMessage(3, 4, 50, grid)));
    EXPECT_FALSE(ReadMapMessage(MakeMapMessage(3, 3, 50, grid)));  // an owner above the count
    EXPECT_FALSE(ReadMapMessage(MakeMapMessage(3, 4, 51, grid)));
    TNetMessage cut = MakeMapMessage(3, 4, 50, grid);
    cut.resize(10000);
    // The refusal names the message size and the byte where the read ran out.
    EXPECT_EQ(ReadMapMessage(cut).Why(), "map message of 10000 bytes: ends at byte 10000");
}

TEST(NetSeating, DamagedOrOverlongSeatingIsRefused) {
    // Each copy breaks one rule. longer adds a byte past the last player, shorter drops one, and
    // zero has a player id of 0. overlong states MaxGos + 1 players at byte 4 and is padded to fit
    // them, so only the count can refuse it.
    const TNetMessage two = MakeSeatingForWaiting({7, 9});
    TNetMessage longer = two, shorter = two, zero = MakeSeatingForWaiting({7, 0}), overlong = two;
    longer.push_back(0);
    shorter.pop_back();
    overlong[4] = MaxGos + 1;
    overlong.resize(8 + 4 * (MaxGos + 1), 1);
    const struct {
        const char* what;
        const TNetMessage& m;
        const char* why;
    } cases[] = {
        {"a byte beyond the last player", longer, "seating of 17 bytes"},
        {"a player cut short", shorter, "seating of 15 bytes: 2 items do not fit in 7 bytes"},
        {"a seat without its player", zero, "a seat without its player"},
        {"more players than states", overlong, "21 players seated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadSeatingForWaiting(c.m).Why(), c.why);
    }
}

// The first half keeps at most 199 characters and the second at most 255, and joining gives back
// the first 454: 200 becomes 199 + 1, and 500 is cut to 454.
TEST(NetChronicle, HalvesCarryAtMost454Characters) {
    struct Case {
        size_t length, first, second, received;
    } cases[] = {
        {0, 0, 0, 0}, {199, 199, 0, 199}, {200, 199, 1, 200}, {454, 199, 255, 454}, {500, 199, 255, 454}};
    for (const Case& c : cases) {
        std::string text;
        // The letters cycle, so a wrong cut point changes the joined text.
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        ShortString<255> first{}, second{};
        SplitChronicle(text, first, second);
        EXPECT_EQ(first.Length, c.first) << c.length;
        EXPECT_EQ(second.Length, c.second) << c.length;
        EXPECT_EQ(JoinChronicle(first, second), text.substr(0, c.received)) << c.length;
    }
}

TEST_F(NetGame, FullSnapshotThroughTheEnvelopeRebuildsTheGame) {
    // Made from a 500-character chronicle, then cut to the 454 that can arrive, so Tables()
    // records what the receiver must end with.
    Game.BattleChronicle = std::string(500, 'c');
    const TNetMessage full = MakeFullInf(7, 3);
    Game.BattleChronicle.resize(454);
    const std::string sent = Tables();

    TNetMessage envelope = CompressMessage(full.data(), full.size());
    uint32_t header[2];
    // The envelope header is two 32-bit values: code 1000 and the envelope's own size.
    std::memcpy(header, envelope.data(), 8);
    EXPECT_EQ(header[0], 1000u);
    EXPECT_EQ(header[1], envelope.size());
    // The snapshot is mostly repeated bytes, so it must shrink below a quarter of its size.
    EXPECT_LT(envelope.size(), full.size() / 4);
    const auto inner = DecompressMessage(envelope.data(), envelope.size());
    ASSERT_TRUE(inner) << inner.Why();
    ASSERT_TRUE(*inner == full);

    RunningGameIsAnother();
    // With no map before the commit, the non-null Map afterwards must come from the snapshot.
    ReplaceMap(nullptr);
    auto update = ReadFullInf(*inner);
    ASSERT_TRUE(update) << update.Why();
    EXPECT_EQ(update->serverId, 7u);
    EXPECT_EQ(update->turnMinutes, 3);
    CommitFullInf(*update);
    ASSERT_NE(Map, nullptr);
    EXPECT_TRUE(Tables() == sent);
}

TEST_F(NetGame, EmptyTurnReportEmptiesTheReceiversReport) {
    Messages.Clear();
    const TNetMessage full = MakeFullInf(0, 0);
    // With no turn messages the snapshot is exactly the base size, with no records.
    EXPECT_EQ(full.size(), 91448u);
    RunningGameIsAnother();
    auto update = ReadFullInf(full);
    ASSERT_TRUE(update) << update.Why();
    CommitFullInf(*update);
    // The count is 0 after the commit, so an empty report does not keep what the receiver had.
    EXPECT_EQ(Messages.Count(), 0);
}

TEST_F(NetGame, DamagedFullSnapshotIsRefusedWithoutTouchingTheGame) {
    // Each case damages a copy of a good snapshot in one place: the 16-bit record count at 91180,
    // GosCount, MapSize or Year at 90656 to 90659, a grid byte from 80248, the state byte of the
    // first record at 91184, or a byte in the Kordalt area from 62648.
    const TNetMessage good = MakeFullInf(7, 3);
    struct Case {
        const char* what;
        std::function<void(TNetMessage&)> damage;
    } cases[] = {
        {"cut short", [](TNetMessage& m) { m.resize(91000); }},
        {"records beyond the end", [](TNetMessage& m) { Poke<uint16_t>(m, 91180, 40); }},
        {"GosCount 25", [](TNetMessage& m) { m[90657] = 25; }},
        {"MapSize 120", [](TNetMessage& m) { m[90659] = 120; }},
        {"Year 0", [](TNetMessage& m) { m[90656] = 0; }},
        {"grid owner 9", [](TNetMessage& m) { m[80248 + OwnerGridIndex(3, 3)] = 9; }},
        {"grid byte outside the map", [](TNetMessage& m) { m[80248 + 5] = 1; }},
        {"record for state 12", [](TNetMessage& m) { m[91184 + 1] = 12; }},
        {"front Kordalt 250", [](TNetMessage& m) { m[62648 + 308 + 24] = 250; }},
    };
    RunningGameIsAnother();
    const std::string before = Tables();
    // The message is only read, never committed: the unchanged Tables() shows that a refused read
    // leaves no trace, and the reason must not be empty.
    for (const Case& c : cases) {
        TNetMessage m = good;
        c.damage(m);
        const auto update = ReadFullInf(m);
        EXPECT_FALSE(update) << c.what;
        EXPECT_FALSE(update.Why().empty()) << c.what;
        EXPECT_TRUE(Tables() == before) << c.what;
    }
}

// The result of the last year ends the game on every peer.
TEST_F(NetGame, TheFinalYearResultIsTaken) {
    // Both readers must accept a Year equal to YearCount.
    Game.Year = YearCount;
    const TNetMessage full = MakeFullInf(7, 0);
    const TNetMessage half = MakeHalfInf(2);
    RunningGameIsAnother();
    auto fullUpdate = ReadFullInf(full);
    ASSERT_TRUE(fullUpdate) << fullUpdate.Why();
    EXPECT_EQ(fullUpdate->state.Year, YearCount);
    auto halfUpdate = ReadHalfInf(half);
    ASSERT_TRUE(halfUpdate) << halfUpdate.Why();
    EXPECT_EQ(halfUpdate->state.Year, YearCount);
}

TEST_F(NetGame, YearResultReachesTheRecipientsStateOnly) {
    // Distinct values on state 2 (the recipient), state 3, a Kordalt of state 2 and state 1's year
    // stats, and a chronicle longer than the 199-character first half.
    Game.mGos[2].Money = 2222;
    Game.mGos[3].Peasants = 3333;
    Game.mKordalt[(2 - 1) * 20 + 2].Age = 42;  // second Kordalt of state 2
    Game.YearStats[1][4].Harvest = 1111;
    Game.BattleChronicle = std::string(210, 'b');
    const TNetMessage half = MakeHalfInf(2);
    // Copies taken before the game is swapped, to compare with what arrives.
    const TGosRec sentOwn = Game.mGos[2];
    const TGosRec sentOther = Game.mGos[3];

    RunningGameIsAnother();
    // Money is not part of another state's summary, so this local value must survive.
    Game.mGos[3].Money = 31;  // not sent: stays
    auto update = ReadHalfInf(half);
    ASSERT_TRUE(update) << update.Why();
    CommitHalfInf(*update);
    EXPECT_EQ(Game.Year, 5);
    // The recipient's record arrives whole and is compared byte for byte.
    EXPECT_EQ(RecordBytes(Game.mGos[2]), RecordBytes(sentOwn));
    EXPECT_EQ(Game.mGos[3].Peasants, sentOther.Peasants);
    EXPECT_EQ(Game.mGos[3].Money, 31);
    EXPECT_EQ(Game.mKordalt[22].Age, 42);
    EXPECT_EQ(Game.YearStats[1][4].Harvest, 1111u);
    EXPECT_EQ(Game.BattleChronicle, std::string(210, 'b'));
    // The two records the message carries become the receiver's two turn messages.
    ASSERT_EQ(Messages.Count(), 2);
    EXPECT_EQ(Messages[1]->Text.Str(), "to two again");
}

TEST_F(NetGame, DamagedYearResultOrClientStateIsRefusedWithoutTouchingTheGame) {
    Rules.TroopTypeCount = 3;  // front troops count toward the totals
    // Offsets used below: the half's record count at 12858, its year at 12344, its grid from 734,
    // its Kordalt area from 484, and 16-byte per-state summaries from 11140 with the army total at
    // +12. In the client message, the state byte is at 4, the Kordalt records start at 5 and the
    // state record at 256.
    const TNetMessage half = MakeHalfInf(2);
    const TNetMessage client = MakeClientInf();
    struct Case {
        const char* what;
        bool half;
        std::function<void(TNetMessage&)> damage;
    } cases[] = {
        {"half cut short", true, [](TNetMessage& m) { m.resize(12000); }},
        {"half records beyond the end", true, [](TNetMessage& m) { Poke<uint16_t>(m, 12858, 9); }},
        {"half year 1", true, [](TNetMessage& m) { m[12344] = 1; }},
        {"half year 200", true, [](TNetMessage& m) { m[12344] = 200; }},
        {"half grid owner 7", true, [](TNetMessage& m) { m[734 + OwnerGridIndex(0, 0)] = 7; }},
        {"half Kordalt front 30", true, [](TNetMessage& m) { m[484 + 15] = 30; }},
        {"client cut short", false, [](TNetMessage& m) { m.resize(1000); }},
        {"client state 0", false, [](TNetMessage& m) { m[4] = 0; }},
        {"client state 21", false, [](TNetMessage& m) { m[4] = 21; }},
        {"client front Kordalt 250", false, [](TNetMessage& m) { m[256 + 308 + 24] = 250; }},
        // What the self-test checks: the totals and the front links.
        {"client army total one more", false, [](TNetMessage& m) { ++m[256 + offsetof(TGosRec, Soldiers)]; }},
        {"client front soldiers one more", false,
         [](TNetMessage& m) { ++m[256 + offsetof(TGosRec, Fronts) + offsetof(TFrontRec, Soldiers)]; }},
        {"client home front Kordalt records front 3", false,
         [](TNetMessage& m) {
             // Points the second front record at Kordalt 2 and makes that Kordalt state 2's on
             // front 3, a link the fronts do not match.
             m[256 + offsetof(TGosRec, Fronts) + 28 + offsetof(TFrontRec, Kordalt)] = 2;
             m[5 + offsetof(TKordaltRec, Owner)] = 2;
             m[5 + offsetof(TKordaltRec, Front)] = 3;
         }},
        {"client negative peasants", false,
         [](TNetMessage& m) { m[256 + offsetof(TGosRec, Peasants) + 3] = 0x80; }},
        // The summaries carry every state's total, the own one too.
        {"half own army total one more", true, [](TNetMessage& m) { ++m[11140 + 16 * (2 - 1) + 12]; }},
    };
    RunningGameIsAnother();
    const std::string before = Tables();
    for (const Case& c : cases) {
        TNetMessage m = c.half ? half : client;
        c.damage(m);
        // Accepted() gives the plain result. ApplyClientInf commits when it accepts, so the
        // Tables() check also shows that a refusal applies nothing.
        const bool accepted = c.half ? ReadHalfInf(m).Accepted() : ApplyClientInf(m).Accepted();
        EXPECT_FALSE(accepted) << c.what;
        EXPECT_TRUE(Tables() == before) << c.what;
    }
}

TEST_F(NetGame, ClientStateReplacesTheSendersRecordAndKordalts) {
    Game.mGos[2].Money = 5555;
    // Index 42 is slot 3 of state 2 in the slot-major layout, one of the sender's own Kordalts.
    Game.mKordalt[(3 - 1) * 20 + 2].Mastery = 77;
    const TNetMessage client = MakeClientInf();
    // Local values changed after the message was made; the message must overwrite them.
    Game.mGos[2].Money = 1;
    Game.mKordalt[42].Mastery = 1;
    Game.CurrentGos = 4;  // the server's own state
    const auto applied = ApplyClientInf(client);
    ASSERT_TRUE(applied) << applied.Why();
    EXPECT_EQ(Game.mGos[2].Money, 5555);
    EXPECT_EQ(Game.mKordalt[42].Mastery, 77);
}

// A client's turn whose Kordalt holds a value no game of the rules makes is
// refused whole, naming the field; the ends the rules reach are taken.
TEST_F(NetGame, ClientStateWithAKordaltBeyondTheRulesIsRefused) {
    // A large sum, so money is not what stops the purchase.
    Game.mGos[2].Money = 1 << 30;
    int slot = 0;
    ASSERT_TRUE(HumanBuyKordalt(2, 60, 30, 3, 50, "", &slot));
    ASSERT_EQ(slot, 2);  // the first Kordalt of the message
    // Set before the message is made, so the message carries Lifespan 70.
    Game.mKordalt[2].Lifespan = 70;
    const TNetMessage client = MakeClientInf();
    const struct {
        size_t field;
        int value;
        const char* error;
    } cases[] = {
        {offsetof(TKordaltRec, Speed), 255, "mKordalt[2].Speed=255 outside 0..100"},
        {offsetof(TKordaltRec, Speed), 101, "mKordalt[2].Speed=101 outside 0..100"},
        {offsetof(TKordaltRec, Mastery), 255, "mKordalt[2].Mastery=255 outside 0..100"},
        {offsetof(TKordaltRec, Condition), 255, "mKordalt[2].Condition=255 outside 0..100"},
        {offsetof(TKordaltRec, Mark), 0, "mKordalt[2].Mark=0 outside 1..5"},
        {offsetof(TKordaltRec, Mark), 255, "mKordalt[2].Mark=255 outside 1..5"},
        {offsetof(TKordaltRec, Order), 200, "mKordalt[2].Order=200 outside 0..3"},
        {offsetof(TKordaltRec, Lifespan), 255, "mKordalt[2].Lifespan=255 outside 60..99"},
        {offsetof(TKordaltRec, Age), 72, "mKordalt[2].Age=72 outside 15..71"},
        {offsetof(TKordaltRec, Id), 0, "mKordalt[2].Id=0 outside 2..2"},
        {offsetof(TKordaltRec, Speed), 0, ""},  // the computer's cheapest urgent purchase
        {offsetof(TKordaltRec, Speed), 100, ""},
        {offsetof(TKordaltRec, Age), 71, ""},
        {offsetof(TKordaltRec, Condition), 0, ""},
    };
    // Each case writes one byte of the message's first Kordalt (records start at byte 5). It
    // expects either the reader's exact refusal, naming the field, value and allowed range, or an
    // empty reason with the byte applied.
    RunningGameIsAnother();
    const std::string before = Tables();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.field << " = " << c.value);
        TNetMessage m = client;
        m[5 + c.field] = static_cast<uint8_t>(c.value);
        const auto applied = ApplyClientInf(m);
        EXPECT_EQ(applied.Why(), c.error);
        if (applied) {
            // Accepted: the poked byte reached the game's Kordalt record.
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(&Game.mKordalt[2])[c.field], c.value);
        } else {
            // Refused: the game is unchanged.
            EXPECT_TRUE(Tables() == before);
        }
    }
}

TEST(NetEnvelope, RoundTripOfManySizesAndDamagedEnvelopesRefused) {
    // Fixes the Random sequence, so the data are the same on each run.
    ScopedSeed seed{5};
    for (size_t size : {4u, 100u, 40000u, 300000u}) {
        TNetMessage m(size);
        // Every seventh byte is random and the rest step up every 100 bytes, so the data hold both
        // runs and noise.
        for (size_t i = 0; i < size; ++i) m[i] = static_cast<uint8_t>(i % 7 == 0 ? Random(256) : i / 100);
        TNetMessage e = CompressMessage(m.data(), m.size());
        const auto inner = DecompressMessage(e.data(), e.size());
        ASSERT_TRUE(inner) << size << ": " << inner.Why();
        EXPECT_TRUE(*inner == m) << size;
    }
    const std::string text(5000, 'k');
    // A 5000-byte text that compresses well gives the good envelope the cases damage.
    const TNetMessage good = CompressMessage(text.data(), text.size());
    struct Case {
        const char* what;
        std::function<void(TNetMessage&)> damage;
        const char* errorStart;
    } cases[] = {
        {"header only",
         [](TNetMessage& m) {
             // Cut to the header, with the size field at 4 set to match, so only the missing body
             // can fail.
             m.resize(8);
             // The size field set to 8 for the cut envelope.
             Poke<uint32_t>(m, 4, 8);
         },
         "ELzrw1Exception: "},
        {"size field wrong", [](TNetMessage& m) { Poke<uint32_t>(m, 4, 7); },
         "Error detected!\rCompress DecompressMessgage"},
        {"cut short", [](TNetMessage& m) { m.resize(m.size() - 3); },
         "Error detected!\rCompress DecompressMessgage"},
        {"no coder id", [](TNetMessage& m) { m[8] ^= 0xFF; }, "ELzrw1Exception: "},
        {"claims 2 GB", [](TNetMessage& m) { Poke<uint32_t>(m, 12, 0x7FFFFFFFu); }, "ELzrw1Exception: "},
        {"claims more than it holds", [](TNetMessage& m) { Poke<uint32_t>(m, 12, 9000); },
         "ELzrw1Exception: "},
    };
    for (const Case& c : cases) {
        TNetMessage m = good;
        c.damage(m);
        const auto inner = DecompressMessage(m.data(), m.size());
        EXPECT_FALSE(inner) << c.what;
        // rfind from position 0 is a prefix test: the reason must start with errorStart.
        EXPECT_EQ(inner.Why().rfind(c.errorStart, 0), 0u) << c.what << ": " << inner.Why();
    }
}

}  // namespace
}  // namespace kordalt
