/*
 * Tests the game-state gate. ValidateGameState, ValidateStateRecord and ValidateGame return a
 * result whose Why() is empty when the state passes. Otherwise it names one bad field with its
 * value and either the allowed range or the expected sum. ValidGame builds a passing four-state
 * game, and each table case applies one change to a fresh copy and compares the exact message. The
 * troop type count comes from Rules.TroopTypeCount or an explicit argument, and a year limit
 * decides whether the last year may appear. The PlayedGames tests generate and play whole games
 * through fake windows, checking the gate every year and at every human turn.
 */
#include "game/validate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "fake_game_ui.h"
#include "fake_game_windows.h"
#include "game/economy.h"
#include "game/fronts.h"
#include "game/game_loop.h"
#include "game/kordalt_pool.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/player_actions.h"
#include "game/random.h"
#include "game/rules_data.h"
#include "game/self_test.h"
#include "game/turn_report.h"
#include "platform/program_path.h"

namespace kordalt {
namespace {

// These non-finite values must be refused by the float checks; the messages print them as nan and
// inf.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every state's research as a new game of the state's shape starts it; the
// scientists stay on their branches.
void NewResearch(GameState& s) {
    // The step depends on map size and state count, and the gate compares it exactly with
    // NewResearchCostStep. Any case that changes either must therefore call this. The messages
    // give 32 for 60 squares and 4 states, and 7.2 for 20 states.
    s.ResearchCostStep = NewResearchCostStep(s.MapSize, s.GosCount);
    for (int i = 1; i <= MaxGos; ++i)
        for (int k = 0; k < ResearchBranchCount; ++k) {
            TResearchRec& r = s.mGos[i].Research[k];
            // The scientists are kept across the reset, so Scientists still equals FreeScientists
            // plus the branches.
            const int32_t scientists = r.Scientists;
            r = NewResearchBranch(k, s.MapSize, s.GosCount);
            r.Scientists = scientists;
        }
}

// Branch k of state 1 raised `levels` times, as the yearly research raises it.
void RaiseBranch(GameState& s, int k, int levels) {
    // Raising through RaiseResearchLevel changes Level together with the fields that follow it,
    // rather than setting one field alone.
    for (int i = 0; i < levels; ++i) RaiseResearchLevel(s.mGos[1].Research[k], s.ResearchCostStep);
}

// Every slot as the pool makes it: for hire, fresh and resting.
void PoolKordalts(GameState& s) {
    for (int i = 1; i <= KordaltSlotCount; ++i) {
        TKordaltRec& k = s.mKordalt[i];
        // The gate requires Id to equal the slot index; for example, slot 182 accepts only 182.
        k.Id = static_cast<uint8_t>(i);
        k.Lifespan = static_cast<uint8_t>(kMinLifespan + i % kLifespanSpread);
        k.Speed = kPoolSpeed;
        k.Condition = kFullCondition;
        k.Order = kOrderRest;
    }
}

// Slot `i` hired by a state at age 20, mark 3.
void Hire(GameState& s, int i, int gos) {
    // Age 20 and mark 3 fit the bounds for a hired Kordalt, which the cases below show as age 15
    // to lifespan plus 1 and mark 1..5.
    s.mKordalt[i].Owner = static_cast<uint8_t>(gos);
    s.mKordalt[i].Age = 20;
    s.mKordalt[i].Mark = 3;
}

// Four states on a 60-square map in year 1, with Kordalts on some fronts; the
// unused state records are valid too.
std::unique_ptr<GameState> ValidGame() {
    auto s = std::make_unique<GameState>();
    s->GosCount = 4;
    s->AliveGosCount = 4;
    s->MapSize = 60;
    s->Year = 1;
    s->DifficultyLevel = 1;
    // Every record up to MaxGos is alive with a character in 1..3, so records past GosCount are in
    // range too.
    for (int i = 1; i <= MaxGos; ++i) {
        TGosRec& g = s->mGos[i];
        g.Alive = 1;
        g.Character = (i - 1) % 3 + 1;
    }
    NewResearch(*s);
    // State 2's scientists: 3 free, 4 on one branch.
    s->mGos[2].Scientists = 7;
    s->mGos[2].FreeScientists = 3;
    s->mGos[2].Research[ScienceLevel].Scientists = 4;
    PoolKordalts(*s);
    // Each front link is kept from both sides. The front names the slot, and the slot records that
    // front and that state as owner. The calls below close both ends of the link for slots 2, 182,
    // 184 and the people's Kordalt.
    s->mGos[2].Fronts[2].Kordalt = 2;
    s->mGos[2].Fronts[3].Kordalt = 182;
    s->mGos[4].Fronts[1].Kordalt = PeopleKordalt;
    s->mGos[4].Fronts[4].Kordalt = 184;
    Hire(*s, 2, 2);
    s->mKordalt[2].Front = 2;
    Hire(*s, 182, 2);
    s->mKordalt[182].Front = 3;
    s->mKordalt[PeopleKordalt].Front = 1;
    s->mKordalt[PeopleKordalt].Owner = 4;
    Hire(*s, 184, 4);
    s->mKordalt[184].Front = 4;
    // State 3's army: 7 in reserve, 5 on two fronts.
    s->mGos[3].Soldiers = 12;
    s->mGos[3].Reserve = 7;
    s->mGos[3].Fronts[1].Soldiers[1] = 2;
    s->mGos[3].Fronts[4].Soldiers[3] = 3;
    return s;
}

using Change = std::function<void(GameState&)>;

TEST(Validate, AcceptsValidTables) {
    // The army sums count this many troop types.
    Rules.TroopTypeCount = 3;
    // Each change must still pass. They cover bounds at their ends, and fields the gate skips:
    // victims past HumanVictimCount, records past GosCount, and fronts toward no state.
    const Change accepted[] = {
        [](GameState&) {},
        [](GameState& s) {
            // Twenty states, none alive, in the last allowed year. Research is rebuilt because the
            // cost step follows the state count and map size.
            s.GosCount = 20, s.AliveGosCount = 0, s.MapSize = 100, s.Year = 119;
            NewResearch(s);
        },
        [](GameState& s) { s.MapSize = 50, s.DifficultyLevel = 2, NewResearch(s); },
        [](GameState& s) { s.mGos[1].HumanVictimCount = 1, s.mGos[1].HumanVictims[1] = 20; },
        [](GameState& s) { s.mGos[1].HumanVictims[2] = 99; },     // beyond the count
        [](GameState& s) { s.mGos[5].Character = 0; },            // beyond GosCount
        [](GameState& s) { s.mGos[1].Fronts[10].Kordalt = 77; },  // front toward no state
        [](GameState& s) { s.mGos[3].KordaltCount = 10, s.mGos[3].Passed = 1; },
        // A level a year, every year: the most research the year allows.
        [](GameState& s) {
            s.Year = 119;
            for (int k = 0; k < ResearchBranchCount; ++k) RaiseBranch(s, k, 119);
        },
        [](GameState& s) { s.Year = 9, RaiseBranch(s, FinancialLevel, 4), s.mGos[1].Research[3].Points = 0; },
        [](GameState& s) {
            TGosRec& g = s.mGos[1];
            g.Money = g.Grain = g.Peasants = INT32_MAX;
            // 3600 is the top of the range that the Territory and FieldsSown messages name for
            // this map.
            g.Territory = g.FieldsSown = 3600;
        },
    };
    // Each case starts from a fresh ValidGame, so changes never accumulate across cases.
    for (size_t i = 0; i < std::size(accepted); ++i) {
        auto s = ValidGame();
        accepted[i](*s);
        EXPECT_EQ(ValidateGameState(*s).Why(), "") << "case " << i;
    }
}

// Each change breaks one rule, and the message must match exactly. Floats print with six decimals,
// and the bounds come from the rest of the state. AliveGosCount is capped by GosCount, Level by
// the year (one level in year 1), and a front's Kordalt must be 0, the people's slot, or a slot
// that state has hired.
TEST(Validate, NamesTheFirstBadField) {
    Rules.TroopTypeCount = 3;
    const struct {
        const char* error;
        Change change;
    } cases[] = {
        {"GosCount=1 outside 2..20", [](GameState& s) { s.GosCount = 1; }},
        {"GosCount=21 outside 2..20", [](GameState& s) { s.GosCount = 21; }},
        {"MapSize=49 outside 50..100", [](GameState& s) { s.MapSize = 49; }},
        {"MapSize=101 outside 50..100", [](GameState& s) { s.MapSize = 101; }},
        {"Year=0 outside 1..119", [](GameState& s) { s.Year = 0; }},
        {"Year=120 outside 1..119", [](GameState& s) { s.Year = 120; }},
        {"AliveGosCount=5 outside 0..4", [](GameState& s) { s.AliveGosCount = 5; }},
        {"DifficultyLevel=3 outside 0..2", [](GameState& s) { s.DifficultyLevel = 3; }},
        {"ResearchCostStep=nan is not 32.000000", [](GameState& s) { s.ResearchCostStep = kNaN; }},
        {"ResearchCostStep=5.000000 is not 32.000000", [](GameState& s) { s.ResearchCostStep = 5; }},
        {"ResearchCostStep=32.000000 is not 7.200000", [](GameState& s) { s.GosCount = 20; }},
        {"mGos[2].KordaltCount=11 outside 0..10", [](GameState& s) { s.mGos[2].KordaltCount = 11; }},
        {"mGos[3].Character=0 outside 1..3", [](GameState& s) { s.mGos[3].Character = 0; }},
        {"mGos[4].Character=4 outside 1..3", [](GameState& s) { s.mGos[4].Character = 4; }},
        {"mGos[1].Alive=2 outside 0..1", [](GameState& s) { s.mGos[1].Alive = 2; }},
        {"mGos[1].Passed=7 outside 0..1", [](GameState& s) { s.mGos[1].Passed = 7; }},
        {"mGos[1].HumanVictimCount=21 outside 0..20", [](GameState& s) { s.mGos[1].HumanVictimCount = 21; }},
        {"mGos[1].HumanVictims[2]=21 outside 0..20",
         [](GameState& s) { s.mGos[1].HumanVictimCount = 2, s.mGos[1].HumanVictims[2] = 21; }},
        {"mGos[2].Fronts[4].Kordalt=3 is not 0, 201 or a slot of state 2",
         [](GameState& s) { s.mGos[2].Fronts[4].Kordalt = 3; }},
        {"mGos[4].Fronts[1].Kordalt=202 is not 0, 201 or a slot of state 4",
         [](GameState& s) { s.mGos[4].Fronts[1].Kordalt = 202; }},
        {"mGos[1].Research[1].Increment=inf is not 0.200000",
         [](GameState& s) { s.mGos[1].Research[1].Increment = kInf; }},
        {"mGos[1].Research[1].Increment=0.300000 is not 0.200000",
         [](GameState& s) { s.mGos[1].Research[1].Increment = 0.3f; }},
        {"mGos[1].Research[4].Effect=nan outside 100.000000..112.000000",
         [](GameState& s) { s.mGos[1].Research[4].Effect = kNaN; }},
        {"mGos[2].Research[2].Effect=0.000000 outside 1.000000..1.060000",
         [](GameState& s) { s.mGos[2].Research[2].Effect = 0; }},
        {"mGos[3].Research[3].Effect=-224999990271126880007517783737233309696.000000 outside "
         "10.000000..10.600000",
         [](GameState& s) { s.mGos[3].Research[FinancialLevel].Effect = -2.25e38f; }},
        // Two levels in the first year: one more than the year allows.
        {"mGos[1].Research[0].Level=2 outside 0..1", [](GameState& s) { RaiseBranch(s, 0, 2); }},
        {"mGos[1].Research[0].Level=-1 outside 0..1", [](GameState& s) { s.mGos[1].Research[0].Level = -1; }},
        {"mGos[1].Research[5].Cost=159 outside 160..219",
         [](GameState& s) { s.mGos[1].Research[5].Cost = 159; }},
        {"mGos[1].Research[5].Cost=220 outside 160..219",
         [](GameState& s) { s.mGos[1].Research[5].Cost = 220; }},
        {"mGos[1].Research[2].Points=-1 outside 0..2147483647",
         [](GameState& s) { s.mGos[1].Research[2].Points = -1; }},
        {"mGos[2].Research[5].Scientists=-4 outside 0..2147483647",
         [](GameState& s) { s.mGos[2].Research[5].Scientists = -4; }},
        {"mGos[1].Territory=3601 outside 0..3600", [](GameState& s) { s.mGos[1].Territory = 3601; }},
        {"mGos[1].FieldsSown=3601 outside 0..3600", [](GameState& s) { s.mGos[1].FieldsSown = 3601; }},
        {"mGos[4].Money=-1 outside 0..2147483647", [](GameState& s) { s.mGos[4].Money = -1; }},
        {"mGos[4].Grain=-2147483648 outside 0..2147483647",
         [](GameState& s) { s.mGos[4].Grain = INT32_MIN; }},
        {"mGos[2].Scientists=-1 outside 0..2147483647", [](GameState& s) { s.mGos[2].Scientists = -1; }},
        {"mGos[3].Reserve=-1 outside 0..2147483647", [](GameState& s) { s.mGos[3].Reserve = -1; }},
        {"mGos[2].Scientists=8 is not FreeScientists plus the branches, 7",
         [](GameState& s) { s.mGos[2].Scientists = 8; }},
        {"mGos[2].Scientists=7 is not FreeScientists plus the branches, 8",
         [](GameState& s) { s.mGos[2].Research[0].Scientists = 1; }},
        {"mGos[1].TimeSpent is not a finite time", [](GameState& s) { s.mGos[1].TimeSpent = -0.5; }},
        {"mKordalt[201].Owner=5 outside 0..4", [](GameState& s) { s.mKordalt[201].Owner = 5; }},
        {"mKordalt[7].Front=9 outside 0..4", [](GameState& s) { s.mKordalt[7].Front = 9; }},
        // A smaller GosCount makes links to the states beyond it invalid.
        {"mKordalt[184].Front=4 outside 0..3",
         [](GameState& s) { s.GosCount = 3, s.AliveGosCount = 3, NewResearch(s); }},
    };
    // In the last case, research is rebuilt for 3 states, so the step passes; the failure is slot
    // 184, which still records front 4.
    for (const auto& c : cases) {
        auto s = ValidGame();
        c.change(*s);
        EXPECT_EQ(ValidateGameState(*s).Why(), c.error);
    }
}

// Each value of a Kordalt at both ends of what the pool, hiring and the years
// make of it, and one past each end. Slot 182 is hired by state 2 with
// lifespan 62, slot 5 is for hire, slot 201 the people's candidate in a battle.
TEST(Validate, BoundsEveryValueOfAKordalt) {
    Rules.TroopTypeCount = 3;
    using Field = uint8_t TKordaltRec::*;
    const struct {
        int slot;
        Field field;
        int value;
        const char* error;
    } cases[] = {
        {182, &TKordaltRec::Id, 182, ""},
        {182, &TKordaltRec::Id, 181, "mKordalt[182].Id=181 outside 182..182"},
        {182, &TKordaltRec::Id, 183, "mKordalt[182].Id=183 outside 182..182"},
        {5, &TKordaltRec::Id, 0, "mKordalt[5].Id=0 outside 5..5"},
        {182, &TKordaltRec::Lifespan, 60, ""},
        {182, &TKordaltRec::Lifespan, 99, ""},
        {182, &TKordaltRec::Lifespan, 59, "mKordalt[182].Lifespan=59 outside 60..99"},
        {5, &TKordaltRec::Lifespan, 100, "mKordalt[5].Lifespan=100 outside 60..99"},
        {5, &TKordaltRec::Lifespan, 255, "mKordalt[5].Lifespan=255 outside 60..99"},
        // Hired at 15 at the youngest; he dies in the year after his lifespan.
        {182, &TKordaltRec::Age, 15, ""},
        {182, &TKordaltRec::Age, 63, ""},
        {182, &TKordaltRec::Age, 14, "mKordalt[182].Age=14 outside 15..63"},
        {182, &TKordaltRec::Age, 64, "mKordalt[182].Age=64 outside 15..63"},
        // For hire: none yet, or a former Kordalt's age.
        {5, &TKordaltRec::Age, 0, ""},
        {5, &TKordaltRec::Age, 100, ""},
        {5, &TKordaltRec::Age, 101, "mKordalt[5].Age=101 outside 0..100"},
        {201, &TKordaltRec::Age, 0, ""},
        {201, &TKordaltRec::Age, 101, "mKordalt[201].Age=101 outside 0..100"},
        // The computer's cheapest urgent purchase keeps speed 0.
        {182, &TKordaltRec::Speed, 0, ""},
        {182, &TKordaltRec::Speed, 100, ""},
        {182, &TKordaltRec::Speed, 101, "mKordalt[182].Speed=101 outside 0..100"},
        {5, &TKordaltRec::Speed, 255, "mKordalt[5].Speed=255 outside 0..100"},
        {182, &TKordaltRec::Mastery, 0, ""},
        {182, &TKordaltRec::Mastery, 100, ""},
        {182, &TKordaltRec::Mastery, 101, "mKordalt[182].Mastery=101 outside 0..100"},
        {5, &TKordaltRec::Mastery, 255, "mKordalt[5].Mastery=255 outside 0..100"},
        {182, &TKordaltRec::Condition, 0, ""},
        {182, &TKordaltRec::Condition, 100, ""},
        {182, &TKordaltRec::Condition, 101, "mKordalt[182].Condition=101 outside 0..100"},
        {5, &TKordaltRec::Condition, 255, "mKordalt[5].Condition=255 outside 0..100"},
        {182, &TKordaltRec::Mark, 1, ""},
        {182, &TKordaltRec::Mark, 5, ""},
        {182, &TKordaltRec::Mark, 0, "mKordalt[182].Mark=0 outside 1..5"},
        {182, &TKordaltRec::Mark, 6, "mKordalt[182].Mark=6 outside 1..5"},
        {5, &TKordaltRec::Mark, 0, ""},
        {5, &TKordaltRec::Mark, 6, "mKordalt[5].Mark=6 outside 0..5"},
        {201, &TKordaltRec::Mark, 0, ""},
        {182, &TKordaltRec::Order, kOrderFortify, ""},
        {182, &TKordaltRec::Order, kOrderTrain, ""},
        {182, &TKordaltRec::Order, 4, "mKordalt[182].Order=4 outside 0..3"},
        {5, &TKordaltRec::Order, 200, "mKordalt[5].Order=200 outside 0..3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " value " << c.value);
        auto s = ValidGame();
        // Slot 182 gets lifespan 62 in every case, which puts its upper age bound at 63.
        s->mKordalt[182].Lifespan = 62;
        // All case values fit in uint8_t, so the cast keeps each one unchanged.
        s->mKordalt[c.slot].*c.field = static_cast<uint8_t>(c.value);
        EXPECT_EQ(ValidateGameState(*s).Why(), c.error);
        // State 2's record gives the same message even for slots 5 and 201, which state 2 has not
        // hired, so the Kordalt table is checked whichever state's record is given.
        EXPECT_EQ(ValidateStateRecord(*s, 2).Why(), c.error);
    }
}

// Only a network game's final result may be in the last year: a saved game
// would go on to compute the year after it.
TEST(Validate, TheLastYearOnlyForTheGamesEnd) {
    Rules.TroopTypeCount = 3;
    // BeforeLast caps the year at 119 and GameOver at 120; the lower bound of 1 holds for both.
    const struct {
        int year;
        TYearLimit limit;
        const char* error;
    } cases[] = {
        {YearCount - 1, TYearLimit::BeforeLast, ""},
        {YearCount, TYearLimit::BeforeLast, "Year=120 outside 1..119"},
        {YearCount - 1, TYearLimit::GameOver, ""},
        {YearCount, TYearLimit::GameOver, ""},
        {YearCount + 1, TYearLimit::GameOver, "Year=121 outside 1..120"},
        {0, TYearLimit::GameOver, "Year=0 outside 1..120"},
    };
    // A 60 by 60 grid matching ValidGame's map, all owned by state 1. In every case, ValidateGame
    // is expected to give the same message as the other two calls.
    TOwnerGrid grid{};
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y) grid[OwnerGridIndex(x, y)] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "year " << c.year << (c.limit == TYearLimit::GameOver ? ", game over" : ""));
        auto s = ValidGame();
        s->Year = static_cast<uint8_t>(c.year);
        EXPECT_EQ(ValidateGameState(*s, c.limit).Why(), c.error);
        EXPECT_EQ(ValidateStateRecord(*s, 3, c.limit).Why(), c.error);
        EXPECT_EQ(ValidateGame(*s, grid, c.limit).Why(), c.error);
    }
}

// Everything the self-test checks, whatever the borders: a front that is no
// neighbour now may become one.
TEST(Validate, RefusesWhatTheSelfTestWouldStopOn) {
    // These are sums and cross-links rather than ranges. The second argument to ValidateGameState
    // gives the number of troop types counted, so this test does not rely on Rules.TroopTypeCount.
    const struct {
        const char* error;
        Change change;
    } cases[] = {
        {"mGos[3].Soldiers=13 is not Reserve plus the fronts, 12",
         [](GameState& s) { s.mGos[3].Soldiers = 13; }},
        {"mGos[3].Soldiers=12 is not Reserve plus the fronts, 13",
         [](GameState& s) { s.mGos[3].Fronts[4].Soldiers[2] = 1; }},
        {"mGos[3].Fronts[1] has fewer than 0 soldiers of a type",
         [](GameState& s) { s.mGos[3].Fronts[1].Soldiers[1] = -1, s.mGos[3].Reserve = 10; }},
        {"mGos[1].Peasants is below 0", [](GameState& s) { s.mGos[1].Peasants = -1; }},
        {"mGos[4].FreeScientists is below 0", [](GameState& s) { s.mGos[4].FreeScientists = -5; }},
        {"mGos[2].Fronts[3].Kordalt records front 1", [](GameState& s) { s.mKordalt[182].Front = 1; }},
        {"mGos[4].Fronts[1].Kordalt records front 0",
         [](GameState& s) { s.mKordalt[PeopleKordalt].Front = 0; }},
        {"mGos[2].Fronts[2].Kordalt=2 is hired by state 3", [](GameState& s) { s.mKordalt[2].Owner = 3; }},
        {"mKordalt[22] records front 2 of state 2, which another commands",
         [](GameState& s) { Hire(s, 22, 2), s.mKordalt[22].Front = 2; }},
        {"mGos[1].TimeSpent is not a finite time",
         [](GameState& s) { s.mGos[1].TimeSpent = std::numeric_limits<double>::infinity(); }},
    };
    // In the negative-count case the reserve drops to 10, so the total still sums to 12 and the
    // negative count is what gets reported.
    for (const auto& c : cases) {
        auto s = ValidGame();
        c.change(*s);
        EXPECT_EQ(ValidateGameState(*s, 3).Why(), c.error);
    }
    // Troop types beyond the rules in use are not part of an army.
    auto s = ValidGame();
    s->mGos[3].Fronts[4].Soldiers[4] = 9;
    EXPECT_EQ(ValidateGameState(*s, 3).Why(), "");
    // Counting four types adds the 9 soldiers of type 4, making the reserve plus the fronts 21.
    EXPECT_EQ(ValidateGameState(*s, 4).Why(), "mGos[3].Soldiers=12 is not Reserve plus the fronts, 21");
}

// A year result or a client's state brings one state's record whole; the
// others keep what they had, checked for their indices only.
TEST(Validate, OneStatesRecord) {
    // The sum checks run only for the named state. Range checks run for every state record, and
    // the named state must be within GosCount.
    Rules.TroopTypeCount = 3;
    auto s = ValidGame();
    s->mGos[1].Soldiers = 99;  // another state's summary
    EXPECT_EQ(ValidateStateRecord(*s, 3).Why(), "");
    // State 1 has no soldiers in ValidGame, so its expected sum is 0.
    EXPECT_EQ(ValidateStateRecord(*s, 1).Why(), "mGos[1].Soldiers=99 is not Reserve plus the fronts, 0");
    s->mGos[2].Scientists = 70;  // another state's summary
    EXPECT_EQ(ValidateStateRecord(*s, 3).Why(), "");
    EXPECT_EQ(ValidateStateRecord(*s, 2).Why(),
              "mGos[2].Scientists=70 is not FreeScientists plus the branches, 7");
    s->mGos[1].Research[3].Effect = -2.25e38f;  // fields out of range, whichever state
    // Only the start of the message is compared, since the float prints with many digits.
    EXPECT_EQ(ValidateStateRecord(*s, 3).Why().rfind("mGos[1].Research[3].Effect=-2249", 0), 0u);
    s->mGos[1].Character = 7;
    EXPECT_EQ(ValidateStateRecord(*s, 3).Why(), "mGos[1].Character=7 outside 1..3");
    EXPECT_EQ(ValidateStateRecord(*s, 5).Why(), "state 5 is not in the game");
}

// The gate accepts every state the rules make: whole games of the computer,
// each year checked before it is computed, and one where a human passes, also
// checked at each of his turns (when the game is saved).
class PlayedGames : public ::testing::Test {
protected:
    // Members are built before this body runs, so the program path is already set when the
    // language file and rules data are loaded.
    PlayedGames() {
        CreateLanguageFile();
        LoadRulesData();
        EXPECT_EQ(Rules.DimLoadFailed, 0);
        PlayMode.GameMode = kLocalGame;
    }
    // Releases the global map, messages and language file set up by the play, so the next test
    // starts without them.
    ~PlayedGames() override {
        ReplaceMap(nullptr);
        Messages.Clear();
        FreeLanguageFile();
    }

    FakeGameUi ui;
    ScopedProgramFileName program{KORDALT_BIN_DIR "/kordalt"};
    FakeGameWindows windows;
};

// Six generated games across a spread of state counts, map sizes and seeds. Each year is checked
// before ComputeYearSteps runs. The end state is checked under GameOver because the year may have
// reached YearCount.
TEST_F(PlayedGames, TheComputersGamesPassTheGateEveryYear) {
    const struct {
        int states, mapSize, seed;
    } games[] = {
        {20, 100, 5}, {20, 50, 8}, {16, 90, 308}, {12, 81, 9}, {5, 70, 11}, {2, 100, 7},
    };
    int lastYear = 0;
    for (const auto& c : games) {
        SCOPED_TRACE(testing::Message() << c.states << " states on " << c.mapSize << ", seed " << c.seed);
        ScopedSeed seed(c.seed);
        // Game is reset so nothing from the previous game remains.
        Game = GameState{};
        windows.states = c.states;
        windows.mapSize = c.mapSize;
        GenerateNewGame();
        for (int i = 1; i <= Game.GosCount; ++i) Game.mGos[i].Alive = 1;
        CheckFronts();
        do {
            // ASSERT ends the test at the first failing year instead of going on to compute from a
            // bad state.
            ASSERT_EQ(ValidateGameState(Game).Why(), "") << "year " << int{Game.Year};
            Map->SnapshotOwners();
            Messages.Clear();
            Game.BattleChronicle.clear();
            ComputeYearSteps();
            ++Game.Year;
        } while (SoleOwner() == 0 && Game.Year < YearCount);
        EXPECT_EQ(ValidateGameState(Game, TYearLimit::GameOver).Why(), "");
        lastYear = std::max(lastYear, int{Game.Year});
    }
    EXPECT_EQ(lastYear, YearCount);  // one game goes the distance
}

// Play runs inside HandOutStates. The fake windows call onShowYear for each year shown and
// onMainScreen at each of the human's turns, and both callbacks check the gate.
TEST_F(PlayedGames, AHumansGamePassesTheGateAtEveryTurnAndYear) {
    ScopedSeed seed(3);
    windows.states = 10;
    windows.mapSize = 50;
    windows.humans = 1;
    int years = 0;
    windows.onShowYear = [&] {
        ++years;
        EXPECT_EQ(ValidateGameState(Game).Why(), "") << "year " << int{Game.Year};
    };
    windows.onMainScreen = [] {
        EXPECT_EQ(ValidateGameState(Game).Why(), "") << "turn of year " << int{Game.Year};
        return TTurnResult::Pass;
    };
    GenerateNewGame();
    HandOutStates();
    // At least 30 yearly callbacks must run before the game ends.
    EXPECT_GE(years, 30);
}

// A human who hires at both ends of the shop's scales every year and keeps his
// Kordalts training, fortifying and attacking until they die of age.
TEST_F(PlayedGames, AHumanHiringAtTheShopsEndsPassesTheGate) {
    ScopedSeed seed(4);
    windows.states = 6;
    windows.mapSize = 50;
    windows.humans = 1;
    int hired = 0;
    windows.onShowYear = [] { EXPECT_EQ(ValidateGameState(Game).Why(), "") << "year " << int{Game.Year}; };
    // At each turn the human sells half his grain, then tries to hire at the top of the shop's
    // scales and, failing that, at the bottom. The || short-circuits, so the second purchase is
    // tried only when the first fails.
    windows.onMainScreen = [&] {
        const uint8_t gos = Game.CurrentGos;
        EXPECT_EQ(ValidateGameState(Game).Why(), "") << "turn of year " << int{Game.Year};
        SellGrain(gos, Game.mGos[gos].Grain / 2);
        // Odd years hire at the youngest age and even years at the oldest.
        const int age = Game.Year % 2 ? kMinHireAge : kMaxHireAge;
        if (HumanBuyKordalt(gos, age, kMaxMastery, kMaxMark, kMaxSpeed, "") ||
            HumanBuyKordalt(gos, age, 0, kMinMark, kPoolSpeed, ""))
            ++hired;
        // Of the slots below PeopleKordalt that the human owns, those with k % 3 == 0 fortify,
        // those with k % 3 == 1 attack the first state the attack succeeds against, and the rest
        // are left alone.
        for (int k = 1; k < PeopleKordalt; ++k) {
            if (Game.mKordalt[k].Owner != gos) continue;
            if (k % 3 == 0) FortifyWithKordalt(gos, k);
            for (uint8_t j = 1; k % 3 == 1 && j <= Game.GosCount; ++j)
                if (AttackWithKordalt(gos, k, j)) break;
        }
        return TTurnResult::Next;
    };
    GenerateNewGame();
    HandOutStates();
    // At least five turns must have hired someone.
    EXPECT_GE(hired, 5);
}

}  // namespace
}  // namespace kordalt
