/*
 * Advances a state's economy for one year: harvest, population growth, research progress, salaries
 * and yearly statistics. The research effects of a state act as multipliers throughout. The
 * agrarian effect scales harvest and seed reserve, the financial effect converts grain to money,
 * and the science effect scales research points. Values are computed in int64 or long double, then
 * truncated or rounded and saturated back into the record fields.
 */
#include "game/economy.h"

#include "game/fronts.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/player_actions.h"
#include "game/rules_data.h"
#include "game/turn_report.h"
#include "platform/arith.h"
#include "platform/format.h"

namespace kordalt {
namespace {

// The texts of one paid group.
struct SalaryTexts {
    // Message texts for a full payment, a grain sale, the whole group leaving and part of it
    // leaving.
    TText paid, grainSold, allLeft, someLeft;
};
constexpr SalaryTexts kScientistTexts{kScientistsPaid, kGrainSoldForScientists, kAllScientistsLeft,
                                      kSomeScientistsLeft};
constexpr SalaryTexts kSoldierTexts{kSoldiersPaid, kGrainSoldForSoldiers, kWholeArmyLeft, kSomeSoldiersLeft};

void Event(uint8_t gos, TColor color, const std::string& text) {
    AddMessage(kEventMessage, gos, color, text);
}

TYearStatRec* YearStatsOf(uint8_t gos) {
    // Outside years 1..YearCount no record exists, so callers skip writing statistics.
    if (Game.Year < 1 || Game.Year > YearCount) return nullptr;
    return &Game.YearStats[gos][Game.Year];
}

void ReturnScientists(TGosRec& g) {
    for (TResearchRec& branch : g.Research) {
        // Every branch's scientists return to the free pool, with a saturating sum.
        g.FreeScientists = AddSaturated(g.FreeScientists, branch.Scientists);
        branch.Scientists = 0;
    }
}

void ReturnSoldiers(uint8_t gos) {
    // Moves every front's troops to the reserve.
    for (int j = 1; j <= Game.GosCount; ++j) MoveFrontToReserve(gos, static_cast<uint8_t>(j));
}

// Pays salary `salary` to a group of `size` people held in `pool`; an unpaid
// group goes back to its pool and partly leaves.
void PayGroup(uint8_t gos, int64_t salary, int32_t& size, int32_t& pool, const SalaryTexts& texts,
              bool soldiers) {
    TGosRec& g = Game.mGos[gos];
    // A zero or negative salary changes nothing.
    if (salary <= 0) return;
    if (salary <= g.Money) {
        g.Money = static_cast<int32_t>(g.Money - salary);
        Event(gos, clOlive, FormatText(LangText(texts.paid), {salary}));
        return;
    }
    const int64_t m0 = g.Money;
    g.Money = 0;
    // Grain kept as seed is the fields to sow times the agrarian effect, plus 1. Only grain above
    // that amount is sold.
    const int64_t keep =
        Trunc(FieldsToSow(gos) * static_cast<long double>(g.Research[AgrarianLevel].Effect) + 1);
    const int64_t sell = g.Grain - keep;
    if (sell > 0) {
        // Money first holds only the sale proceeds, since m0 was cleared, so the message reports
        // the sale alone. Example: 50 grain sold at financial effect 2 gives 100.
        g.Money = SaturateI32(Trunc(sell * static_cast<long double>(g.Research[FinancialLevel].Effect)));
        g.Grain = static_cast<int32_t>(g.Grain - sell);
        Event(gos, clOlive, FormatText(LangText(texts.grainSold), {int64_t{g.Money}}));
    }
    // Example: m0 100 plus a sale of 100 covers a salary of 150, leaving 50.
    if (salary <= m0 + g.Money) {
        g.Money = SaturateI32(m0 + g.Money - salary);
        Event(gos, clOlive, FormatText(LangText(texts.paid), {salary}));
        return;
    }
    // An unpaid group is first returned to its pool in full, so the pool afterwards equals the
    // remaining group.
    if (soldiers)
        ReturnSoldiers(gos);
    else
        ReturnScientists(g);
    const int64_t paid = m0 + g.Money;
    g.Money = 0;
    // Part of the group leaves in proportion to the unpaid share. Example: paid 60 of 100 with
    // size 50 gives trunc(0.4 * 50) + 1 = 21 leaving and 29 remaining. At least one person always
    // leaves.
    const int64_t leave = Trunc((1 - static_cast<long double>(paid) / salary) * size) + 1;
    if (size > leave) {
        size = static_cast<int32_t>(size - leave);
        pool = size;
        Event(gos, clRed, FormatText(LangText(texts.someLeft), {leave}));
    } else {
        size = 0;
        pool = 0;
        Event(gos, clRed, LangText(texts.allLeft));
    }
}

}  // namespace

void Harvest(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    // Sown fields cannot exceed the current territory.
    if (g.Territory < g.FieldsSown) g.FieldsSown = g.Territory;
    const int64_t h =
        Trunc(2.0L * Trunc(g.FieldsSown * static_cast<long double>(g.Research[AgrarianLevel].Effect)));
    g.Grain = AddSaturated(g.Grain, h);
    // The money value only appears in the message; no money is added.
    const int64_t worth = Trunc(h * static_cast<long double>(g.Research[FinancialLevel].Effect));
    Event(gos, clGreen, FormatText(LangText(kHarvest), {h, worth}));
    g.FieldsSown = 0;
    if (TYearStatRec* stats = YearStatsOf(gos)) stats->Harvest = static_cast<uint32_t>(h);
}

void GrowPopulation(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    const int64_t p = int64_t{g.Peasants} + g.Scientists + g.Soldiers;
    // Example: a population of 1000 at growth effect 2 gives round(20 + 1) = 21.
    const int64_t growth = Round(p * static_cast<long double>(g.Research[PopulationGrowth].Effect) / 100 + 1);
    const long double capacity = g.Territory * static_cast<long double>(g.Research[PopulationDensity].Effect);
    if (static_cast<long double>(p) + growth <= capacity) {
        g.Peasants = AddSaturated(g.Peasants, growth);
        Event(gos, clBlue, FormatText(LangText(kPopulationGrowth), {growth}));
        return;
    }
    // Growth that would exceed capacity fills the gap instead: peasants are set so the total
    // equals the rounded capacity. A population already over capacity is not reduced, but the
    // overpopulation message is still sent.
    if (p < capacity)
        g.Peasants =
            SaturateI32(Trunc(static_cast<long double>(Round(capacity)) - g.Scientists - g.Soldiers));
    Event(gos, clRed, LangText(kOverpopulation));
}

TResearchRec NewResearchBranch(int branch, int mapSize, int gosCount) {
    // Starting cost is a fifth of the map area per state, and costs above 100 are compressed.
    // Example: map size 60 with 4 states gives 900 / 5 = 180, which becomes 60 + 100 = 160.
    const long double perState = static_cast<long double>(mapSize) * mapSize / gosCount;
    int64_t cost = Trunc(perState / 5.0L);
    if (cost > 100) cost = Trunc(cost / 3.0L + 100.0L);
    TResearchRec r{};
    r.Cost = SaturateI32(cost);
    r.Effect = InitialResearch[branch].Effect;
    r.Increment = InitialResearch[branch].Increment;
    return r;
}

float NewResearchCostStep(int mapSize, int gosCount) {
    // The cost step is a fifth of a starting branch cost, so 160 gives 32.
    return static_cast<float>(NewResearchBranch(0, mapSize, gosCount).Cost / 5.0L);
}

void RaiseResearchLevel(TResearchRec& r, float costStep) {
    const long double step = costStep;
    // The level is raised before it is used below. Example: step 32, cost 160 and new level 1 give
    // round(160 + 32 + 26.67) = 219.
    r.Level = SaturateI32(int64_t{r.Level} + 1);
    r.Cost = SaturateI32(Round(r.Cost + step + (step / 1.2L) * r.Level));
    const long double increment = r.Increment;
    // Each level adds the base increment plus a fifth of it times the new level.
    r.Effect = static_cast<float>(r.Effect + increment + (increment / 5) * r.Level);
}

void AdvanceResearch(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    for (int k = 0; k < ResearchBranchCount; ++k) {
        TResearchRec& r = g.Research[k];
        r.Points = SaturateI32(
            Trunc(r.Scientists * static_cast<long double>(g.Research[ScienceLevel].Effect) + r.Points));
        // At most one level per branch per year; leftover points carry over.
        if (r.Points < r.Cost) continue;
        r.Points = SaturateI32(int64_t{r.Points} - r.Cost);
        RaiseResearchLevel(r, Game.ResearchCostStep);
        Event(gos, clNavy, FormatText(LangText(kResearchLevelReached[k]), {int64_t{r.Level}}));
    }
}

void PaySalaries(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    // Scientists are paid first. Their grain sale reduces the grain that remains for the soldiers'
    // salary.
    PayGroup(gos, Salaries(g.Scientists, 0), g.Scientists, g.FreeScientists, kScientistTexts, false);
    PayGroup(gos, Salaries(0, g.Soldiers), g.Soldiers, g.Reserve, kSoldierTexts, true);
}

void RecordYearStatistics(uint8_t gos) {
    TYearStatRec* stats = YearStatsOf(gos);
    if (!stats) return;
    const TGosRec& g = Game.mGos[gos];
    // A dead state records zeros; a living state's values are narrowed to the record's field
    // widths.
    const bool alive = g.Alive != 0;
    for (int k = 0; k < ResearchBranchCount; ++k)
        stats->Levels[k] = alive ? static_cast<uint8_t>(g.Research[k].Level) : 0;
    stats->Territory = alive ? g.Territory : 0;
    stats->Peasants = alive ? static_cast<uint32_t>(g.Peasants) : 0;
    stats->Scientists = alive ? static_cast<uint16_t>(g.Scientists) : 0;
    stats->Soldiers = alive ? static_cast<uint16_t>(g.Soldiers) : 0;
}

}  // namespace kordalt
