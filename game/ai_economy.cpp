/*
 * Runs a computer state's economy and research for the turn, reading and writing the shared Game
 * record. AiUpdateRelations moves each attitude by aggression and relative strength, and
 * AiModeFlags turns neighbour strength into the WarFooting, Safe, Outsized and Dominant flags.
 * AiShedScientists, AiSowAndSell and AiHireAndResearch act on those flags. AiHireAndResearch picks
 * a row of target shares and draw thresholds, hires toward the shares through AiHirePeople, then
 * hands it to AiDistributeScientists. That function pulls every scientist back and reassigns them
 * by fixed rules, by character, and by random draws, all through AiAssignScientists, which only
 * staffs an empty branch.
 */
#include "game/ai_economy.h"

#include <algorithm>

#include "game/fronts.h"
#include "game/player_actions.h"
#include "game/random.h"
#include "platform/arith.h"

namespace kordalt {

namespace {

// Caps the random fill loop, because a draw that lands on an already staffed branch assigns
// nothing and free scientists could otherwise keep the loop running.
constexpr int kFillDraws = 1001;

struct CharacterLimits {
    // A bordering neighbour whose strength ratio (theirs over ours) is above war puts the state on
    // war footing, and one above unsafe clears Safe.
    double war, unsafe;  // strength ratios of a neighbour
};
// Indexed by CharacterIndex. For character 1, a neighbour 1.25 times as strong clears Safe (above
// 1.2) but does not set WarFooting (not above 1.3).
constexpr CharacterLimits kLimits[3] = {{1.3, 1.2}, {1.25, 1.18}, {1.2, 1.15}};

// Parameters of the research choice of one character.
struct ResearchStyle {
    // CommonChoice considers PopulationDensity research only while fill is above this.
    double dLimit;
    // PopulationGrowth (branch 1) must trail ScienceLevel (branch 5) by more than this before it
    // is researched.
    int growthMargin;
    // Growth research starts only after this game year.
    int growthYear;
    // Chance of staffing AgrarianLevel when it is not above FinancialLevel and ScienceLevel
    // already leads one of them.
    double agrarianChance;
    // MilitaryTraining is staffed when it trails ScienceLevel by more than this.
    int militaryMargin;
    double growthTerritories;  // population limit of growth, in territories
    double growthFill;         // fill limit of growth
};
// Rows for characters 1, 2 and 3 in that order.
constexpr ResearchStyle kStyles[3] = {
    {0.95, 3, 25, 0.8, 6, 2.0, 0.85},
    {0.9, 2, 20, 0.95, 5, 2.0, 0.9},
    {0.9, 2, 15, 0.8, 4, 2.5, 0.95},
};

// Character 1..3 as an index 0..2.
int CharacterIndex(const TGosRec& g) { return std::clamp<int32_t>(g.Character, 1, 3) - 1; }

// A step of an attitude: 95 or more becomes 100, below 3 becomes 0.
void Raise(uint8_t& a) { a = a >= 95 ? 100 : static_cast<uint8_t>(a + 5); }
// Raise steps up by 5 and Lower steps down by 2, so a fall from 2 or 1 ends at 0 instead of
// wrapping the unsigned byte.
void Lower(uint8_t& a) { a = a < 3 ? 0 : static_cast<uint8_t>(a - 2); }

// `worth` is this year's sowing's, which the hiring loop does not change.
bool MayHireScientists(const TGosRec& g, const TAiMode& mode, long double worth) {
    // Refuses if scientists' pay from year 20 on reaches two thirds of worth while there are at
    // most one soldier per 5 territories. For example, worth 900 and pay 600 refuses. Also refuses
    // at war when pay reaches a quarter of worth, and when Dominant with at most one soldier per
    // 10 territories unless the character is 1.
    const long double salary = ScientistSalary(g);
    if (Game.Year >= 20 && salary >= worth / 1.5L && g.Soldiers <= g.Territory / 5.0) return false;
    if (mode.WarFooting && salary >= worth / 4) return false;
    return !(mode.Dominant && g.Soldiers <= g.Territory / 10.0 && g.Character != 1);
}

// Stops when total pay passes worth/1.1 plus a third of money in peace, or worth/1.01 plus all
// money at war. Also stops when peasants fall under two thirds of territory: with territory 30, 19
// peasants give 28.5 < 30.
bool StopsHiring(const TGosRec& g, const TAiMode& mode, long double worth) {
    const long double salaries = Salaries(g.Scientists, g.Soldiers);
    if (!mode.WarFooting && worth / 1.1L + g.Money / 3.0L < salaries) return true;
    if (mode.WarFooting && worth / 1.01L + g.Money < salaries) return true;
    return g.Peasants * 1.5 < g.Territory;
}

// Looks only at branches 1..5, so branch 0 is never the laggard. The strict comparison lets the
// lowest index win ties.
int LowestLevelBranch(const TGosRec& g) {
    int m = 1;
    for (int k = 2; k <= 5; ++k)
        if (g.Research[k].Level < g.Research[m].Level) m = k;
    return m;
}

// Assigns branch 5 on the random conditions of characters 2 and 3.
void MaybeAssignScience(uint8_t gos, double ratio) {
    // The second RandomReal is drawn only when the first clause fails, so the number of draws
    // varies. When the ratio is exactly 0.8 neither clause can hold.
    if ((RandomReal() < 0.7 && ratio > 0.8) || (RandomReal() < 0.6 && ratio < 0.8))
        AiAssignScientists(gos, ScienceLevel);
}

// Adds ScienceLevel research by character, unless science already leads agrarian (2) or financial
// (3) by the margin m.
void CharacterChoice(uint8_t gos, double ratio, const TAiMode& mode) {
    const TGosRec& g = Game.mGos[gos];
    const auto L = [&g](int k) { return g.Research[k].Level; };
    // Character is clamped, so 0 or less acts as 1 and 4 or more acts as 3.
    switch (CharacterIndex(g) + 1) {
        case 1: {
            const int m = ratio <= 0.7 ? 5 : 6;
            if (L(2) + m <= L(5) || L(5) >= m + L(3)) break;
            // Each later test draws a fresh number only if the earlier one failed. At ratio 0.85
            // there is a 90% try, then a 70% try (since 0.85 < 0.9), then 60% if Safe.
            if (RandomReal() < 0.9 && ratio > 0.8)
                AiAssignScientists(gos, ScienceLevel);
            else if (RandomReal() < 0.7 && ratio < 0.9)
                AiAssignScientists(gos, ScienceLevel);
            else if (mode.Safe && RandomReal() < 0.6)
                AiAssignScientists(gos, ScienceLevel);
            break;
        }
        case 2: {
            const int m = ratio <= 0.7 ? 4 : 5;
            // Character 2 uses the same lead test with m of 4 or 5.
            if (!(L(2) + m <= L(5) || m + L(3) <= L(5))) MaybeAssignScience(gos, ratio);
            break;
        }
        default:
            // Character 3 uses a fixed lead of 4.
            if (L(2) + 4 > L(5) && L(3) + 4 > L(5)) MaybeAssignScience(gos, ratio);
    }
}

// fill is population over territory times the density effect, as computed by
// AiDistributeScientists.
void CommonChoice(uint8_t gos, double fill) {
    const TGosRec& g = Game.mGos[gos];
    const ResearchStyle& s = kStyles[CharacterIndex(g)];
    const auto L = [&g](int k) { return g.Research[k].Level; };
    // Before year 25 density research is capped at level 6 with a 60% chance. Up to year 60 it is
    // capped at level 8 with 20%. After that it is never chosen here.
    if (fill > s.dLimit) {
        if (Game.Year < 25) {
            if (RandomReal() < 0.6 && L(0) < 6) AiAssignScientists(gos, PopulationDensity);
        } else if (Game.Year <= 60) {
            if (RandomReal() < 0.2 && L(0) < 8) AiAssignScientists(gos, PopulationDensity);
        }
    }
    // For character 3 with territory 40, growth needs population under 100, fill under 0.95,
    // growth more than 2 levels under science, and a year after 15.
    if (Population(gos) < s.growthTerritories * g.Territory && fill < s.growthFill &&
        L(1) + s.growthMargin < L(5) && Game.Year > s.growthYear)
        AiAssignScientists(gos, PopulationGrowth);
    // Science when it is at or below both agrarian and financial. Otherwise the lower of the two,
    // with agrarian taking ties only by chance.
    if (L(5) <= L(2) && L(5) <= L(3))
        AiAssignScientists(gos, ScienceLevel);
    else if (L(2) <= L(3)) {
        if (RandomReal() < s.agrarianChance) AiAssignScientists(gos, AgrarianLevel);
    } else
        AiAssignScientists(gos, FinancialLevel);
    if (L(4) < L(5) - s.militaryMargin) AiAssignScientists(gos, MilitaryTraining);
}

// The thresholds and shares of one row of the hiring table.
struct HiringRow {
    // Target fractions of population for each profession.
    double scientists, soldiers;
    // Cumulative thresholds over branches 0..5: a draw x goes to the first k with x < p[k]. In
    // rows with p[4] = 1, a draw reaches k = 4 only when x ≥ 80, so branch 4 is never drawn and
    // those draws go to branch 5.
    std::array<int, 6> p;
};

// With these thresholds a draw of 10 lands on branch 1 (5 ≤ 10 < 20).
constexpr std::array<int, 6> kWarThresholds{5, 20, 40, 60, 90, 100};

// Returns half the population as the soldier target when few states survive, by a 10% chance, or
// when half the money exceeds v minus both pay bills. For example, money 1000, v 2000 and bills
// 1600 give 500 > 400. Otherwise it returns almost none.
double WarSoldierShare(const TGosRec& g, int64_t v) {
    if (AliveShare() < 0.1) return 0.5;
    if (RandomReal() < 0.1) return 0.5;
    if (g.Money / 2.0L > static_cast<long double>(v) - ScientistSalary(g) - SoldierSalary(g)) return 0.5;
    return 0.01;
}

HiringRow PeacefulRow(const TGosRec& g, const TAiMode& mode) {
    const int y = Game.Year;
    // Characters 1 and 2 want no soldiers early only while Safe and attacked fewer than 3
    // (character 1) or 2 (character 2) times.
    const double d1 = (!mode.Safe || g.TimesAttacked >= 3) ? 0.2 : 0;
    const double d2 = (!mode.Safe || g.TimesAttacked >= 2) ? 0.2 : 0;
    // Rows by character and year. Later rows raise the soldier share.
    switch (CharacterIndex(g) + 1) {
        case 1:
            if (y <= 25) return {0.3, d1, {20, 40, 60, 80, 1, 100}};
            if (y <= 34) return {0.4, d1, {10, 20, 70, 80, 1, 100}};
            if (y <= 49) return {0.4, 0.3, {10, 20, 50, 70, 80, 100}};
            if (y <= 65) return {0.4, 0.3, {5, 15, 40, 65, 90, 100}};
            return {0.4, 0.4, {5, 15, 40, 65, 90, 100}};
        case 2:
            if (y <= 10) return {0.25, d2, {20, 40, 60, 80, 1, 100}};
            if (y <= 20) return {0.3, d2, {20, 40, 60, 80, 1, 100}};
            if (y <= 31) return {0.35, d2, {10, 30, 60, 80, 1, 100}};
            if (y <= 42) return {0.4, 0.3, {10, 25, 55, 85, 95, 100}};
            if (y <= 62) return {0.4, 0.3, {10, 20, 40, 60, 90, 100}};
            return {0.3, 0.4, {10, 20, 40, 60, 90, 100}};
        default:
            if (y <= 15) return {0.25, 0, {10, 30, 55, 80, 1, 100}};
            if (y <= 24) return {0.3, 0.2, {10, 20, 45, 70, 80, 100}};
            if (y <= 35) return {0.35, 0.3, {10, 20, 45, 70, 80, 100}};
            if (y <= 49) return {0.4, 0.3, {5, 20, 40, 60, 90, 100}};
            if (y <= 70) return {0.4, 0.4, {5, 20, 40, 60, 90, 100}};
            return {0.3, 0.5, {5, 20, 40, 60, 90, 100}};
    }
}

}  // namespace

// A zero whole gives 0 instead of a division by zero, so ratios against an empty state read as 0.
double Share(double part, double whole) { return whole == 0 ? 0 : part / whole; }

double AliveShare() { return Share(Game.AliveGosCount, Game.GosCount); }

// For a map of size 20 with 8 states alive: 400 squares / 8 = 50.
double AverageTerritory() { return Share(Game.MapSize * Game.MapSize, Game.AliveGosCount); }

// A state never borders itself.
bool Borders(uint8_t i, uint8_t j) { return j != i && Game.mGos[i].Fronts[j].Neighbour != 0; }

// Strength is territory scaled by 1 plus half the density, with density capped at 2, so 1 to 2
// times territory. Territory 10 with population 15 gives 10 × 1.75 = 17.5.
double GosStrength(uint8_t gos) {
    const TGosRec& g = Game.mGos[gos];
    return g.Territory * (1 + std::min(Share(Population(gos), g.Territory), 2.0) / 2);
}

// Callers pass the neighbour first, so above 1 means the neighbour is stronger.
double StrengthRatio(uint8_t a, uint8_t b) { return Share(GosStrength(a), GosStrength(b)); }

long double SowingWorth(const TGosRec& g, long double fields) {
    return fields * static_cast<long double>(g.Research[AgrarianLevel].Effect) *
           static_cast<long double>(g.Research[FinancialLevel].Effect);
}

// Pay of one profession: Salaries with the other count zero.
int64_t ScientistSalary(const TGosRec& g) { return Salaries(g.Scientists, 0); }

int64_t SoldierSalary(const TGosRec& g) { return Salaries(0, g.Soldiers); }

// Leaves g.Scientists as it was and only moves branch staff into FreeScientists.
void ReturnAllScientists(TGosRec& g) {
    for (TResearchRec& branch : g.Research) {
        g.FreeScientists = AddSaturated(g.FreeScientists, branch.Scientists);
        branch.Scientists = 0;
    }
}

// Aggression toward every state first decays by 1. Then, for each living state, attitude loses
// PowerTrunc(aggression, 3), floored at 0.
void AiUpdateRelations(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    for (int j = 1; j <= Game.GosCount; ++j)
        if (g.Relations[j].Aggression > 0) --g.Relations[j].Aggression;
    for (int jj = 1; jj <= Game.GosCount; ++jj) {
        const auto j = static_cast<uint8_t>(jj);
        if (!Game.mGos[j].Alive) continue;
        uint8_t& a = g.Relations[j].Attitude;
        const uint8_t aggression = g.Relations[j].Aggression;
        const int64_t p = PowerTrunc(aggression, 3);
        a = p > a ? 0 : static_cast<uint8_t>(a - p);
        const bool borders = Borders(gos, j);
        // Mutual peace with a bordering neighbour that is weaker raises attitude one step, and two
        // steps below ratio 0.7.
        if (aggression == 0 && Game.mGos[j].Relations[gos].Aggression == 0 && borders) {
            const double r = StrengthRatio(j, gos);
            if (r < 0.7) Raise(a);
            if (r < 1.01) Raise(a);
        }
        // Bordering states lose 1 to 3 steps by strength, and non-bordering ones gain a step. A
        // neighbour at ratio 1.7 loses two steps, which is 4 points.
        if (borders) {
            const double r = StrengthRatio(j, gos);
            if (r > 1.2) Lower(a);
            if (r > 1.6) Lower(a);
            if (r > 1.8) Lower(a);
        } else
            Raise(a);
    }
}

// Starts from TAiMode's defaults. With no bordering neighbour Outsized and Dominant keep them.
TAiMode AiModeFlags(uint8_t gos) {
    const TGosRec& g = Game.mGos[gos];
    const CharacterLimits& limits = kLimits[CharacterIndex(g)];
    const double avgT = AverageTerritory();
    TAiMode mode;
    for (int j = 1; j <= Game.GosCount; ++j) {
        if (!Borders(gos, static_cast<uint8_t>(j))) continue;
        const double r = StrengthRatio(static_cast<uint8_t>(j), gos);
        if (r > limits.war) mode.WarFooting = true;
        if (r > limits.unsafe) mode.Safe = false;
    }
    // A small state before year 30 is never Safe, and goes on war footing once attacked.
    if (Game.Year < 30 && g.Territory < avgT) {
        mode.Safe = false;
        if (g.TimesAttacked >= 1) mode.WarFooting = true;
    }
    if (AliveShare() < 0.2) {
        mode.WarFooting = true;
        mode.Safe = false;
    }
    for (int j = 1; j <= Game.GosCount; ++j) {
        if (!Borders(gos, static_cast<uint8_t>(j))) continue;
        const uint16_t t = Game.mGos[j].Territory;
        if (t / 1.1 > g.Territory) mode.Outsized = true;
        // Territory 100 beside a neighbour of 95 is not Dominant, since 95 × 1.1 = 104.5 > 100.
        if (t * 1.1 > g.Territory || g.Territory < avgT) mode.Dominant = false;
    }
    return mode;
}

// Acts only below average territory, and only while at war, Outsized and paying scientists more
// than half the sowing worth. FieldsToSow is re-read each round.
void AiShedScientists(uint8_t gos, const TAiMode& mode) {
    TGosRec& g = Game.mGos[gos];
    if (!(g.Territory < AverageTerritory())) return;
    for (int round = 0; round < 10; ++round) {
        if (!(mode.WarFooting && mode.Outsized && ScientistSalary(g) > SowingWorth(g, FieldsToSow(gos)) / 2))
            return;
        ReturnAllScientists(g);
        // A tenth of free scientists become peasants and the rest become the Scientists total.
        // With 55 free, 5 leave and 50 remain. Below 10 nothing moves, but the round still counts.
        const int32_t c = g.FreeScientists / 10;
        g.FreeScientists -= c;
        g.Scientists = g.FreeScientists;
        g.Peasants = AddSaturated(g.Peasants, c);
    }
}

// Sows what FieldsToSow allows, sells all grain, and returns the truncated worth of the fields
// actually sown.
int64_t AiSowAndSell(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    SowFields(gos, FieldsToSow(gos));
    SellGrain(gos, g.Grain);
    return Trunc(SowingWorth(g, g.FieldsSown));
}

void AiHireAndResearch(uint8_t gos, int64_t v, const TAiMode& mode) {
    TGosRec& g = Game.mGos[gos];
    // At war and not Dominant: a tiny scientist share, a soldier share from WarSoldierShare, and
    // the war thresholds.
    const HiringRow row = mode.WarFooting && !mode.Dominant
                              ? HiringRow{0.001, WarSoldierShare(g, v), kWarThresholds}
                              : PeacefulRow(g, mode);
    AiHirePeople(gos, row.soldiers, row.scientists, mode);
    AiDistributeScientists(gos, row.p, mode);
}

void AiHirePeople(uint8_t gos, double soldierShare, double scientistShare, const TAiMode& mode) {
    TGosRec& g = Game.mGos[gos];
    int64_t costs = 0;
    for (const TResearchRec& branch : g.Research) costs += branch.Cost;
    // Drops the scientist target when total branch cost is already below scientists times the
    // science effect.
    if (costs < g.Scientists * static_cast<long double>(g.Research[ScienceLevel].Effect)) scientistShare = 0;
    const long double worth = SowingWorth(g, g.FieldsSown);
    // The computer hires one at a time and keeps more than one price.
    const auto mayHire = [&g] { return g.Peasants > 0 && kTrainingPrice < g.Money; };
    bool done = false;
    // Each pass trains up to 3 scientists and 1 soldier. The loop ends after a pass that trains
    // nobody, or once StopsHiring holds.
    while (!done) {
        done = true;
        if (MayHireScientists(g, mode, worth) && Share(g.Scientists, Population(gos)) < scientistShare &&
            mayHire()) {
            TrainScientists(gos, 1);
            done = false;
            for (int extra = 0; extra < 2; ++extra)
                if (mayHire()) TrainScientists(gos, 1);
        }
        if (Share(g.Soldiers, Population(gos)) < soldierShare && mayHire()) {
            TrainSoldiers(gos, 1);
            done = false;
        }
        if (StopsHiring(g, mode, worth)) done = true;
    }
}

// Only an empty branch gets staff, so repeated calls for the same branch are harmless. Need is
// (cost − points) / science effect, truncated, plus 1, and at least 1. Cost 100, points 40 and
// effect 7 give 8 + 1 = 9, capped at the free count.
void AiAssignScientists(uint8_t gos, int branch) {
    TGosRec& g = Game.mGos[gos];
    TResearchRec& r = g.Research[branch];
    if (r.Scientists != 0 || g.FreeScientists < 1) return;
    const int64_t need = std::max<int64_t>(
        1,
        Trunc((int64_t{r.Cost} - r.Points) / static_cast<long double>(g.Research[ScienceLevel].Effect)) + 1);
    const auto n = static_cast<int32_t>(std::min<int64_t>(need, g.FreeScientists));
    r.Scientists = n;
    g.FreeScientists -= n;
}

// p comes by value, so the war override below stays local.
void AiDistributeScientists(uint8_t gos, std::array<int, 6> p, const TAiMode& mode) {
    TGosRec& g = Game.mGos[gos];
    const auto L = [&g](int k) { return g.Research[k].Level; };
    const auto assign = [gos](int k) { AiAssignScientists(gos, k); };
    const double ratio = AliveShare();
    const double fill =
        Share(Population(gos), g.Territory * static_cast<double>(g.Research[PopulationDensity].Effect));
    const bool roomToGrow = Population(gos) < 2 * g.Territory;

    if (mode.WarFooting) p = {5, 15, 35, 55, 90, 100};
    // Every branch starts empty, so each later rule can staff any branch. The first rule staffed
    // wins, because later calls skip staffed branches.
    ReturnAllScientists(g);
    // Branches whose points already exceed the science effect are staffed first.
    for (int k = 0; k < ResearchBranchCount; ++k)
        if (g.Research[k].Points > g.Research[ScienceLevel].Effect) assign(k);

    const int lagging = LowestLevelBranch(g);
    if (Game.Year > 20) {
        if (RandomReal() < 0.2) assign(lagging);
    } else if (ratio < 0.7 && RandomReal() < 0.5)
        assign(lagging);

    // At war, when few states survive, or when not Safe, catch-up starts at a 2-level gap instead
    // of 5.
    if (mode.WarFooting || (ratio < 0.5 && RandomReal() < 0.5) || (!mode.Safe && RandomReal() < 0.2)) {
        if (L(5) - 2 > L(4)) assign(MilitaryTraining);
        if (L(5) - 2 > L(1) && roomToGrow) assign(PopulationGrowth);
    }
    if (L(5) - 5 > L(4)) assign(MilitaryTraining);
    if (L(5) - 5 > L(1) && roomToGrow) assign(PopulationGrowth);
    if (L(5) - 5 > L(2)) assign(AgrarianLevel);
    if (L(5) - 5 > L(3)) assign(FinancialLevel);
    // Science is staffed once any of branches 0..3 reaches its level.
    for (int k = 0; k <= 3; ++k)
        if (L(k) >= L(5)) assign(ScienceLevel);

    CharacterChoice(gos, ratio, mode);
    CommonChoice(gos, fill);

    // Stops as soon as no free scientists are left.
    for (int draw = 0; draw < kFillDraws && g.FreeScientists > 0; ++draw) {
        const int x = Random(100);
        for (int k = 0; k < ResearchBranchCount; ++k)
            if (x < p[k]) {
                assign(k);
                break;
            }
    }
    // Leftover scientists go to any still-empty branch in this order until they run out.
    for (int k :
         {MilitaryTraining, PopulationGrowth, AgrarianLevel, FinancialLevel, ScienceLevel, PopulationDensity})
        assign(k);
}

}  // namespace kordalt
