/*
 * Decides whether game tables may be committed. Validate runs the range checks first (counters,
 * then each state, then each Kordalt slot) and only then the invariants, so the invariant loops
 * index mGos, fronts and mKordalt with values already bounded. A range check refuses with a
 * TRefused naming the first bad field and its value. The army, people and front-link checks
 * instead collect TInvariantBreach records: the self-test reads them through
 * FindInvariantBreaches, and the gate turns the first into its refusal. Research bounds come from
 * replaying the rules' research growth for Year years from a new branch.
 */
#include "game/validate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "game/economy.h"
#include "game/kordalt_pool.h"
#include "game/rules_data.h"

namespace kordalt {
namespace {

// One named inclusive bound for FirstOutOfRange. A long long holds any int field and kInt32Max
// without narrowing.
struct Field {
    std::string name;
    long long value, lo, hi;
};

// Checks fields in list order and refuses with the first one outside its bounds. For example,
// Year=40 against 1..39 gives "Year=40 outside 1..39". An empty list is accepted.
TChecked<> FirstOutOfRange(std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        if (f.value < f.lo || f.value > f.hi)
            return TRefused{f.name + "=" + std::to_string(f.value) + " outside " + std::to_string(f.lo) +
                            ".." + std::to_string(f.hi)};
    }
    return {};
}

// A real value within lo..hi (never NaN).
TChecked<> RealInRange(const std::string& name, long double value, long double lo, long double hi) {
    // A NaN fails both comparisons, so it always reaches the refusal.
    if (value >= lo && value <= hi) return {};
    // When lo equals hi the value must match exactly, and the message says so instead of printing
    // a one-point range.
    const std::string range = lo == hi ? " is not " + std::to_string(lo)
                                       : " outside " + std::to_string(lo) + ".." + std::to_string(hi);
    return TRefused{name + "=" + std::to_string(value) + range};
}

constexpr long long kInt32Max = INT32_MAX;

TChecked<> CheckCounters(const GameState& s, TYearLimit years) {
    // GosCount bounds every later state loop, and AliveGosCount may not exceed it. Year's top is
    // YearCount only for TYearLimit::GameOver.
    if (auto c = FirstOutOfRange({
            {"GosCount", s.GosCount, 2, MaxGos},
            {"MapSize", s.MapSize, 50, 100},
            {"Year", s.Year, 1, years == TYearLimit::GameOver ? YearCount : YearCount - 1},
            {"AliveGosCount", s.AliveGosCount, 0, s.GosCount},
            {"DifficultyLevel", s.DifficultyLevel, 0, 2},
        });
        !c)
        return c;
    // The step must equal exactly what a new game of this map size and state count derives,
    // because ResearchRangesOf replays growth with it.
    const float step = NewResearchCostStep(s.MapSize, s.GosCount);
    return RealInRange("ResearchCostStep", s.ResearchCostStep, step, step);
}

// What research the rules can make by the state's year: each branch starts as
// a new game of its shape makes it and gains at most one level a year, so its
// level, cost and effect lie between the start and `Year` levels on.
struct ResearchRange {
    TResearchRec first, last;
};
using ResearchRanges = std::array<ResearchRange, ResearchBranchCount>;

ResearchRanges ResearchRangesOf(const GameState& s) {
    ResearchRanges ranges;
    for (int k = 0; k < ResearchBranchCount; ++k) {
        ranges[k].first = ranges[k].last = NewResearchBranch(k, s.MapSize, s.GosCount);
        // Applies one RaiseResearchLevel per year up to Year, so last is the most a branch can
        // reach. For example, Year 3 raises three times from the starting record.
        for (int year = 1; year <= s.Year; ++year) RaiseResearchLevel(ranges[k].last, s.ResearchCostStep);
    }
    return ranges;
}

// Slots s, s+20, ..., s+180 are the ones state s hires into.
bool IsOwnSlot(int slot, int gos) {
    // Slot 0 and slots from PeopleKordalt up belong to no state. Otherwise (slot-1) % MaxGos + 1
    // gives the state: with MaxGos 20, slot 41 gives 40 % 20 + 1 = 1.
    return slot >= 1 && slot < PeopleKordalt && (slot - 1) % MaxGos + 1 == gos;
}

TChecked<> CheckResearch(const TGosRec& g, const ResearchRanges& ranges, const std::string& prefix) {
    for (int k = 0; k < ResearchBranchCount; ++k) {
        const TResearchRec& r = g.Research[k];
        const TResearchRec& first = ranges[k].first;
        const TResearchRec& last = ranges[k].last;
        const std::string name = prefix + "Research[" + std::to_string(k) + "].";
        // Level and Cost must lie between the starting and the fully raised record. Points and
        // Scientists only need to fit an int32.
        if (auto c = FirstOutOfRange({
                {name + "Level", r.Level, first.Level, last.Level},
                {name + "Cost", r.Cost, first.Cost, last.Cost},
                {name + "Points", r.Points, 0, kInt32Max},
                {name + "Scientists", r.Scientists, 0, kInt32Max},
            });
            !c)
            return c;
        if (auto c = RealInRange(name + "Effect", r.Effect, first.Effect, last.Effect); !c) return c;
        // Both ends are first.Increment, so a state's Increment must equal a new branch's exactly.
        if (auto c = RealInRange(name + "Increment", r.Increment, first.Increment, first.Increment); !c)
            return c;
    }
    return {};
}

TChecked<> CheckGos(const GameState& s, int i, const ResearchRanges& research) {
    const TGosRec& g = s.mGos[i];
    const std::string prefix = "mGos[" + std::to_string(i) + "].";
    // Territory and FieldsSown cannot exceed the number of map squares.
    const long long squares = s.MapSize * s.MapSize;
    if (auto c = FirstOutOfRange({
            {prefix + "KordaltCount", g.KordaltCount, 0, 10},
            {prefix + "Character", g.Character, 1, 3},
            {prefix + "Alive", g.Alive, 0, 1},
            {prefix + "Passed", g.Passed, 0, 1},
            {prefix + "HumanVictimCount", g.HumanVictimCount, 0, MaxGos},
            {prefix + "Territory", g.Territory, 0, squares},
            {prefix + "FieldsSown", g.FieldsSown, 0, squares},
            {prefix + "Money", g.Money, 0, kInt32Max},
            {prefix + "Grain", g.Grain, 0, kInt32Max},
            {prefix + "Scientists", g.Scientists, 0, kInt32Max},
            {prefix + "Reserve", g.Reserve, 0, kInt32Max},
        });
        !c)
        return c;
    // Only entries 1..HumanVictimCount are checked. HumanVictimCount was already bounded to MaxGos
    // above, so this loop runs at most MaxGos times.
    for (int v = 1; v <= g.HumanVictimCount; ++v) {
        const std::string name = prefix + "HumanVictims[" + std::to_string(v) + "]";
        if (auto c = FirstOutOfRange({{name, g.HumanVictims[v], 0, MaxGos}}); !c) return c;
    }
    // A front's Kordalt must be 0, PeopleKordalt, or one of state i's own slots. CheckKordaltLinks
    // later indexes mKordalt with this value.
    for (int j = 1; j <= s.GosCount; ++j) {
        const int k = g.Fronts[j].Kordalt;
        if (k != 0 && k != PeopleKordalt && !IsOwnSlot(k, i))
            return TRefused{prefix + "Fronts[" + std::to_string(j) + "].Kordalt=" + std::to_string(k) +
                            " is not 0, 201 or a slot of state " + std::to_string(i)};
    }
    // isfinite rejects NaN and infinity, which a plain < 0 test lets through.
    if (!std::isfinite(g.TimeSpent) || g.TimeSpent < 0)
        return TRefused{prefix + "TimeSpent is not a finite time"};
    return CheckResearch(g, research, prefix);
}

// What the pool, hiring and the years make of slot i. Hiring sets age and mark
// and the years age him while he lives (to one year past his lifespan); a slot
// for hire, or the people's candidate, keeps a former Kordalt's age and mark,
// or the 0 of a slot nobody has hired yet.
TChecked<> CheckKordalt(const GameState& s, int i) {
    const TKordaltRec& k = s.mKordalt[i];
    const std::string prefix = "mKordalt[" + std::to_string(i) + "].";
    // The people's candidate never counts as hired, even with an Owner, so its Age and Mark may
    // keep a former Kordalt's values or 0.
    const bool hired = k.Owner != 0 && i != PeopleKordalt;
    // For a hired Kordalt, Age runs from kMinHireAge to Lifespan + 1 (Lifespan 60 allows up to
    // 61). For any other slot it runs from 0 to kMaxLifespan + 1.
    return FirstOutOfRange({
        {prefix + "Id", k.Id, i, i},
        {prefix + "Front", k.Front, 0, s.GosCount},
        {prefix + "Owner", k.Owner, 0, s.GosCount},
        {prefix + "Lifespan", k.Lifespan, kMinLifespan, kMaxLifespan},
        {prefix + "Age", k.Age, hired ? kMinHireAge : 0, (hired ? k.Lifespan : kMaxLifespan) + 1},
        {prefix + "Speed", k.Speed, kMinSpeed, kMaxSpeed},
        {prefix + "Mastery", k.Mastery, 0, kMaxMastery},
        {prefix + "Condition", k.Condition, 0, kFullCondition},
        {prefix + "Mark", k.Mark, hired ? kMinMark : 0, kMaxMark},
        {prefix + "Order", k.Order, kOrderFortify, kOrderTrain},
    });
}

// The states the invariants are checked for.
struct StateRange {
    int first, last;
};

// Sums every front's troops of types 1..troopTypes in 64 bits, so adding int32 counts cannot
// overflow. Each negative count is recorded, and the state's Soldiers is compared with Reserve
// plus the sum.
void CheckArmies(const GameState& s, int troopTypes, StateRange r, std::vector<TInvariantBreach>& out) {
    for (int i = r.first; i <= r.last; ++i) {
        const TGosRec& gos = s.mGos[i];
        int64_t sum = 0;
        for (int j = 1; j <= s.GosCount; ++j)
            for (int k = 1; k <= troopTypes; ++k) {
                const int32_t soldiers = gos.Fronts[j].Soldiers[k];
                if (soldiers < 0) out.push_back({TBreachKind::NegativeFrontSoldiers, i, j});
                sum += soldiers;
            }
        const int64_t total = gos.Reserve + sum;
        if (gos.Soldiers != total) {
            out.push_back({TBreachKind::ArmyTotal, i, 0, gos.Soldiers, total, sum});
            // Later states' armies go unchecked. The people and front-link checks still cover the
            // whole range.
            return;
        }
    }
}

void CheckPeople(const GameState& s, StateRange r, std::vector<TInvariantBreach>& out) {
    for (int i = r.first; i <= r.last; ++i) {
        if (s.mGos[i].Peasants < 0) out.push_back({TBreachKind::NegativePeasants, i});
        if (s.mGos[i].FreeScientists < 0) out.push_back({TBreachKind::NegativeFreeScientists, i});
    }
}

void CheckFrontLinks(const GameState& s, TLinkScope scope, StateRange r, std::vector<TInvariantBreach>& out) {
    for (int i = r.first; i <= r.last; ++i)
        for (int j = 1; j <= s.GosCount; ++j) {
            const TFrontRec& front = s.mGos[i].Fronts[j];
            // A front is active when it faces a neighbour or is the state's home front (j == i).
            const bool active = front.Neighbour || j == i;
            if (front.Kordalt == 0 || (scope == TLinkScope::ActiveFronts && !active)) continue;
            // A Kordalt number above KordaltSlotCount cannot be looked up, so it is reported with
            // RecordedFront 0.
            const bool known = front.Kordalt <= KordaltSlotCount;
            if (known && s.mKordalt[front.Kordalt].Front == j) continue;
            TInvariantBreach breach{TBreachKind::FrontLink, i, j};
            breach.RecordedFront = known ? s.mKordalt[front.Kordalt].Front : 0;
            out.push_back(breach);
        }
}

// Builds the gate's refusal text, printing only the fields that the breach's Kind uses.
std::string Describe(const TInvariantBreach& b) {
    const std::string gos = "mGos[" + std::to_string(b.Gos) + "].";
    const std::string front = gos + "Fronts[" + std::to_string(b.Front) + "]";
    switch (b.Kind) {
        case TBreachKind::NegativeFrontSoldiers:
            return front + " has fewer than 0 soldiers of a type";
        case TBreachKind::ArmyTotal:
            return gos + "Soldiers=" + std::to_string(b.Soldiers) + " is not Reserve plus the fronts, " +
                   std::to_string(b.Total);
        case TBreachKind::NegativePeasants:
            return gos + "Peasants is below 0";
        case TBreachKind::NegativeFreeScientists:
            return gos + "FreeScientists is below 0";
        case TBreachKind::FrontLink:
            return front + ".Kordalt records front " + std::to_string(b.RecordedFront);
    }
    return {};
}

// The other way of the links: a hired Kordalt on a front is that front's
// Kordalt, and a front's Kordalt (but the people's candidate) is hired by the
// front's state.
TChecked<> CheckKordaltLinks(const GameState& s, StateRange r) {
    // First direction: a Kordalt other than the people's candidate on a front of a state in r must
    // be owned by that state. Validate has already limited k to 0, PeopleKordalt or that state's
    // own slots.
    for (int i = r.first; i <= r.last; ++i)
        for (int j = 1; j <= s.GosCount; ++j) {
            const int k = s.mGos[i].Fronts[j].Kordalt;
            if (k != 0 && k != PeopleKordalt && s.mKordalt[k].Owner != i)
                return TRefused{"mGos[" + std::to_string(i) + "].Fronts[" + std::to_string(j) +
                                "].Kordalt=" + std::to_string(k) + " is hired by state " +
                                std::to_string(s.mKordalt[k].Owner)};
        }
    for (int k = 1; k < PeopleKordalt; ++k) {
        const TKordaltRec& rec = s.mKordalt[k];
        // Second direction: a Kordalt whose owner is in r and who records a front must be the one
        // that front names. Owner 0 lies below r.first, which is at least 1 in every call, so it
        // is skipped.
        if (rec.Owner < r.first || rec.Owner > r.last || rec.Front == 0) continue;
        if (s.mGos[rec.Owner].Fronts[rec.Front].Kordalt != k)
            return TRefused{"mKordalt[" + std::to_string(k) + "] records front " + std::to_string(rec.Front) +
                            " of state " + std::to_string(rec.Owner) + ", which another commands"};
    }
    return {};
}

// Every scientist is free or works in one branch.
TChecked<> CheckScientists(const GameState& s, StateRange r) {
    for (int i = r.first; i <= r.last; ++i) {
        const TGosRec& g = s.mGos[i];
        // Sums FreeScientists and each branch's Scientists in 64 bits. For example, 5 free
        // scientists with branches of 3 and 2 require Scientists to be 10.
        int64_t total = g.FreeScientists;
        for (const TResearchRec& branch : g.Research) total += branch.Scientists;
        if (total != g.Scientists)
            return TRefused{"mGos[" + std::to_string(i) + "].Scientists=" + std::to_string(g.Scientists) +
                            " is not FreeScientists plus the branches, " + std::to_string(total)};
    }
    return {};
}

std::vector<TInvariantBreach> Breaches(const GameState& s, int troopTypes, TLinkScope scope, StateRange r) {
    std::vector<TInvariantBreach> out;
    CheckArmies(s, troopTypes, r, out);
    CheckPeople(s, r, out);
    CheckFrontLinks(s, scope, r, out);
    return out;
}

// Every index, count and divisor, and the invariants of the states in `r`.
TChecked<> Validate(const GameState& s, int troopTypes, StateRange r, TYearLimit years) {
    // Counters go first, because every later loop bound and index comes from them.
    if (auto c = CheckCounters(s, years); !c) return c;
    // troopTypes bounds the soldier loops in CheckArmies, so it is limited before those loops run.
    if (troopTypes < 0 || troopTypes > kMaxTroopTypes)
        return TRefused{"TroopTypeCount=" + std::to_string(troopTypes)};
    // Computed once for all states, since they share MapSize, GosCount, Year and the cost step.
    const ResearchRanges research = ResearchRangesOf(s);
    for (int i = 1; i <= s.GosCount; ++i) {
        if (auto c = CheckGos(s, i, research); !c) return c;
    }
    // Every slot is range-checked whatever r is. Only the invariants below narrow to r.
    for (int i = 1; i <= KordaltSlotCount; ++i) {
        if (auto c = CheckKordalt(s, i); !c) return c;
    }
    const auto breaches = Breaches(s, troopTypes, TLinkScope::AllFronts, r);
    // Only the first breach becomes the refusal.
    if (!breaches.empty()) return TRefused{Describe(breaches.front())};
    if (auto c = CheckScientists(s, r); !c) return c;
    return CheckKordaltLinks(s, r);
}

}  // namespace

std::vector<TInvariantBreach> FindInvariantBreaches(const GameState& s, int troopTypes, TLinkScope scope) {
    // The self-test covers every state of the game.
    return Breaches(s, troopTypes, scope, {1, s.GosCount});
}

TChecked<> ValidateGameState(const GameState& s, TYearLimit years) {
    return Validate(s, Rules.TroopTypeCount, {1, s.GosCount}, years);
}

TChecked<> ValidateGameState(const GameState& s, int troopTypes) {
    return Validate(s, troopTypes, {1, s.GosCount}, TYearLimit::BeforeLast);
}

TChecked<> ValidateStateRecord(const GameState& s, int gos, TYearLimit years) {
    // A state number outside the game is refused before Validate indexes with it.
    if (gos < 1 || gos > s.GosCount) return TRefused{"state " + std::to_string(gos) + " is not in the game"};
    return Validate(s, Rules.TroopTypeCount, {gos, gos}, years);
}

TChecked<> ValidateGame(const GameState& s, const TOwnerGrid& grid, TYearLimit years) {
    if (auto c = ValidateGameState(s, years); !c) return c;
    // The owner grid is checked only after the state passes, since its bounds come from MapSize
    // and GosCount.
    return CheckOwnerGrid(grid, s.MapSize, s.GosCount);
}

}  // namespace kordalt
